#include "QtClient/settings/ConfigFileWriter.h"

#include "QtClient/settings/HxSettings.h"
#include "QtClient/settings/StartLines.h"
#include "QtClient/settings/StatusPasswordFile.h"

#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/RepeatedLines.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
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
#include <cstring>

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

// Writes values to their file (the password to its own file beside it); false and the line
// that says why otherwise. Says nothing itself.
bool writeValues(const ConfigFileWriter::Values& values, unsigned mode, QString* failure);

// Keeps values the file could not take in their kept copy, naming the file as it was (against):
// true once they are there. Says nothing itself.
bool keepValues(const ConfigFileWriter::Values& values, const QString& against, QString* failure)
{
    if (values.keepPath.isEmpty())
        return false;
    // Root writes no file of another account's, and through no link, in the copy's place.
    struct stat held {};
    if (::lstat(QFile::encodeName(values.keepPath).constData(), &held) == 0) {
        if (const QString why = StatusPasswordFile::notOwnFile(held, true); !why.isEmpty()) {
            *failure = QStringLiteral("what is in its place is not the daemon's own (%1)").arg(why);
            return false;
        }
    }
    ConfigFileWriter::Values kept = values;
    kept.path = values.keepPath;
    kept.ini = false;
    kept.keepPath.clear();
    if (!against.isEmpty())
        kept.entries.append({ConfigFileWriter::keptAgainstKey, against});
    // The daemon's alone: the next start takes it only as such.
    return writeValues(kept, 0600, failure);
}

// The copy of values the file could not take before the process ended goes once the file has them.
void dropKeptCopy(const ConfigFileWriter::Values& values)
{
    // Only the daemon's own copy: a link or another account's file in its place is not its to remove.
    struct stat held {};
    if (values.keepPath.isEmpty() || ::lstat(QFile::encodeName(values.keepPath).constData(), &held) != 0
        || !StatusPasswordFile::notOwnFile(held, true).isEmpty())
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
    QString against; // the file's identity before the write under way (or the last one)
    bool toldKept = false; // a failed write's values were said to be kept (until one succeeds)

    quint64 handedSnapshot()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return handed;
    }

    // Values the file did not take are kept before their caller hears that they are in force.
    static bool keepFailed(State& state, const Values& values, const QString& against)
    {
        QString failure;
        const bool kept = keepValues(values, against, &failure);
        bool tell = false;
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            tell = !state.toldKept;
            state.toldKept = true;
        }
        if (tell && kept)
            LOG_WARN("[PrefManager] The configuration file %1 cannot take the values in force: they are kept in %2 "
                     "and written to the file once it takes them, also after a restart",
                     values.path, values.keepPath);
        else if (tell && !values.keepPath.isEmpty())
            LOG_WARN("[PrefManager] The configuration file %1 cannot take the values in force, and %2 cannot keep "
                     "them either: %3",
                     values.path, values.keepPath, failure);
        return kept;
    }

    static void drain(const std::shared_ptr<State>& state)
    {
        std::unique_lock<std::mutex> lock(state->mutex);
        while (state->pending) {
            Values values = std::move(*state->pending);
            state->pending.reset();
            const quint64 number = state->handed;
            lock.unlock();
            // What the file is before this write: values kept because it fails apply to it alone.
            const QString against = ConfigFileWriter::fileIdentity(values.path);
            {
                std::lock_guard<std::mutex> guard(state->mutex);
                state->against = against;
            }
            const bool outcome = write(values);
            const bool newest = number == state->handedSnapshot();
            bool kept = false;
            if (outcome && newest)
                dropKeptCopy(values);
            else if (!outcome && newest)
                kept = keepFailed(*state, values, against);
            lock.lock();
            if (outcome)
                state->toldKept = false;
            state->done = number;
            // Kept values are in force as durably as written ones: the next start writes them.
            state->lastOutcome = outcome || kept;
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
        const ConfigFileWriter::Values kept = *state->newest;
        const QString against = state->against;
        lock.unlock();
        if (kept.keepPath.isEmpty()) {
            LOG_WARN("[PrefManager] The daemon ends before the configuration file %1 could be written: the values "
                     "set since its last write are not kept",
                     path);
            continue;
        }
        // Another volume takes them; the next start writes them to the file.
        const QString keepPath = kept.keepPath;
        QString failure;
        if (keepValues(kept, against, &failure))
            LOG_WARN("[PrefManager] The daemon ends before the configuration file %1 could be written: the values "
                     "set since its last write are kept in %2 and written to it at the next start",
                     path, keepPath);
        else
            LOG_WARN("[PrefManager] The daemon ends before the configuration file %1 could be written, and %2 "
                     "cannot keep them either (%3): the values set since its last write are not kept",
                     path, keepPath, failure);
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

namespace {

// When the writes cut off with a dead lock began (the lock's own time), per file: what such a
// write left beside the file is made since then.
struct CutOffWrites {
    std::mutex mutex;
    QHash<QString, struct timespec> began;
};

CutOffWrites& cutOffWrites()
{
    static CutOffWrites* writes = new CutOffWrites; // never destroyed: writes may run at the end
    return *writes;
}

QString fileKey(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

bool earlier(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

void rememberCutOff(const QString& path, const struct stat& lockInfo)
{
    // The lock's content is written as the write begins; a later change of its time only
    // moves its status time.
    struct timespec began = lockInfo.st_mtim;
    if (earlier(lockInfo.st_ctim, began))
        began = lockInfo.st_ctim;
    CutOffWrites& writes = cutOffWrites();
    std::lock_guard<std::mutex> lock(writes.mutex);
    const QString key = fileKey(path);
    if (!writes.began.contains(key) || earlier(began, writes.began.value(key)))
        writes.began.insert(key, began);
}

std::optional<struct timespec> takeCutOff(const QString& path)
{
    CutOffWrites& writes = cutOffWrites();
    std::lock_guard<std::mutex> lock(writes.mutex);
    const auto found = writes.began.find(fileKey(path));
    if (found == writes.began.end())
        return std::nullopt;
    const struct timespec began = found.value();
    writes.began.erase(found);
    return began;
}

} // namespace

const QString ConfigFileWriter::keptAgainstKey = QStringLiteral("keptAgainstSha256");

QString ConfigFileWriter::fileIdentity(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return QStringLiteral("none");
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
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
    struct stat lockInfo {};
    const bool dated = ::lstat(QFile::encodeName(lockPath).constData(), &lockInfo) == 0 && S_ISREG(lockInfo.st_mode);
    if (!QFile::remove(lockPath))
        return false;
    if (dated)
        rememberCutOff(path, lockInfo);
    StartLines::say(LogLevel::INFO, QStringLiteral("[PrefManager] Removed the lock file %1 of a write that did not end "
                                                   "(it named %2)")
                                        .arg(lockPath, owner));
    return true;
}

namespace {

// A temporary copy of the file named file: the settings library's "<name>.XXXXXX" (six random
// letters, digits in older versions; lower-case letters alone, as "hxcld.plist.backup", are
// taken for a name someone chose) or the crash-safe write's ".<name>.<random>.tmp".
bool isLeftCopy(const QByteArray& entry, const QByteArray& file)
{
    if (entry.size() == file.size() + 7 && entry.startsWith(file + '.')) {
        const QByteArray tail = entry.mid(file.size() + 1);
        const auto alnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
        const auto lower = [](char c) { return std::islower(static_cast<unsigned char>(c)) != 0; };
        return std::all_of(tail.begin(), tail.end(), alnum) && !std::all_of(tail.begin(), tail.end(), lower);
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
    // Only a write that was cut off leaves copies, and it leaves its lock too.
    removeDeadLock(path);
    const std::optional<struct timespec> began = takeCutOff(path);
    if (!began)
        return 0;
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
        // Made before the write began (its status time cannot be set back): someone's own copy.
        struct stat entryInfo {};
        if (::fstatat(dirFd, entry->d_name, &entryInfo, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(entryInfo.st_mode)
            || entryInfo.st_uid != ::geteuid() || earlier(entryInfo.st_ctim, *began))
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

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// What a write of path does before it writes the file's copy, tried again to learn which call
// fails and why (the settings library keeps no error of its lock file or of making the copy):
// "" when each of them works now.
QString failingStep(const QString& path)
{
    const QString lockPath = path + QStringLiteral(".lock");
    const QByteArray lockName = QFile::encodeName(lockPath);
    const int lockFd = ::open(lockName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (lockFd < 0)
        return errno == EEXIST ? QString() : QStringLiteral("making its lock file %1: %2").arg(lockPath, errorText(errno));
    // As much as the library writes in it: its owner's pid, name and host.
    const QByteArray owner = QByteArray::number(::getpid()) + "\nhxcld\n" + QSysInfo::machineHostName().toUtf8() + "\n"
        + QByteArray(64, ' ');
    const bool lockWritten = ::write(lockFd, owner.constData(), size_t(owner.size())) == owner.size();
    const int lockError = errno;
    ::close(lockFd);
    ::unlink(lockName.constData());
    if (!lockWritten)
        return QStringLiteral("writing its lock file %1: %2").arg(lockPath, errorText(lockError));
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int copyFd = ::open(folder.constData(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600);
    if (copyFd < 0)
        return errno == EOPNOTSUPP || errno == EISDIR
            ? QString()
            : QStringLiteral("making its new copy in %1: %2").arg(QFile::decodeName(folder), errorText(errno));
    const QByteArray bytes(qMax<qint64>(QFileInfo(path).size(), 4096), ' ');
    QString step;
    if (::write(copyFd, bytes.constData(), size_t(bytes.size())) != bytes.size())
        step = QStringLiteral("writing its new copy: %1").arg(errorText(errno));
    else if (::fsync(copyFd) != 0)
        step = QStringLiteral("flushing its new copy to the disk: %1").arg(errorText(errno));
    ::close(copyFd);
    return step;
}

// Why a file in that folder cannot be written: the failing call's own error where it is known,
// else what the folder tells.
QString writeCause(const QString& path)
{
    if (const QString error = HxSettings::takeWriteError(); !error.isEmpty())
        return error;
    if (const QString step = failingStep(path); !step.isEmpty())
        return step;
    const QString folder = QFileInfo(path).absolutePath();
    struct statvfs volume {};
    if (::statvfs(QFile::encodeName(folder).constData(), &volume) == 0 && (volume.f_flag & ST_RDONLY))
        return QStringLiteral("the volume of %1 is read-only").arg(folder);
    if (!QFileInfo(folder).isWritable())
        return QStringLiteral("the folder %1 cannot be written to").arg(folder);
    return QStringLiteral("the file or its lock file %1.lock cannot be written").arg(path);
}

bool writeValues(const ConfigFileWriter::Values& values, unsigned mode, QString* failure)
{
    ConfigFileWriter::removeDeadLock(values.path);
    if (!values.ini)
        HxSettings::prepareFile(values.path, mode);
    QString why;
    HxSettings::takeWriteError();
    std::unique_ptr<HxSettings> settings = HxSettings::openChecked(values.path, values.ini, &why);
    if (!settings || !settings->isWritable()) {
        *failure = QStringLiteral("PrefManager: the configuration file %1 is not written: %2")
                       .arg(values.path, why.isEmpty() ? writeCause(values.path) : why);
        return false;
    }
    for (const auto& [key, value] : values.entries)
        settings->setValue(key, value);
    // Every account may read the configuration file (the portal does): the status password goes
    // to a file of the daemon's alone, and only once it is safe there does it leave this one.
    const QString passwordFile = StatusPasswordFile::pathFor(settings->fileName());
    QString passwordError;
    if (!StatusPasswordFile::write(passwordFile, values.statusPassword, &passwordError)) {
        *failure = QStringLiteral("PrefManager: cannot keep the status password in %1: %2").arg(passwordFile, passwordError);
        return false;
    }
    settings->remove(QStringLiteral("hxPassword"));
    settings->sync();
    if (settings->status() != QSettings::NoError) {
        *failure = QStringLiteral("PrefManager: the configuration file %1 is not written: %2; the values are in force")
                       .arg(values.path, writeCause(values.path));
        return false;
    }
    return true;
}

} // namespace

QString ConfigFileWriter::lastFailure()
{
    return WriteFailures::instance().last();
}

bool ConfigFileWriter::writeOnce(const Values& values)
{
    QString failure;
    if (!writeValues(values, 0644, &failure)) {
        WriteFailures::instance().say(values.path, failure);
        return false;
    }
    WriteFailures::instance().clear();
    return true;
}

} // namespace HX
