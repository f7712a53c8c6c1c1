#pragma once
// The thread of the portal link. It owns the listening socket on 127.0.0.1 at the configured
// "kioskPort" and every portal connection, keeps the last controller state and pushes it to
// all portals (a burst of changes goes out once, at most 500 ms after its first change; a
// change of "reboot_install_running" goes out at once), and relays between the connections and
// the portal server and controller in the main thread, both ways.
//
// The link is bounded: so many connections overall and per account, and none taken while fewer
// than a reserve of descriptors is left, so no local account can starve the daemon. A full
// link makes room for a portal that may act (root's, the daemon's account's, a signed-in
// account's) by closing the oldest connection of an account that may not, else the oldest of
// the account that holds the most connections (when it holds more than one more than the
// newcomer's account). What their large frames hold in the daemon is bounded per account and
// overall (KioskFrameBudget), with places kept for root's and the console account's; what one
// account's connections get of each turn and may leave unread is bounded (KioskAccountShares).
// When the port
// cannot be bound (taken by another program) it is tried again with a growing pause, said once
// and then summed.
//
// Construction, start and destruction happen in the main thread; the thread object lives in
// its own thread, so every slot and the send timer run there and the main thread reaches them
// only queued. The last state and the connection list are touched only there: no lock.

#include "QtClient/kiosk/KioskAccountShares.h"
#include "QtClient/kiosk/KioskSocket.h"

#include "core/foundation/ListenRetry.h"
#include "core/foundation/RepeatedLines.h"

#include "core/messaging/notifications/Message.h"

#include "halvex/hx_gpb/KioskProtocol.pb.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QList>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <vector>

class QTcpServer;

namespace HX {
class PrefManager;
}

class KioskServerThread : public QThread {
    Q_OBJECT
public:
    static constexpr int kSendDelayMs = 500;
    static constexpr int kShutdownWaitMs = 3000;
    // Portal connections open at once, overall and of one account.
    static constexpr int kMaxConnections = 64;
    static constexpr int kMaxConnectionsPerAccount = 8;
    // Descriptors kept free for the daemon's own work: no connection is taken into them.
    static constexpr int kDescriptorReserve = 256;
    // The pauses between attempts to bind the port: doubling from the first to the last.
    static constexpr int kFirstBindRetryMs = 1000;
    static constexpr int kLastBindRetryMs = 30000;
    // How often the sums of repeated lines are looked at.
    static constexpr int kSumCheckMs = 5000;
    // Tests only: other pauses between attempts to bind (0, 0 puts the defaults back).
    static void setBindRetryForTests(int firstMs, int lastMs);

    // The port ("kioskPort", followed as it changes) and the remote-support switch come from
    // prefs, which outlives the thread.
    explicit KioskServerThread(HX::PrefManager& prefs);
    // Quits the thread and waits up to kShutdownWaitMs; never cuts it off. Owners finish() it
    // first (core/foundation/ThreadStop.h), which leaves a listener that does not stop running.
    ~KioskServerThread() override;

    static bool mustSendRightAway(const gpb_kiosk::ControllerState& oldState,
                                  const gpb_kiosk::ControllerState& newState);

    // The port listened on; 0 while not listening. Any thread.
    quint16 listeningPort() const { return m_listeningPort.load(); }

Q_SIGNALS:
    void requestReceived(const gpb_kiosk::Request& request, QDeadlineTimer received);
    void userLogin(const QString& name);
    void userLogout(const QString& name);
    void geoLocationError(QGeoPositionInfoSource::Error error);
    void geoLocationUpdated(const QGeoPositionInfo& position);
    void userNotificationsRequested(void* client, int requestId, QString username);
    void userNotificationAcknowledged(int messageId, QString username);
    void appInstallRequested();
    void appUninstallRequested();
    void appReinstallRequested();

public Q_SLOTS:
    void slotUpdateState(const gpb_kiosk::ControllerState& state);
    void geoLocationReq();
    void startTVSession(const QUrl& url);
    void sendUserNotifications(void* client, int requestId, const std::vector<notifications::Message>& messages);
    void sendNewUserNotifications();
    void slotKioskSocketFinished(KioskSocket* connection);
    void changeListeningPort();
    void slotTimeoutSend();

protected:
    void run() override;

private:
    bool startListening(QString& error);
    void listenOrRetry();
    // Closes the oldest connection of an account that may not act, else of the account that
    // holds the most, for a portal that may; false when none is to go.
    bool makeRoomFor(const KioskSocket& connection);
    void takePendingConnections();
    // Why a new connection may not be kept; empty when it may.
    QString admissionRefusal(const KioskSocket& connection) const;

    gpb_kiosk::ControllerState m_lastState;
    QTcpServer* m_listener = nullptr;
    QList<KioskSocket*> m_connections;
    QTimer m_sendTimer;
    HX::PrefManager& m_prefs;
    RepeatedLines m_lines;
    // Both outlive every connection: run()'s server, their parent, goes first.
    KioskFrameBudget m_frameBudget;
    KioskAccountShares m_shares;
    HX::ListenRetry m_listenRetry;
    QTimer m_sumTimer;
    static constexpr int kRefusalWarnMs = 10000;
    qint64 m_refused = 0;
    QElapsedTimer m_refusalWarned;
    std::atomic<quint16> m_listeningPort{0};
};
