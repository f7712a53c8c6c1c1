#include "core/installers/UpgradeLock.h"

#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/SystemRoot.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace UpgradeLock {
namespace {

// -1 follows the unit-test flag, 0 off, 1 on.
std::atomic<int> g_shortcut{-1};

bool shortcutActive()
{
    const int value = g_shortcut.load();
    return value < 0 ? isUnitTesting() : value == 1;
}

// The holder's process ID, when the file names one.
std::optional<pid_t> holderOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ok = false;
    const qint64 pid = file.read(32).trimmed().toLongLong(&ok);
    if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return std::nullopt;
    return pid_t(pid);
}

bool processIsGone(pid_t pid)
{
    // EPERM means it exists under another user.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

} // namespace

QString daemonLockPath()
{
    return HX::systemPath(QStringLiteral("/private/var/Halvex/upgrade_in_progress.lock"));
}

bool isLockStale(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return true;
    const QDateTime born = info.birthTime();
    // A creation time that cannot be read gives age 0: never stale by age.
    const int64_t age = born.isValid() ? std::max<int64_t>(0, currentTimeMs() / 1000 - born.toSecsSinceEpoch()) : 0;
    const std::optional<pid_t> holder = holderOf(path);
    const bool holderGone = holder && processIsGone(*holder);
    if (!holderGone && age <= kStaleAfterSeconds)
        return false;
    if (holderGone)
        LOG_INFO("Upgrade lock holder %1 is no longer running", qint64(*holder));
    LOG_INFO("Upgrade lock is stale (age: %1 minutes, timeout: %2 minutes)", qint64(age / 60),
             qint64(kStaleAfterSeconds / 60));
    return true;
}

namespace {

enum class Creation { Created, Exists, Failed };

Creation createExclusively(const QByteArray& native)
{
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST)
            return Creation::Exists;
        LOG_FATAL("Failed to create upgrade lock file: %1", QString::fromLocal8Bit(std::strerror(errno)));
        return Creation::Failed;
    }
    const QByteArray pid = QByteArray::number(qint64(::getpid()));
    const bool written = ::write(fd, pid.constData(), size_t(pid.size())) == pid.size();
    ::close(fd);
    if (!written) {
        // An empty lock still holds, by age; the holder is then only unknown.
        LOG_WARN("Could not record the holder in the upgrade lock file %1", QFile::decodeName(native));
    }
    return Creation::Created;
}

enum class Existing { Held, Removed, Changed };

// Judges the lock file that is there and removes it when it is stale. Several processes may find
// the same stale file: each takes an exclusive flock on the file it opened and goes on only while
// the path still names that very file, so exactly one removes it; the others then find the path
// gone or holding the winner's fresh lock, and look again.
Existing removeIfStale(const QString& path, const QByteArray& native)
{
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return Existing::Changed;
    Existing result = Existing::Changed;
    struct stat opened {};
    struct stat named {};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Another process is judging this file right now.
        result = errno == EWOULDBLOCK ? Existing::Held : Existing::Changed;
    } else if (::fstat(fd, &opened) == 0 && ::lstat(native.constData(), &named) == 0 && opened.st_dev == named.st_dev
               && opened.st_ino == named.st_ino) {
        if (!isLockStale(path)) {
            result = Existing::Held;
        } else {
            LOG_INFO("Removing stale upgrade lock");
            // Removed while the flock is held: no other taker can have judged this file stale
            // and go on to remove what replaces it.
            ::unlink(native.constData());
            result = Existing::Removed;
        }
    }
    ::close(fd);
    return result;
}

} // namespace

bool tryAcquire(const QString& path)
{
    if (shortcutActive())
        return true;
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray native = QFile::encodeName(path);
    // Each round either takes the lock, finds it held, or sees the file change under it (taken
    // over or given back by another process); a few rounds settle any race.
    for (int round = 0; round < 4; ++round) {
        switch (createExclusively(native)) {
        case Creation::Created:
            LOG_INFO("Successfully acquired upgrade lock");
            return true;
        case Creation::Failed:
            return false;
        case Creation::Exists:
            break;
        }
        if (removeIfStale(path, native) == Existing::Held)
            break;
    }
    LOG_INFO("Upgrade lock is held by another process, skipping upgrade");
    return false;
}

void release(const QString& path)
{
    // A holder that outlived the limit may have had its lock taken over: leave the new one.
    if (const std::optional<pid_t> holder = holderOf(path); holder && *holder != ::getpid()) {
        LOG_WARN("Upgrade lock %1 now belongs to process %2; leaving it", path, qint64(*holder));
        return;
    }
    if (QFile::remove(path))
        LOG_INFO("Released upgrade lock");
    else
        LOG_DEBUG("Upgrade lock file already removed");
}

void setUnitTestShortcutForTests(std::optional<bool> shortcut)
{
    g_shortcut.store(shortcut ? int(*shortcut) : -1);
}

} // namespace UpgradeLock

UpgradeLockGuard::UpgradeLockGuard(QString path)
    : m_path(std::move(path))
    , m_acquired(UpgradeLock::tryAcquire(m_path))
{
}

UpgradeLockGuard::~UpgradeLockGuard()
{
    if (m_acquired)
        UpgradeLock::release(m_path);
}
