/*
 * Hands the HTTP work of a NetworkManager to a worker living in this thread: signals emitted
 * elsewhere are queued and run as the worker's slots once run() has entered its event loop.
 */
#include "core/http/NetworkManagerThread.h"

#include "core/foundation/Logger.h"
#include "core/http/NetworkManager.h"
#include "core/http/NetworkManagerWorker.h"

namespace NetworkPrivate {

NetworkManagerThread::NetworkManagerThread(NetworkManager* manager)
    : QThread(manager)
    , worker(new NetworkManagerWorker)
{
    setObjectName(QStringLiteral("http"));
    // Queued signals copy their arguments through the meta-type system, so these types are
    // registered before the connections below carry them.
    qRegisterMetaType<NetworkPrivate::NetworkReplyWrapper*>("NetworkReplyWrapper*");
    qRegisterMetaType<NetworkReply>("NetworkReply");
    qRegisterMetaType<SharedHttpData>("SharedHttpData");
    const auto self = reinterpret_cast<quintptr>(this);
    LOG_TRACE("%1,NetworkManagerThread::NetworkManagerThread", self);
    worker->moveToThread(this);
    LOG_TRACE("%1,NetworkManagerThread::NetworkManagerThread after move to thread", self);
    connect(manager, &NetworkManager::signalUpdateCookies, worker, &NetworkManagerWorker::updateCookies);
    connect(manager, &NetworkManager::signalSetCookies, worker, &NetworkManagerWorker::setCookies);
    connect(manager, &NetworkManager::sendCustomRequest, worker, &NetworkManagerWorker::sendRequest);
}

NetworkManagerThread::~NetworkManagerThread()
{
    exit(0);
    wait();
    delete worker; // only when the thread never ran
}

void NetworkManagerThread::run()
{
    exec();
    delete worker;
    // The destructor reads this pointer after wait(); null makes its delete do nothing.
    worker = nullptr;
}

} // namespace NetworkPrivate
