#pragma once
// Runs jobs on a fixed set of named worker threads of its own. A job's key picks its worker
// (key modulo the worker count), so jobs of one key run one after another in dispatch order
// while jobs whose keys pick other workers run in parallel.
//
// dispatch() and shutdown() may be called from any thread; each worker's queue has its own
// mutex, never held while a job runs, so a job may dispatch further jobs. The owner calls
// shutdown() before destroying the dispatcher; the destructor waits for a job that outlived
// shutdown()'s wait, since a running thread must not be destroyed.

#include <QString>
#include <QThread>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace HX {

class ActionDispatcher {
public:
    using Job = std::function<void()>;

    class Executor : public QThread {
    public:
        void dispatch(Job job);
        // Asks the worker to stop after the job it runs; queued jobs are dropped.
        void shutdown();
        // Runs the job; a standard exception is logged and the worker goes on.
        static void execute(const Job& job);

    protected:
        void run() override;

    private:
        // Standard types rather than Qt's: Qt's wait unlocks inside its uninstrumented
        // library, which ThreadSanitizer cannot follow.
        std::mutex m_mutex;
        std::deque<Job> m_queue;
        std::condition_variable m_wakeUp;
    };

    // Workers "<name>[0]", "<name>[1]" ... (at least one), not started.
    ActionDispatcher(const QString& name, std::uint64_t count);
    ~ActionDispatcher();
    ActionDispatcher(const ActionDispatcher&) = delete;
    ActionDispatcher& operator=(const ActionDispatcher&) = delete;

    // Starts every worker with the caller's priority. Jobs dispatched before wait for it.
    void start();
    void dispatch(std::uint64_t key, Job job);
    // Stops every worker, then waits at most 1000 ms for each.
    void shutdown();

    std::size_t workerCount() const { return m_workers.size(); }

private:
    std::vector<std::unique_ptr<Executor>> m_workers;
};

} // namespace HX
