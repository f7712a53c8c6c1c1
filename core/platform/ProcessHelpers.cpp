#include "core/platform/ProcessHelpers.h"

#include "core/foundation/FileSystem.h"
#include "core/foundation/Logger.h"
#include "core/foundation/Utilities.h"
#include "core/platform/KernelQueries.h"

#include <QFile>
#include <QLockFile>

#include <atomic>
#include <csignal>
#include <memory>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {
std::atomic<long long> s_retryDelayMs{1000};
}

void setPidFileRetryDelay(std::chrono::milliseconds delay)
{
    s_retryDelayMs.store(delay.count());
}

namespace {
// Made by the first call and kept until exit (tests release it).
std::unique_ptr<QLockFile>& pidFileLock()
{
    static std::unique_ptr<QLockFile> lock;
    return lock;
}
} // namespace

void releasePidFileForTests()
{
    pidFileLock().reset();
    s_retryDelayMs.store(1000);
}

int check_pidfile(const QString& path)
{
    std::unique_ptr<QLockFile>& lock = pidFileLock();
    if (!lock)
        lock = std::make_unique<QLockFile>(path);
    QLockFile& pidFile = *lock;
    if (pidFile.isLocked())
        return 0;
    const qint64 self = qint64(::getpid());
    for (int retriesLeft = 19; retriesLeft >= 0; --retriesLeft) {
        if (pidFile.tryLock(0))
            return 0;
        LOG_INFO("Could not lock the PID file %1, retries left %2, current process is %3: error %4", path,
                 retriesLeft, self, int(pidFile.error()));
        HX::Utilities::msleep(std::chrono::milliseconds(s_retryDelayMs.load()));
    }
    qint64 holder = 0;
    QString hostName;
    QString appName;
    if (pidFile.getLockInfo(&holder, &hostName, &appName))
        LOG_FATAL("failed to lock PID file, %1; other process is %2, current process is %3.", path, holder, self);
    else
        LOG_FATAL("failed to lock PID file; could not even read it");
    return -1;
}

int hx_sigaction(int signum, void (*handler)(int))
{
    if (signum == 0)
        return 0;
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    if (signum <= 32)
        sigaddset(&action.sa_mask, signum);
    const int result = ::sigaction(signum, &action, nullptr);
    if (result != 0)
        LOG_FATAL("failed to set up signal handler for signum: %1", signum);
    return result;
}

quint16 hx_umask(quint16 mask)
{
    return quint16(::umask(mode_t(mask)));
}

void ignoreSIGPIPE()
{
    ::signal(SIGPIPE, SIG_IGN);
}

QList<quint32> getPidsForProcessName(const QString& name, quint32 uid)
{
    QList<quint32> pids;
    const std::optional<std::vector<HX::ProcessEntry>> table = HX::kernelQueries().processTable();
    if (!table)
        return pids;
    const QByteArray wanted = name.toUtf8();
    for (const HX::ProcessEntry& entry : *table) {
        if (entry.command == wanted && (uid == 0xFFFFFFFFu || uid == entry.effectiveUid))
            pids.append(entry.pid);
    }
    return pids;
}

quint64 getFreeSpaceAtPath(const QString& path)
{
    struct statvfs info {};
    if (::statvfs(path.toLocal8Bit().constData(), &info) != 0)
        return 0;
    return quint64(info.f_bavail) * quint64(info.f_frsize);
}

quint64 getFreeSpaceOnRootVolume()
{
    return HX::FileSystem::getDiskTotalAndFreeSize().second;
}

void checkVirtualMemoryConfig()
{
}
