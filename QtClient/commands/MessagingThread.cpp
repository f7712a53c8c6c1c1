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

#include <algorithm>
#include <chrono>

namespace HX {

MessagingThread::MessagingThread(msg::MessagingControllerBase* controller, QObject* parent)
    : QThread(parent)
    , m_subscriptionController(controller)
{
    bool ok = false;
    const int spacing = qEnvironmentVariableIntValue("HXCLD_REFRESH_SPACING_MS", &ok);
    if (ok && spacing >= 0)
        m_spacingMs = spacing;
    m_deferredTimer.setSingleShot(true);
    connect(&m_deferredTimer, &QTimer::timeout, this, &MessagingThread::deliverNotices);
    m_subscriptionController.setNoticeHandOver([this](int notices) { handOver(notices); });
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
    // The notices' signals come in the main thread (deliverNotices), where these receivers live.
    ClientSecurity* security = HXSingleton<ClientSecurity>::instance();
    connect(c, &client::ClientSubscriptionController::crlChanged, security, &Security::getCRL);
    connect(c, &client::ClientSubscriptionController::verifyRequested, this,
            [] { HXSingleton<PrefManager>::instance()->verifyRequested = true; });
    // A remote-support session is offered through the portal of the console user.
    connect(c, &client::ClientSubscriptionController::newTvSessionRequested, Catalog::instance()->kioskServer(),
            &KioskServer::tvSessionRequested);
    QThread::run();
}

void MessagingThread::handOver(int notices)
{
    if (m_handedOver.fetch_or(notices) == 0)
        QMetaObject::invokeMethod(this, &MessagingThread::deliverNotices, Qt::QueuedConnection);
}

void MessagingThread::deliverNotices()
{
    m_deferred |= m_handedOver.exchange(0);
    // The main thread's own check: a stop that came while the notices waited for this thread
    // (behind a download, say) starts none of their work.
    if (isShutdownRequested()) {
        m_deferred = 0;
        m_deferredTimer.stop();
        return;
    }
    int due = 0;
    qint64 wait = -1;
    for (int kind = 0; kind < int(m_lastDelivered.size()); ++kind) {
        if (!(m_deferred & (1 << kind)))
            continue;
        QElapsedTimer& last = m_lastDelivered[size_t(kind)];
        const qint64 left = last.isValid() ? m_spacingMs - last.elapsed() : 0;
        if (left > 0) {
            wait = wait < 0 ? left : std::min(wait, left);
            continue;
        }
        due |= 1 << kind;
        last.start();
    }
    m_deferred &= ~due;
    if (wait >= 0)
        m_deferredTimer.start(int(wait));
    if (due)
        m_subscriptionController.deliverNotices(due);
}

} // namespace HX
