/*
 * Keeps a socket to the daemon on localhost while its loop runs, and turns the frames on it into
 * cached state, signals and answers. connectOnce, connected and closeConnection hand over to each
 * other through timers until a stop request ends the loop. An incoming frame passes onMessage,
 * which first notes what it tells about the account and then dispatches it. Screen queries wait
 * for the first controller state; requests with an id wait in m_pendingRequests for their answer,
 * a time-out or a refusal.
 */
#include "portal/src/api/HxcldServerApi.h"

#include "portal/src/api/HxcldApiCancelToken.h"
#include "portal/src/api/HxcldKioskMessageTransformer.h"
#include "portal/src/api/KioskFrameWriter.h"
#include "portal/src/api/ServerApiException.h"
#include "portal/src/api/desktop/JsonFields.h"
#include "portal/src/models/FilesetConversions.h"
#include "portal/src/services/UiSettingsReader.h"

#include "core/platform/SocketPeers.h"

#include <QDateTime>
#include <QHostAddress>
#include <QJsonDocument>
#include <QUrl>

#include <cmath>

#include <unistd.h>

namespace {

// Shared by probes and requests of the whole process, so an id belongs to one of them alone. It
// starts at 1, which leaves 0 to mean that no probe is open.
qint64 s_nextRequestId = 1;

QString typeText(MsgType type)
{
    return QStringLiteral("MsgType.") + msgTypeToString(type).value_or(QStringLiteral("unknown"));
}

// The exception behind the pointer can be read only by throwing it again. error must not be null:
// rethrowing a null pointer is undefined.
QString errorText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

LogError logError(const QString& type, const QString& text)
{
    return LogError{type, text};
}

// Compared with the filesets' error text in noteAnswers and also given as the reason of the
// requests that are turned down, so both use one wording.
const QString kNotSignedIn = ServerApi::notSignedInReason();

// The types that prove the daemon acts for this account. A controller state is left out, because
// it may arrive while the account is refused: noteAnswers looks for the refusal text in its
// filesets.
bool isAnswer(MsgType type)
{
    return type == MsgType::clientStatusResp || type == MsgType::verifyResp || type == MsgType::httpGetResp
        || type == MsgType::getUserNotificationsResp;
}

// Has to stay paired with isAnswer: a type listed here starts m_waitingSince, and a type listed
// there ends it. A request without its counterpart would count as waiting for the rest of the
// connection.
bool expectsAnswer(MsgType type)
{
    return type == MsgType::clientStatusReq || type == MsgType::verifyReq || type == MsgType::httpGetReq
        || type == MsgType::getUserNotificationsReq;
}

// A daemon that closes this soon after a frame, before it answered anything, closed at it.
constexpr int kClosedAtFrameMs = 2000;

// How long a connected end no process holds yet is given to be accepted, looked at this often.
constexpr int kOwnerWaitMs = 2000;
// With 2000 ms to wait, this makes about 100 looks at most.
constexpr int kOwnerPollMs = 20;

// The daemon acts for root's portal whoever is signed in: it is never refused, and has no need
// to ask.
bool mayBeRefused()
{
    return ::getuid() != 0;
}

} // namespace

// One set of delays for the process, handed out by reference: a change counts from the next timer
// that is started, not for one already running.
HxcldServerApi::Timing& HxcldServerApi::timing()
{
    static Timing value;
    return value;
}

// Wires the timers and the user-switch channel; no connection is tried before init.
HxcldServerApi::HxcldServerApi(OpenUrlService& openUrlService, KioskPlatformService& platformService,
                               AppConfigurationService<HxcldAppConfiguration>& configurationService,
                               LocationService& locationService, IpAddressFinder& ipAddressFinder,
                               MethodChannelMessenger& messenger, QObject* parent)
    : ServerApi(parent),
      m_logger(getPrefixLogger(QStringLiteral("[HXCLD] "))),
      m_stateReceived(std::make_shared<FirstStateGate>()),
      m_openUrlService(openUrlService),
      m_platformService(platformService),
      m_configurationService(configurationService),
      m_locationService(locationService),
      m_ipAddressFinder(ipAddressFinder),
      m_fastUserSwitchChannel(KioskChannels::kFastUserSwitch, MethodChannelMessenger::Side::Portal, messenger)
{
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &HxcldServerApi::connectOnce);
    m_probeTimer.setSingleShot(true);
    connect(&m_probeTimer, &QTimer::timeout, this, &HxcldServerApi::onProbeTimer);
    QPointer<HxcldServerApi> self(this);
    m_fastUserSwitchChannel.setMethodCallHandler(
        [self](const QString& method, const QVariant&, MethodChannelMessenger::ReplyCallback reply) {
            if (self)
                self->onFastUserSwitch(method);
            // Replied to for any method, also an unknown one, and without waiting for a running
            // loop to end.
            reply(MethodReply::value());
        });
}

HxcldServerApi::~HxcldServerApi()
{
    m_fastUserSwitchChannel.setMethodCallHandler({});
    for (PendingRequest& pending : m_pendingRequests)
        delete pending.timer;
    // The socket is a child object and is deleted by the base class, after the members of this one
    // have gone. Its signals must not reach this object by then.
    if (m_socket)
        m_socket->disconnect(this);
}

// --- life cycle -------------------------------------------------------------------------

void HxcldServerApi::init()
{
    m_configurationWatch = m_configurationService.onUpdate();
    // An update replaces the cached configuration, but a changed port counts only from the next
    // connection attempt; an open socket stays. Without a watch, the configuration that
    // getConfiguration read first stays in use.
    if (m_configurationWatch) {
        connect(m_configurationWatch.get(), &ConfigurationWatch::updated, this,
                [this](const HxcldAppConfiguration& configuration) { m_configuration = configuration; });
    }
    startLoop();
}

HxcldAppConfiguration HxcldServerApi::getConfiguration()
{
    if (!m_configuration)
        m_configuration = m_configurationService.getConfiguration();
    return *m_configuration;
}

// Waits for the first controller state, not for the socket. done runs at once when that state has
// come, else from handleControllerState. Each startLoop puts a new gate in place, so the wait is
// judged anew after a restart.
void HxcldServerApi::waitForHxcldConnection(std::function<void()> done)
{
    if (m_stateReceived->done)
        done();
    else
        m_stateReceived->waiters.push_back(std::move(done));
}

// Only asks the loop to end. An open connection stays until its next message has been handled or
// it closes by itself, and a waiting retry first runs out, so done may come late. With no loop
// running it is called before this returns.
void HxcldServerApi::disconnectFromHxcld(std::function<void()> done)
{
    if (!m_loopRunning) {
        if (done)
            done();
        return;
    }
    m_stopRequested = true;
    m_loopEndWaiters.push_back([this, done] {
        // Cleared once the loop has ended, else this old request would also stop the next loop at
        // its first step.
        m_stopRequested = false;
        if (done)
            done();
    });
}

// Switching away closes the connection, switching back opens a new one. Each call raises
// m_generation, by which a start that had to wait can tell whether it is still the latest wish.
void HxcldServerApi::onFastUserSwitch(const QString& method)
{
    if (method == QLatin1String("deactivate")) {
        ++m_generation;
        m_stopRequested = true;
        destroySocket();
    } else if (method == QLatin1String("activate")) {
        const int generation = ++m_generation;
        // Activate, deactivate and activate in quick succession may take generations 4, 5 and 6.
        // When the old loop ends, the start made for 4 finds 6 and does nothing, and only the one
        // made for 6 starts a loop.
        auto start = [this, generation] {
            // A later activate or deactivate has taken over.
            if (generation != m_generation)
                return;
            m_stopRequested = false;
            startLoop();
        };
        // Two loops must not run side by side. A running one is told to stop and the new start is
        // left with its end waiters; without an open socket, the pending attempt or retry timer
        // still leads to endLoop.
        if (m_loopRunning) {
            m_stopRequested = true;
            destroySocket();
            m_loopEndWaiters.push_back(start);
        } else {
            start();
        }
    }
}

// --- connection loop --------------------------------------------------------------------

void HxcldServerApi::startLoop()
{
    m_stateReceived = std::make_shared<FirstStateGate>();
    m_loopRunning = true;
    // Left to the event loop, so init and the end waiters return before the first attempt is made.
    QTimer::singleShot(0, this, &HxcldServerApi::connectOnce);
}

void HxcldServerApi::connectOnce()
{
    if (!m_loopRunning)
        return;
    // Each attempt starts here, after startLoop, a retry pause or a closed connection, so a stop
    // asked for in the meantime takes effect before a new socket is made.
    if (m_stopRequested) {
        endLoop();
        return;
    }
    const qint64 port = getConfiguration().kioskPort;
    const QHostAddress address(QHostAddress::LocalHost);
    // Said once while the daemon stays unreachable: its failure is summed meanwhile.
    if (!m_connectFailing)
        m_logger->i(QStringLiteral("Connecting to hxcld at localhost:") + QString::number(port));
    auto* socket = new QTcpSocket(this);
    m_connecting = socket;
    // A child of the socket, so it goes with it; connected finds it again by its name.
    auto* deadline = new QTimer(socket);
    deadline->setObjectName(QStringLiteral("hxConnectDeadline"));
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, this,
            [this, socket] { connectFailed(socket, QStringLiteral("Connection timed out")); });
    connect(socket, &QTcpSocket::connected, this, [this, socket] { connected(socket); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] {
        if (m_connecting == socket)
            connectFailed(socket, socket->errorString());
    });
    deadline->start(timing().connectTimeoutMs);
    socket->connectToHost(address, quint16(port));
}

void HxcldServerApi::connectFailed(QTcpSocket* socket, const QString& error)
{
    // The deadline and the socket's error can both lead here. The first one clears m_connecting,
    // so the second no longer matches and does not start another retry.
    if (m_connecting != socket)
        return;
    m_connecting = nullptr;
    // Cut before abort, whose own signals would otherwise come back into this object. The socket
    // is deleted later because this may be running inside one of its signals.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    m_connectFailing = true;
    m_connectFailures.failed(error);
    // The pause after a failed attempt stays the same each time; the growing one in
    // closeConnection is for connections that were made and then closed.
    m_retryTimer.start(timing().retryDelayMs);
}

// Entered on the socket's signal and then again by its own polling, until the owner of the other
// end is known, the wait is over or a stop is requested. Only an accepted socket moves from
// m_connecting to m_socket.
void HxcldServerApi::connected(QTcpSocket* socket)
{
    if (m_connecting != socket)
        return;
    // Whatever holds the port while the daemon is down could pose as it: only an end that root
    // (or this portal's own account) holds is the daemon. Until the daemon has accepted the
    // connection no process holds its end, and some kernels report root for it: it is looked
    // at again for a short while before it counts as no one's.
    const std::optional<unsigned> owner = HX::socketPeers().peerUid(*socket);
    if (!owner && !m_stopRequested) {
        auto* wait = socket->findChild<QTimer*>(QStringLiteral("hxOwnerWait"), Qt::FindDirectChildrenOnly);
        // Found by name on a later look, so the wait is counted from the first look and not
        // started anew by each.
        if (!wait) {
            wait = new QTimer(socket);
            wait->setObjectName(QStringLiteral("hxOwnerWait"));
            wait->setSingleShot(true);
            wait->start(kOwnerWaitMs);
        }
        // The connect deadline is still running during this wait and may end the attempt sooner.
        if (wait->isActive()) {
            // With the socket as context, the look is dropped once the socket is deleted; the
            // check of m_connecting at the top covers one that was given up but still exists.
            QTimer::singleShot(kOwnerPollMs, socket, [this, socket] { connected(socket); });
            return;
        }
    }
    m_connecting = nullptr;
    // Ends the attempt's signals to this object. It has to stand before sendUserName, whose write
    // may connect to the socket anew.
    socket->disconnect(this);
    delete socket->findChild<QTimer*>(QStringLiteral("hxConnectDeadline"), Qt::FindDirectChildrenOnly);
    m_connectFailing = false;
    m_connectFailures.succeeded();
    // A stop asked for during the attempt. No timer is left that would lead back to connectOnce,
    // so the loop is ended here.
    if (m_stopRequested) {
        socket->abort();
        socket->deleteLater();
        endLoop();
        return;
    }
    // For a portal running as user 501, an end held by 0 or 501 is accepted; one held by 502, or
    // by an owner still unknown after the wait, is refused and tried again after the retry pause.
    if (!owner || (*owner != 0 && *owner != unsigned(::getuid()))) {
        const quint16 port = socket->peerPort();
        socket->abort();
        socket->deleteLater();
        m_logger->e(QStringLiteral("Refusing the hxcld endpoint on port ") + QString::number(port)
                        + QStringLiteral(": it is held by ")
                        + (owner ? QStringLiteral("user id ") + QString::number(*owner) : QStringLiteral("an unknown account"))
                        + QStringLiteral(", not root; retrying in 3 seconds"));
        m_retryTimer.start(timing().retryDelayMs);
        return;
    }
    m_socket = socket;
    m_socketConnected = true;
    // These marks belong to one connection. Left over from the last one, they could make a plain
    // close look like a refusal.
    m_answeredOnConnection = false;
    m_lastFrameSent.invalidate();
    m_waitingSince.invalidate();
    // The user's name first, as on every connection; the probe after it.
    QPointer<HxcldServerApi> self(this);
    // The callback also runs when no name could be read, so a failed look-up does not cost the
    // probe; sendProbe checks for itself that a connection is there.
    sendUserName([self] {
        if (self && mayBeRefused())
            self->sendProbe(timing().probeAnswerMs);
    });
    Q_EMIT updated(ServerUpdate::appList);
    Q_EMIT updated(ServerUpdate::userNotifications);
    m_logger->i(QStringLiteral("Connected to hxcld"));

    // Bound only once the owner has been accepted, so nothing a refused end sends is parsed. The
    // stream is a child of the socket and goes with it.
    HxcldKioskMessageStream* stream = HxcldKioskMessageTransformer().bind(socket);
    connect(stream, &HxcldKioskMessageStream::message, this, &HxcldServerApi::onMessage);
    // The daemon's greeting may have come while its end was looked at: read as if it came now.
    if (socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(socket, [socket] { Q_EMIT socket->readyRead(); }, Qt::QueuedConnection);
    // A frame that does not parse, or an impossible length: the stream cannot be trusted any
    // more, so the connection ends and a new one starts.
    connect(stream, &HxcldKioskMessageStream::error, this, &HxcldServerApi::onReadFailure);
    connect(stream, &HxcldKioskMessageStream::closed, this, [this] {
        // Closed before anything was answered, right at a frame (as a daemon that closes at its
        // first refused frame does) or while a request waited (as one closes a portal that only
        // asks what it is refused): the daemon does not act for this account.
        // A close right at a frame may be a daemon that stops: only twice in a row tells.
        const bool atFrame = m_lastFrameSent.isValid() && !m_lastFrameSent.hasExpired(kClosedAtFrameMs);
        // A close 500 ms after the last frame counts as atFrame: the first such close only brings
        // the count to 1, the second gives the verdict. When a request has waited longer than a
        // probe's answer may take, one close is enough.
        const bool waited = m_waitingSince.isValid() && m_waitingSince.hasExpired(timing().probeAnswerMs);
        if (mayBeRefused() && !m_answeredOnConnection && (atFrame || waited)
            && (++m_unansweredCloses >= 2 || waited))
            setAccountMayAct(false, QStringLiteral("hxcld closed the connection without answering"));
        closeConnection();
    });
}

void HxcldServerApi::onMessage(const QJsonObject& json)
{
    std::optional<MsgWrapper> message;
    try {
        message = MsgWrapper::fromJson(json);
    } catch (const std::exception& e) {
        onReadFailure(QString::fromUtf8(e.what()));
        return;
    }
    m_logger->v(QStringLiteral("MsgWrapper ") + typeText(message->msgType));
    // Kept for the check at the end: the handlers run by dispatch may close this connection, and
    // the stop must not then be applied to a different one.
    const QPointer<QTcpSocket> socket = m_socket;
    // The last probe's answer, also once another answer has told what it asked.
    const bool probeAnswer = m_lastProbeId != 0 && message->msgType == MsgType::clientStatusResp
        && message->clientStatusResp && message->clientStatusResp->requestId == m_lastProbeId;
    // Comes before dispatch, so the callbacks that get an answer find the account already marked
    // as one that may act and can send at once.
    noteAnswers(*message);
    try {
        // A probe has no entry in m_pendingRequests, so handleResponse would log its answer as one
        // nobody asked for.
        if (!probeAnswer)
            dispatch(*message);
    } catch (const std::exception& e) {
        // A body the message type needs is missing or unreadable.
        onReadFailure(QString::fromUtf8(e.what()));
        return;
    }
    // Here disconnectFromHxcld takes effect on an open connection: after the message in hand, not
    // in the middle of it.
    if (m_stopRequested && m_socket && m_socket == socket)
        closeConnection();
}

void HxcldServerApi::onReadFailure(const QString& error)
{
    // An error told after the connection has gone is dropped, so it neither logs nor starts a
    // second reconnect.
    if (!m_socket)
        return;
    m_logger->e(QStringLiteral("Failed to read message from hxcld"), logError(QStringLiteral("SocketException"), error));
    closeConnection();
}

void HxcldServerApi::closeConnection()
{
    QTcpSocket* socket = m_socket;
    if (!socket)
        return;
    // Cleared first, so a call that comes back here from the steps below finds nothing left to
    // close.
    m_socket = nullptr;
    socket->disconnect(this);
    // The message stream is a child of the socket and has its own connections to this object.
    // Uncut, the disconnect below would come back as its closed signal.
    for (QObject* child : socket->children())
        child->disconnect(this);
    socket->disconnectFromHost();
    socket->abort();
    socket->deleteLater();
    m_socketConnected = false;
    m_probeId = 0;
    m_probeTimer.stop();
    takeBackPendingOperations();
    Q_EMIT updated(ServerUpdate::appList);
    // At once after a connection that carried an answer; after a growing pause while the
    // daemon closes before it answers anything, so that it is not asked again and again.
    const int delay = m_stopRequested ? 0 : m_reconnectDelayMs;
    // If the first pause were 1000 ms and the last 30000, unanswered connections starting from a
    // delay of 0 would be followed by pauses of 0, 1000, 2000, 4000 ms and so on up to 30000.
    // noteAnswers sets the delay back to 0.
    if (!m_stopRequested)
        m_reconnectDelayMs = delay == 0 ? timing().firstReconnectMs : qMin(delay * 2, timing().lastReconnectMs);
    m_logger->i(QStringLiteral("Hxcld socket closed")
                + (m_stopRequested ? QString()
                   : delay > 0     ? QStringLiteral(", reconnecting in %1 ms").arg(delay)
                                   : QStringLiteral(", reconnecting")));
    // Both ways lead to connectOnce. With a stop requested the delay is 0, so the loop ends on the
    // next turn of the event loop.
    if (delay > 0)
        m_retryTimer.start(delay);
    else
        QTimer::singleShot(0, this, &HxcldServerApi::connectOnce);
}

// A status request that no caller waits for: whether an answer comes tells if the daemon acts for
// this account. It is written directly, because sendMessage would hold it back while the account
// may not act.
void HxcldServerApi::sendProbe(int answerMs)
{
    if (!m_socket || !m_socketConnected)
        return;
    m_probeId = s_nextRequestId++;
    MsgWrapper wrapper;
    wrapper.msgType = MsgType::clientStatusReq;
    wrapper.clientStatusReq = ClientStatusRequest{m_probeId};
    if (!KioskFrameWriter::write(*m_socket, wrapper)) {
        m_probeId = 0;
        return;
    }
    noteSent(wrapper.msgType);
    // Kept for the text of the refusal, as the two kinds of probe wait for different times.
    m_probeAnswerMs = answerMs;
    // m_probeId marks an open probe and is cleared by any answer, while m_lastProbeId stays, so
    // onMessage can still recognise the probe's own answer when it comes late.
    m_lastProbeId = m_probeId;
    m_probeTimer.start(answerMs);
}

// One timer serves two ends. With m_probeId set, its firing means that the open probe was not
// answered; with m_probeId at 0, it means that a pause is over and the next probe is due.
void HxcldServerApi::onProbeTimer()
{
    if (m_probeId != 0) {
        // The daemon answers a status request at once when it acts for the account.
        m_probeId = 0;
        setAccountMayAct(false, QStringLiteral("hxcld did not answer a status request within %1 ms").arg(m_probeAnswerMs));
        // Together with the time allowed for the answer, this pause makes up the interval that
        // setAccountMayAct names in its log line.
        m_probeTimer.start(timing().probePauseMs);
        return;
    }
    // Started only while a probe is due: the pause of an account that may not act, or the
    // check of one that may. A daemon that stops acting for the account closes the connection
    // at the check; a slow answer to it is no refusal.
    sendProbe(m_accountMayAct ? timing().responseTimeoutMs : timing().probeAnswerMs);
}

void HxcldServerApi::noteSent(MsgType type)
{
    m_lastFrameSent.start();
    // Keeps the first request still unanswered, while m_lastFrameSent is restarted by each frame.
    // With requests sent at 0 s and 8 s and a close at 10 s, the wait is 10 s and not 2.
    if (expectsAnswer(type) && !m_waitingSince.isValid())
        m_waitingSince.start();
}

void HxcldServerApi::noteAnswers(const MsgWrapper& message)
{
    if (isAnswer(message.msgType)) {
        m_answeredOnConnection = true;
        // A connection that carried an answer is followed by a reconnect without a pause, and
        // earlier closes no longer count towards a refusal.
        m_reconnectDelayMs = 0;
        m_unansweredCloses = 0;
        m_waitingSince.invalidate();
        // An answer to another request tells what the probe asked, so an open probe is withdrawn
        // and its timer cannot report a refusal.
        m_probeId = 0;
        m_probeTimer.stop();
        setAccountMayAct(true, QString());
        // Started anew by each answer, so the check goes out only after this long without one. The
        // socket is looked at again because setAccountMayAct emits a signal whose receivers may
        // have closed it.
        if (mayBeRefused() && m_socket)
            m_probeTimer.start(timing().signedInCheckMs);
        return;
    }
    if (message.msgType != MsgType::controllerState || !message.controllerState)
        return;
    for (const KioskFileset& fileset : message.controllerState->fileset) {
        // One fileset with this text is enough to judge the whole account; other error texts
        // belong to their fileset and reach its model through updateStatus.
        if (fileset.errorMessage == kNotSignedIn) {
            setAccountMayAct(false, QStringLiteral("hxcld refused a request: ") + kNotSignedIn);
            // A timer already running is left alone. Restarted by each state, it could put off the
            // next probe again and again.
            if (!m_probeTimer.isActive())
                m_probeTimer.start(timing().probePauseMs);
            return;
        }
    }
}

// Called on each sign for or against the account, but only a change has effects: a log line, the
// signal, and either the login sent again or the end of the requests that wait.
void HxcldServerApi::setAccountMayAct(bool mayAct, const QString& why)
{
    if (mayAct == m_accountMayAct)
        return;
    m_accountMayAct = mayAct;
    // Lets sendMessage say once more, after this change, that it holds messages back.
    m_heldBackSaid = false;
    if (mayAct) {
        m_logger->i(QStringLiteral("hxcld acts for this account again"));
        // The login the daemon did not take while the account was not signed in, and the
        // notifications not asked for meanwhile (from the event loop: this runs inside the
        // message that answered).
        if (m_socket)
            sendUserName();
        QPointer<HxcldServerApi> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self && self->m_accountMayAct && self->m_socketConnected)
                Q_EMIT self->updated(ServerUpdate::userNotifications);
        });
    } else {
        // The expected state of a portal whose account is signed out: said once in full, then
        // summed at most once a minute.
        ++m_refusalsUnsaid;
        if (!m_refusalSaid.isValid()) {
            m_logger->i(QStringLiteral("hxcld does not act for this account, which is not signed in on this computer (")
                        + why + QStringLiteral("): showing what it sends and asking again every ")
                        + QString::number((timing().probeAnswerMs + timing().probePauseMs) / 1000) + QStringLiteral(" s"));
            m_refusalSaid.start();
            m_refusalsUnsaid = 0;
        } else if (m_refusalSaid.hasExpired(60000)) {
            // Refusals at 0, 20, 40 and 70 s: the first is logged in full, the next two are only
            // counted, and the fourth logs 3 more in the last 70 s and starts a new count.
            m_logger->i(QStringLiteral("hxcld stopped acting for this account %1 more time(s) in the last %2 s (%3)")
                            .arg(m_refusalsUnsaid)
                            .arg(m_refusalSaid.elapsed() / 1000)
                            .arg(why));
            m_refusalSaid.start();
            m_refusalsUnsaid = 0;
        }
    }
    Q_EMIT accountMayActChanged();
    if (mayAct)
        return;
    // The daemon answers nothing more for this account: what waits for an answer is over now,
    // not at its time-out.
    QList<PendingRequest> waiting;
    // Taken out of the map before a callback runs, because a callback may make new requests and so
    // change the map under this loop.
    for (auto it = m_pendingRequests.begin(); it != m_pendingRequests.end();) {
        // An entry without a callback is between newRequest and waitForResponse. It stays, as
        // waitForResponse would otherwise not find it.
        if (it->complete) {
            waiting.append(*it);
            it = m_pendingRequests.erase(it);
        } else {
            ++it;
        }
    }
    for (PendingRequest& request : waiting) {
        delete request.timer;
        request.complete(nullptr, std::make_exception_ptr(ServerApiException(kNotSignedIn)));
    }
}

void HxcldServerApi::destroySocket()
{
    if (m_socket)
        closeConnection();
}

void HxcldServerApi::endLoop()
{
    if (!m_loopRunning)
        return;
    m_loopRunning = false;
    m_retryTimer.stop();
    // Taken out first and with m_loopRunning already false, because a waiter may start the next
    // loop, which can gather waiters of its own.
    const std::vector<std::function<void()>> waiters = std::exchange(m_loopEndWaiters, {});
    for (const auto& waiter : waiters)
        waiter();
}

// --- state ------------------------------------------------------------------------------

ConnectionStatus HxcldServerApi::connectionStatus() const
{
    // The daemon's own report comes first. Without a state, or with one that is not connected, the
    // socket does not matter; the last state outlives its socket, and a connected one then gives
    // notConnectedToHXCLD.
    if (!m_controllerState || m_controllerState->connected != true)
        return ConnectionStatus::notConnected;
    return m_socketConnected ? ConnectionStatus::connected : ConnectionStatus::notConnectedToHXCLD;
}

void HxcldServerApi::dispatch(const MsgWrapper& message)
{
    switch (message.msgType) {
    // geoLocationResp is a message the portal itself sends, so an incoming one is passed over
    // without the error line of the default case.
    case MsgType::unknown:
    case MsgType::geoLocationResp:
        return;
    case MsgType::controllerState:
        handleControllerState(message);
        return;
    case MsgType::geoLocationReq:
        sendGeolocation();
        return;
    case MsgType::startTvSessionRequest:
        // The throw ends in onMessage, which closes the connection: a message without the body its
        // type needs is treated like a frame that does not parse.
        if (!message.startTvSessionReq)
            throw MessageFormatError(QStringLiteral("startTvSessionRequest without its body"));
        openTvSession(message.startTvSessionReq->url);
        return;
    case MsgType::getUserNotificationsResp:
        if (!message.getUserNotificationsResp)
            throw MessageFormatError(QStringLiteral("getUserNotificationsResp without its body"));
        handleResponse(message, message.getUserNotificationsResp->requestId, "getUserNotificationsResponse");
        return;
    case MsgType::clientStatusResp:
        if (!message.clientStatusResp)
            throw MessageFormatError(QStringLiteral("clientStatusResp without its body"));
        handleResponse(message, message.clientStatusResp->requestId, "clientStatusResponse");
        return;
    case MsgType::httpGetResp:
        if (!message.httpGetResp)
            throw MessageFormatError(QStringLiteral("httpGetResp without its body"));
        handleResponse(message, message.httpGetResp->requestId, "httpGetResponse");
        return;
    case MsgType::newUserNotifications:
        Q_EMIT updated(ServerUpdate::userNotifications);
        return;
    // No request waits for this, since verifyDevice reports success once its message is written.
    // It still counts as an answer in noteAnswers.
    case MsgType::verifyResp:
        m_logger->v(QStringLiteral("Verify request acknowledged by hxcld"));
        return;
    default:
        m_logger->e(QStringLiteral("Received unexpected message type: ") + typeText(message.msgType)
                    + QStringLiteral(", ignoring"));
        return;
    }
}

void HxcldServerApi::handleControllerState(const MsgWrapper& message)
{
    if (!message.controllerState) {
        m_logger->v(QStringLiteral("Received ControllerState message without state, discarding"));
        return;
    }
    const ControllerState& state = *message.controllerState;
    if (m_logger->enabled(LogLevel::Finest)) {
        m_logger->v(QStringLiteral("Received reboot status: ")
                    + QString::fromUtf8(QJsonDocument(state.rebootStatus.toJson()).toJson(QJsonDocument::Compact)));
    }
    // Compared before the old state is overwritten, while the signal follows afterwards, so a
    // receiver that calls getRebootStatus gets the new value.
    const bool rebootChanged = !m_controllerState || !(m_controllerState->rebootStatus == state.rebootStatus);
    m_controllerState = state;
    if (rebootChanged)
        Q_EMIT rebootStatusChanged(state.rebootStatus);
    if (m_logger->enabled(LogLevel::Finest)) {
        // toJson leaves out the server records' shared secrets.
        m_logger->v(QStringLiteral("Received ControllerState: ")
                    + QString::fromUtf8(QJsonDocument(state.toJson()).toJson(QJsonDocument::Compact)));
    }
    // A connected state replaces the offer, any other one is merged into it. With 1, 2 and 3
    // known, a connected state with 2 and 4 leaves 2 and 4; one that is not connected and brings
    // only 4 leaves 1, 2, 3 and 4.
    if (state.connected == true) {
        m_filesets.clear();
        m_filesetOrder.clear();
    }
    // Stays true once set. An empty list in a state that is not connected does not set it, because
    // it does not tell that the offer is empty.
    m_offerKnown = m_offerKnown || state.connected == true || !state.fileset.isEmpty();
    for (const KioskFileset& fileset : state.fileset) {
        // A revision already known keeps its place in the list and only its record is replaced.
        if (!m_filesets.contains(fileset.filesetRevisionId))
            m_filesetOrder.append(fileset.filesetRevisionId);
        m_filesets.insert(fileset.filesetRevisionId, fileset);
        if (m_logger->enabled(LogLevel::Finest)) {
            auto installabilityText = [](const std::optional<KioskFilesetInstallability>& value) {
                return filesetInstallabilityToString(value).value_or(QStringLiteral("null"));
            };
            m_logger->v(QStringLiteral("Fileset (") + QString::number(fileset.filesetRevisionId) + QStringLiteral(", ")
                        + fileset.kioskInfo.title.value_or(QString()) + QStringLiteral(", ")
                        + filesetStatusToString(fileset.status).value_or(QStringLiteral("null")) + QStringLiteral(")"));
            m_logger->v(QStringLiteral("Installability (") + installabilityText(fileset.installability)
                        + QStringLiteral(", ") + installabilityText(fileset.uninstallability) + QStringLiteral(", ")
                        + installabilityText(fileset.reinstallability) + QStringLiteral(")"));
        }
        // Relies on two steps above: connectionStatus reads the m_controllerState just stored, and
        // a repeated installation needs the record in m_filesets.
        updateStatus(fileset);
    }
    // Comes after the filesets and their models are filled, since the waiting queries read them at
    // once. done is set before the waiters run, so a query that one of them makes does not queue
    // again.
    if (!m_stateReceived->done) {
        m_stateReceived->done = true;
        const std::vector<std::function<void()>> waiters = std::exchange(m_stateReceived->waiters, {});
        for (const auto& waiter : waiters)
            waiter();
    }
    Q_EMIT updated(ServerUpdate::appList);
}

void HxcldServerApi::updateStatus(const KioskFileset& fileset)
{
    const auto model = installationStatus(fileset.filesetRevisionId);
    // Without a full connection the reported status is not applied, and an operation still waiting
    // is taken back instead of showing as under way.
    if (connectionStatus() != ConnectionStatus::connected) {
        model->resetPendingOperation();
        return;
    }
    FilesetStatus newStatus = mapFilesetStatus(fileset.status);
    // A store app whose licence has just been associated is installed again without the user.
    if (model->status == FilesetStatus::pendingInstallation
        && fileset.status == KioskFilesetStatus::appStoreLicenseAssociated) {
        // Only the request is sent again; the status is kept at pendingInstallation, so the model
        // does not pass through the licence status in between.
        installFileset(fileset.filesetRevisionId);
        newStatus = FilesetStatus::pendingInstallation;
    }
    model->updateStatus(newStatus, fileset.errorMessage);
    model->updateProgress(fileset.progress);
}

// Only the pending marks are reset. The filesets and their order stay, so the last offer can still
// be listed while the daemon is away.
void HxcldServerApi::takeBackPendingOperations()
{
    for (qint64 id : std::as_const(m_filesetOrder))
        installationStatus(id)->resetPendingOperation();
}

// --- queries ----------------------------------------------------------------------------

std::shared_ptr<CancelToken> HxcldServerApi::newCancelToken()
{
    return std::make_shared<HxcldApiCancelToken>();
}

void HxcldServerApi::stateReceivedOrCancelled(std::shared_ptr<CancelToken> token, Completion<NoValue> done)
{
    // Shared by the two callbacks, the state's and the cancellation's: whichever runs first sets
    // settled, and the other then does nothing, so done is called once at most.
    auto settled = std::make_shared<bool>(false);
    auto listener = std::make_shared<int>(0);
    QPointer<HxcldServerApi> self(this);
    auto onState = [self, token, done, settled, listener] {
        if (*settled || !self)
            return;
        *settled = true;
        if (token)
            token->removeListener(*listener);
        completeWith<NoValue>(done, [&] {
            const std::optional<ControllerState>& state = self->m_controllerState;
            // The checks count only for an enrolled and connected device. In any other state the
            // query goes on with the data at hand, and the locked mark keeps its last value.
            if (state && state->enrolled == true && state->connected == true) {
                // Looked at before the tracking state, so a device that is both locked and missing
                // is reported as locked.
                if (state->lockedStatus == true) {
                    self->m_deviceLockedState.locked = true;
                    throw ServerApiDeviceLockedException();
                }
                self->m_deviceLockedState.locked = false;
                if (state->trackingState == TrackingState::missing)
                    throw ServerApiDeviceMissingException();
            }
            return NoValue{};
        });
    };
    if (token) {
        *listener = token->onCancelled([done, settled] {
            if (*settled)
                return;
            *settled = true;
            if (done)
                done(Outcome<NoValue>::failure(ServerApiCancelledException()));
        });
        // A token cancelled beforehand has run its callback inside onCancelled, so nothing is
        // queued for the state.
        if (*settled)
            return;
    }
    waitForHxcldConnection(onState);
}

template <typename T>
void HxcldServerApi::gated(std::shared_ptr<CancelToken> token, Completion<T> done, std::function<T()> work)
{
    // A failure of the gate becomes the query's own failure and work is not run. Otherwise work
    // runs when the gate opens, so it reads the state of that moment and not of the call.
    stateReceivedOrCancelled(std::move(token), [done, work](const Outcome<NoValue>& gate) {
        if (!gate.ok()) {
            if (done)
                done(Outcome<T>::failure(gate.error()));
            return;
        }
        completeWith<T>(done, work);
    });
}

void HxcldServerApi::getFilesetsList(std::shared_ptr<CancelToken> token, Completion<QList<FilesetModel>> done)
{
    QPointer<HxcldServerApi> self(this);
    gated<QList<FilesetModel>>(std::move(token), std::move(done), [self] {
        QList<FilesetModel> list;
        if (!self)
            return list;
        // Gathered once for the whole list, so that each fileset needs only a look-up for its
        // profile and its category name.
        QSet<qint64> profileIds;
        QHash<qint64, QString> categoryNames;
        if (const auto& state = self->m_controllerState) {
            for (const ModelProfile& profile : state->profiles)
                profileIds.insert(profile.fsId);
            if (state->categoryResponse) {
                for (const KioskCategory& category : state->categoryResponse->categories)
                    categoryNames.insert(category.id, category.name);
            }
        }
        // m_filesetOrder decides the sequence, which is the one in which the daemon first named
        // the revisions.
        for (qint64 id : std::as_const(self->m_filesetOrder)) {
            list.append(kioskFilesetAndStatusToFilesetModel(self->m_filesets.value(id), self->installationStatus(id),
                                                            profileIds, categoryNames));
        }
        return list;
    });
}

QList<FilesetCategoryModel> HxcldServerApi::getCategories() const
{
    QList<FilesetCategoryModel> list;
    // Answers from the last state without waiting at the gate, so the list is empty until a state
    // with categories has come.
    if (!m_controllerState || !m_controllerState->categoryResponse)
        return list;
    for (const KioskCategory& category : m_controllerState->categoryResponse->categories)
        list.append(FilesetCategoryModel::fromKioskCategory(category));
    return list;
}

void HxcldServerApi::getFilesetDetails(qint64 revisionId, std::shared_ptr<CancelToken> token,
                                       Completion<FilesetDetailsModel> done)
{
    QPointer<HxcldServerApi> self(this);
    gated<FilesetDetailsModel>(std::move(token), std::move(done), [self, revisionId] {
        // Looked up when the gate has opened: a revision that a connected state no longer lists is
        // reported as not found, even if a screen still shows it.
        if (!self || !self->m_filesets.contains(revisionId))
            throw ServerApiNotFoundException();
        return kioskFilesetAndStatusToDetailsModel(self->m_filesets.value(revisionId),
                                                   self->installationStatus(revisionId));
    });
}

RebootStatus HxcldServerApi::getRebootStatus() const
{
    return m_controllerState ? m_controllerState->rebootStatus : RebootStatus();
}

UiSettingsModel HxcldServerApi::getUiSettings()
{
    // Read on the first call and kept, defaults included, so a later change of the file is not
    // seen by this object.
    if (!m_uiSettings)
        m_uiSettings = UiSettingsReader::getUiSettingsFromFile().value_or(defaultUiSettingsData());
    return *m_uiSettings;
}

// --- sending ----------------------------------------------------------------------------

void HxcldServerApi::sendMessage(const MsgWrapper& wrapper, std::function<void(bool written)> after)
{
    // after may be empty. It runs before sendMessage returns when the message is held back, fails
    // or leaves at once, and later otherwise, so callers have to be ready for both.
    auto finish = [after](bool written) {
        if (after)
            after(written);
    };
    if (!m_socketConnected || !m_socket) {
        m_logger->e(QStringLiteral("Cannot send message to hxcld as it is not connected"));
        finish(false);
        return;
    }
    // The daemon would refuse it (one of the last version would close the connection); only
    // the user's name, which a connection starts with, still goes.
    const bool login = wrapper.msgType == MsgType::filesetReq && wrapper.filesetReq
        && !wrapper.filesetReq->hasLoggedOut.value_or(false);
    // filesetReq serves two ends: sendUserName sends it with false and passes here, requestReboot
    // sends it with true and is held back like the other types.
    if (!m_accountMayAct && !login) {
        // exchange gives the old value, so the line is said for the first message only, until
        // setAccountMayAct clears the mark.
        if (!std::exchange(m_heldBackSaid, true))
            m_logger->i(QStringLiteral("Not sending ") + typeText(wrapper.msgType)
                        + QStringLiteral(" and what follows to hxcld while this account may not act"));
        finish(false);
        return;
    }
    QTcpSocket* socket = m_socket;
    if (!KioskFrameWriter::write(*socket, wrapper)) {
        m_logger->e(QStringLiteral("Failed to write message to hxcld"),
                    logError(QStringLiteral("SocketException"), socket->errorString()));
        finish(false);
        return;
    }
    noteSent(wrapper.msgType);
    // With the buffer already empty there may be no further bytesWritten to wait for.
    if (socket->bytesToWrite() == 0) {
        finish(true);
        return;
    }
    // Called once: when the socket's buffer is empty, or with false when it goes first.
    auto done = std::make_shared<bool>(false);
    // Held through shared pointers because settle has to know both connections before either is
    // made.
    auto written = std::make_shared<QMetaObject::Connection>();
    auto gone = std::make_shared<QMetaObject::Connection>();
    auto settle = [done, written, gone, finish](bool ok) {
        if (*done)
            return;
        *done = true;
        QObject::disconnect(*written);
        QObject::disconnect(*gone);
        finish(ok);
    };
    *written = connect(socket, &QTcpSocket::bytesWritten, this, [socket, settle] {
        // The buffer counts as a whole, so frames queued after this one are waited for too. Empty
        // means that the system has taken the bytes, not that the daemon has read them.
        if (socket->bytesToWrite() == 0)
            settle(true);
    });
    *gone = connect(socket, &QObject::destroyed, this, [this, settle] {
        m_logger->e(QStringLiteral("Failed to write message to hxcld"),
                    logError(QStringLiteral("SocketException"), QStringLiteral("the connection ended")));
        settle(false);
    });
}

void HxcldServerApi::sendUserName(std::function<void()> then)
{
    QPointer<HxcldServerApi> self(this);
    m_platformService.getLoggedInUserName([self, then](const Outcome<QString>& name) {
        if (!self)
            return;
        // Without a name the login is skipped and the connection goes on; then is still called, as
        // the probe hangs on it.
        if (name.ok()) {
            MsgWrapper wrapper;
            wrapper.msgType = MsgType::filesetReq;
            wrapper.filesetReq = FilesetRequest{name.get(), false};
            self->sendMessage(wrapper);
        }
        if (then)
            then();
    });
}

void HxcldServerApi::sendFilesetRequest(qint64 revisionId, FilesetOperation operation, Completion<NoValue> done)
{
    // Indexed by the value of FilesetOperation, so the order here must follow install, reinstall,
    // uninstall.
    static const char* const verbs[] = {"Installing fileset ", "Re-installing fileset ", "Uninstalling fileset "};
    m_logger->v(QString::fromLatin1(verbs[int(operation)]) + QString::number(revisionId) + QStringLiteral("..."));
    if (!m_filesets.contains(revisionId)) {
        if (done) {
            done(Outcome<NoValue>::failure(ServerApiException(QStringLiteral("fileset (id:") + QString::number(revisionId)
                                                              + QStringLiteral(") not found"))));
        }
        return;
    }
    MsgWrapper wrapper;
    // The daemon gets the whole record from its last state and not just the id, which is why an
    // unknown revision is turned down above.
    const FilesetListRequest request{{m_filesets.value(revisionId)}};
    switch (operation) {
    case FilesetOperation::install:
        wrapper.msgType = MsgType::installReq;
        wrapper.installReq = InstallRequest{request};
        break;
    case FilesetOperation::reinstall:
        wrapper.msgType = MsgType::reinstallReq;
        wrapper.reinstallReq = ReinstallRequest{request};
        break;
    case FilesetOperation::uninstall:
        wrapper.msgType = MsgType::uninstallReq;
        wrapper.uninstallReq = UninstallRequest{request};
        break;
    }
    QPointer<HxcldServerApi> self(this);
    sendMessage(wrapper, [self, revisionId, operation, done](bool written) {
        if (!self)
            return;
        if (!written) {
            // Refused here (the account may not act) or not sent: told as such, never as taken.
            if (done)
                done(Outcome<NoValue>::failure(ServerApiException(
                    self->m_accountMayAct ? QStringLiteral("the request could not be sent to hxcld") : kNotSignedIn)));
            return;
        }
        // The model is marked only after the write, so a request that was held back does not leave
        // it pending. Its further course comes from later controller states through updateStatus.
        const auto model = self->installationStatus(revisionId);
        if (operation == FilesetOperation::install)
            model->requestInstallation();
        else if (operation == FilesetOperation::reinstall)
            model->requestReinstallation();
        else
            model->requestUninstallation();
        if (done)
            done(Outcome<NoValue>::success({}));
    });
}

void HxcldServerApi::installFileset(qint64 revisionId, Completion<NoValue> done)
{
    sendFilesetRequest(revisionId, FilesetOperation::install, std::move(done));
}

void HxcldServerApi::reinstallFileset(qint64 revisionId, Completion<NoValue> done)
{
    sendFilesetRequest(revisionId, FilesetOperation::reinstall, std::move(done));
}

void HxcldServerApi::uninstallFileset(qint64 revisionId, Completion<NoValue> done)
{
    sendFilesetRequest(revisionId, FilesetOperation::uninstall, std::move(done));
}

void HxcldServerApi::requestReboot(Completion<NoValue> done)
{
    QPointer<HxcldServerApi> self(this);
    m_platformService.getLoggedInUserName([self, done](const Outcome<QString>& name) {
        // The name is part of the request, so a failed look-up ends it here with that error and
        // nothing is sent.
        if (!name.ok()) {
            if (done)
                done(Outcome<NoValue>::failure(name.error()));
            return;
        }
        if (!self)
            return;
        MsgWrapper wrapper;
        wrapper.msgType = MsgType::filesetReq;
        wrapper.filesetReq = FilesetRequest{name.get(), true};
        self->sendMessage(wrapper, [done](bool) {
            if (done)
                done(Outcome<NoValue>::success({}));
        });
    });
}

void HxcldServerApi::verifyDevice(Completion<NoValue> done)
{
    MsgWrapper wrapper;
    wrapper.msgType = MsgType::verifyReq;
    // A request that never left is not reported as sent.
    sendMessage(wrapper, [done](bool written) {
        if (!done)
            return;
        if (written)
            done(Outcome<NoValue>::success({}));
        else
            done(Outcome<NoValue>::failure(ServerApiException(QStringLiteral("Not connected to hxcld"))));
    });
}

// --- requests with a response -------------------------------------------------------------

qint64 HxcldServerApi::newRequest()
{
    // The entry starts without a timer or callback, which waitForResponse fills in. Both calls
    // belong in one turn of the event loop, since handleResponse discards an answer whose entry
    // has no callback yet.
    const qint64 id = s_nextRequestId++;
    m_pendingRequests.insert(id, PendingRequest{});
    return id;
}

// done gets either a response or an error. Answer, time-out and refusal each take the entry out of
// the map before calling it, so it runs once at most. The response points to the message being
// handled and must not be kept after the call.
void HxcldServerApi::waitForResponse(qint64 id,
                                     std::function<void(const MsgWrapper* response, std::exception_ptr error)> done)
{
    const auto found = m_pendingRequests.find(id);
    if (found == m_pendingRequests.end()) {
        done(nullptr, std::make_exception_ptr(RequestNotFoundException()));
        return;
    }
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);   // never before the 10 s
    found->timer = timer;
    found->complete = std::move(done);
    connect(timer, &QTimer::timeout, this, [this, id] {
        const auto pending = m_pendingRequests.find(id);
        if (pending == m_pendingRequests.end())
            return;
        // Copied because erase ends the iterator, and erased before the callback, which may make
        // requests of its own.
        PendingRequest request = *pending;
        m_pendingRequests.erase(pending);
        // Deleted later because this runs inside the timer's own signal; handleResponse does not
        // and deletes it directly.
        request.timer->deleteLater();
        request.complete(nullptr, std::make_exception_ptr(ServerApiTimeoutException()));
    });
    timer->start(timing().responseTimeoutMs);
}

void HxcldServerApi::handleResponse(const MsgWrapper& message, qint64 requestId, const char* name)
{
    const auto pending = m_pendingRequests.find(requestId);
    // An answer that comes after its time-out ends here: its entry is gone, so it is logged and
    // dropped.
    if (pending == m_pendingRequests.end() || !pending->complete) {
        m_logger->e(QStringLiteral("Received ") + QLatin1String(name)
                    + QStringLiteral(" without a pending request, discarding"));
        return;
    }
    PendingRequest request = *pending;
    m_pendingRequests.erase(pending);
    delete request.timer;
    request.complete(&message, nullptr);
}

void HxcldServerApi::getUserNotifications(const QString& user, Completion<GetUserNotificationsResponse> done)
{
    m_logger->v(QStringLiteral("Requesting available user notifications for ") + user + QStringLiteral("..."));
    const qint64 id = newRequest();
    MsgWrapper wrapper;
    wrapper.msgType = MsgType::getUserNotificationsReq;
    wrapper.getUserNotificationsReq = GetUserNotificationsRequest{id, user};
    // The wait is set up before the send, because sendMessage may report a held-back request
    // before it returns, and the callback below has to find the entry.
    waitForResponse(id, [done](const MsgWrapper* response, std::exception_ptr error) {
        if (!done)
            return;
        if (error)
            done(Outcome<GetUserNotificationsResponse>::failure(error));
        else
            done(Outcome<GetUserNotificationsResponse>::success(*response->getUserNotificationsResp));
    });
    // Held back for an account that may not act: over at once, not after the answer's time-out
    // (they are asked for again once it may act).
    QPointer<HxcldServerApi> self(this);
    sendMessage(wrapper, [self, id](bool written) {
        // Ends only what was held back for the account. After a failed write the entry stays and
        // ends with its time-out.
        if (written || !self || self->m_accountMayAct)
            return;
        // Looked up again, since a refusal noted in the meantime may already have ended the
        // request in setAccountMayAct.
        const auto pending = self->m_pendingRequests.find(id);
        if (pending == self->m_pendingRequests.end())
            return;
        PendingRequest request = *pending;
        self->m_pendingRequests.erase(pending);
        delete request.timer;
        request.complete(nullptr, std::make_exception_ptr(ServerApiException(kNotSignedIn)));
    });
}

void HxcldServerApi::ackUserNotification(const QString& user, qint64 messageId)
{
    m_logger->v(QStringLiteral("Sending ACK to user notification #") + QString::number(messageId) + QStringLiteral(" for ")
                + user + QStringLiteral("..."));
    MsgWrapper wrapper;
    wrapper.msgType = MsgType::ackUserNotificationReq;
    wrapper.ackUserNotificationReq = AckUserNotificationRequest{user, messageId};
    // No callback and no entry: an acknowledgement that cannot be sent is logged by sendMessage
    // and not repeated.
    sendMessage(wrapper);
}

void HxcldServerApi::requestFromClient(const QString& kind, std::shared_ptr<CancelToken> token,
                                       Completion<QVariantMap> done)
{
    const qint64 id = newRequest();
    MsgWrapper wrapper;
    wrapper.msgType = MsgType::httpGetReq;
    wrapper.httpGetReq = HttpGetRequest{id, kind};
    sendMessage(wrapper);
    // The screen's cancellation ends its wait at once; the request itself still ends by its
    // response or its time-out.
    auto settled = std::make_shared<bool>(false);
    auto listener = std::make_shared<int>(0);
    if (token) {
        *listener = token->onCancelled([done, settled] {
            if (*settled)
                return;
            *settled = true;
            if (done)
                done(Outcome<QVariantMap>::failure(ServerApiCancelledException()));
        });
    }
    waitForResponse(id, [done, settled, token, listener](const MsgWrapper* response, std::exception_ptr error) {
        // After a cancellation the entry is still there, so handleResponse accepts the late answer
        // as expected, and it is dropped here.
        if (*settled)
            return;
        *settled = true;
        if (token)
            token->removeListener(*listener);
        if (!done)
            return;
        if (error) {
            done(Outcome<QVariantMap>::failure(error));
            return;
        }
        const HttpGetResponse& answer = *response->httpGetResp;
        // A failure on the daemon's side comes as an answer with an error text; only with an empty
        // text does the body count.
        if (!answer.error.isEmpty())
            done(Outcome<QVariantMap>::failure(ServerApiException(QStringLiteral("Request failed with: ") + answer.error)));
        else
            done(Outcome<QVariantMap>::success(answer.body));
    });
}

namespace {

// Fits a completion for T to the map that requestFromClient delivers. An error is passed on as it
// is, and T::fromJson runs only on a body that arrived.
template <typename T>
Completion<QVariantMap> buildWith(Completion<T> done)
{
    return [done](const Outcome<QVariantMap>& body) {
        if (!done)
            return;
        if (!body.ok()) {
            done(Outcome<T>::failure(body.error()));
            return;
        }
        completeWith<T>(done, [&] { return T::fromJson(body.get()); });
    };
}

} // namespace

void HxcldServerApi::getVppInvites(std::shared_ptr<CancelToken> token, Completion<VppInvitesModel> done)
{
    requestFromClient(QStringLiteral("get_users_to_invite"), std::move(token), buildWith(std::move(done)));
}

void HxcldServerApi::getOrganizationInformation(Completion<OrganizationInformationModel> done)
{
    // Without a token this request cannot be cancelled; it ends by its answer, a refusal or the
    // time-out.
    requestFromClient(QStringLiteral("get_organization_information"), nullptr, buildWith(std::move(done)));
}

void HxcldServerApi::getGeneralInformation(std::shared_ptr<CancelToken> token, Completion<InformationScreenModel> done)
{
    requestFromClient(QStringLiteral("get_general_information"), std::move(token), buildWith(std::move(done)));
}

void HxcldServerApi::getDesktopGeneralInformation(std::shared_ptr<CancelToken> token,
                                                  Completion<DesktopInformationModel> done)
{
    // While the socket is down, the last model is given at once instead of after a time-out. If
    // none was built yet, the request takes the usual way.
    if (!m_socketConnected && m_lastDesktopInformation) {
        if (done)
            done(Outcome<DesktopInformationModel>::success(*m_lastDesktopInformation));
        return;
    }
    const HxcldAppConfiguration configuration = getConfiguration();
    const qint64 id = newRequest();
    MsgWrapper wrapper;
    wrapper.msgType = MsgType::clientStatusReq;
    wrapper.clientStatusReq = ClientStatusRequest{id};
    sendMessage(wrapper);
    QPointer<HxcldServerApi> self(this);
    waitForResponse(id, [self, done, token, configuration](const MsgWrapper* response, std::exception_ptr error) {
        if (!done || !self)
            return;
        const bool cancelled = token && token->isCancelled();
        // A cancellation outweighs both an answer and an error: the caller is told it was
        // cancelled, and the answer is not kept.
        if (error || cancelled) {
            if (cancelled)
                done(Outcome<DesktopInformationModel>::failure(ServerApiCancelledException()));
            else
                done(Outcome<DesktopInformationModel>::failure(error));
            return;
        }
        const QVariantMap status = response->clientStatusResp->clientStatus;
        completeWith<DesktopInformationModel>(done, [&] {
            DesktopInformationModel model = DesktopInformationModel::fromSources(
                configuration, status, self->m_ipAddressFinder.findMyIps());
            // Kept for a later call that finds the connection down.
            self->m_lastDesktopInformation = model;
            return model;
        });
    });
}

// --- pushes -----------------------------------------------------------------------------

void HxcldServerApi::sendGeolocation()
{
    QPointer<HxcldServerApi> self(this);
    m_locationService.getCurrentPosition([self](const Outcome<KioskLocation>& position) {
        if (!self)
            return;
        GeolocationResponse answer;
        // Each outcome is turned into an answer, so a request for the position also gets a reply
        // when there is no permission, no service or some other failure.
        if (position.ok()) {
            const KioskLocation& fix = position.get();
            answer.error = GeolocationError::noError;
            answer.latitude = fix.latitude;
            answer.longitude = fix.longitude;
            answer.altitude = fix.altitude;
            const QDateTime time = QDateTime::fromString(fix.timestamp, Qt::ISODateWithMs);
            // A time that does not parse as ISO 8601 leaves the field as it was, so no wrong
            // moment is sent.
            if (time.isValid())
                answer.timestamp = time.toMSecsSinceEpoch();
            answer.horizontalAccuracy = fix.accuracy;
            // A NaN, zero or negative accuracy is not a measurement, and the field keeps its
            // default.
            if (!std::isnan(fix.altitudeAccuracy) && fix.altitudeAccuracy > 0)
                answer.verticalAccuracy = fix.altitudeAccuracy;
        } else if (position.failedWith<NoGeolocationPermission>()) {
            answer.error = GeolocationError::permissionsError;
        } else if (position.failedWith<NoGeolocationService>()) {
            answer.error = GeolocationError::closedError;
        } else {
            answer.error = GeolocationError::unknownSourceError;
        }
        MsgWrapper wrapper;
        wrapper.msgType = MsgType::geoLocationResp;
        wrapper.geoLocationResp = answer;
        const QString text = QString::fromUtf8(QJsonDocument(answer.toJson()).toJson(QJsonDocument::Compact));
        self->sendMessage(wrapper, [self, text](bool written) {
            if (self && written)
                self->m_logger->i(QStringLiteral("Sent position ") + text);
        });
    });
}

QString HxcldServerApi::redactedUrl(const QString& url)
{
    // Scheme, host and path are kept for the log. User info, query and fragment are cut because
    // they may carry what admits its holder to the session, and a link that cannot be read is not
    // repeated at all.
    const QUrl parsed(url);
    if (!parsed.isValid())
        return QStringLiteral("(unreadable link)");
    return parsed.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

void HxcldServerApi::openTvSession(const QString& url)
{
    m_logger->i(QStringLiteral("Launching TV session request ") + redactedUrl(url));
    // Only web links: a pushed link must not start whatever application owns another scheme.
    const QString scheme = QUrl(url).scheme();
    // QUrl gives the scheme in lower case, so HTTPS written in capitals passes too. A text without
    // a scheme gives an empty one and is turned down.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        m_logger->e(QStringLiteral("Could not open TV session: ") + QStringLiteral("InvalidUrlException: scheme \"")
                    + scheme + QStringLiteral("\" is not opened"));
        return;
    }
    QPointer<HxcldServerApi> self(this);
    // The outcome stays here: a failure is logged, and no reply goes back to the daemon either
    // way.
    m_openUrlService.openUrl(url, [self](const Outcome<NoValue>& opened) {
        if (self && !opened.ok())
            self->m_logger->e(QStringLiteral("Could not open TV session: ") + errorText(opened.error()));
    });
}
