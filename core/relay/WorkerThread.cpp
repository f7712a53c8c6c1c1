/*
 * Runs one work item per thread start through a SignalHandler and then gives up the item's socket,
 * also after an exception. The item must be set before start(), since run() reads it without a
 * lock.
 */
#include "core/relay/WorkerThread.h"

#include "core/foundation/Logger.h"
#include "core/relay/SignalHandler.h"
#include "core/transport/SocketMan.h"

#include <exception>

namespace HX {

WorkerThread::WorkerThread(QObject* parent, int index) : QThread(parent), index_(index)
{
    setObjectName(QStringLiteral("Worker[%1]").arg(index));
    LOG_TRACE("ctor WorkerThread()");
}

WorkerThread::~WorkerThread()
{
    LOG_TRACE("~WorkerThread()");
    // The thread must have finished by now, because run() uses the handler.
    delete handler_;
}

void WorkerThread::run()
{
    LOG_TRACE("enter HX::WorkerThread::run()");
    try {
        // Created on the first run, in the worker's own thread, and kept for later runs.
        if (!handler_)
            handler_ = new SignalHandler(nullptr, this);
        handler_->processWorkItem();
        SocketMan::closeAndDeleteSocket(workItem_.socket);
        LOG_TRACE("exit HX::WorkerThread::run()");
    } catch (const std::exception& e) {
        LOG_FATAL("WorkerThread caught an exception: %1", e.what());
    } catch (...) {
        LOG_FATAL("WorkerThread caught an unknown exception");
    }
    // A failed run still gives its connection back, so no descriptor outlives the request.
    SocketMan::closeAndDeleteSocket(workItem_.socket);
}

} // namespace HX
