#pragma once
// The legacy status socket: a TCP listener on the status-socket port (imaging mode only) that
// serves one request of the legacy status protocol per connection, announced by DNS-SD as
// "_hxcld._tcp". Built on the main thread, then lives in the status-server thread; one
// connection is served at a time (it blocks the accepting of the next). A connection that brings
// no request within the wait is closed, and few are accepted ahead of their turn, so no peer
// can use up the daemon's descriptors.

#include "QtClient/status/StatusServerRequestExecutor.h"

#include <QObject>

class QTcpServer;
class QTcpSocket;

namespace HX {

class BonjourServiceRegister;

class StatusServerSocket : public QObject {
    Q_OBJECT
public:
    // Each wait for more bytes of a request.
    static constexpr int kWaitMs = 10000;
    // Requests announcing a longer payload are not served.
    static constexpr quint32 kMaxPayloadLength = 1048576;
    // The most time one request may take to arrive in full.
    static constexpr int kMaxRequestMs = 60000;
    // Accepted connections waiting for their turn; the rest wait unaccepted.
    static constexpr int kMaxPendingConnections = 16;

    StatusServerSocket(quint16 port, QObject* parent = nullptr);
    ~StatusServerSocket() override;

    bool isListening() const;
    quint16 serverPort() const;
    void setRequestExecutorFactory(RequestExecutorFactory factory) { m_factory = std::move(factory); }

public Q_SLOTS:
    void handleNewConnection();

private:
    void handleOldStyleConnection(QTcpSocket* socket);

    RequestExecutorFactory m_factory = defaultRequestExecutorFactory;
    QTcpServer* m_server;
    BonjourServiceRegister* m_bonjour;
};

} // namespace HX
