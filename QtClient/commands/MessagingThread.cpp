#include "QtClient/commands/MessagingThread.h"

#include "QtClient/catalog/Catalog.h"
#include "QtClient/server/ClientSecurity.h"
#include "QtClient/kiosk/KioskServer.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/server/ServerConnection.h"
#include "QtClient/status/StatusServer.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/ThreadStop.h"

#include <chrono>

namespace HX {

MessagingThread::MessagingThread(msg::MessagingControllerBase* controller, QObject* parent)
    : QThread(parent)
    , m_subscriptionController(controller)
{
    // The receiver lives in this thread: a new device id from a logon reaches it queued.
    connect(Catalog::instance()->serverConnection(), &ServerConnection::userIdChanged, &m_subscriptionController,
            &client::ClientSubscriptionController::onUserIdChanged);
    m_subscriptionController.moveToThread(this);
}

MessagingThread::~MessagingThread()
{
    // A handler that does not return holds the thread: bounded, and never cut off.
    ThreadStop::stopInDestructor(*this, std::chrono::milliseconds(kStopBoundMs), "MessagingThread");
}

void MessagingThread::run()
{
    client::ClientSubscriptionController* c = &m_subscriptionController;
    // The status server takes its own lock and hands the work to its thread.
    connect(c, &client::ClientSubscriptionController::onConnectUpdateController, StatusServer::instance(),
            &StatusServer::connectToUpdateController, Qt::DirectConnection);
    // A refresh queued for the main thread does not start once the daemon is stopping.
    ClientSecurity* security = HXSingleton<ClientSecurity>::instance();
    connect(c, &client::ClientSubscriptionController::crlChanged, security, [security] {
        if (!isShutdownRequested())
            security->getCRL();
    });
    connect(c, &client::ClientSubscriptionController::verifyRequested, this,
            [] { HXSingleton<PrefManager>::instance()->verifyRequested = true; });
    // A remote-support session is offered through the portal of the console user.
    connect(c, &client::ClientSubscriptionController::newTvSessionRequested, Catalog::instance()->kioskServer(),
            &KioskServer::tvSessionRequested);
    QThread::run();
}

} // namespace HX
