/*
 * Starts all I/O threads at construction and assigns each connection by its descriptor modulo the
 * group size, turning to an idle thread when the chosen one is busy. The thread list keeps its
 * size and order until destruction, with the high-priority threads first. The mutex guards the
 * busy flags, which the I/O threads set through notifyBusy while the listener reads them.
 */
#include "core/relay/IOThreadMgr.h"

#include "core/foundation/Logger.h"
#include "core/foundation/ThreadStop.h"
#include "core/relay/IOThread.h"
#include "core/relay/SocketCreator.h"

#include <QDeadlineTimer>
#include <QMutex>

#include <vector>

namespace HX {

struct IOThreadMgr::Data {
    SocketCreator creator;
    mutable QMutex mutex;
    std::vector<std::unique_ptr<IOThread>> threads;
    // Also the index of the first normal thread in threads.
    size_t highPriorityCount = 0;
};

IOThreadMgr::IOThreadMgr(unsigned long normalThreads, unsigned long highPriorityThreads, QObject* parent)
    : QObject(parent), d(std::make_unique<Data>())
{
    for (unsigned long number = 1; number <= normalThreads + highPriorityThreads; ++number) {
        auto thread = std::make_unique<IOThread>(number);
        connect(thread->creator(), &SocketCreator::sslConnectionRejected, this, &IOThreadMgr::sslConnectionRejected);
        thread->start(QThread::InheritPriority);
        d->threads.push_back(std::move(thread));
    }
    d->highPriorityCount = highPriorityThreads;
    connect(&d->creator, &SocketCreator::sslConnectionRejected, this, &IOThreadMgr::sslConnectionRejected);
}

IOThreadMgr::~IOThreadMgr()
{
    {
        // All threads are told to stop before any is waited for, so they wind down side by side.
        // The lock is dropped before the wait because a finishing thread may still need it in
        // notifyBusy.
        QMutexLocker locker(&d->mutex);
        for (auto& thread : d->threads) {
            thread->quit();
            thread->requestInterruption();
        }
    }
    // One bound for all of them; a thread still busy then is left, never cut off.
    const QDeadlineTimer deadline(kStopBoundMs, Qt::CoarseTimer);
    for (auto& thread : d->threads) {
        // Releasing ownership matters: destroying a QThread that is still running aborts the
        // process.
        if (!ThreadStop::stop(*thread, deadline, "IOThreadMgr"))
            ThreadStop::leave(thread.release());
    }
    d.reset();
}

IOThread* IOThreadMgr::ioThreadFromSocketId(int socketId, bool highPriority)
{
    QMutexLocker locker(&d->mutex);
    const size_t total = d->threads.size();
    if (total == 0)
        return nullptr;
    const size_t first = highPriority ? 0 : d->highPriorityCount;
    // With 2 high-priority and 4 normal threads, descriptor 11 on a normal connection gives 2 + 11
    // % 4, index 5.
    const size_t groupSize = highPriority ? d->highPriorityCount : total - d->highPriorityCount;
    if (groupSize == 0)
        return nullptr;
    const quint64 id = static_cast<quint64>(static_cast<qint64>(socketId));
    const size_t chosen = first + static_cast<size_t>(id % groupSize);
    if (!d->threads[chosen]->busy)
        return d->threads[chosen].get();
    // Must be called with the mutex held.
    auto takeIdle = [&](size_t from, size_t to) -> IOThread* {
        for (size_t i = from; i < to; ++i) {
            if (!d->threads[i]->busy) {
                LOG_TRACE("Thread for socket %1 is busy. Reassigning to idle thread %2.", socketId,
                          static_cast<unsigned long long>(i));
                return d->threads[i].get();
            }
        }
        return nullptr;
    };
    if (IOThread* idle = takeIdle(first, chosen))
        return idle;
    // The search runs to the end of the whole list, so a high-priority connection may spill over
    // to a normal thread, but a normal one never takes a high-priority thread.
    if (IOThread* idle = takeIdle(chosen + 1, total))
        return idle;
    // With no idle thread left, the connection goes to its original choice and shares it.
    return d->threads[chosen].get();
}

void IOThreadMgr::createSocket(int descriptor, bool isSsl, SslSocketMode mode, bool highPriority,
                               HxFunctorBase* functor)
{
    IOThread* thread = ioThreadFromSocketId(descriptor, highPriority);
    // An empty group has no thread to offer; the socket is then built directly in the calling
    // thread.
    if (!thread) {
        d->creator.instanciateSocket(descriptor, isSsl, mode, functor);
        return;
    }
    Q_EMIT thread->creator()->needSocket(descriptor, isSsl, mode, functor);
}

void IOThreadMgr::notifyBusy(bool busy)
{
    // A call from a thread outside the set changes nothing.
    QMutexLocker locker(&d->mutex);
    QThread* current = QThread::currentThread();
    for (auto& thread : d->threads)
        if (thread.get() == current)
            thread->busy = busy;
}

int IOThreadMgr::threadCount() const
{
    QMutexLocker locker(&d->mutex);
    return static_cast<int>(d->threads.size());
}

bool IOThreadMgr::isBusy(int index) const
{
    QMutexLocker locker(&d->mutex);
    // An index out of range throws std::out_of_range; a negative one turns into a huge value and
    // does the same.
    return d->threads.at(static_cast<size_t>(index))->busy;
}

IOThread* IOThreadMgr::thread(int index) const
{
    QMutexLocker locker(&d->mutex);
    return d->threads.at(static_cast<size_t>(index)).get();
}

} // namespace HX
