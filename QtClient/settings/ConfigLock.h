#pragma once
// The configuration's lock: recursive, and one whose holder may let go of it for a while (every
// hold of its thread at once, taken back afterwards), as a condition wait lets go of its mutex.
// The configuration file is written while it is let go: a slow or frozen disk then delays only
// the thread that writes, never one that reads the configuration (the main thread among them).
// QMutexLocker takes it as it takes a QRecursiveMutex.

#include <QMutex>
#include <QThread>

#include <atomic>

namespace HX {

class ConfigLock {
public:
    ConfigLock() = default;
    ConfigLock(const ConfigLock&) = delete;
    ConfigLock& operator=(const ConfigLock&) = delete;

    void lock();
    void unlock();
    bool heldByThisThread() const;

    // While it lives the calling thread holds the lock no more (nothing when it held none);
    // afterwards it holds it as often as before. Whoever calls code that lets go so must
    // expect others to have changed values in between: it ends a locked section.
    class Released {
    public:
        explicit Released(ConfigLock& lock);
        ~Released();
        Released(const Released&) = delete;
        Released& operator=(const Released&) = delete;

    private:
        ConfigLock& m_lock;
        int m_holds = 0;
    };

private:
    QMutex m_mutex;
    // Only the owner stores its id here, and clears it before it lets go: a thread reads its
    // own id only while it holds the lock.
    std::atomic<Qt::HANDLE> m_owner{nullptr};
    int m_holds = 0;
};

} // namespace HX
