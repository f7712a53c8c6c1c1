/*
 * Processes the worker's item and afterwards closes its connection, with a trace line on either
 * side.
 */
#include "core/relay/SignalHandler.h"

#include "core/foundation/Logger.h"
#include "core/relay/WorkerThread.h"
#include "core/relay/WorkerThreadProcessRequest.h"
#include "core/transport/SslSocket.h"

#include <QThread>

namespace HX {

SignalHandler::SignalHandler(QObject* parent, WorkerThread* thread) : QObject(parent), thread_(thread) {}

void SignalHandler::processWorkItem()
{
    LOG_TRACE("HX::SignalHandler::processWorkItem(). enter. Thread:%1",
              QString::number(reinterpret_cast<quintptr>(QThread::currentThread())));
    ServerWorkItem& item = thread_->workItem();
    workerThreadProcessRequest(&item);
    // Read through the reference after processing, so a socket cleared meanwhile is left alone. Qt
    // sends data still queued for writing before it disconnects.
    if (item.socket)
        item.socket->disconnectFromHost();
    LOG_TRACE("HX::SignalHandler::processWorkItem(). exit. Thread:%1",
              QString::number(reinterpret_cast<quintptr>(QThread::currentThread())));
}

} // namespace HX
