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
// without the web services' shared secrets.
//
// A connection whose account may not act (not root, not the daemon's, not signed in) takes only
// small frames and is closed when it brings no message for a short while; every connection's
// read buffer is bounded by the largest frame it may send, and is released with it.
//
// Lives in the portal listener thread; its QObject parent is the listening server, so it goes
// when the listener goes. Every signal reaches main-thread receivers queued through the thread.

#include "core/http/NetworkReply.h"
#include "core/messaging/notifications/Message.h"

#include "halvex/hx_gpb/KioskProtocol.pb.h"

#include <QDeadlineTimer>
#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

class QTcpServer;

class KioskSocket : public QObject {
    Q_OBJECT
public:
    // The largest frame of a portal whose account may not act; its messages are refused anyway.
    static constexpr quint32 kMaxUntrustedFrameLength = 64 * 1024;
    // A portal whose account may not act is closed after this long without a message.
    static constexpr int kUntrustedIdleMs = 10000;

    // Takes the server's next pending connection.
    explicit KioskSocket(QTcpServer* server);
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

public Q_SLOTS:
    void handleSocketError(QAbstractSocket::SocketError error);
    void readMessages();

private:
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
    bool mayActFor(const QString& name, const char* what, NameRule rule) const;
    bool peerIsPrivileged() const;
    bool peerIsSignedIn() const;
    quint32 maxFrameLength() const;
    void onIdle();

    QTcpSocket* m_connection = nullptr; // child
    QString m_loggedInUserName;
    std::optional<unsigned> m_peerUid;
    QString m_peerAccount;
    bool m_warnedAboutState = false;
    bool m_trusted = false;
    QTimer* m_idleTimer = nullptr;
};
