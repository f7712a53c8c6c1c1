#pragma once
// The install lock that keeps the daemon and the separate upgrade helper program from
// installing at the same time. The lock is the existence of a file. It is created exclusively,
// so two processes that both found no file cannot both get it, and carries the holder's process
// ID in decimal; of several processes that find the same stale file, one alone removes it (under
// a flock of that file), so none can remove a lock another has just taken. A lock counts as stale (and may be taken over) when the process it names is
// gone, or when it is older than kStaleAfterSeconds, which is longer than the longest legal
// hold (download retries, service stop and start passes, the installer's 720 s and a rollback
// of the same length), so a live holder is never broken. A file without a process ID (another
// writer) goes stale by age only.

#include <QString>

#include <cstdint>
#include <optional>

namespace UpgradeLock {

inline constexpr int64_t kStaleAfterSeconds = 3600;

// The daemon's lock, below the system root.
QString daemonLockPath();

bool tryAcquire(const QString& path);
bool isLockStale(const QString& path);
// Leaves a lock that names another holder.
void release(const QString& path);

// In unit tests tryAcquire answers true without touching the file; a test that shows the real
// lock turns that off here (false); no value goes back to following the unit-test flag.
void setUnitTestShortcutForTests(std::optional<bool> shortcut);

} // namespace UpgradeLock

// Holds the lock for one scope; gives it back only when it got it.
class UpgradeLockGuard {
public:
    explicit UpgradeLockGuard(QString path);
    ~UpgradeLockGuard();
    UpgradeLockGuard(const UpgradeLockGuard&) = delete;
    UpgradeLockGuard& operator=(const UpgradeLockGuard&) = delete;

    bool acquired() const { return m_acquired; }

private:
    QString m_path;
    bool m_acquired = false;
};
