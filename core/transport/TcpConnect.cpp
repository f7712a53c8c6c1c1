/*
 * Opens TCP connections on bare non-blocking descriptors and translates between the system's
 * socket calls and Qt's address and error types. A connect is started first and its outcome
 * fetched later from the descriptor, once it has become writable. The errno values from both steps
 * can then be turned into a Qt error code and a text. Separate helpers read the two ends of a
 * socket and decide whether a destination is reached without a proxy.
 */
#include "core/transport/TcpConnect.h"

#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>
#include <QUrl>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace HX {

namespace {

// Returns the length of the family's own structure, which connect expects, not that of the
// storage. Any address that is not IPv6 is written as IPv4, so the caller must have ruled out
// other protocols.
socklen_t toSockaddr(const QHostAddress& address, quint16 port, sockaddr_storage* storage)
{
    std::memset(storage, 0, sizeof *storage);
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        // The 16 address bytes are already in network order and are copied as they are; the port
        // and the IPv4 address are host-order integers and need converting. Port 443 (0x01BB) must
        // lie in memory as 01 BB.
        std::memcpy(&in6->sin6_addr, bytes.c, 16);
        in6->sin6_scope_id = address.scopeId().toUInt();
        return sizeof(sockaddr_in6);
    }
    auto* in4 = reinterpret_cast<sockaddr_in*>(storage);
    in4->sin_family = AF_INET;
    in4->sin_port = htons(port);
    in4->sin_addr.s_addr = htonl(address.toIPv4Address());
    return sizeof(sockaddr_in);
}

// For any other address family both outputs keep their previous values.
void fromSockaddr(const sockaddr_storage& storage, QHostAddress* address, quint16* port)
{
    if (storage.ss_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&storage);
        address->setAddress(reinterpret_cast<const quint8*>(&in6->sin6_addr));
        *port = ntohs(in6->sin6_port);
        // An IPv4 peer seen through a dual-stack socket reads as the plain IPv4 address.
        bool isV4 = false;
        const quint32 v4 = address->toIPv4Address(&isV4);
        if (isV4)
            address->setAddress(v4);
    } else if (storage.ss_family == AF_INET) {
        const auto* in4 = reinterpret_cast<const sockaddr_in*>(&storage);
        address->setAddress(ntohl(in4->sin_addr.s_addr));
        *port = ntohs(in4->sin_port);
    }
}

} // namespace

// Returns a descriptor that the caller must close, or -1 with the errno value in error. A
// descriptor does not mean connected: the handshake may still be running, and error is 0 either
// way.
int startTcpConnect(const QHostAddress& address, quint16 port, int* error)
{
    if (address.protocol() != QAbstractSocket::IPv4Protocol && address.protocol() != QAbstractSocket::IPv6Protocol) {
        *error = EAFNOSUPPORT;
        return -1;
    }
    const int family = address.protocol() == QAbstractSocket::IPv6Protocol ? AF_INET6 : AF_INET;
    const int descriptor = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (descriptor < 0) {
        *error = errno;
        return -1;
    }
    sockaddr_storage storage;
    const socklen_t length = toSockaddr(address, port, &storage);
    int result = 0;
    do {
        result = ::connect(descriptor, reinterpret_cast<const sockaddr*>(&storage), length);
    } while (result != 0 && errno == EINTR);
    // EINPROGRESS is the usual answer of a non-blocking connect and counts as started. On a real
    // failure errno is saved before close, which may overwrite it.
    if (result != 0 && errno != EINPROGRESS) {
        *error = errno;
        ::close(descriptor);
        return -1;
    }
    *error = 0;
    return descriptor;
}

// Call this once the descriptor is writable: a connect still in progress also reads as 0. Reading
// SO_ERROR clears it, so a second call no longer reports the same failure.
int tcpConnectResult(int descriptor)
{
    int value = 0;
    socklen_t length = sizeof value;
    if (::getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &value, &length) != 0)
        return errno;
    return value;
}

// Values not listed, ETIMEDOUT and the unreachable errors among them, become NetworkError;
// socketErrorText still tells those apart.
QAbstractSocket::SocketError socketErrorForErrno(int error)
{
    switch (error) {
    case ECONNREFUSED:
        return QAbstractSocket::ConnectionRefusedError;
    case ECONNRESET:
    case EPIPE:
        return QAbstractSocket::RemoteHostClosedError;
    case EACCES:
    case EPERM:
        return QAbstractSocket::SocketAccessError;
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
        return QAbstractSocket::SocketResourceError;
    case EAFNOSUPPORT:
        return QAbstractSocket::UnsupportedSocketOperationError;
    default:
        return QAbstractSocket::NetworkError;
    }
}

QString socketErrorText(int error)
{
    switch (error) {
    case ECONNREFUSED:
        return QStringLiteral("Connection refused");
    case ECONNRESET:
    case EPIPE:
        return QStringLiteral("The remote host closed the connection");
    case ETIMEDOUT:
        return QStringLiteral("Connection timed out");
    case ENETUNREACH:
        return QStringLiteral("Network unreachable");
    case EHOSTUNREACH:
        return QStringLiteral("Host unreachable");
    case EACCES:
    case EPERM:
        return QStringLiteral("Permission denied");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

// The two ends are looked up independently, so on a socket without a peer the local end is still
// filled in and the peer fields stay as constructed.
TcpEnds tcpEndsOf(int descriptor)
{
    TcpEnds ends;
    sockaddr_storage storage;
    socklen_t length = sizeof storage;
    if (::getsockname(descriptor, reinterpret_cast<sockaddr*>(&storage), &length) == 0)
        fromSockaddr(storage, &ends.localAddress, &ends.localPort);
    // The call above replaced length with the size it wrote, 16 for IPv4, so the full capacity is
    // set again.
    length = sizeof storage;
    if (::getpeername(descriptor, reinterpret_cast<sockaddr*>(&storage), &length) == 0)
        fromSockaddr(storage, &ends.peerAddress, &ends.peerPort);
    return ends;
}

// An explicit proxy setting decides at once; only DefaultProxy leads to the lookup of the
// application's proxies. With a scheme the query is made for a URL, so rules that depend on the
// scheme can apply; without one it asks about a plain TCP connection.
bool connectsWithoutProxy(const QNetworkProxy& own, const QString& host, quint16 port, const QString& scheme)
{
    if (own.type() == QNetworkProxy::NoProxy)
        return true;
    if (own.type() != QNetworkProxy::DefaultProxy)
        return false;
    QNetworkProxyQuery query;
    if (scheme.isEmpty()) {
        query = QNetworkProxyQuery(host, port, QString(), QNetworkProxyQuery::TcpSocket);
    } else {
        QUrl url;
        url.setScheme(scheme);
        url.setHost(host);
        url.setPort(port);
        query = QNetworkProxyQuery(url);
    }
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::proxyForQuery(query);
    // Only the first proxy, the preferred one, counts: a list of a SOCKS proxy followed by NoProxy
    // gives false.
    return proxies.isEmpty() || proxies.first().type() == QNetworkProxy::NoProxy
        || proxies.first().type() == QNetworkProxy::DefaultProxy;
}

} // namespace HX
