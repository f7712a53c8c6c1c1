#pragma once
// The legacy status socket: a TCP listener on the status-socket port (imaging mode only) that
// serves one request of the legacy status protocol per connection, announced by DNS-SD as
// "_hxcld._tcp". Built on the main thread, then lives in the status-server thread, which it
// never blocks: each connection is read as its bytes arrive, against deadlines of its own, so a
// slow peer delays neither another peer nor the update-controller link on the same thread. A
// connection that brings no request in time is closed, and only so many are open at once,
// overall and of one peer (on the loopback the account holding the connection, an IPv6 /64, an
// IPv4 address), so no peer can use up the daemon's descriptors. Idle connections and replies
// left unread never keep a real request out: a peer at its bound, or a full socket, makes room
// by closing the oldest connection that has not sent a whole request, or else the oldest whose
// reply waits unsent (of that peer, or of the peer holding the most). A port another program
// holds is tried again with a growing pause, said once and then summed.

#include "QtClient/status/StatusServerRequestExecutor.h"

#include "core/foundation/ListenRetry.h"
#include "core/foundation/RepeatedLines.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace HX {

class BonjourServiceRegister;

class StatusServerSocket : public QObject {
    Q_OBJECT
public:
    // The time a connection has to bring its request header, and a reply to leave.
    static constexpr int kWaitMs = 10000;
    // Requests announcing a longer payload are not served.
    static constexpr quint32 kMaxPayloadLength = 1048576;
    // The most time one request may take to arrive in full; then it is served with what came.
    static constexpr int kMaxRequestMs = 60000;
    // Connections open at once, overall and of one peer (peerAddressGroup), so that one peer
    // never holds the whole socket.
    static constexpr int kMaxConnections = 32;
    static constexpr int kMaxConnectionsPerAddress = 4;
    // A new connection is given this long to send before it may be closed to make room; a peer
    // whose connections are all that young may open more, beyond its bound, while places are
    // free, and is put back to its bound when they are older.
    static constexpr int kGraceMs = 1000;
    // How often the sums of repeated lines are looked at.
    static constexpr int kSumCheckMs = 5000;
    // A refused connection is told once, then summed at most this often.
    static constexpr int kRefusalWarnMs = 10000;
    // The pauses between attempts to bind a port another program holds: doubling up to the last.
    static constexpr int kFirstBindRetryMs = 1000;
    static constexpr int kLastBindRetryMs = 30000;

    StatusServerSocket(quint16 port, QObject* parent = nullptr);
    ~StatusServerSocket() override;

    bool isListening() const;
    quint16 serverPort() const;
    void setRequestExecutorFactory(RequestExecutorFactory factory) { m_factory = std::move(factory); }

private:
    struct Connection;
    // Takes what the server accepted, between two turns of the event loop.
    void handleNewConnection();
    bool listen(QString& error);
    // Closes the oldest connection without a whole request of the peer, or of the peer holding
    // the most when peer is empty (with onlyOld, only one past its grace); false when there is
    // none.
    // Connections past their grace go first, and of each idle ones before served ones whose
    // reply waits unread.
    bool makeRoom(const QString& peer, const QString& forPeer, bool onlyOld);
    static bool waitsUnread(const Connection* connection);
    // Closes the peer's idle connections past their grace while it holds more than its bound.
    void trim(const QString& peer);
    void readRequest(Connection* connection, bool ended);
    void serve(Connection* connection);
    void onDeadline(Connection* connection);
    void release(Connection* connection);

    RequestExecutorFactory m_factory = defaultRequestExecutorFactory;
    QTcpServer* m_server;
    BonjourServiceRegister* m_bonjour;
    quint16 m_port;
    RepeatedLines m_lines;
    ListenRetry* m_listenRetry;
    QTimer* m_sumTimer;
    // Open connections, oldest first.
    QList<Connection*> m_connections;
    QHash<QString, int> m_openPerAddress;
    qint64 m_refused = 0;
    QElapsedTimer m_refusalWarned;
};

} // namespace HX
