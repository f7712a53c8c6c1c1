/*
 * Answers and relays the commands the server sends to this device on the bus. A message on
 * client.<id>.<command> passes a stop check, a subject check and, for protected commands, a wait
 * until its request is recorded; its last token then picks a handler from one table. Handlers
 * either emit a signal for the rest of the daemon or send back preferences, status or log text
 * through sendReply and sendError. Log reads pass a path check before the open and a second check
 * on the opened descriptor. Repeated lines are summed, because publishers can flood the log.
 */
#include "QtClient/commands/ClientSubscriptionController.h"

#include "QtClient/catalog/Catalog.h"
#include "QtClient/fileset/File.h"
#include "QtClient/kiosk/KioskServer.h"
#include "QtClient/settings/PathTool.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/status/StatusServer.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/InstallPaths.h"
#include "core/foundation/JsonHelpers.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/SystemRoot.h"
#include "core/messaging/MessagingControllerBase.h"
#include "core/messaging/MessagingNames.h"
#include "core/messaging/Subscription.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <cerrno>
#include <exception>
#include <stdexcept>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace HX::client {

namespace {
// These names are the last token of the subject and the keys of the handler table, so they must
// match what the publisher sends byte for byte.
const QByteArray ConnectUpdateControllerMsgType = QByteArrayLiteral("connect_update_controller");
const QByteArray kPrkChangedMsgType = QByteArrayLiteral("prk_changed");
const QByteArray kClientVerifyMsgType = QByteArrayLiteral("verify");
const QByteArray StartTvSessionRequestMessageType = QByteArrayLiteral("start_tv_session");
const QByteArray kTVRolloutKeyRequestMessageType = QByteArrayLiteral("get_tv_rollout_key");
// From here on the commands are protected. A new one has to be added in three places: the
// encrypted subjects and the handler table in the constructor, and isProtectedCommand. Left out of
// isProtectedCommand, it would run without the record check and its body would be traced in the
// log.
const QByteArray commandGetPreferences = QByteArrayLiteral("get_preferences");
const QByteArray commandSetPreferences = QByteArrayLiteral("set_preferences");
const QByteArray commandGetStatus = QByteArrayLiteral("get_status");
const QByteArray commandGetLogContents = QByteArrayLiteral("get_log_contents");
const QByteArray commandGetFilesetLogContents = QByteArrayLiteral("get_fileset_log_contents");
const QByteArray commandGetFilesetScriptLogContents = QByteArrayLiteral("get_fileset_script_log_contents");
const QByteArray commandGetLogList = QByteArrayLiteral("get_log_list");

// A login under this name has no home folder to look in, so getLastUserPath passes over it.
const QString kSystemUser = QStringLiteral("SYSTEM");

// One lock covers both the TeamViewer host and the log root override. Both are function-local
// statics, built on first use, so no order of static initialisation matters. The two accessors
// below hand out references, which may be used only while this lock is held.
QMutex& settingsLock()
{
    static QMutex lock;
    return lock;
}
QString& tvHostSetting()
{
    static QString host = QStringLiteral("start.teamviewer.com");
    return host;
}
QStringList& logRootsOverride()
{
    static QStringList roots;
    return roots;
}

// The folder in its resolved form when it exists, else its cleaned absolute form.
QString resolvedFolder(const QString& folder)
{
    // canonicalFilePath is empty for a path that does not exist. The fallback then only tidies the
    // text: /a/../b becomes /b, with no link followed.
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// The folder itself counts: get_log_list may name it.
bool isBelow(const QString& path, const QString& folder)
{
    // The slash is added before comparing so that a sibling with the same beginning does not
    // match: for /var/log, the path /var/log/x is below it and /var/logs/x is not. A folder that
    // already ends in a slash, such as the root, gets no second one.
    return path == folder || path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

// What a sender chose, shown in a line: control characters and '%' as \xNN, so that it can
// neither start a line of its own nor take the place of a later argument of the line.
QString traced(const QByteArray& bytes)
{
    // Callers often cut the bytes at 200 first. A character split by that cut decodes to the
    // replacement character, which is harmless in a log line.
    QString text = QString::fromUtf8(bytes);
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        // A newline (0x0a) comes out as \x0a and a percent sign as \x25, two hex digits padded
        // with zero. Other text passes through unchanged.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QLatin1Char('%'))
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

// Users' own logs: <users root>/<name>/Library/Logs/...
bool isBelowUserLogs(const QString& path, const QString& usersRoot)
{
    if (!isBelow(path, usersRoot))
        return false;
    // With /home as users root, /home/ann/Library/Logs/a.log splits into ann, Library, Logs and
    // a.log: four parts, accepted. The Logs folder itself gives three parts and is refused, so
    // something below it must be named.
    const QStringList parts = path.mid(usersRoot.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.size() >= 4 && parts.at(1) == QLatin1String("Library") && parts.at(2) == QLatin1String("Logs");
}
} // namespace

// Without a controller the object still works as a shell: it makes its own ControllerUses, so
// m_uses is never null, and subscribes to nothing. The encrypted subjects are marked here, before
// onUserIdChanged can make the device subscription, so a protected command is known as such from
// the first message on.
ClientSubscriptionController::ClientSubscriptionController(msg::MessagingControllerBase* controller, QObject* parent)
    : QObject(parent)
    , m_controller(controller)
    , m_uses(controller ? controller->uses() : std::make_shared<msg::ControllerUses>())
{
    if (m_controller) {
        m_controller->subscribe(msg::kTopicLightCRLChanged, this, &ClientSubscriptionController::onCrlChanged);
        for (const QByteArray& command :
             {commandGetPreferences, commandSetPreferences, commandGetStatus, commandGetLogContents,
              commandGetFilesetLogContents, commandGetFilesetScriptLogContents, commandGetLogList})
            m_controller->addEncryptedSubject(QByteArrayLiteral("client.\\d+.") + command);
    }
    // Single shot: each start covers one waiting session, and onStartTeamViewerSession starts it
    // again when needed.
    m_tvSessionTimer = new QTimer(this);
    m_tvSessionTimer->setSingleShot(true);
    connect(m_tvSessionTimer, &QTimer::timeout, this, &ClientSubscriptionController::handOverTvSession);
    // Subject token to member function. onClientMsg looks up here and nowhere else, so a command
    // missing from the table is reported as unknown even if its constant exists.
    m_handlers = {
        {ConnectUpdateControllerMsgType, &ClientSubscriptionController::onConnectClientMonitorService},
        {kPrkChangedMsgType, &ClientSubscriptionController::onPrkChanged},
        {kClientVerifyMsgType, &ClientSubscriptionController::onClientVerify},
        {StartTvSessionRequestMessageType, &ClientSubscriptionController::onStartTeamViewerSession},
        {kTVRolloutKeyRequestMessageType, &ClientSubscriptionController::onTeamViewerRolloutKey},
        {commandGetPreferences, &ClientSubscriptionController::onGetPreferences},
        {commandSetPreferences, &ClientSubscriptionController::onSetPreferences},
        {commandGetStatus, &ClientSubscriptionController::onGetStatus},
        {commandGetLogContents, &ClientSubscriptionController::onGetLogContents},
        {commandGetFilesetLogContents, &ClientSubscriptionController::onGetFilesetLogContents},
        {commandGetFilesetScriptLogContents, &ClientSubscriptionController::onGetFilesetScriptLogContents},
        {commandGetLogList, &ClientSubscriptionController::onGetLogList},
    };
}

ClientSubscriptionController::~ClientSubscriptionController()
{
    // The device subscription is owned here and delivers into this object, so it goes first.
    // Deleting null, when no id was ever set, does nothing.
    delete m_clientSubscription;
}

QString ClientSubscriptionController::tvSessionHost()
{
    // The copy is made while the lock is held, so the caller's string does not change under it.
    QMutexLocker lock(&settingsLock());
    return tvHostSetting();
}

void ClientSubscriptionController::setTvSessionHostForTests(const QString& host)
{
    QMutexLocker lock(&settingsLock());
    // An empty host restores the default rather than producing a URL without a host.
    tvHostSetting() = host.isEmpty() ? QStringLiteral("start.teamviewer.com") : host;
}

// Built anew on each call, so a log file moved by the configuration counts from the next request.
// An override that is not empty replaces the whole list, and setting an empty one brings the
// normal roots back.
QStringList ClientSubscriptionController::allowedLogRoots()
{
    {
        QMutexLocker lock(&settingsLock());
        if (!logRootsOverride().isEmpty())
            return logRootsOverride();
    }
    QStringList roots{logRootPath().path(), systemPath(QStringLiteral("/var/log")),
                      systemPath(QStringLiteral("/Library/Logs")),
                      systemPath(QStringLiteral("/usr/local/etc/HalvexInstallerLogfiles"))};
    // The daemon's own log may have been moved by the configuration.
    const QString ownLog = PathTool::getLogfilePathForFileset(0);
    // The folder that holds the daemon's log becomes a root, not the file alone: everything below
    // that folder is then readable by these commands.
    if (!ownLog.isEmpty())
        roots << QFileInfo(ownLog).absolutePath();
    return roots;
}

void ClientSubscriptionController::setAllowedLogRootsForTests(const QStringList& roots)
{
    QMutexLocker lock(&settingsLock());
    logRootsOverride() = roots;
}

// Both the written path and the place its links lead to must lie inside. A link at /var/log/x that
// points to /etc/y passes the first test and fails the second. A path that does not exist has no
// resolved form and is judged on its text alone, so the caller can still answer that the file is
// missing.
bool ClientSubscriptionController::isAllowedLogPath(const QString& path) const
{
    const auto inside = [](const QString& candidate) {
        // Roots are compared in resolved and in written form, because the candidate itself comes
        // in both forms. If a root is reached through a link, only one of the two would match.
        const QString usersRoot = resolvedFolder(PathTool::usersRootPath());
        if (isBelowUserLogs(candidate, usersRoot) || isBelowUserLogs(candidate, QDir::cleanPath(PathTool::usersRootPath())))
            return true;
        for (const QString& root : allowedLogRoots()) {
            if (isBelow(candidate, resolvedFolder(root)) || isBelow(candidate, QDir::cleanPath(QFileInfo(root).absoluteFilePath())))
                return true;
        }
        return false;
    };
    // First the path as written, without touching it, then where its links lead.
    const QFileInfo info(path);
    if (!inside(QDir::cleanPath(info.absoluteFilePath())))
        return false;
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() || inside(canonical);
}

// Moves the subscription to the new id. The old one is dropped before the new one is made, so
// messages for two ids never arrive side by side. An id of 0 means no device identity: the object
// stays without a subscription. The signal goes out in every case, also when nothing was
// subscribed.
void ClientSubscriptionController::onUserIdChanged(ucgid_t id)
{
    LOG_INFO("SubscriptionController::Subscriptions: user id changed - userId=%1", toArg(id));
    delete m_clientSubscription;
    m_clientSubscription = nullptr;
    m_deviceId = id;
    if (id != ucgid_t(0) && m_controller) {
        // The use object is tested before the controller is touched, here and around each later
        // call to it. When it tests false the controller is going away and the raw pointer must
        // not be followed.
        const msg::ControllerUses::Use use(*m_uses);
        if (use)
            m_clientSubscription =
                m_controller->subscribe(msg::clientSubject(id), this, &ClientSubscriptionController::onClientMsg);
    }
    Q_EMIT resubscribed(id);
}

bool ClientSubscriptionController::isProtectedCommand(const QByteArray& name)
{
    for (const QByteArray& command :
         {commandGetPreferences, commandSetPreferences, commandGetStatus, commandGetLogContents,
          commandGetFilesetLogContents, commandGetFilesetScriptLogContents, commandGetLogList})
        if (name == command)
            return true;
    return false;
}

// Returns why a subject may not run, or an empty string when it may. For id 12,
// client.12.get_status passes, client.12.x.get_status has four tokens and fails,
// client.1a.get_status fails on the letter, and client.13.get_status names another device.
QString ClientSubscriptionController::refusalOfSubject(const QByteArray& subject) const
{
    // Exactly "client", the id and the command: the protection of a command is marked on that
    // form alone, so a longer subject would run a protected command unchecked.
    const QList<QByteArray> tokens = subject.split('.');
    if (tokens.size() != 3 || tokens.at(0) != "client" || tokens.at(1).isEmpty() || tokens.at(2).isEmpty())
        return QStringLiteral("commands come only on client.<id>.<command>");
    for (const char c : tokens.at(1))
        if (c < '0' || c > '9')
            return QStringLiteral("commands come only on client.<id>.<command>");
    // Read once, so both uses below see the same value. While the id is still 0 there is nothing
    // to compare with, and the form alone decides.
    const ucgid_t id = m_deviceId;
    if (id != ucgid_t(0) && tokens.at(1) != msg::clientSubject(id).split('.').value(1))
        return QStringLiteral("it names another device");
    return QString();
}

// Runs one command from the subscription. The order matters: the stop check comes first so queued
// work ends quickly, the subject check comes before any tracing or lookup, and the protection
// check comes just before the handler. Nothing is thrown out of this method for standard
// exceptions.
void ClientSubscriptionController::onClientMsg(const msg::Message& message)
{
    const QByteArray name = message.subject().split('.').last();
    // Sums that have become due are written on the next message, whatever that message turns out
    // to be.
    m_lines.sayDueSums();
    if (isShutdownRequested() || QThread::currentThread()->isInterruptionRequested()) {
        // Commands queued behind one that waited (a configuration write, say) would each wait
        // their own bound in the stop: the server hears nothing and asks the restarted daemon.
        if (m_leftForTheStop++ == 0)
            LOG_INFO("[%1] the daemon is stopping: the commands still queued are not run", "onClientMsg");
        // Dropped without an answer, and before the subject is even judged.
        return;
    }
    const QString refusal = refusalOfSubject(message.subject());
    if (!refusal.isEmpty()) {
        // Each subject once, then summed; past a few subjects a minute (a publisher that varies
        // them) all further ones are summed under their refusal alone.
        const QString subject = traced(message.subject().left(200));
        const qint64 now = unitTestCurrentTime();
        // A fixed window, not a sliding one: the count returns to 0 with the first refusal that
        // comes at least one interval after the window began.
        if (now - m_refusedSubjectsSince >= RepeatedLines::kDefaultIntervalSeconds) {
            m_refusedSubjectsSince = now;
            m_refusedSubjects = 0;
        }
        const QString line = qstr("[%1] refused the message on %2: %3", "onClientMsg", subject, refusal);
        if (m_refusedSubjects < kRefusedSubjectsNamed) {
            // Only a subject whose line was really written uses up a place. The same subject
            // repeated a thousand times therefore counts once and leaves room for others to be
            // named.
            if (m_lines.say(LogLevel::WARN, subject + refusal, line))
                ++m_refusedSubjects;
        } else {
            m_lines.say(LogLevel::WARN, refusal, line + QStringLiteral(" (and other subjects, summed)"));
        }
        return;
    }
    // A command may carry megabytes: the line shows its start and its size. A protected
    // command's body came encrypted for the device alone, and the log is every account's to
    // read: only its size.
    // Only what may run is traced (the refusal above has its own line), built only when
    // traced and from a bounded prefix: a flood of refused or large messages costs no more
    // than reading them.
    if (dlog_level_enabled(LogLevel::TRACE)) {
        // A body is cut before it is decoded and escaped, so the cost stays bounded by
        // kTracedPayloadBytes even for a very large message.
        const QByteArray& payload = message.payload();
        QString shown;
        if (isProtectedCommand(name))
            shown = QStringLiteral("protected body of %1 bytes").arg(payload.size());
        else if (payload.size() > kTracedPayloadBytes)
            shown = QStringLiteral("%1... (%2 bytes)")
                        .arg(traced(payload.left(kTracedPayloadBytes)), QString::number(payload.size()));
        else
            shown = traced(payload);
        LOG_TRACE("[%1] received message of type %2, topic is %3, %4.", "onClientMsg", traced(name.left(200)),
                  traced(message.subject().left(200)), shown);
    }
    try {
        const auto it = m_handlers.constFind(name);
        // Thrown rather than returned so that the unknown name is reported in the one place below.
        if (it == m_handlers.constEnd())
            throw std::out_of_range("unknown command");
        // Only the token that selects the handler is asked about, so the command judged here and
        // the command run below are the same one.
        if (isProtectedCommand(name) && m_controller) {
            // Judged on the command that runs: it must have come protected, and its record be
            // on disk, before it may act. A refused one has been answered by the controller.
            QString why;
            msg::RequestCheck check = msg::RequestCheck::NotChecked;
            {
                // The use spans the whole wait, so the controller stays until the check has its
                // answer. It ends with this block, before the handler runs, and sendReply takes
                // its own.
                const msg::ControllerUses::Use use(*m_uses);
                if (!use)
                    return;
                check = m_controller->awaitRequestRecorded(message, &why);
            }
            // The two refusals differ only in how loudly they are logged. In neither case does the
            // handler run, nor is a second answer sent from here.
            if (check == msg::RequestCheck::NotChecked) {
                m_lines.say(LogLevel::WARN, traced(name) + why,
                            qstr("[%1] refused the command %2: %3", "onClientMsg", traced(name), why));
                return;
            }
            if (check == msg::RequestCheck::NotKept) {
                // The guard says once that it cannot record; each refusal is only traced.
                LOG_DEBUG("[%1] refused the command %2: %3", "onClientMsg", traced(name), why);
                return;
            }
        }
        it.value()(this, message);
    } catch (const std::out_of_range&) {
        // Any publisher may send them: said once, then summed.
        m_lines.say(LogLevel::DEBUG, QStringLiteral("unknown command"),
                    qstr("[%1] Unknown msgType:%2 not handled", "onClientMsg", traced(name.left(200))));
    } catch (const std::exception& e) {
        // Nothing a handler does may end the messaging thread.
        LOG_FATAL("[%1] command %2 failed: %3", "onClientMsg", traced(name), QString::fromUtf8(e.what()));
    }
}

// A failed send is logged and goes no further, so a handler may call this last without guarding
// it. The log key holds the subject and the error text, so the same failure is summed while a new
// kind of failure gets its own line.
void ClientSubscriptionController::sendReply(const msg::Message& message, const QByteArray& payload)
{
    try {
        const msg::ControllerUses::Use use(*m_uses);
        if (!use || !m_controller) {
            LOG_DEBUG("[%1] no reply on %2: the bus controller is gone", "sendReply",
                      traced(message.subject().left(200)));
            return;
        }
        m_controller->reply(message, payload, {});
    } catch (const std::exception& e) {
        // The requester was refused at once (a lost connection, a key that changed meanwhile):
        // the server asks again.
        m_lines.say(LogLevel::WARN,
                    QStringLiteral("reply %1 %2").arg(traced(message.subject().left(200)), QString::fromUtf8(e.what())),
                    qstr("[%1] could not reply on %2: %3", "sendReply", traced(message.subject().left(200)),
                         QString::fromUtf8(e.what())));
    }
}

// The counterpart of sendReply for refusals: same guard, same handling of a failed send. Callers
// must return after it, or the request would get two answers.
void ClientSubscriptionController::sendError(const msg::Message& message, int code, const std::string& description)
{
    try {
        const msg::ControllerUses::Use use(*m_uses);
        if (!use || !m_controller) {
            LOG_DEBUG("[%1] no error reply on %2: the bus controller is gone", "sendError",
                      traced(message.subject().left(200)));
            return;
        }
        m_controller->replyError(message, code, description, QByteArray(), {});
    } catch (const std::exception& e) {
        m_lines.say(LogLevel::WARN,
                    QStringLiteral("error %1 %2").arg(traced(message.subject().left(200)), QString::fromUtf8(e.what())),
                    qstr("[%1] could not send error %2 on %3: %4", "sendError", code,
                         traced(message.subject().left(200)), QString::fromUtf8(e.what())));
    }
}

void ClientSubscriptionController::onConnectClientMonitorService(const msg::Message& message)
{
    const QJsonObject request = message.jsonObject();
    const QString hostName = request.value(QStringLiteral("hostName")).toString();
    // A missing or non-integer port becomes 0, which passes the test below. The range is checked
    // on 64 bits before the cast: 65536 would otherwise turn into port 0.
    const qint64 port = request.value(QStringLiteral("port")).toInteger(0);
    if (hostName.isEmpty() || port < 0 || port > 65535) {
        m_lines.say(LogLevel::FATAL, QStringLiteral("invalid update controller"),
                    qstr("[%1] received invalid ConnectUpdateControllerMsg", "onConnectClientMonitorService"));
        return;
    }
    Q_EMIT onConnectUpdateController(hostName, static_cast<quint16>(port));
}

// Folds a burst of notices into one delivery. Each kind is a bit, and only the first bit set
// queues a call. If the revocation list changes and two verify requests follow before the event
// loop runs, one call delivers both kinds, each once.
void ClientSubscriptionController::notice(Notice which)
{
    const bool queued = m_pendingNotices != 0;
    m_pendingNotices |= which;
    if (queued)
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before delivery, so a notice that arrives while the slots run queues a fresh
            // call instead of being lost.
            const int pending = std::exchange(m_pendingNotices, 0);
            if (isShutdownRequested() || QThread::currentThread()->isInterruptionRequested())
                return;
            // When a hand-over function is set it receives the bits instead, and no signal is
            // emitted here unless it passes them to deliverNotices.
            if (m_noticeHandOver)
                m_noticeHandOver(pending);
            else
                deliverNotices(pending);
        },
        Qt::QueuedConnection);
}

// Several bits may be set. They are delivered in this fixed order, not in the order they came.
void ClientSubscriptionController::deliverNotices(int notices)
{
    if (notices & CrlNotice)
        Q_EMIT crlChanged();
    if (notices & PrkNotice)
        Q_EMIT prkChanged();
    if (notices & TvRolloutNotice)
        Q_EMIT tvRolloutKeyRequested();
    if (notices & VerifyNotice)
        Q_EMIT verifyRequested();
}

void ClientSubscriptionController::onCrlChanged() { notice(CrlNotice); }
void ClientSubscriptionController::onPrkChanged(const msg::Message&) { notice(PrkNotice); }
void ClientSubscriptionController::onClientVerify(const msg::Message&) { notice(VerifyNotice); }
void ClientSubscriptionController::onTeamViewerRolloutKey(const msg::Message&) { notice(TvRolloutNotice); }

// Limits how often a session request is handed on, keeping only the newest. With a spacing of S, a
// request at time 0 goes out at once, one at S/4 starts the timer for the remaining 3S/4, and one
// at S/2 merely replaces the waiting address. At S the address from S/2 goes out.
void ClientSubscriptionController::onStartTeamViewerSession(const msg::Message& message)
{
    // Any publisher may send them: said once, then summed.
    m_lines.say(LogLevel::INFO, QStringLiteral("tv session"),
                qstr("[%1] Received Start TV Session Request", "onStartTeamViewerSession"));
    const QString sessionId = message.jsonObject().value(QStringLiteral("session_id")).toString();
    const QUrl url(QStringLiteral("https://%1/v15/%2").arg(tvSessionHost(), sessionId), QUrl::TolerantMode);
    if (!url.isValid()) {
        m_lines.say(LogLevel::WARN, QStringLiteral("invalid tv session"),
                    qstr("[%1] Received invalid URL <%2>, ignoring the request ....", "onStartTeamViewerSession",
                         traced(url.toString().left(200).toUtf8())));
        return;
    }
    // The portal link's thread gets one at a time, the latest: a flood never queues there.
    m_waitingTvSession = url;
    // The running timer will pick up the address just stored. Restarting it would let a steady
    // stream of requests put off the hand-over for ever.
    if (m_tvSessionTimer->isActive())
        return;
    // The clock is invalid until the first hand-over, so the first request never waits.
    if (m_lastTvSession.isValid() && m_lastTvSession.elapsed() < kTvSessionSpacingMs) {
        m_tvSessionTimer->start(int(kTvSessionSpacingMs - m_lastTvSession.elapsed()));
        return;
    }
    handOverTvSession();
}

void ClientSubscriptionController::handOverTvSession()
{
    // Taken and emptied in one step, so an address is handed over at most once. During a stop it
    // is dropped.
    const QUrl url = std::exchange(m_waitingTvSession, QUrl());
    if (url.isEmpty() || isShutdownRequested() || QThread::currentThread()->isInterruptionRequested())
        return;
    // The spacing counts from an actual hand-over, not from the arrival of a request.
    m_lastTvSession.start();
    Q_EMIT newTvSessionRequested(url);
}

// The preferences are copied under the lock, while turning them into JSON and sending them happens
// after it is released. A slow send then does not hold up others who need the configuration.
void ClientSubscriptionController::onGetPreferences(const msg::Message& message)
{
    QVariantMap preferences;
    {
        QMutexLocker lock(&PrefManager::configLock());
        preferences = HXSingleton<PrefManager>::instance()->toClientMonitorFormat();
    }
    sendReply(message, jsonSerialize(QVariant(preferences)));
}

// Applies the map, lets checkValidity look over the result and only then writes it, all under one
// hold of the lock so that nobody sees or stores a half-applied state.
void ClientSubscriptionController::onSetPreferences(const msg::Message& message)
{
    const QVariantMap map = message.jsonObject().toVariantMap();
    PrefManager* prefs = HXSingleton<PrefManager>::instance();
    QVariantMap now;
    {
        QMutexLocker lock(&PrefManager::configLock());
        prefs->fromClientMonitorFormat(map);
        prefs->checkValidity();
        prefs->writeConfig();
    }
    // Emitted with the lock released, because a directly connected slot may need to take it to
    // read the new values.
    Q_EMIT prefs->preferencesChanged(prefs);
    {
        QMutexLocker lock(&PrefManager::configLock());
        // Read back instead of echoing the request, so the server learns the values in force after
        // the validity check.
        now = prefs->toClientMonitorFormat();
    }
    sendReply(message, jsonSerialize(QVariant(now)));
}

void ClientSubscriptionController::onGetStatus(const msg::Message& message)
{
    sendReply(message, jsonSerialize(QVariant(StatusServer::instance()->toVariantMap())));
}

// Turns a path that starts with ~/ into one below a user's home: with /home and the login ann,
// ~/Library/Logs/a.log becomes /home/ann/Library/Logs/a.log. The first login in the kiosk's order
// that is not the system user decides. The null string means there is no kiosk server or no such
// login. The result is not yet checked, so callers must still pass it through isAllowedLogPath.
QString ClientSubscriptionController::getLastUserPath(const QString& path)
{
    KioskServer* kiosk = Catalog::instance()->kioskServer();
    if (!kiosk)
        return QString();
    const auto logins = kiosk->userLoginListSortedByLoginTime();
    for (const auto& login : logins) {
        const QString user = login.getUsername();
        if (user == kSystemUser)
            continue;
        return QStringLiteral("%1/%2/%3").arg(PathTool::usersRootPath(), user, path.mid(2));
    }
    return QString();
}

// Judges the file behind an open descriptor, which cannot be exchanged the way a name can. Returns
// the reason in words that fit after the file name in a log line, or an empty string when it may
// be read. The descriptor stays open and stays the caller's.
QString ClientSubscriptionController::refusalOfOpenedFile(int fd) const
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return QStringLiteral("cannot be examined");
    // A hard link inside a log folder can name a file that belongs somewhere else, and no path
    // check can see that. A file already deleted has a count of 0 and is refused as well.
    if (st.st_nlink != 1)
        return QStringLiteral("has other names (a hard link)");
    // The kernel's own name for the opened file, with folder links already followed. If it cannot
    // be read the answer is a refusal, not a pass.
    const QString real = QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget();
    if (real.isEmpty() || !isAllowedLogPath(real))
        return QStringLiteral("is outside the log folders (at %1)").arg(real);
    // In a user's own logs: the daemon's or that user's file, never another account's.
    for (const QString& usersRoot : {resolvedFolder(PathTool::usersRootPath()), QDir::cleanPath(PathTool::usersRootPath())}) {
        if (!isBelowUserLogs(real, usersRoot))
            continue;
        // Section 1 is the account's folder: from /ann/Library/Logs/a.log, what is left after the
        // users root, it takes ann.
        const QString home = usersRoot + QLatin1Char('/') + real.mid(usersRoot.size()).section(QLatin1Char('/'), 1, 1);
        struct stat homeStat {};
        // A file of the daemon's own account passes without looking at the home folder. Otherwise
        // the file's owner must be the owner of that folder, and a home that cannot be examined
        // counts as a refusal.
        if (st.st_uid != ::geteuid() && (::stat(QFile::encodeName(home).constData(), &homeStat) != 0
                                         || st.st_uid != homeStat.st_uid))
            return QStringLiteral("belongs to another account");
        break;
    }
    return QString();
}

// Sends a log file, or its last part, and answers every failure with an error code: 403 for a
// refused file, 404 for a missing one, 500 for one that cannot be read. The name is checked before
// the open so that nothing outside the log folders is even touched.
void ClientSubscriptionController::replyFileContent(const msg::Message& message, const QString& path)
{
    static const char* const op = "replyFileContent";
    if (!isAllowedLogPath(path)) {
        LOG_FATAL("[%1] file '%2' is outside the log folders, not read", op, path);
        sendError(message, 403, "Reading this file is not allowed");
        return;
    }
    // Opened first, without following a link and without waiting on a pipe; then judged on
    // what was opened, so that nothing swapped in after a check by name is read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, because the calls that follow may overwrite errno.
        const int error = errno;
        struct stat st {};
        if (error == ENOENT || error == ENOTDIR || ::lstat(QFile::encodeName(path).constData(), &st) != 0) {
            LOG_FATAL("[%1] file '%2' does not exist", op, path);
            sendError(message, 404, "The file does not exist");
        } else if (error == ELOOP) {
            // O_NOFOLLOW makes the open fail with this error when the last part of the path is a
            // link. Links in the folders before it are followed, and refusalOfOpenedFile judges
            // where they led.
            LOG_FATAL("[%1] file '%2' is a link, not read", op, path);
            sendError(message, 403, "Reading this file is not allowed");
        } else {
            LOG_FATAL("[%1] failed to open file '%2' for reading", op, path);
            sendError(message, 500, "Failed to read log file on the device");
        }
        return;
    }
    // Once open succeeds the QFile owns the descriptor and closes it on each later return. Until
    // then it has to be closed by hand, as the failure branch does.
    QFile file;
    struct stat st {};
    // Only plain files: a device or a pipe has no end to read to.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        LOG_FATAL("[%1] failed to open file '%2' for reading", op, path);
        sendError(message, 500, "Failed to read log file on the device");
        return;
    }
    const QString refusal = refusalOfOpenedFile(fd);
    if (!refusal.isEmpty()) {
        LOG_FATAL("[%1] file '%2' %3, not read", op, path, refusal);
        sendError(message, 403, "Reading this file is not allowed");
        return;
    }
    // Only the end of a long log is sent, where the newest lines are. A file 10 bytes over the
    // limit is read from offset 10, so the first line may be cut in the middle.
    const qint64 size = st.st_size;
    if (size > kMaxLogReplySize)
        file.seek(size - kMaxLogReplySize);
    // Bounded even when the file grows while it is read.
    const QByteArray content = file.read(kMaxLogReplySize);
    file.close();
    sendReply(message, content);
}

void ClientSubscriptionController::onGetLogContents(const msg::Message& message)
{
    const QJsonObject request = message.jsonObject();
    if (!request.contains(QStringLiteral("path"))) {
        LOG_FATAL("[%1] Invalid command: 'path' parameter is required", "onGetLogContents");
        sendError(message, 400, "Invalid request: 'path' parameter is required");
        return;
    }
    // Going through a variant also accepts a value that is not a JSON string, such as a number, as
    // text.
    QString path = request.value(QStringLiteral("path")).toVariant().toString();
    if (path.startsWith(QLatin1Char('~'))) {
        path = getLastUserPath(path);
        // Null, not merely empty, is the sign of failure from getLastUserPath.
        if (path.isNull()) {
            sendError(message, 500, "Error getting log file from last logged-in user");
            return;
        }
        LOG_INFO("[%1] User-specific logs path: %2", "onGetLogContents", path);
    }
    replyFileContent(message, path);
}

void ClientSubscriptionController::onGetFilesetLogContents(const msg::Message& message)
{
    const QJsonObject request = message.jsonObject();
    if (!request.contains(QStringLiteral("fileset_id"))) {
        LOG_FATAL("[%1] Invalid command: 'fileset_id' parameter is required", "onGetFilesetLogContents");
        sendError(message, 400, "Invalid request: 'fileset_id' parameter is required");
        return;
    }
    const auto filesetId = static_cast<quint32>(request.value(QStringLiteral("fileset_id")).toInteger(0));
    // The path comes from the configuration and the ID, yet it passes the same checks as one named
    // by the server.
    replyFileContent(message, PathTool::getLogfilePathForFileset(filesetId));
}

void ClientSubscriptionController::onGetFilesetScriptLogContents(const msg::Message& message)
{
    const QJsonObject request = message.jsonObject();
    if (!request.contains(QStringLiteral("fileset_id"))) {
        LOG_FATAL("[%1] Invalid command: 'fileset_id' parameter is required", "onGetFilesetScriptLogContents");
        sendError(message, 400, "Invalid request: 'fileset_id' parameter is required");
        return;
    }
    if (!request.contains(QStringLiteral("script_name"))) {
        LOG_FATAL("[%1] Invalid command: 'script_name' parameter is required", "onGetFilesetScriptLogContents");
        sendError(message, 400, "Invalid request: 'script_name' parameter is required");
        return;
    }
    const auto filesetId = static_cast<quint32>(request.value(QStringLiteral("fileset_id")).toInteger(0));
    const QString script = request.value(QStringLiteral("script_name")).toVariant().toString();
    // The script name comes from the sender and shapes the path, so the folder checks in
    // replyFileContent are what bounds it.
    replyFileContent(message, File::getLogFilePath(filesetId, script));
}

// Filters the server's list down to the files that exist here and may be read. Items come back
// exactly as sent, with ~ paths not expanded, so the server can match them to its own list. Of
// three items where one is missing and one lies outside the log folders, one returns. An empty
// list gives an empty answer, not an error.
void ClientSubscriptionController::onGetLogList(const msg::Message& message)
{
    const QJsonObject request = message.jsonObject();
    if (!request.contains(QStringLiteral("log_files"))) {
        LOG_FATAL("[%1] Invalid command: 'log_files' field is required", "onGetLogList");
        sendError(message, 400, "Invalid request: 'log_file' field is required");
        return;
    }
    const QJsonArray items = request.value(QStringLiteral("log_files")).toArray();
    QJsonArray result;
    for (const QJsonValue& value : items) {
        const QJsonObject item = value.toObject();
        // One item without a path fails the whole request, and what was gathered so far is thrown
        // away. An item that is not an object converts to an empty one and ends here too.
        if (!item.contains(QStringLiteral("path"))) {
            LOG_FATAL("[%1] Invalid command: 'path' field is required for log_files item", "onGetLogList");
            sendError(message, 400, "Invalid request: 'path' field is required for log_files item");
            return;
        }
        QString path = item.value(QStringLiteral("path")).toVariant().toString();
        if (path.startsWith(QLatin1Char('~'))) {
            // Unlike onGetLogContents, a ~ path that cannot be resolved only drops this item, and
            // the others are still answered.
            path = getLastUserPath(path);
            if (path.isNull())
                continue;
        }
        // Paths outside the log folders are reported as absent, so the list reveals nothing else.
        if (isAllowedLogPath(path) && QFileInfo::exists(path))
            result.append(item);
    }
    QJsonObject reply;
    reply.insert(QStringLiteral("log_files"), result);
    sendReply(message, jsonSerialize(reply));
}

} // namespace HX::client
