#pragma once
// The process-wide pool of worker threads that answer the requests moving file data, each
// running one work item at a time, and the optional loader thread that runs the serving
// program's functor every 2000 ms and takes work items meant for it. All static.
//
// Dispatches may come from several I/O threads at once: choosing a free worker, copying the
// item into it and starting it happen under one lock. A dispatch must run in the thread the
// item's socket lives in, since the socket is moved from there to the worker.

#include "core/relay/ServerWorkItem.h"

#include <QList>

#include <functional>
#include <mutex>

class DravikRequest;

namespace HX {

class HxFunctorBase;
class LoaderThread;
class WorkerThread;

enum THREAD_TYPE : int { THREAD_TYPE_WORKER = 0, THREAD_TYPE_LOADER = 1 };
enum RETURN_VALUEZ : int {
    RETURN_DISPATCHED = 1,
    RETURN_NO_FREE_WORKER = 2,
    RETURN_REFUSED_BY_LOADER_CHECK = 5,
};

class WorkerThreadPool {
public:
    static int prepareForDispatch(const DravikRequest& request, SslSocket* socket, bool toLoader, ServerWorkItem item);
    static int dispatchWorkItem(ServerWorkItem& item, THREAD_TYPE type);
    static bool init(THREAD_TYPE type);
    static int getWorker(WorkerThread** out);
    static int getRunningThreadCount();
    static void setOpenFileLimits();
    static void disableImplicitFileLimitManagement();
    static void setLoaderFunctor(HxFunctorBase* functor);
    static void setLoaderDispatchCheck(std::function<bool(const ServerWorkItem&)> check);
    // Waits until no worker runs, up to `msecs` (ends early on shutdown); true when idle.
    static bool waitForIdle(int msecs);
    // Tests only, main thread: stops the loader, waits for the workers (10 s at most each),
    // frees both and puts every setting back to its start value.
    static void resetForTests();

    static QList<WorkerThread*> m_workerThreads;
    static quint16 m_nWorkerPoolSize;
    static quint64 m_maxFileCount;
    static bool manageFileLimits_;
    static bool m_bWorkerInitialized;
    static bool m_bLoaderInitialized;
    static LoaderThread* m_pLoaderThread;
    static HxFunctorBase* m_pLoaderFunctor;
    static std::function<bool(const ServerWorkItem&)> m_loaderDispatchCheck;

private:
    static std::recursive_mutex& mutex();
};

} // namespace HX
