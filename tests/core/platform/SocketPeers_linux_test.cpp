// The owner of the far end of a local TCP connection, read from the kernel's socket tables.
#include "core/platform/SocketPeers.h"

#include <QCoreApplication>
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

} // namespace
