#pragma once
// The client's handlers of the commands the server sends this device over the bus: subjects
// exactly "client.<id>.<command>" (any other is refused), dispatched by the command through a
// fixed table; a protected command runs only once the bus checked and recorded it. Commands that
// ask for data are answered on the request's reply subject; the others become signals that
// the messaging thread wires to the services that act on them. Lives in the messaging thread.

#include "core/foundation/RepeatedLines.h"
#include "core/foundation/ucgid_t.h"
#include "core/messaging/Message.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace msg {
class ControllerUses;
class MessagingControllerBase;
class Subscription;
} // namespace msg

namespace HX::client {

class ClientSubscriptionController : public QObject {
    Q_OBJECT
public:
    // The most a file command returns: the file's last 2 MiB.
    static constexpr qint64 kMaxLogReplySize = 2097152;
    // How much of a received command's payload its trace line shows; of a protected command's
    // (decrypted) body only the size.
    static constexpr qsizetype kTracedPayloadBytes = 300;

    // A null controller (tests of the thread wiring) makes no subscriptions.
    explicit ClientSubscriptionController(msg::MessagingControllerBase* controller, QObject* parent = nullptr);
    ~ClientSubscriptionController() override;

    ucgid_t deviceId() const { return m_deviceId; }

    // Re-subscribes to the commands for the new device id; 0 leaves none.
    void onUserIdChanged(ucgid_t id);
    // Receiver of every message on the per-device subscription.
    void onClientMsg(const msg::Message& message);
    // Receiver of the revocation lists' change notices: any number queued is one refresh.
    void onCrlChanged();

    // Notices that start work elsewhere (a revocation list, the recovery key or the rollout key
    // fetched again, a verification): those queued together in this thread come to one.
    enum Notice { CrlNotice = 1, PrkNotice = 2, TvRolloutNotice = 4, VerifyNotice = 8 };
    static constexpr int kNoticeKinds = 4;
    // Where the notices go once taken, unless the daemon is stopping by then: to the hand-over
    // (the messaging thread's, for the main thread), or without one emitted here at once. Set
    // before the handlers' thread runs.
    using NoticeHandOver = std::function<void(int notices)>;
    void setNoticeHandOver(NoticeHandOver handOver) { m_noticeHandOver = std::move(handOver); }
    // Emits the signal of each notice, in the calling thread.
    void deliverNotices(int notices);

    // A remote-support session goes to the portal link at most once in this time; the latest of
    // those that come meanwhile follows at its end.
    static constexpr int kTvSessionSpacingMs = 1000;

    // The remote-support vendor's host for session-join links.
    static QString tvSessionHost();
    static void setTvSessionHostForTests(const QString& host);

    // The folders the file commands may read below; a path outside them reads as missing.
    static QStringList allowedLogRoots();
    // Tests: replaces the folders (empty list: back to the built-in ones).
    static void setAllowedLogRootsForTests(const QStringList& roots);

    QString getLastUserPath(const QString& path);

Q_SIGNALS:
    void prkChanged();
    void onConnectUpdateController(const QString& hostName, quint16 port);
    void crlChanged();
    void verifyRequested();
    void newTvSessionRequested(const QUrl& url);
    void tvRolloutKeyRequested();
    // Emitted in the handlers' thread once the subscriptions follow a new device id.
    void resubscribed(ucgid_t id);

private:
    using Handler = std::function<void(ClientSubscriptionController*, const msg::Message&)>;

    void onConnectClientMonitorService(const msg::Message& message);
    void onPrkChanged(const msg::Message& message);
    void onClientVerify(const msg::Message& message);
    void onStartTeamViewerSession(const msg::Message& message);
    void onTeamViewerRolloutKey(const msg::Message& message);
    void onGetPreferences(const msg::Message& message);
    void onSetPreferences(const msg::Message& message);
    void onGetStatus(const msg::Message& message);
    void onGetLogContents(const msg::Message& message);
    void onGetFilesetLogContents(const msg::Message& message);
    void onGetFilesetScriptLogContents(const msg::Message& message);
    void onGetLogList(const msg::Message& message);

    // The seven commands whose payloads come protected.
    static bool isProtectedCommand(const QByteArray& name);
    // Why a command on this subject is not taken (empty when it is).
    QString refusalOfSubject(const QByteArray& subject) const;

    void replyFileContent(const msg::Message& message, const QString& path);
    // Whether `path` lies (after resolving links) inside one of the allowed folders.
    bool isAllowedLogPath(const QString& path) const;
    // Why the opened file may not be read (empty when it may): judged on what was opened.
    QString refusalOfOpenedFile(int fd) const;
    // A reply that cannot be sent is logged; the command is dropped.
    void sendReply(const msg::Message& message, const QByteArray& payload);
    void sendError(const msg::Message& message, int code, const std::string& description);

    msg::MessagingControllerBase* m_controller;
    // Held around each call into the controller: a handler still running as the daemon stops
    // (its thread left running) never reaches a controller that went meanwhile.
    std::shared_ptr<msg::ControllerUses> m_uses;
    // Commands not run because the daemon is stopping, since the last line that said so.
    int m_leftForTheStop = 0;
    // Queued behind the messages already waiting for this thread, so that those say nothing new.
    void notice(Notice which);
    int m_pendingNotices = 0;
    NoticeHandOver m_noticeHandOver;
    // The session that waits for its turn (empty when none), the timer that hands it over and
    // when the last one went.
    void handOverTvSession();
    QUrl m_waitingTvSession;
    QTimer* m_tvSessionTimer = nullptr; // child
    QElapsedTimer m_lastTvSession;
    // Refusals and failed replies, which whoever may publish on the device's subjects can
    // repeat at will: once per kind, then summed (in the handlers' thread only).
    RepeatedLines m_lines{QStringLiteral("onClientMsg")};
    // Refused subjects named in the current minute, at most this many.
    static constexpr int kRefusedSubjectsNamed = 20;
    int m_refusedSubjects = 0;
    qint64 m_refusedSubjectsSince = 0;
    msg::Subscription* m_clientSubscription = nullptr; // owned
    QHash<QByteArray, Handler> m_handlers;
    std::atomic<ucgid_t> m_deviceId{0};
};

} // namespace HX::client
