// The owner of the far end of a local TCP connection, read from the kernel's socket tables.
#include "core/platform/SocketPeers.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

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

} // namespace
