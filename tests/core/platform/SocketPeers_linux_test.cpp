// The owner of the far end of a local TCP connection, read from the kernel's socket tables.
#include "core/platform/SocketPeers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct Connection {
    QTcpServer server;
    QTcpSocket client;
    QTcpSocket* accepted = nullptr;

    bool open(const QHostAddress& address)
    {
        if (!server.listen(address, 0))
            return false;
        client.connectToHost(address, server.serverPort());
        return client.waitForConnected(5000) && server.waitForNewConnection(5000)
            && (accepted = server.nextPendingConnection()) != nullptr;
    }
};

TEST(SocketPeers, TheFarEndOfALoopbackConnectionBelongsToThisProcessesAccount)
{
    for (const QHostAddress& address : {QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::LocalHostIPv6)}) {
        SCOPED_TRACE(address.toString().toStdString());
        Connection connection;
        if (!connection.open(address)) {
            if (address.protocol() == QAbstractSocket::IPv6Protocol)
                continue; // a machine without IPv6 loopback
            FAIL() << "no loopback connection";
        }
        QTcpSocket& near = *connection.accepted;
        const std::optional<unsigned> uid = HX::nativeSocketPeers().peerUid(near.localAddress(), near.localPort(),
                                                                            near.peerAddress(), near.peerPort());
        ASSERT_TRUE(uid.has_value());
        EXPECT_EQ(*uid, unsigned(::geteuid()));
        // Seen from the other end the roles swap, and the same account owns that end too.
        const std::optional<unsigned> back = HX::nativeSocketPeers().peerUid(
            connection.client.localAddress(), connection.client.localPort(), connection.client.peerAddress(),
            connection.client.peerPort());
        EXPECT_EQ(back, uid);
    }
}

TEST(SocketPeers, NoSuchConnectionGivesNoAccount)
{
    Connection connection;
    ASSERT_TRUE(connection.open(QHostAddress(QHostAddress::LocalHost)));
    QTcpSocket& near = *connection.accepted;
    // A far end on a port that nothing uses, and one on another address.
    EXPECT_FALSE(HX::nativeSocketPeers()
                     .peerUid(near.localAddress(), near.localPort(), near.peerAddress(), quint16(1))
                     .has_value());
    EXPECT_FALSE(HX::nativeSocketPeers()
                     .peerUid(near.localAddress(), near.localPort(), QHostAddress("127.0.0.2"), near.peerPort())
                     .has_value());
}

// The far end's real owner: a connection from another account, and one from an IPv6 socket
// that reached the IPv4 address (the kernel holds it with mapped addresses).
TEST(SocketPeers, TheOwnerOfAnotherAccountsEndAndOfAMappedEndIsFound)
{
    struct Row {
        const char* name;
        const char* family;
        const char* address;
        bool asNobody;
    };
    const Row rows[] = {
        {"IPv4", "AF_INET", "127.0.0.1", false},
        {"IPv6 socket, mapped IPv4 address", "AF_INET6", "::ffff:127.0.0.1", false},
        {"another account", "AF_INET", "127.0.0.1", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.asNobody && ::geteuid() != 0)
            continue;
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::AnyIPv4, 0));
        QProcess peer;
        QStringList program{QStringLiteral("/usr/bin/python3"), QStringLiteral("-c"),
                            QStringLiteral("import socket, sys, time\n"
                                           "s = socket.socket(socket.%1, socket.SOCK_STREAM)\n"
                                           "s.connect(('%2', int(sys.argv[1])))\n"
                                           "sys.stdin.read()\n")
                                .arg(QLatin1String(row.family), QLatin1String(row.address)),
                            QString::number(server.serverPort())};
        if (row.asNobody)
            program = QStringList{"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"} + program;
        peer.start(program.takeFirst(), program);
        ASSERT_TRUE(peer.waitForStarted(10000));
        ASSERT_TRUE(server.waitForNewConnection(10000)) << peer.readAllStandardError().toStdString();
        QTcpSocket* near = server.nextPendingConnection();
        ASSERT_NE(near, nullptr);
        const std::optional<unsigned> uid = HX::nativeSocketPeers().peerUid(near->localAddress(), near->localPort(),
                                                                            near->peerAddress(), near->peerPort());
        EXPECT_EQ(uid, std::optional<unsigned>(row.asNobody ? 65534u : unsigned(::geteuid())));
        peer.closeWriteChannel();
        peer.waitForFinished(10000);
    }
}

// An end no process holds has no owner, whatever the kernel reports for it (uid 0 for a closed
// end, the listener's or root for one still waiting to be accepted): another account's end that
// was closed at once, and another account's listener that has not yet taken the connection.
TEST(SocketPeers, AnEndThatIsClosedOrNotYetAcceptedHasNoOwner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to hold an end as another account";
    const QStringList asNobody{"--reuid=nobody", "--regid=nogroup", "--clear-groups", "/usr/bin/python3", "-c"};
    {
        SCOPED_TRACE("closed at once");
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        QProcess peer;
        peer.start("/usr/bin/setpriv",
                   asNobody
                       + QStringList{"import socket, sys\n"
                                     "s = socket.create_connection(('127.0.0.1', int(sys.argv[1])))\n"
                                     "print(s.getsockname()[1], flush=True)\n"
                                     "s.sendall(b'{}')\n"
                                     "s.close()\n",
                                     QString::number(server.serverPort())});
        ASSERT_TRUE(peer.waitForFinished(10000)) << peer.readAllStandardError().toStdString();
        const quint16 from = quint16(peer.readAllStandardOutput().trimmed().toUInt());
        ASSERT_NE(from, 0) << peer.readAllStandardError().toStdString();
        ASSERT_TRUE(server.waitForNewConnection(10000));
        QTcpSocket* near = server.nextPendingConnection();
        ASSERT_NE(near, nullptr);
        ASSERT_EQ(near->peerPort(), from);
        EXPECT_EQ(HX::nativeSocketPeers().peerUid(near->localAddress(), near->localPort(), near->peerAddress(),
                                                  near->peerPort()),
                  std::nullopt);
    }
    {
        SCOPED_TRACE("not yet accepted");
        QProcess listener;
        listener.start("/usr/bin/setpriv",
                       asNobody
                           + QStringList{"import socket, sys\n"
                                         "s = socket.socket()\n"
                                         "s.bind(('127.0.0.1', 0))\n"
                                         "s.listen(4)\n"
                                         "print(s.getsockname()[1], flush=True)\n"
                                         "sys.stdin.read()\n"});
        ASSERT_TRUE(listener.waitForReadyRead(10000)) << listener.readAllStandardError().toStdString();
        const quint16 port = quint16(listener.readLine().trimmed().toUInt());
        ASSERT_NE(port, 0);
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(client.waitForConnected(5000));
        EXPECT_EQ(HX::nativeSocketPeers().peerUid(client.localAddress(), client.localPort(), client.peerAddress(),
                                                  client.peerPort()),
                  std::nullopt);
        listener.closeWriteChannel();
        listener.waitForFinished(10000);
    }
}

// A raw client end on the loopback, so a test can choose its port, half-close it or reset it.
class RawEnd {
public:
    RawEnd()
        : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        const int one = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    }
    ~RawEnd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RawEnd(const RawEnd&) = delete;
    RawEnd& operator=(const RawEnd&) = delete;

    // Connects from fromPort (0: any) to the listener; the port it came from, 0 on failure.
    quint16 connect(quint16 port, quint16 fromPort = 0)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(fromPort);
        if (fromPort != 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            return 0;
        address.sin_port = htons(port);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            return 0;
        socklen_t length = sizeof address;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        return ntohs(address.sin_port);
    }
    void halfClose() { ::shutdown(m_fd, SHUT_WR); }
    // Closed with a reset: nothing of the connection is left on this side.
    void reset()
    {
        const linger now{1, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
        ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

// What the server side took for a connection, once the kernel has dealt with what its peer did.
QTcpSocket* take(QTcpServer& server)
{
    if (!server.hasPendingConnections() && !server.waitForNewConnection(5000))
        return nullptr;
    return server.nextPendingConnection();
}

// Waits until the kernel has this end in state, without the event loop (in which Qt would read
// the end and close it once it found it reset).
bool reaches(const QTcpSocket& end, int state)
{
    for (const QDeadlineTimer deadline(10000); !deadline.hasExpired(); ::usleep(1000)) {
        tcp_info info{};
        socklen_t length = sizeof info;
        if (::getsockopt(int(end.socketDescriptor()), IPPROTO_TCP, TCP_INFO, &info, &length) == 0
            && info.tcpi_state == state)
            return true;
    }
    return false;
}

// A connection's far end has an owner only while this end is still open after the look-up: a
// reset end whose port the next connection takes is never taken for that connection, whose own
// end does get its owner; an end its peer half-closed (a tool that shuts down after its request)
// keeps its owner, through the descriptor or by the ends alone.
TEST(SocketPeers, OnlyAConnectionStillOpenAfterTheLookUpHasTheOwnerOfItsFarEnd)
{
    const std::optional<unsigned> me = unsigned(::geteuid());
    const struct {
        const char* name;
        bool halfClose;
        bool reset;
        bool portTakenAgain;
        std::optional<unsigned> owner;
    } rows[] = {
        {"established", false, false, false, me},
        {"half-closed by the peer", true, false, false, me},
        {"reset", false, true, false, std::nullopt},
        {"reset, its port then taken by the next connection", false, true, true, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        RawEnd first;
        const quint16 from = first.connect(server.serverPort());
        ASSERT_NE(from, 0);
        QTcpSocket* near = take(server);
        ASSERT_NE(near, nullptr);
        ASSERT_EQ(near->peerPort(), from);
        if (row.halfClose)
            first.halfClose();
        if (row.reset)
            first.reset();
        RawEnd next;
        QTcpSocket* nextNear = nullptr;
        if (row.portTakenAgain) {
            ASSERT_EQ(next.connect(server.serverPort(), from), from) << "the next connection comes from the same port";
            nextNear = take(server);
            ASSERT_NE(nextNear, nullptr);
        }
        // The peer's half-close or reset has reached this end.
        if (row.halfClose)
            ASSERT_TRUE(reaches(*near, TCP_CLOSE_WAIT));
        if (row.reset)
            ASSERT_TRUE(reaches(*near, TCP_CLOSE));
        EXPECT_EQ(HX::nativeSocketPeers().peerUid(*near), row.owner);
        EXPECT_EQ(HX::nativeSocketPeers().peerUid(near->localAddress(), near->localPort(), near->peerAddress(),
                                                  near->peerPort()),
                  row.owner)
            << "by the ends alone";
        if (nextNear) {
            EXPECT_EQ(HX::nativeSocketPeers().peerUid(*nextNear), me) << "the next connection's own far end";
            EXPECT_EQ(HX::nativeSocketPeers().peerUid(nextNear->localAddress(), nextNear->localPort(),
                                                      nextNear->peerAddress(), nextNear->peerPort()),
                      std::nullopt)
                << "by its ends alone it cannot be told from the reset one, which holds them too";
        }
    }
}

} // namespace
