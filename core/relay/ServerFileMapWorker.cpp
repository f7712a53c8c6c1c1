/*
 * Owns the thread that checks files and the timer that empties the missing-files set. Requests
 * enter through the static scheduleServerFileCheck, which obtains the single worker and passes the
 * file on to the thread's queue. The interval and the worker's address are atomics, because the
 * test setter may run in another thread than the constructor.
 */
#include "core/relay/ServerFileMapWorker.h"

#include "core/foundation/HXSingleton.h"
#include "core/relay/ServerFileMap.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>

namespace {
std::atomic<qint64> s_clearingIntervalMs{86400000};
std::atomic<ServerFileMapWorker*> s_worker{nullptr};
} // namespace

void ServerFileMapWorker::setClearingIntervalForTests(std::chrono::milliseconds interval)
{
    s_clearingIntervalMs = interval.count();
    if (ServerFileMapWorker* worker = s_worker.load()) {
        QTimer* timer = worker->timer_;
        // A QTimer must be started in the thread it lives in, so the restart is queued there.
        QMetaObject::invokeMethod(timer, [timer, interval] { timer->start(interval); }, Qt::QueuedConnection);
    }
}

ServerFileMapWorker::~ServerFileMapWorker()
{
    s_worker = nullptr;
}

ServerFileMapWorker::ServerFileMapWorker()
    : thread_(new ServerFileMapWorkerThread(this)), timer_(new QTimer(this))
{
    timer_->setInterval(std::chrono::milliseconds(s_clearingIntervalMs.load()));
    QObject::connect(timer_, &QTimer::timeout, timer_, &HX::ServerFileMap::clearNonExistentCache,
                     Qt::DirectConnection);
    // The first check usually comes from a request's worker thread, which runs no event loop:
    // the worker and its timer go to the application's thread, where the timer is started.
    QCoreApplication* app = QCoreApplication::instance();
    if (app && app->thread() != QThread::currentThread()) {
        // The timer and the thread object are children, so they move along; the thread's run()
        // still executes in its own thread.
        moveToThread(app->thread());
        QTimer* timer = timer_;
        QMetaObject::invokeMethod(timer, [timer] { timer->start(); }, Qt::QueuedConnection);
    } else {
        timer_->start();
    }
    thread_->start(QThread::InheritPriority);
    // Published last, when timer_ is set and its interval chosen.
    s_worker = this;
}

void ServerFileMapWorker::scheduleServerFileCheck(quint32 fileId, char fork, const QString& folder)
{
    HX::HXSingleton<ServerFileMapWorker>::instance()->serverFileCheck(fileId, fork, folder);
}

void ServerFileMapWorker::serverFileCheck(quint32 fileId, char fork, const QString& folder)
{
    thread_->scheduleServerFileCheck(PendingServerFile{fileId, fork, folder});
}
