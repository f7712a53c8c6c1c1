// The account databases over the C library (getpwent, getgrent, the reentrant look-ups) and the
// utmpx file below the system root.
#include "core/platform/AccountDatabase.h"

#include "core/foundation/SystemRoot.h"
#include "core/foundation/Utilities.h"
#include "core/platform/LinuxSeat.h"
#include "core/platform/ReentrantLookup.h"

#include <QFile>

#include <cstring>
#include <mutex>

#include <grp.h>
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
        std::vector<LoginRecord> logins;
        std::lock_guard<std::mutex> lock(s_systemDbMutex);
        // Below the system root, so tests can hand in a login database of their own.
        ::utmpxname(QFile::encodeName(systemPath(QStringLiteral(_PATH_UTMPX))).constData());
        ::setutxent();
        while (const struct utmpx* entry = ::getutxent()) {
            if (entry->ut_type != USER_PROCESS)
                continue;
            logins.push_back({fieldBytes(entry->ut_user, sizeof entry->ut_user),
                              fieldBytes(entry->ut_line, sizeof entry->ut_line)});
        }
        ::endutxent();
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
            logins.push_back({session->name.toUtf8(), QByteArrayLiteral("console")});
    }
};

} // namespace

AccountDatabase& nativeAccountDatabase()
{
    static LinuxAccountDatabase database;
    return database;
}

} // namespace HX
