// The socket manager without a TLS peer: the unit-test guard, failures and who deletes the
// failed socket, plain connections, and closing raw socket pointers.
#include "core/transport/SocketMan.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTcpServer>
#include <QTest>

TEST(SocketMan, UnderTheUnitTestFlagSocketsStayUnconnectedUnlessAllowed)
{
    HX::ClientSecurityContext context(true, HX::sslServerErrorCallback);
    HX::SslSocketHandle socket =
        HX::SocketMan::getSocketNonBlocking(QStringLiteral("127.0.0.1"), 1, context, HX::SslSocketModeDefault);
    ASSERT_TRUE(socket);
    EXPECT_EQ(socket->state(), QAbstractSocket::UnconnectedState);
    EXPECT_FALSE(HX::SocketMan::getSocket(QStringLiteral("127.0.0.1"), 1, context, HX::SslSocketModeDefault, true,
                                          nullptr));

    HX::SocketMan::QAsetUsesSocketsInTests(true);
    EXPECT_TRUE(HX::SocketMan::QAusesSocketsInTests());
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    HX::SslSocketHandle plain = HX::SocketMan::getSocket(QStringLiteral("127.0.0.1"), server.serverPort(),
                                                         HX::ClientSecurityContext(false, nullptr),
                                                         HX::SslSocketModeDefault, false, nullptr);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(plain->hostName(), QStringLiteral("127.0.0.1"));
}

TEST(SocketMan, AFailedConnectionReportsItsErrorAndDeletesTheSocketAsAsked)
{
    HX::SocketMan::QAsetUsesSocketsInTests(true);
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    const HX::ClientSecurityContext context(true, HX::sslServerErrorCallback);

    QString error;
    EXPECT_FALSE(HX::SocketMan::getSocket(QStringLiteral("127.0.0.1"), closedPort, context, HX::SslSocketModeDefault,
                                          true, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(HX::SslSocket::socketCount(), 0) << "deleted before returning";

    EXPECT_FALSE(HX::SocketMan::getSocket(QStringLiteral("127.0.0.1"), closedPort, context, HX::SslSocketModeDefault,
                                          false, nullptr));
    EXPECT_EQ(HX::SslSocket::socketCount(), 1) << "deleted later by the event loop";
    EXPECT_TRUE(QTest::qWaitFor([] { return HX::SslSocket::socketCount() == 0; }, 5000));
}

TEST(SocketMan, CloseAndDeleteClearsThePointer)
{
    HX::SslSocket* none = nullptr;
    HX::SocketMan::closeAndDeleteSocket(none);
    EXPECT_EQ(none, nullptr);

    auto* socket = new HX::SslSocket(HX::SslSocketModeDefault, false, true);
    QPointer<HX::SslSocket> watch(socket);
    int timeouts = 0;
    QObject::connect(socket, &HX::SslSocket::connectionTimeout, [&] { ++timeouts; });
    HX::SocketMan::closeAndDeleteSocket(socket);
    EXPECT_EQ(socket, nullptr);
    ASSERT_FALSE(watch.isNull());
    Q_EMIT watch->connectionTimeout(); // its links are gone
    EXPECT_EQ(timeouts, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return watch.isNull(); }, 5000));
}

TEST(SocketMan, ContextDefaultsAndPinning)
{
    HX::ClientSecurityContext tls(true, nullptr);
    EXPECT_TRUE(tls.usesTls());
    EXPECT_FALSE(tls.quickHandshake());
    EXPECT_TRUE(tls.certificate().isNull());
    EXPECT_FALSE(tls.judge());
    EXPECT_EQ(tls.configuration().caCertificates(), QSslConfiguration::defaultConfiguration().caCertificates());

    HX::ClientSecurityContext plain(false, HX::dravikSSLErrorCallback);
    EXPECT_FALSE(plain.usesTls());
    EXPECT_TRUE(plain.configuration().isNull());

    // Pinning an empty chain leaves one null CA certificate and a judge.
    tls.pinCertificateChain({});
    EXPECT_TRUE(tls.judge());
    ASSERT_EQ(tls.configuration().caCertificates().size(), 1);
    EXPECT_TRUE(tls.configuration().caCertificates().first().isNull());
    EXPECT_EQ(tls.configuration().peerVerifyMode(), QSslSocket::AutoVerifyPeer);
}
