/*
 * Hands requests to idle worker threads or to the loader's functor, creating the threads on first
 * use. prepareForDispatch turns the request's fields into a work item; dispatchWorkItem then picks
 * an idle worker, moves the socket to it and starts it. Nothing is queued: when all workers are
 * busy the caller gets RETURN_NO_FREE_WORKER. One recursive mutex is held through the whole
 * dispatch.
 */
#include "core/relay/WorkerThreadPool.h"

#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/Validators.h"
#include "core/relay/LoaderThread.h"
#include "core/relay/WorkerThread.h"
#include "core/transport/DravikRequest.h"
#include "core/transport/HxFunctorBase.h"
#include "core/transport/SslSocket.h"

#include <QDeadlineTimer>

namespace HX {

QList<WorkerThread*> WorkerThreadPool::m_workerThreads;
quint16 WorkerThreadPool::m_nWorkerPoolSize = 128;
quint64 WorkerThreadPool::m_maxFileCount = 0;
bool WorkerThreadPool::manageFileLimits_ = true;
bool WorkerThreadPool::m_bWorkerInitialized = false;
bool WorkerThreadPool::m_bLoaderInitialized = false;
LoaderThread* WorkerThreadPool::m_pLoaderThread = nullptr;
HxFunctorBase* WorkerThreadPool::m_pLoaderFunctor = nullptr;
std::function<bool(const ServerWorkItem&)> WorkerThreadPool::m_loaderDispatchCheck;

// Recursive because dispatchWorkItem holds it while calling init, getWorker and
// getRunningThreadCount, which lock it again.
std::recursive_mutex& WorkerThreadPool::mutex()
{
    static std::recursive_mutex lock;
    return lock;
}

int WorkerThreadPool::prepareForDispatch(const DravikRequest& request, SslSocket* socket, bool toLoader,
                                         ServerWorkItem item)
{
    item.fileNumber = request.param1;
    item.fork = static_cast<char>(request.subType);
    // param2 has two meanings: for forks D and R it is the CRC of the client's copy, for other
    // forks the version.
    if (item.fork == 'D' || item.fork == 'R')
        item.clientCRC = request.param2;
    else
        item.version = request.param2;
    // sendSingleFile answers marker 10 with reply version 1 and other markers with version 2.
    item.replyMarker = request.needsReply2() ? 20 : 10;
    // The high half is widened before the shift, which would otherwise overflow 32 bits. param4 =
    // 1 with param3 = 0 gives 4294967296; a param4 with its top bit set gives a negative offset,
    // which sendSingleFile refuses.
    item.offset = static_cast<qint64>((quint64(request.param4) << 32) | request.param3);
    item.requestCode = request.requestCode;
    item.socket = socket;
    if (!toLoader)
        return dispatchWorkItem(item, THREAD_TYPE_WORKER);
    {
        std::lock_guard<std::recursive_mutex> lock(mutex());
        if (m_loaderDispatchCheck && !m_loaderDispatchCheck(item))
            return RETURN_REFUSED_BY_LOADER_CHECK;
    }
    return dispatchWorkItem(item, THREAD_TYPE_LOADER);
}

int WorkerThreadPool::dispatchWorkItem(ServerWorkItem& item, THREAD_TYPE type)
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    LOG_TRACE("WorkerThreadPool::dispatchWorkItem(). enter. nThreadType:%1", static_cast<int>(type));
    int result = RETURN_DISPATCHED;
    init(type);
    LOG_TRACE("WorkerThreadPool::dispatchWorkItem(). after init(). nRunningWorkerThreads:%1", getRunningThreadCount());
    if (type == THREAD_TYPE_WORKER) {
        WorkerThread* worker = nullptr;
        result = getWorker(&worker);
        if (result == RETURN_DISPATCHED && worker) {
            // The socket moves only once a worker has been found, so after RETURN_NO_FREE_WORKER
            // it still lives in the caller's thread. It must move before start(), as the worker
            // uses it at once.
            if (item.socket)
                item.socket->moveToThread(worker);
            worker->setWorkItem(&item);
            worker->start(QThread::InheritPriority);
        }
    } else if (type == THREAD_TYPE_LOADER && m_pLoaderFunctor) {
        // The functor receives the item and the loader thread, and its return value becomes the
        // dispatch result. From prepareForDispatch the item is a local, so the pointer is valid
        // just for this call.
        void* pointers[2] = {&item, m_pLoaderThread};
        result = (*m_pLoaderFunctor)(0, pointers);
    }
    LOG_TRACE("dispatchWorkItem(). exit. nRunningWorkerThreads:%1. nReturn:%2", getRunningThreadCount(), result);
    return result;
}

// Each kind of thread is set up once; the result is true if this call created something.
bool WorkerThreadPool::init(THREAD_TYPE type)
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    bool created = false;
    if (type == THREAD_TYPE_WORKER && !m_bWorkerInitialized) {
        // Must precede the loop, since it can shrink the pool size that the loop uses.
        if (manageFileLimits_)
            setOpenFileLimits();
        for (int i = 0; i < m_nWorkerPoolSize; ++i)
            m_workerThreads.append(new WorkerThread(nullptr, i));
        m_bWorkerInitialized = true;
        created = true;
    }
    if (type == THREAD_TYPE_LOADER && !m_bLoaderInitialized) {
        m_pLoaderThread = new LoaderThread(nullptr, m_pLoaderFunctor);
        m_pLoaderThread->start(QThread::InheritPriority);
        m_bLoaderInitialized = true;
        created = true;
    }
    return created;
}

int WorkerThreadPool::getWorker(WorkerThread** out)
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    for (WorkerThread* worker : std::as_const(m_workerThreads)) {
        // A worker counts as free before its first start and after run() has ended. The lowest
        // free index wins; if none is free, *out is left untouched.
        if (!worker->isRunning()) {
            *out = worker;
            return RETURN_DISPATCHED;
        }
    }
    return RETURN_NO_FREE_WORKER;
}

int WorkerThreadPool::getRunningThreadCount()
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    int running = 0;
    for (WorkerThread* worker : std::as_const(m_workerThreads))
        if (worker->isRunning())
            ++running;
    return running;
}

void WorkerThreadPool::setOpenFileLimits()
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    const quint64 soft = setLimits();
    // The limit noted by an earlier call already covers five files per worker, so the size stays.
    if (m_maxFileCount / 5 >= m_nWorkerPoolSize)
        return;
    m_maxFileCount = soft;
    // Each worker may hold up to five open files.
    if (quint64(m_nWorkerPoolSize) * 5 > soft) {
        m_nWorkerPoolSize = static_cast<quint16>(soft / 5);
        LOG_INFO("changed worker pool size: %1", m_nWorkerPoolSize);
    }
}

void WorkerThreadPool::disableImplicitFileLimitManagement()
{
    LOG_DEBUG("WorkThreadPool: implicit file limit management disabled");
    // init() reads this flag when it creates the workers, so a call after the first worker
    // dispatch changes nothing for them.
    manageFileLimits_ = false;
}

void WorkerThreadPool::setLoaderFunctor(HxFunctorBase* functor)
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    // Dispatches read this pointer each time, while init() passes it to the loader thread once, at
    // creation. The pool does not delete the functor.
    m_pLoaderFunctor = functor;
}

void WorkerThreadPool::setLoaderDispatchCheck(std::function<bool(const ServerWorkItem&)> check)
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    m_loaderDispatchCheck = std::move(check);
}

void WorkerThreadPool::resetForTests()
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    if (m_pLoaderThread) {
        m_pLoaderThread->quit();
        if (m_pLoaderThread->wait(QDeadlineTimer(10000)))
            delete m_pLoaderThread;
        m_pLoaderThread = nullptr;
    }
    for (WorkerThread* worker : std::as_const(m_workerThreads)) {
        // A worker that does not finish is left to itself rather than freed under it.
        if (worker->wait(QDeadlineTimer(10000)))
            delete worker;
    }
    m_workerThreads.clear();
    m_nWorkerPoolSize = 128;
    m_maxFileCount = 0;
    manageFileLimits_ = true;
    m_bWorkerInitialized = false;
    m_bLoaderInitialized = false;
    m_pLoaderFunctor = nullptr;
    m_loaderDispatchCheck = {};
    LoaderThread::setIntervalForTests(2000);
}

bool WorkerThreadPool::waitForIdle(int msecs)
{
    const QDeadlineTimer deadline(msecs);
    for (;;) {
        QList<WorkerThread*> workers;
        {
            std::lock_guard<std::recursive_mutex> lock(mutex());
            // The list is copied so that waiting happens without the lock and dispatches can go on
            // meanwhile.
            workers = m_workerThreads;
        }
        bool idle = true;
        for (WorkerThread* worker : std::as_const(workers)) {
            if (worker->isRunning()) {
                idle = false;
                // Short waits let the loop notice a shutdown request: with 5 s left it waits at
                // most 100 ms per worker, with 30 ms left at most 30.
                worker->wait(QDeadlineTimer(std::min<qint64>(100, deadline.remainingTime())));
            }
        }
        // A worker seen running forces another pass even if it ended during the wait, so true
        // means that a whole pass met no running worker.
        if (idle)
            return true;
        if (deadline.hasExpired() || isShutdownRequested())
            return false;
    }
}

} // namespace HX
