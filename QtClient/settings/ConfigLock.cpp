#include "QtClient/settings/ConfigLock.h"

namespace HX {

void ConfigLock::lock()
{
    const Qt::HANDLE self = QThread::currentThreadId();
    if (m_owner.load(std::memory_order_relaxed) == self) {
        ++m_holds;
        return;
    }
    m_mutex.lock();
    m_owner.store(self, std::memory_order_relaxed);
    m_holds = 1;
}

void ConfigLock::unlock()
{
    if (--m_holds > 0)
        return;
    m_owner.store(nullptr, std::memory_order_relaxed);
    m_mutex.unlock();
}

bool ConfigLock::heldByThisThread() const
{
    return m_owner.load(std::memory_order_relaxed) == QThread::currentThreadId();
}

ConfigLock::Released::Released(ConfigLock& lock)
    : m_lock(lock)
{
    if (!m_lock.heldByThisThread())
        return;
    m_holds = m_lock.m_holds;
    m_lock.m_holds = 0;
    m_lock.m_owner.store(nullptr, std::memory_order_relaxed);
    m_lock.m_mutex.unlock();
}

ConfigLock::Released::~Released()
{
    if (m_holds == 0)
        return;
    m_lock.m_mutex.lock();
    m_lock.m_owner.store(QThread::currentThreadId(), std::memory_order_relaxed);
    m_lock.m_holds = m_holds;
}

} // namespace HX
