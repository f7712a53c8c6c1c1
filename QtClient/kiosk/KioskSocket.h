#pragma once
// One accepted portal connection on the daemon's side. It reads the portal's frames, turns
// install, uninstall and reinstall messages into portal requests for the controller, answers
// status, verification, notification and HTTP-get requests itself, passes location answers on,
// and writes what the listener thread sends to the portal. It remembers the user the portal last
// reported, which drives the portal server's login records.
//
// A portal may only speak for the account it runs as, and only while that account is signed in
// on this computer: the connection looks up the account that owns the other end of the socket,
// and refuses every request of a portal of another account, or one that claims another user
// (unless the portal runs as root or as the daemon's own account). Such a portal gets the state
// without the web services' shared secrets. A refused install, uninstall or reinstall is
// answered with the state again, its filesets carrying the reason as their error text.
//
// A connection whose account may not act (not root, not the daemon's, not signed in) takes only
// small frames, stays while its portal waits for the sign-in (each refused request answered as
// any refusal is), and is closed when it brings no message for a short while, when its refused
// frames come faster than a portal that waits sends them, or at its first unreadable frame. The
// sign-in is looked at for every request: the first one after it is taken, and the connection
// is then one that may act. Every connection's read buffer holds a small frame; a longer one of
// a connection that may act is read only as the listener's budget of large frames, per account
// and overall, has room for it (its bytes wait in the kernel meanwhile), and its room is given
// back once it has been taken, when it has not come whole within a deadline its length sets
// (the connection is then closed), or when the connection ends. The connections of an account
// whose answers wait unsent past the account's bound (or one whose web-service fetches under way
// pass theirs) are not read until they have gone, and frames are taken a batch per turn, the
// account's share of the turn at most, so portals that ask without reading grow nothing and
// hold up no other account's; one that lets pushes pile up unread past a hard bound is closed.
// Lines that a flood of connections or frames would repeat go through the listener's
// RepeatedLines: said once per account, then summed.
//
// Lives in the portal listener thread; its QObject parent is the listening server, so it goes
// when the listener goes. Every signal reaches main-thread receivers queued through the thread.

#include "core/foundation/Logger.h"
#include "core/http/NetworkReply.h"
#include "core/messaging/notifications/Message.h"

#include "halvex/hx_gpb/KioskProtocol.pb.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

class KioskAccountShares;
class KioskSocket;
class QTcpServer;
class RepeatedLines;

// What the link's connections hold of frames longer than a connection's base read buffer,
// overall and per account: such a frame is read only once its bytes are granted, and until then
// they wait in the kernel, which costs the daemon nothing. Every grant goes back when its frame
// has been taken or its connection ends. Root's, the daemon's own and the console account's
// frames take places kept for them, outside the shared whole: the other accounts' large frames
// never keep them waiting. One per listener, in its thread, outliving every connection; no lock.
class KioskFrameBudget {
public:
    // Two of the largest frames for one account, four for all the accounts without kept places.
    static constexpr qint64 kLargestFrame = 16 * 1024 * 1024 + 4;
    static constexpr qint64 kPerAccount = 2 * kLargestFrame;
    static constexpr qint64 kOverall = 4 * kLargestFrame;

    // False, taking nothing, when the account's share or the whole would go past its bound;
    // kept: from the account's kept places, which the whole does not count.
    bool take(qint64 account, qint64 bytes, bool kept);
    // Gives bytes back to where they were taken from; every connection that waits for room
    // tries again, queued.
    void give(qint64 account, qint64 bytes, bool kept);
    void wait(KioskSocket* connection);
    void forget(KioskSocket* connection);
    qint64 held() const { return m_total; }

private:
    QHash<qint64, qint64> m_held;
    qint64 m_total = 0;
    QList<KioskSocket*> m_waiting;
};

class KioskSocket : public QObject {
    Q_OBJECT
public:
    // The largest frame of a portal whose account may not act; its messages are refused anyway.
    static constexpr quint32 kMaxUntrustedFrameLength = 64 * 1024;
    // A portal whose account may not act is closed after this long without a message.
    static constexpr int kUntrustedIdleMs = 10000;
    // ... and when it sends more refused frames than this within the window: a portal waiting
    // for its account's sign-in asks once every few seconds.
    static constexpr int kMaxRefusedFrames = 20;
    static constexpr int kRefusedWindowMs = 10000;
    // Answers of the account's connections waiting unsent past their bound
    // (KioskAccountShares) stop the reading of their frames until half of it has gone; pushes
    // past kMaxUnsentBytesHard end a connection that reads nothing.
    static constexpr qint64 kMaxUnsentBytesHard = 16 * 1024 * 1024;
    // Frames taken from one connection per turn of the listener's event loop (and from all of
    // its account's together, KioskAccountShares::kFramesPerTurn).
    static constexpr int kFramesPerTurn = 64;
    // Web-service fetches of one connection under way at once; its frames wait past that.
    static constexpr int kMaxHttpGetsInFlight = 16;

    // A connection that may not act is closed at the latest this long after its close began,
    // when its peer does not take the last bytes.
    static constexpr int kCloseBoundMs = 2000;
    // The error a web-service request gets while the server names no portal web service.
    static constexpr const char* kNoWebService = "The server names no portal web service";

    // Every connection reads this much at most into its own buffer; past it, a longer frame
    // takes its bytes from the listener's budget.
    static constexpr qint64 kBaseReadBuffer = qint64(kMaxUntrustedFrameLength) + 4;
    // A large frame whose room was granted must have come in full within this grace plus its
    // length at this rate (a 16 MiB frame: 21 s; a portal on this computer sends one in well
    // under a second); one that stalls gives its room back and its connection is closed.
    static constexpr int kLargeFrameGraceMs = 5000;
    static constexpr qint64 kLargeFrameMinBytesPerSecond = 1024 * 1024;
    static int largeFrameDeadlineMs(qint64 frameBytes);

    // Takes the server's next pending connection; lines, budget and shares are the listener's,
    // which outlive it.
    KioskSocket(QTcpServer* server, RepeatedLines& lines, KioskFrameBudget& budget, KioskAccountShares& shares);
    // Reports the stored user's logout through finishedUserSession.
    ~KioskSocket() override;

    void onMessage(const gpb_kiosk::MsgWrapper& message);
    // True when the stored user name is not empty and equals name exactly.
    bool isForLoggedInUser(const QString& name) const;
    const QString& loggedInUserName() const { return m_loggedInUserName; }
    QTcpSocket* connection() const { return m_connection; }
    // The account at the other end, when it could be told.
    std::optional<unsigned> peerUid() const { return m_peerUid; }
    // The account for log lines: its name, else its number, else "an unknown account".
    QString peerText() const;
    // Whether the account may act: it could when the connection was taken (root, the daemon's,
    // signed in), or a request of it was taken since.
    bool trusted() const { return m_trusted; }
    // Ends the connection at once, without the finished signal (the listener let it go).
    void closeNow();

    bool writeState(const gpb_kiosk::ControllerState& state);
    bool send(const gpb_kiosk::GeoLocationReq& request);
    bool send(const gpb_kiosk::StartTvSessionRequest& request);
    void sendUserNotifications(int requestId, const std::vector<notifications::Message>& messages);
    void sendNewUserNotifications();

    // The continuation of an HTTP-get request: writes the reply's body or error to the
    // connection, when it still exists and the reply arrives in the thread that asked.
    static std::function<void(const NetworkReply&)> forwardResponseToKiosk(KioskSocket* connection, int requestId);

Q_SIGNALS:
    void requestReceived(const gpb_kiosk::Request& request, QDeadlineTimer received);
    void loggedInUserChanged(const QString& name);
    void finished(KioskSocket* connection);
    void finishedUserSession(const QString& name);
    void geoLocationError(QGeoPositionInfoSource::Error error);
    void geoLocationUpdated(const QGeoPositionInfo& position);
    void userNotificationsRequested(void* client, int requestId, const QString& username);
    void userNotificationAcknowledged(int messageId, const QString& username);
    // A request of the portal's user that was let through, for the analytics to count.
    void appInstallRequested();
    void appUninstallRequested();
    void appReinstallRequested();

public Q_SLOTS:
    void handleSocketError(QAbstractSocket::SocketError error);
    void readMessages();

private:
    friend class KioskFrameBudget; // wakes a connection that waits for room
    friend class KioskAccountShares; // wakes one that waits for its account's backlog
    void onRequest(const gpb_kiosk::Request& request);
    // A request for the filesets with the status asked for, from the stored user.
    void onAppRequest(const google::protobuf::RepeatedPtrField<gpb_kiosk::KioskFileset>& filesets,
                      gpb_kiosk::KioskFileset::Status status);
    void onGeoLocationResp(const gpb_kiosk::GeoLocationResp& response);
    void onGetUserNotificationsRequest(const gpb_kiosk::GetUserNotificationsReq& request);
    void onAckUserNotificationRequest(const gpb_kiosk::AckUserNotificationReq& request);
    void onClientStatusRequest(const gpb_kiosk::ClientStatusReq& request);
    void onVerifyRequest(const gpb_kiosk::VerifyReq& request);
    void onHttpGetRequest(const gpb_kiosk::HttpGetReq& request);
    // Exact: the message names the user it speaks for. NoneOrOwn: it names no one (an empty
    // name) or the portal's own account.
    enum class NameRule { Exact, NoneOrOwn };
    // The one rule for every message: a portal running as root or as the daemon's account may
    // do anything; any other portal only as an account signed in on this computer, and only for
    // that account. Logs each refusal.
    // why, when given, gets the refusal's reason as the portal shows it.
    bool mayActFor(const QString& name, const char* what, NameRule rule, QString* why = nullptr);
    // Answers a refused install, uninstall or reinstall (the portal waits for its outcome).
    void refuseAppRequest(const google::protobuf::RepeatedPtrField<gpb_kiosk::KioskFileset>& filesets,
                          const QString& why);
    bool sendState(const gpb_kiosk::ControllerState& state);
    bool peerIsPrivileged() const;
    bool peerIsSignedIn() const;
    // The account signed in at the computer's console (its login's line is "console").
    bool peerIsAtConsole() const;
    // Root's, the daemon's and the console account's large frames take kept places.
    bool keepsPlaces() const { return peerIsPrivileged() || peerIsAtConsole(); }
    // The large frame under way did not come in within its deadline.
    void onLargeFrameStalled();
    bool peerMayAct() const { return peerIsPrivileged() || peerIsSignedIn(); }
    quint32 maxFrameLength() const;
    void onIdle();
    void onUnreadable(int status);
    // Says a refusal (once per account and kind, then summed); a portal whose account may not
    // act is closed after the frame when its refusals come too fast.
    void refused(const QString& kind, const QString& text, LogLevel level = LogLevel::WARN);
    // A request of a connection taken as one that may not act was let through: the account
    // signed in since.
    void becomeTrusted();
    // A connection taken as one that may act was refused: the account signed out since. It is
    // closed after the frame, so the portal comes back as one that may not act (and asks what
    // such a portal asks), under that portal's bounds.
    void loseTrust();
    // Unsent answers past their bound, or fetches under way past theirs.
    bool answersBacklogged() const;
    // Sizes the read buffer for what is buffered and for the frame it starts with: past the
    // base, from the budget; a frame that finds no room waits, unread, until some is given back.
    void fitReadBuffer();
    void giveBackGrant();
    qint64 budgetAccount() const { return m_peerUid ? qint64(*m_peerUid) : -1; }
    void pauseReading();
    void resumeReading();
    void scheduleRead();
    void onBytesWritten();
    // Tells the account's shares what waits unsent on this connection now.
    void noteUnsent();
    // Queues one frame; a portal that lets pushes pile up unread past the hard bound is closed.
    template <typename T>
    bool write(const T& body);
    // Stops reading, lets the queued answer go out, then ends the connection (bounded).
    void closeAfterAnswer();
    void finish();

    RepeatedLines& m_lines;
    KioskFrameBudget& m_budget;
    KioskAccountShares& m_shares;
    qint64 m_granted = 0; // of m_budget, beyond the base read buffer
    bool m_grantKept = false; // m_granted came from the account's kept places
    QTimer* m_largeFrameDeadline = nullptr; // runs while a granted large frame comes in
    bool m_waitingForRoom = false;
    QTcpSocket* m_connection = nullptr; // child
    bool m_closing = false;
    bool m_closeAfterFrame = false;
    bool m_finished = false;
    QString m_loggedInUserName;
    QString m_refusedLogin; // the portal's own user, named while its account was not signed in
    std::optional<unsigned> m_peerUid;
    QString m_peerAccount;
    bool m_warnedAboutState = false;
    bool m_trusted = false;
    QTimer* m_idleTimer = nullptr;
    int m_refusedInWindow = 0;
    QElapsedTimer m_refusedWindow;
    bool m_readPaused = false;
    int m_httpGetsInFlight = 0;
    bool m_readScheduled = false;
    gpb_kiosk::ControllerState m_lastState; // the last one the listener sent
};
