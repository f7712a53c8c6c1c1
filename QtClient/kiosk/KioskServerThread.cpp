/*
 * Runs the listening side of the portal link in its own thread: it binds the loopback port, admits
 * or refuses connections, sends controller state out and passes portal messages up. run() keeps
 * the QTcpServer on its stack and lends it to the other methods through m_listener, which is null
 * before and after. takePendingConnections() wraps each accepted socket in a KioskSocket, checks
 * it and relays its signals as the thread's own. State comes in through slotUpdateState(), rests
 * in m_lastState and leaves through slotTimeoutSend(). While the thread runs, a connection leaves
 * m_connections through slotKioskSocketFinished() or makeRoomFor().
 */
#include "QtClient/kiosk/KioskServerThread.h"

#include "QtClient/kiosk/KioskSocket.h"
#include "QtClient/kiosk/KioskSocketUtil.h"
#include "QtClient/settings/PrefManager.h"

#include "core/foundation/AcceptBetweenTurns.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ThreadStop.h"
#include "core/inventory/LoggedOnUsers.h"
#include "core/platform/ProcessResources.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QMutexLocker>
#include <QTcpServer>

#include <chrono>

namespace {

quint16 configuredPort(const HX::PrefManager& prefs)
{
    // The preferences are shared between threads, so the port is copied out while the lock is
    // held.
    QMutexLocker lock(&HX::PrefManager::configLock());
    return prefs.kioskPort;
}

// 0 stands for "no override": the two getters below then fall back to the constants of the class.
std::atomic<int> s_firstBindRetryMs{0};
std::atomic<int> s_lastBindRetryMs{0};

int firstBindRetryMs()
{
    // After setBindRetryForTests(20, 0) the first pause is 20 ms while the last stays 30000 ms, as
    // a value of 0 or less counts as unset.
    const int ms = s_firstBindRetryMs.load();
    return ms > 0 ? ms : KioskServerThread::kFirstBindRetryMs;
}

int lastBindRetryMs()
{
    const int ms = s_lastBindRetryMs.load();
    return ms > 0 ? ms : KioskServerThread::kLastBindRetryMs;
}

} // namespace

// Reaches threads constructed afterwards: the constructor reads both pauses once and hands them to
// m_listenRetry.
void KioskServerThread::setBindRetryForTests(int firstMs, int lastMs)
{
    s_firstBindRetryMs = firstMs;
    s_lastBindRetryMs = lastMs;
}

KioskServerThread::KioskServerThread(HX::PrefManager& prefs)
    : m_sendTimer(this)
    , m_prefs(prefs)
    , m_lines(QStringLiteral("KioskServer"))
    , m_shares(*this)
    , m_listenRetry(m_lines, QStringLiteral("KioskServer"), QStringLiteral("KioskServerThread::startServer: "),
                    [this](QString& error) { return startListening(error); }, this)
    , m_sumTimer(this)
{
    setObjectName(QStringLiteral("KioskServer"));
    // Single shot, so that a burst of changes opens one window, which the timeout closes again.
    m_sendTimer.setSingleShot(true);
    m_sendTimer.setInterval(kSendDelayMs);
    connect(&m_sendTimer, &QTimer::timeout, this, &KioskServerThread::slotTimeoutSend);
    m_listenRetry.setPauses(firstBindRetryMs(), lastBindRetryMs());
    m_sumTimer.setInterval(kSumCheckMs);
    connect(&m_sumTimer, &QTimer::timeout, this, [this] { m_lines.sayDueSums(); });
    // Comes last: it takes the two timers along, being children of this object, and queued slots
    // then wait for the event loop that run() starts.
    moveToThread(this);
}

KioskServerThread::~KioskServerThread()
{
    // Must happen before the members are destroyed, since run() uses the timers, the list and the
    // retry until it returns.
    HX::ThreadStop::stopInDestructor(*this, std::chrono::milliseconds(kShutdownWaitMs), "~KioskServerThread");
}

// Looks at this one field alone; a change in anything else waits for the send timer.
bool KioskServerThread::mustSendRightAway(const gpb_kiosk::ControllerState& oldState,
                                          const gpb_kiosk::ControllerState& newState)
{
    return oldState.reboot_install_running() != newState.reboot_install_running();
}

void KioskServerThread::run()
{
    // Created here and not as a member, so that it belongs to this thread and dies with run().
    // What is declared after it, such as the accept helper, is destroyed before it.
    QTcpServer server;
    m_listener = &server;
    m_sumTimer.start();
    listenOrRetry();
    // A flood that reconnects as fast as it is closed must not starve every open portal.
    const HX::AcceptBetweenTurns accept(server, [this] { takePendingConnections(); });
    connect(&m_prefs, &HX::PrefManager::preferencesChanged, this, &KioskServerThread::changeListeningPort);
    exec();
    // Timers can be stopped only from the thread they live in, so it is done here and not in the
    // destructor.
    m_sendTimer.stop();
    m_listenRetry.stop();
    m_sumTimer.stop();
    // The server is about to leave the stack. Methods that use the listener test this pointer
    // first and do nothing once it is null.
    m_listener = nullptr;
    m_listeningPort = 0;
    // The connections go with the server (their QObject parent).
    m_connections.clear();
    // What a flood left counted is said before the link goes.
    m_lines.sayDueSums(true);
}

// One attempt to bind, called by m_listenRetry. On failure it returns false with the reason in
// error, which is empty when there is no server at all.
bool KioskServerThread::startListening(QString& error)
{
    // Read once, so that the port published below is the one that was bound even if the preference
    // changes meanwhile.
    const quint16 port = configuredPort(m_prefs);
    if (!m_listener || !m_listener->listen(QHostAddress::LocalHost, port)) {
        error = m_listener ? m_listener->errorString() : QString();
        m_listeningPort = 0;
        return false;
    }
    m_listeningPort = port;
    return true;
}

void KioskServerThread::listenOrRetry()
{
    // Another program may hold the port only for a while: it is tried again, never given up.
    if (!m_listener || m_listener->isListening() || m_listenRetry.isWaiting())
        return;
    // The attempts themselves run through startListening(), which the constructor handed to
    // m_listenRetry.
    m_listenRetry.start(configuredPort(m_prefs));
}

void KioskServerThread::changeListeningPort()
{
    // The signal comes for changes to other preferences too, so a listener already on the right
    // port is left alone. One that is not listening goes on and tries to bind at once, without
    // sitting out its pause.
    if (!m_listener || (m_listener->isListening() && m_listener->serverPort() == configuredPort(m_prefs)))
        return;
    // Open connections stay open: they are children of the server, not of its socket.
    m_listener->close();
    // A wait still pending for the old port would make listenOrRetry() return without trying the
    // new one.
    m_listenRetry.stop();
    listenOrRetry();
}

// Expects a newcomer that may act and is not yet in m_connections. At most one connection is
// closed per call; on false the list is unchanged and admissionRefusal() then turns the newcomer
// away.
bool KioskServerThread::makeRoomFor(const KioskSocket& connection)
{
    // Connections are appended as they are admitted, so the first match is the oldest.
    for (KioskSocket* other : std::as_const(m_connections)) {
        if (other->trusted())
            continue;
        m_lines.say(LogLevel::INFO, QStringLiteral("room|") + other->peerText(),
                    qstr("[%1] The portal link is full: closing the portal connection of %2, which may not act, to "
                         "serve the portal of %3",
                         "KioskServer", other->peerText(), connection.peerText()));
        // closeNow() emits no finished(), so taking it off the list and deleting it is done here.
        // The loop is left at once, as the list has changed under it.
        m_connections.removeOne(other);
        other->closeNow();
        other->deleteLater();
        return true;
    }
    // Only accounts that may act hold places: the one that holds the most gives up its oldest,
    // so a few signed-in accounts cannot shut out root's portal or another account's.
    const auto account = [](const KioskSocket& c) { return c.peerUid() ? qint64(*c.peerUid()) : qint64(-1); };
    // Places held per account; connections whose account is unknown are counted together under -1.
    QHash<qint64, int> held;
    for (const KioskSocket* other : std::as_const(m_connections))
        ++held[account(*other)];
    const int own = held.value(account(connection));
    KioskSocket* oldest = nullptr;
    // The margin stops two accounts from pushing each other out in turn. A newcomer whose account
    // holds 2 starts with most = 3, so another account must hold at least 4 to lose one; its own
    // account can never be picked.
    int most = own + 1;
    for (KioskSocket* other : std::as_const(m_connections)) {
        // Strictly more, so the later connections of the same account do not replace its oldest,
        // and of two accounts with equal counts the one met first gives way.
        if (held.value(account(*other)) > most) {
            most = held.value(account(*other));
            oldest = other;
        }
    }
    if (!oldest)
        return false;
    m_lines.say(LogLevel::INFO, QStringLiteral("room|") + oldest->peerText(),
                qstr("[%1] The portal link is full: closing the oldest of the %2 portal connections of %3 to serve the "
                     "portal of %4, which holds %5",
                     "KioskServer", most, oldest->peerText(), connection.peerText(), own));
    m_connections.removeOne(oldest);
    oldest->closeNow();
    oldest->deleteLater();
    return true;
}

// Checks the cheap limits first and returns the first reason that applies; the text goes into the
// log line of the caller.
QString KioskServerThread::admissionRefusal(const KioskSocket& connection) const
{
    if (m_connections.size() >= kMaxConnections)
        return QStringLiteral("%1 portal connections are open").arg(m_connections.size());
    int ofAccount = 0;
    // Two unset user ids compare equal, so all connections of unknown accounts share one allowance
    // of 8.
    for (const KioskSocket* other : m_connections)
        ofAccount += other->peerUid() == connection.peerUid() ? 1 : 0;
    if (ofAccount >= kMaxConnectionsPerAccount)
        return QStringLiteral("that account has %1 portal connections open").arg(ofAccount);
    const long long limit = HX::openFileLimit();
    const int open = HX::openFileCount();
    // With a limit of 1024 and the reserve of 256, connections are refused from 769 open
    // descriptors on. The newcomer's own descriptor is already open and counted. The check is
    // skipped when the limit is not positive or the count is negative.
    if (limit > 0 && open >= 0 && open + kDescriptorReserve > limit)
        return QStringLiteral("%1 of %2 descriptors are in use").arg(open).arg(limit);
    return QString();
}

void KioskServerThread::takePendingConnections()
{
    if (!m_listener)
        return;
    while (m_listener->hasPendingConnections()) {
        // The constructor takes the next pending connection from the listener, which is what moves
        // this loop forward.
        auto* connection = new KioskSocket(m_listener, m_lines, m_frameBudget, m_shares);
        // Connections that may not act never keep out one that may.
        if (connection->trusted() && m_connections.size() >= kMaxConnections)
            makeRoomFor(*connection);
        const QString refusal = admissionRefusal(*connection);
        if (!refusal.isEmpty()) {
            // A flood is told once, then summed up at most every so often.
            ++m_refused;
            // The timer is invalid until the first refusal, so that one is always logged.
            // m_refused is not reset, so each line gives the total so far.
            if (!m_refusalWarned.isValid() || m_refusalWarned.hasExpired(kRefusalWarnMs)) {
                LOG_WARN("[%1] Closing the portal connection of %2: %3 (%4 closed so)", "KioskServer",
                         connection->peerText(), refusal, m_refused);
                m_refusalWarned.start();
            }
            // None of its signals is connected yet and it is on no list, so it can be deleted
            // directly.
            connection->closeNow();
            delete connection;
            continue;
        }
        m_connections.append(connection);
        // Connected only after admission. Apart from finished, the signals are passed straight on
        // as signals of the thread.
        connect(connection, &KioskSocket::finished, this, &KioskServerThread::slotKioskSocketFinished);
        connect(connection, &KioskSocket::requestReceived, this, &KioskServerThread::requestReceived);
        connect(connection, &KioskSocket::loggedInUserChanged, this, &KioskServerThread::userLogin);
        connect(connection, &KioskSocket::finishedUserSession, this, &KioskServerThread::userLogout);
        connect(connection, &KioskSocket::geoLocationError, this, &KioskServerThread::geoLocationError);
        connect(connection, &KioskSocket::geoLocationUpdated, this, &KioskServerThread::geoLocationUpdated);
        connect(connection, &KioskSocket::userNotificationsRequested, this,
                &KioskServerThread::userNotificationsRequested);
        connect(connection, &KioskSocket::userNotificationAcknowledged, this,
                &KioskServerThread::userNotificationAcknowledged);
        connect(connection, &KioskSocket::appInstallRequested, this, &KioskServerThread::appInstallRequested);
        connect(connection, &KioskSocket::appUninstallRequested, this, &KioskServerThread::appUninstallRequested);
        connect(connection, &KioskSocket::appReinstallRequested, this, &KioskServerThread::appReinstallRequested);
        // A portal always starts with the current picture.
        connection->writeState(m_lastState);
    }
}

void KioskServerThread::slotKioskSocketFinished(KioskSocket* connection)
{
    // False when makeRoomFor() has already dropped it, which keeps the deletion from being asked
    // for twice.
    if (!m_connections.removeOne(connection))
        return;
    // Deferred, because this slot runs inside a method of the very connection that emitted the
    // signal.
    connection->deleteLater();
}

void KioskServerThread::slotUpdateState(const gpb_kiosk::ControllerState& state)
{
    // Compared before m_lastState is overwritten, or the two would always be equal.
    const bool rightAway = mustSendRightAway(m_lastState, state);
    m_lastState = state;
    if (rightAway) {
        // Stops a pending send, which would only repeat the state that goes out now. Without a
        // flip, changes at 0, 200 and 450 ms give one send at 500 ms with the state of 450 ms.
        m_sendTimer.stop();
        slotTimeoutSend();
        return;
    }
    // A pending send carries the newest state; the window is not extended.
    if (!m_sendTimer.isActive())
        m_sendTimer.start();
}

void KioskServerThread::slotTimeoutSend()
{
    for (KioskSocket* connection : std::as_const(m_connections))
        connection->writeState(m_lastState);
}

void KioskServerThread::geoLocationReq()
{
    const gpb_kiosk::GeoLocationReq request;
    // Asks portals that may not act as well; it is their answer that KioskSocket checks.
    for (KioskSocket* connection : std::as_const(m_connections))
        connection->send(request);
}

void KioskServerThread::startTVSession(const QUrl& url)
{
    bool managed;
    {
        // The lock covers the read only, so it is not held while portals are looked up and written
        // to.
        QMutexLocker lock(&HX::PrefManager::configLock());
        managed = m_prefs.vncManaged;
    }
    if (!managed) {
        LOG_FATAL("[%1] Remote access to this device is disabled", "startTVSession");
        return;
    }
    const QString user = HX::LoggedOnUsers::activeUser();
    if (user.isEmpty()) {
        LOG_INFO("[%1] No active users, ignoring request", "startTVSession");
        return;
    }
    // The first portal of the active user gets the request and the search ends; further portals of
    // that user get nothing.
    for (KioskSocket* connection : std::as_const(m_connections)) {
        if (!connection->isForLoggedInUser(user))
            continue;
        LOG_INFO("[%1] Sending Start TV Session Request to user %2", "startTVSession", user);
        gpb_kiosk::StartTvSessionRequest request;
        request.set_url(url.toString().toStdString());
        connection->send(request);
        return;
    }
    LOG_INFO("[%1] No Kiosk connected for active user %2, ignoring request", "startTVSession", user);
}

void KioskServerThread::sendUserNotifications(void* client, int requestId,
                                              const std::vector<notifications::Message>& messages)
{
    for (KioskSocket* connection : std::as_const(m_connections)) {
        // client is the address a connection gave with its request. It is compared and never
        // dereferenced, as that connection may have been deleted since.
        if (static_cast<void*>(connection) == client) {
            connection->sendUserNotifications(requestId, messages);
            return;
        }
    }
    // The portal closed before its answer came: nothing of ours failed, and a portal that asks
    // and closes again and again is said once, then summed.
    m_lines.say(LogLevel::INFO, QStringLiteral("no such client"),
                qstr("[%1] No such client, not sending user notifications response", "sendUserNotifications"));
}

void KioskServerThread::sendNewUserNotifications()
{
    for (KioskSocket* connection : std::as_const(m_connections))
        connection->sendNewUserNotifications();
}
