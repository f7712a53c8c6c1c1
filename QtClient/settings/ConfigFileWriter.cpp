#include "QtClient/settings/ConfigFileWriter.h"

#include "QtClient/settings/HxSettings.h"
#include "QtClient/settings/StatusPasswordFile.h"

#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/RepeatedLines.h"

#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <QLockFile>
#include <QSysInfo>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <cctype>
#include <cerrno>
#include <csignal>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace HX {
namespace {

// How long a caller waits for its write: a slow disk keeps no thread of the daemon longer.
constexpr std::chrono::milliseconds kWriteWait{5000};
// How long a stopping daemon still waits for its write, well inside the stop's own bounds.
constexpr std::chrono::milliseconds kWaitOnceStopping{1000};
constexpr std::chrono::milliseconds kShutdownPoll{50};

// How long the process's end waits for writes still under way.
constexpr std::chrono::milliseconds kWaitAtExit{3000};

// A lock file that says nothing of its owner is taken for one being made for this long: its
// maker writes the owner in the same breath.
constexpr qint64 kUnnamedLockAgeMs = 2000;

std::atomic<ConfigFileWriter::WriteForTests> s_writeForTests{nullptr};

bool write(const ConfigFileWriter::Values& values)
{
    if (const ConfigFileWriter::WriteForTests replaced = s_writeForTests.load())
        return replaced(values);
    return ConfigFileWriter::writeOnce(values);
}

// The copy of values the file could not take before the process ended goes once the file has them.
void dropKeptCopy(const ConfigFileWriter::Values& values)
{
    if (values.keepPath.isEmpty() || !QFileInfo::exists(values.keepPath))
        return;
    QFile::remove(values.keepPath);
    QFile::remove(StatusPasswordFile::pathFor(values.keepPath));
    LOG_INFO("[PrefManager] The values kept in %1 are in the configuration file %2 now", values.keepPath,
             values.path);
}

} // namespace

struct ConfigFileWriter::State {
    std::mutex mutex;
    std::condition_variable written;
    std::optional<Values> pending;
    bool writing = false;
    quint64 handed = 0; // values handed over so far
    quint64 done = 0; // the newest of them in the file (or failed)
    bool lastOutcome = true;
    QString path; // of the newest values handed over, for log lines
    bool registered = false; // with the writes the process's end waits for
    // A caller's bound passed while the write ran: later callers do not wait for it (cleared
    // when a write ends).
    bool stuck = false;
    bool toldStuck = false;
    std::optional<Values> newest; // the newest values handed over, until the file has them

    quint64 handedSnapshot()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return handed;
    }

    static void drain(const std::shared_ptr<State>& state)
    {
        std::unique_lock<std::mutex> lock(state->mutex);
        while (state->pending) {
            Values values = std::move(*state->pending);
            state->pending.reset();
            const quint64 number = state->handed;
            lock.unlock();
            const bool outcome = write(values);
            if (outcome && number == state->handedSnapshot())
                dropKeptCopy(values);
            lock.lock();
            state->done = number;
            state->lastOutcome = outcome;
            state->stuck = false;
            state->toldStuck = false;
            if (number == state->handed)
                state->newest.reset();
            state->written.notify_all();
        }
        state->writing = false;
        state->written.notify_all();
    }
};

namespace {

// The writes under way when the process ends: its end waits for them within a bound, so that a
// stop right after a change keeps it, and a disk that does not answer keeps no stop for long.
class WritesAtExit {
public:
    static WritesAtExit& instance()
    {
        static WritesAtExit writes;
        return writes;
    }
    void add(const std::shared_ptr<ConfigFileWriter::State>& state)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_states.push_back(state);
    }
    ~WritesAtExit();
    void finish();

private:
    std::mutex m_mutex;
    std::vector<std::weak_ptr<ConfigFileWriter::State>> m_states;
};

} // namespace

ConfigFileWriter::ConfigFileWriter()
    : m_state(std::make_shared<State>())
{ }

ConfigFileWriter::~ConfigFileWriter() = default;

quint64 ConfigFileWriter::hand(Values values)
{
    const std::shared_ptr<State> state = m_state;
    quint64 number = 0;
    bool start = false;
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->path = values.path;
        state->newest = values;
        state->pending = std::move(values);
        number = ++state->handed;
        start = !state->writing;
        state->writing = true;
        first = start && !state->registered;
        state->registered = state->registered || start;
    }
    if (first)
        WritesAtExit::instance().add(state);
    // Holds the state, not this object: it may outlive both the object and the daemon's stop.
    if (start)
        std::thread([state] { State::drain(state); }).detach();
    return number;
}

WritesAtExit::~WritesAtExit()
{
    finish();
}

void WritesAtExit::finish()
{
    const auto deadline = std::chrono::steady_clock::now() + kWaitAtExit;
    std::lock_guard<std::mutex> guard(m_mutex);
    for (const std::weak_ptr<ConfigFileWriter::State>& held : m_states) {
        const std::shared_ptr<ConfigFileWriter::State> state = held.lock();
        if (!state)
            continue;
        std::unique_lock<std::mutex> lock(state->mutex);
        const auto behind = [&] { return state->writing || state->pending.has_value(); };
        if (!behind())
            continue;
        const QString path = state->path;
        lock.unlock();
        LOG_INFO("[PrefManager] The configuration file %1 is still being written as the daemon ends: waiting up to "
                 "%2 s for it",
                 path, int(kWaitAtExit.count() / 1000));
        lock.lock();
        state->written.wait_until(lock, deadline, [&] { return !behind(); });
        if (!behind() || !state->newest)
            continue;
        ConfigFileWriter::Values kept = *state->newest;
        lock.unlock();
        if (kept.keepPath.isEmpty()) {
            LOG_WARN("[PrefManager] The daemon ends before the configuration file %1 could be written: the values "
                     "set since its last write are not kept",
                     path);
            continue;
        }
        // Another volume takes them; the next start writes them to the file.
        const QString keepPath = kept.keepPath;
        kept.path = keepPath;
        kept.ini = false;
        kept.keepPath.clear();
        if (ConfigFileWriter::writeOnce(kept))
            LOG_WARN("[PrefManager] The daemon ends before the configuration file %1 could be written: the values "
                     "set since its last write are kept in %2 and written to it at the next start",
                     path, keepPath);
        else
            LOG_WARN("[PrefManager] The daemon ends before the configuration file %1 could be written, and %2 "
                     "cannot keep them either: the values set since its last write are not kept",
                     path, keepPath);
    }
}

bool ConfigFileWriter::waitFor(quint64 number)
{
    const std::shared_ptr<State> state = m_state;
    std::unique_lock<std::mutex> lock(state->mutex);
    const QString path = state->path;
    using Clock = std::chrono::steady_clock;
    Clock::time_point deadline = Clock::now() + kWriteWait;
    bool stopping = false;
    if (state->done < number && state->stuck) {
        // An earlier write already outlasted its caller's bound: the disk does not answer, and
        // this caller would only wait as long for nothing.
        const bool tell = !state->toldStuck;
        state->toldStuck = true;
        lock.unlock();
        if (tell)
            LOG_WARN("[PrefManager] The configuration file %1 is still not written; later values are in force at "
                     "once and written after it",
                     path);
        return true;
    }
    while (state->done < number) {
        if (!stopping && isShutdownRequested()) {
            stopping = true;
            deadline = std::min(deadline, Clock::now() + kWaitOnceStopping);
        }
        if (Clock::now() >= deadline) {
            // The values are in force; the file gets them once the disk allows (a failure then is
            // logged by the write).
            state->stuck = true;
            state->toldStuck = false;
            lock.unlock();
            if (stopping)
                LOG_INFO("[PrefManager] The daemon is stopping while the configuration file %1 is still being "
                         "written; the write goes on",
                         path);
            else
                LOG_WARN("[PrefManager] The configuration file %1 has not been written within %2 s; the values are "
                         "in force and the write goes on",
                         path, int(kWriteWait.count() / 1000));
            return true;
        }
        state->written.wait_for(lock, kShutdownPoll);
    }
    return state->lastOutcome;
}

bool ConfigFileWriter::behind() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->writing || m_state->pending.has_value();
}

void ConfigFileWriter::setWriteForTests(WriteForTests replaced)
{
    if (isUnitTesting())
        s_writeForTests = replaced;
}

void ConfigFileWriter::endForTests()
{
    if (isUnitTesting())
        WritesAtExit::instance().finish();
}

bool ConfigFileWriter::removeDeadLock(const QString& path)
{
    const QString lockPath = path + QStringLiteral(".lock");
    const QFileInfo file(lockPath);
    if (!file.exists() || file.isSymLink() || !file.isFile())
        return false;
    QLockFile lockFile(lockPath);
    qint64 pid = 0;
    QString host;
    QString application;
    QString owner;
    // An empty lock may be one another writer is making this moment: it gets the little time a
    // writer takes to name itself, here, since the settings library would wait for it as long as
    // for a live one (a write cut off by a frozen disk leaves one, dated when the disk thaws).
    while (!lockFile.getLockInfo(&pid, &host, &application)) {
        const QFileInfo now(lockPath);
        if (!now.exists())
            return false;
        if (now.lastModified().msecsTo(QDateTime::currentDateTime()) >= kUnnamedLockAgeMs) {
            owner = QStringLiteral("no owner");
            break;
        }
        if (isShutdownRequested())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (owner.isEmpty()) {
        // Another machine's owner cannot be asked; a live owner here keeps it.
        if (!host.isEmpty() && host != QSysInfo::machineHostName())
            return false;
        if (pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM))
            return false;
        owner = QStringLiteral("process %1, which is gone").arg(pid);
    }
    if (!QFile::remove(lockPath))
        return false;
    LOG_INFO("[PrefManager] Removed the lock file %1 of a write that did not end (it named %2)", lockPath, owner);
    return true;
}

namespace {

// A temporary copy of the file named file: the settings library's "<name>.XXXXXX" (random letters
// and digits; a name of lower-case letters alone, as an administrator's "hxcld.plist.backup",
// is left) or the crash-safe write's ".<name>.<random>.tmp".
bool isLeftCopy(const QByteArray& entry, const QByteArray& file)
{
    if (entry.size() == file.size() + 7 && entry.startsWith(file + '.')) {
        const QByteArray tail = entry.mid(file.size() + 1);
        bool random = false;
        for (const char c : tail) {
            if (!std::isalnum(static_cast<unsigned char>(c)))
                return false;
            random = random || !std::islower(static_cast<unsigned char>(c));
        }
        return random;
    }
    const QByteArray prefix = '.' + file + '.';
    if (!entry.startsWith(prefix) || !entry.endsWith(".tmp") || entry.size() <= prefix.size() + 4)
        return false;
    const QByteArray middle = entry.mid(prefix.size(), entry.size() - prefix.size() - 4);
    return std::all_of(middle.begin(), middle.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) || std::islower(static_cast<unsigned char>(c));
    });
}

} // namespace

int ConfigFileWriter::removeLeftCopies(const QString& path)
{
    const QFileInfo info(path);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const QList<QByteArray> names{QFile::encodeName(info.fileName()),
                                  QFile::encodeName(QFileInfo(StatusPasswordFile::pathFor(path)).fileName())};
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0)
        return 0;
    // Only in a folder no other account can write to: what is removed is then the daemon's own.
    struct stat folderInfo {};
    if (::fstat(dirFd, &folderInfo) != 0 || folderInfo.st_uid != ::geteuid() || (folderInfo.st_mode & 022) != 0) {
        ::close(dirFd);
        return 0;
    }
    DIR* listing = ::fdopendir(dirFd);
    if (!listing) {
        ::close(dirFd);
        return 0;
    }
    int removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (std::none_of(names.begin(), names.end(), [&](const QByteArray& file) { return isLeftCopy(name, file); }))
            continue;
        struct stat entryInfo {};
        if (::fstatat(dirFd, entry->d_name, &entryInfo, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(entryInfo.st_mode)
            || entryInfo.st_uid != ::geteuid())
            continue;
        if (::unlinkat(dirFd, entry->d_name, 0) == 0) {
            ++removed;
            LOG_INFO("[PrefManager] Removed %1/%2, the copy of a configuration write that was cut off",
                     QFile::decodeName(folder), QFile::decodeName(name));
        }
    }
    ::closedir(listing);
    return removed;
}

namespace {

// A write that keeps failing for one cause (a full volume, every pass) says so once, then sums.
class WriteFailures {
public:
    static WriteFailures& instance()
    {
        static WriteFailures* failures = new WriteFailures; // never destroyed: writes may run at the end
        return *failures;
    }
    void say(const QString& path, const QString& text)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_last = text;
        m_lines.say(LogLevel::FATAL, path + QLatin1Char('\n') + text, text);
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_last.clear();
        m_lines.clear();
    }
    QString last()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_last;
    }

private:
    std::mutex m_mutex;
    QString m_last;
    RepeatedLines m_lines{QStringLiteral("PrefManager")};
};

// Why a file in that folder cannot be written, as far as the folder tells.
QString writeCause(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    struct statvfs volume {};
    if (::statvfs(QFile::encodeName(folder).constData(), &volume) == 0) {
        const unsigned long long blocks = ::geteuid() == 0 ? volume.f_bfree : volume.f_bavail;
        if (blocks * volume.f_frsize < 64 * 1024 || volume.f_favail == 0)
            return QStringLiteral("there is no room left on the volume of %1 (not even for the lock file and the "
                                  "copy a write makes)")
                .arg(folder);
        if (volume.f_flag & ST_RDONLY)
            return QStringLiteral("the volume of %1 is read-only").arg(folder);
    }
    if (!QFileInfo(folder).isWritable())
        return QStringLiteral("the folder %1 cannot be written to").arg(folder);
    return QStringLiteral("the file or its lock file %1.lock cannot be written").arg(path);
}

} // namespace

QString ConfigFileWriter::lastFailure()
{
    return WriteFailures::instance().last();
}

bool ConfigFileWriter::writeOnce(const Values& values)
{
    removeDeadLock(values.path);
    if (!values.ini)
        HxSettings::prepareFile(values.path, 0644);
    QString why;
    std::unique_ptr<HxSettings> settings = HxSettings::openChecked(values.path, values.ini, &why);
    if (!settings || !settings->isWritable()) {
        WriteFailures::instance().say(values.path,
                                      QStringLiteral("PrefManager: the configuration file %1 is not written: %2")
                                          .arg(values.path, why.isEmpty() ? writeCause(values.path) : why));
        return false;
    }
    for (const auto& [key, value] : values.entries)
        settings->setValue(key, value);
    // Every account may read the configuration file (the portal does): the status password goes
    // to a file of the daemon's alone, and only once it is safe there does it leave this one.
    const QString passwordFile = StatusPasswordFile::pathFor(settings->fileName());
    QString passwordError;
    if (!StatusPasswordFile::write(passwordFile, values.statusPassword, &passwordError)) {
        WriteFailures::instance().say(values.path, QStringLiteral("PrefManager: cannot keep the status password in "
                                                                  "%1: %2")
                                                       .arg(passwordFile, passwordError));
        return false;
    }
    settings->remove(QStringLiteral("hxPassword"));
    settings->sync();
    if (settings->status() != QSettings::NoError) {
        WriteFailures::instance().say(values.path,
                                      QStringLiteral("PrefManager: the configuration file %1 is not written: %2; the "
                                                     "values are in force")
                                          .arg(values.path, writeCause(values.path)));
        return false;
    }
    WriteFailures::instance().clear();
    return true;
}

} // namespace HX
