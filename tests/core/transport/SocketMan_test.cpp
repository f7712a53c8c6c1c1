// The socket manager without a TLS peer: the unit-test guard, failures and who deletes the
// failed socket, plain connections, and closing raw socket pointers.
#include "core/transport/SocketMan.h"

#include "support/Ports.h"
#include "support/ShutdownAfter.h"

#include <gtest/gtest.h>

#include "core/foundation/ProcessFlags.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTest>

#include <chrono>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <thread>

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
    const quint16 closedPort = hxtest::freePort();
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

TEST(SocketMan, AHandshakeWaitOutlastsItsSlicesAndEndsSoonAfterShutdown)
{
    HX::SocketMan::QAsetUsesSocketsInTests(true);
    QTcpServer silent; // the kernel completes the connection; nobody ever answers the handshake
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const hxtest::ShutdownAfter shutdown(std::chrono::milliseconds(2500));
    QElapsedTimer clock;
    clock.start();
    QString error;
    EXPECT_FALSE(HX::SocketMan::getSocket(QStringLiteral("127.0.0.1"), silent.serverPort(),
                                          HX::ClientSecurityContext(true, HX::sslServerErrorCallback),
                                          HX::SslSocketModeDefault, true, &error));
    EXPECT_GE(clock.elapsed(), 2400) << "a one-second slice must not end the handshake";
    EXPECT_LT(clock.elapsed(), 2500 + hxtest::kSoonAfterShutdownMs);
}

TEST(SocketMan, AConnectionWaitEndsSoonAfterShutdown)
{
    HX::SocketMan::QAsetUsesSocketsInTests(true);
    // A listener whose accept queue is full: the kernel drops further SYNs, so a connection
    // attempt stays pending, as against a black-holed host.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    std::vector<int> fillers;
    for (int i = 0; i < 8; ++i) {
        const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(filler);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    const hxtest::ShutdownAfter shutdown(std::chrono::milliseconds(1500));
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(HX::SocketMan::getSocket(QStringLiteral("127.0.0.1"), ntohs(address.sin_port),
                                          HX::ClientSecurityContext(false, nullptr), HX::SslSocketModeDefault, true,
                                          nullptr));
    EXPECT_GE(clock.elapsed(), 1400) << "the attempt must stay pending until the flag is set";
    EXPECT_LT(clock.elapsed(), 1500 + hxtest::kSoonAfterShutdownMs) << "the 30 s connection wait must end with the shutdown flag";
    for (int filler : fillers)
        ::close(filler);
    ::close(listener);
}
