#pragma once
// A TCP server that hands out raw socket descriptors instead of socket objects: the accept
// path does no TLS work and no socket set-up in the listening thread.

#include <QTcpServer>

namespace HX {

class AcceptorTcpServer : public QTcpServer {
    Q_OBJECT
public:
    using QTcpServer::QTcpServer;

Q_SIGNALS:
    void newSocket(qintptr descriptor);

protected:
    void incomingConnection(qintptr descriptor) override;
};

} // namespace HX
