#pragma once
// A raw connection to the portal listener from a chosen local port (which FakeSocketPeers can
// then name the owner of), for tests that count connections rather than speak the protocol.

#include <QHostAddress>
#include <QTcpSocket>

namespace hxtest {

struct RawPortal {
    QTcpSocket socket;
    bool open(quint16 port, quint16 from)
    {
        if (!socket.bind(QHostAddress::LocalHost, from))
            return false;
        socket.connectToHost(QHostAddress::LocalHost, port);
        return socket.waitForConnected(5000);
    }
    // The listener greets every connection it takes with the state.
    bool greeted() { return socket.bytesAvailable() > 4 || socket.waitForReadyRead(50); }
    bool closedByDaemon()
    {
        if (socket.state() == QAbstractSocket::UnconnectedState)
            return true;
        socket.waitForReadyRead(20);
        return socket.state() == QAbstractSocket::UnconnectedState;
    }
};

} // namespace hxtest
