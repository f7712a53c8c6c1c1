// The account databases over the C library (getpwent, getgrent, the reentrant look-ups) and the
// utmpx file below the system root.
#include "core/platform/AccountDatabase.h"

#include "core/foundation/SystemRoot.h"
#include "core/foundation/Utilities.h"
#include "core/platform/LinuxSeat.h"
#include "core/platform/ReentrantLookup.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <mutex>

#include <grp.h>
#include <sys/stat.h>
#include <pwd.h>
#include <utmpx.h>

namespace HX {
namespace {

QString text(const char* value)
{
    return QString::fromUtf8(value != nullptr ? value : "");
}

QByteArray fieldBytes(const char* field, std::size_t capacity)
{
    return QByteArray(field, static_cast<qsizetype>(strnlen(field, capacity)));
}

UserAccount toAccount(const passwd& entry)
{
    return {text(entry.pw_name), unsigned(entry.pw_uid), unsigned(entry.pw_gid), text(entry.pw_gecos),
            text(entry.pw_dir), text(entry.pw_shell)};
}

GroupAccount toAccount(const group& entry)
{
    GroupAccount account{text(entry.gr_name), unsigned(entry.gr_gid), {}};
    for (char** member = entry.gr_mem; member != nullptr && *member != nullptr; ++member)
        account.members.append(text(*member));
    return account;
}

// A name the C library can be asked for: not empty, no NUL inside.
std::optional<QByteArray> lookUpName(const QString& name)
{
    const QByteArray local = name.toLocal8Bit();
    if (local.isEmpty() || local.contains('\0'))
        return std::nullopt;
    return local;
}

class LinuxAccountDatabase final : public AccountDatabase {
public:
    std::vector<UserAccount> users() override
    {
        std::vector<UserAccount> users;
        std::lock_guard<std::mutex> lock(s_systemDbMutex);
        ::setpwent();
        while (const struct passwd* entry = ::getpwent())
            users.push_back(toAccount(*entry));
        ::endpwent();
        return users;
    }

    std::vector<GroupAccount> groups() override
    {
        std::vector<GroupAccount> groups;
        std::lock_guard<std::mutex> lock(s_systemDbMutex);
        ::setgrent();
        while (const struct group* entry = ::getgrent())
            groups.push_back(toAccount(*entry));
        ::endgrent();
        return groups;
    }

    std::optional<UserAccount> userById(unsigned uid) override
    {
        struct passwd entry {};
        std::vector<char> buffer;
        const auto found = reentrantLookUp(entry, buffer, [uid](passwd* e, char* b, std::size_t n, passwd** r) {
            return ::getpwuid_r(uid_t(uid), e, b, n, r);
        });
        if (!found || *found == nullptr)
            return std::nullopt;
        return toAccount(**found);
    }

    std::optional<UserAccount> userByName(const QString& name) override
    {
        const std::optional<QByteArray> local = lookUpName(name);
        if (!local)
            return std::nullopt;
        struct passwd entry {};
        std::vector<char> buffer;
        const auto found = reentrantLookUp(entry, buffer, [&local](passwd* e, char* b, std::size_t n, passwd** r) {
            return ::getpwnam_r(local->constData(), e, b, n, r);
        });
        if (!found || *found == nullptr)
            return std::nullopt;
        return toAccount(**found);
    }

    std::optional<GroupAccount> groupById(unsigned gid) override
    {
        struct group entry {};
        std::vector<char> buffer;
        const auto found = reentrantLookUp(entry, buffer, [gid](group* e, char* b, std::size_t n, group** r) {
            return ::getgrgid_r(gid_t(gid), e, b, n, r);
        });
        if (!found || *found == nullptr)
            return std::nullopt;
        return toAccount(**found);
    }

    std::optional<GroupAccount> groupByName(const QString& name) override
    {
        const std::optional<QByteArray> local = lookUpName(name);
        if (!local)
            return std::nullopt;
        struct group entry {};
        std::vector<char> buffer;
        const auto found = reentrantLookUp(entry, buffer, [&local](group* e, char* b, std::size_t n, group** r) {
            return ::getgrnam_r(local->constData(), e, b, n, r);
        });
        if (!found || *found == nullptr)
            return std::nullopt;
        return toAccount(**found);
    }

    std::vector<LoginRecord> logins() override
    {
        std::vector<LoginRecord> logins = fileLogins();
        addGraphicalSeatLogin(logins);
        return logins;
    }

    bool isInLocalFiles(const QString& name) override
    {
        if (name.isEmpty() || name.contains(QLatin1Char(':')) || name.contains(QChar(0)))
            return false;
        QFile passwd(systemPath(QStringLiteral("/etc/passwd")));
        if (!passwd.open(QIODevice::ReadOnly))
            return false;
        const QByteArray prefix = name.toUtf8() + ':';
        while (!passwd.atEnd())
            if (passwd.readLine(64 * 1024).startsWith(prefix))
                return true;
        return false;
    }

private:
    // What a login database file was when it was read: a file that changed differs in one of
    // these (its writers replace or rewrite it, which moves its change time).
    struct FileState {
        QByteArray path;
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        timespec changed{};

        bool operator==(const FileState& other) const
        {
            return path == other.path && exists == other.exists && device == other.device && inode == other.inode
                && size == other.size && modified.tv_sec == other.modified.tv_sec
                && modified.tv_nsec == other.modified.tv_nsec && changed.tv_sec == other.changed.tv_sec
                && changed.tv_nsec == other.changed.tv_nsec;
        }
    };

    static FileState fileState(const QByteArray& path)
    {
        FileState state;
        state.path = path;
        struct stat info { };
        if (::stat(path.constData(), &info) != 0)
            return state;
        state.exists = true;
        state.device = info.st_dev;
        state.inode = info.st_ino;
        state.size = info.st_size;
        state.modified = info.st_mtim;
        state.changed = info.st_ctim;
        return state;
    }

    static bool settled(const FileState& state)
    {
        timespec clock{};
        ::clock_gettime(CLOCK_REALTIME, &clock);
        const time_t latest = std::max(state.modified.tv_sec, state.changed.tv_sec);
        return !state.exists || clock.tv_sec > latest + 1;
    }

    // The user-process records of the login database file. Read again only when the file
    // changed: the portal link asks at every connection, and a flood of them must not read it
    // each time.
    std::vector<LoginRecord> fileLogins()
    {
        std::lock_guard<std::mutex> lock(s_systemDbMutex);
        // Below the system root, so tests can hand in a login database of their own.
        const QByteArray path = QFile::encodeName(systemPath(QStringLiteral(_PATH_UTMPX)));
        const FileState now = fileState(path);
        if (m_cached && now == m_cachedState)
            return m_cachedLogins;
        std::vector<LoginRecord> logins;
        ::utmpxname(path.constData());
        ::setutxent();
        while (const struct utmpx* entry = ::getutxent()) {
            if (entry->ut_type != USER_PROCESS)
                continue;
            const QByteArray line = fieldBytes(entry->ut_line, sizeof entry->ut_line);
            // The record's id, line, process and start: a later login writes another.
            const QByteArray session = fieldBytes(entry->ut_id, sizeof entry->ut_id) + ':' + line + ':'
                + QByteArray::number(qint64(entry->ut_pid)) + ':' + QByteArray::number(qint64(entry->ut_tv.tv_sec))
                + '.' + QByteArray::number(qint64(entry->ut_tv.tv_usec));
            logins.push_back({fieldBytes(entry->ut_user, sizeof entry->ut_user), line, session});
        }
        ::endutxent();
        // A file that changed while it was read is read again next time, and so is one changed
        // within the last second: its times have the kernel's coarse grain, so a second change
        // of the same size in the same tick would look like none.
        m_cached = fileState(path) == now && settled(now);
        m_cachedState = now;
        m_cachedLogins = logins;
        return logins;
    }

    bool m_cached = false; // guarded by s_systemDbMutex, as the three below
    FileState m_cachedState;
    std::vector<LoginRecord> m_cachedLogins;

    // Linux writes no "console" record: a graphical user session active on seat0 is the login at
    // the screen, unless a record already names the console.
    static void addGraphicalSeatLogin(std::vector<LoginRecord>& logins)
    {
        for (const LoginRecord& record : logins)
            if (record.line == "console")
                return;
        const std::optional<SeatSession> session = activeSeat0Session();
        if (!session || session->name.isEmpty() || session->sessionClass != QLatin1String("user"))
            return;
        static const QStringList graphical{QStringLiteral("x11"), QStringLiteral("wayland"), QStringLiteral("mir")};
        if (graphical.contains(session->type))
            logins.push_back({session->name.toUtf8(), QByteArrayLiteral("console"), "seat0:" + session->id.toUtf8()});
    }
};

} // namespace

AccountDatabase& nativeAccountDatabase()
{
    static LinuxAccountDatabase database;
    return database;
}

} // namespace HX
