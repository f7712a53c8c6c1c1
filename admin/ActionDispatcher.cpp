#include "admin/ActionDispatcher.h"

#include "core/foundation/Logger.h"

#include <exception>

namespace HX {

void ActionDispatcher::Executor::dispatch(Job job)
{
    bool wasEmpty = false;
    {
        std::lock_guard lock(m_mutex);
        wasEmpty = m_queue.empty();
        m_queue.push_back(std::move(job));
    }
    if (wasEmpty)
        m_wakeUp.notify_one();
}

void ActionDispatcher::Executor::shutdown()
{
    // Under the mutex, so that a worker between its checks and its wait cannot miss it.
    std::lock_guard lock(m_mutex);
    requestInterruption();
    m_wakeUp.notify_one();
}

void ActionDispatcher::Executor::execute(const Job& job)
{
    try {
        job();
    } catch (const std::exception& e) {
        LOG_FATAL("Exception propagated out to ActionDispatcher loop: what=%1", e.what());
    }
}

void ActionDispatcher::Executor::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        while (!isInterruptionRequested() && m_queue.empty())
            m_wakeUp.wait(lock);
        if (isInterruptionRequested())
            return;
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        execute(job);
        job = nullptr;
        lock.lock();
    }
}

ActionDispatcher::ActionDispatcher(const QString& name, std::uint64_t count)
{
    if (count == 0)
        count = 1;
    m_workers.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        auto worker = std::make_unique<Executor>();
        worker->setObjectName(name + QLatin1Char('[') + QString::number(i) + QLatin1Char(']'));
        m_workers.push_back(std::move(worker));
    }
}

ActionDispatcher::~ActionDispatcher()
{
    for (const auto& worker : m_workers) {
        worker->shutdown();
        if (!worker->wait(1000)) {
            LOG_WARN("[ActionDispatcher] %1 still runs a job; waiting for it", worker->objectName());
            worker->wait();
        }
    }
}

void ActionDispatcher::start()
{
    for (const auto& worker : m_workers)
        worker->start(QThread::InheritPriority);
}

void ActionDispatcher::dispatch(std::uint64_t key, Job job)
{
    m_workers[key % m_workers.size()]->dispatch(std::move(job));
}

void ActionDispatcher::shutdown()
{
    for (const auto& worker : m_workers)
        worker->shutdown();
    for (const auto& worker : m_workers)
        worker->wait(1000);
}

} // namespace HX
