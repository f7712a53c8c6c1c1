#pragma once
// Plain TCP connections on raw descriptors, for the transfers that run TLS in our own layer
// (HX::TlsChannel) rather than in Qt's sockets: a non-blocking connect, its result, the address
// ends of a descriptor, and whether a connection may go straight to its peer (no proxy).

#include <QAbstractSocket>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QString>

namespace HX {

// Starts a connect on a new non-blocking, close-on-exec descriptor. Returns the descriptor (the
// connect may still be in progress: wait for it to become writable), or -1 with errno in *error.
int startTcpConnect(const QHostAddress& address, quint16 port, int* error);

// After the descriptor became writable: 0 when the connection stands, else the errno of the
// failed connect.
int tcpConnectResult(int descriptor);

// The socket error and Qt's text for an errno of connect, send or recv.
QAbstractSocket::SocketError socketErrorForErrno(int error);
QString socketErrorText(int error);

struct TcpEnds {
    QHostAddress localAddress;
    quint16 localPort = 0;
    QHostAddress peerAddress;
    quint16 peerPort = 0;
};
TcpEnds tcpEndsOf(int descriptor);

// Whether a connection to host:port goes to the peer itself: the connection's own proxy is none
// (or the default) and the application's proxy settings give no proxy for it either. The own
// paths do not speak to proxies; a connection through one stays on Qt's sockets.
bool connectsWithoutProxy(const QNetworkProxy& own, const QString& host, quint16 port, const QString& scheme);

} // namespace HX
