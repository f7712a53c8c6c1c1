// The listener's throttle: the normal port pauses while 100 or more TLS sockets live and
// resumes as soon as destructions bring the count below; the high-priority port never pauses.
#include "core/relay/Acceptor.h"

#include "core/foundation/HXSingleton.h"
#include "core/relay/SslServer.h"
#include "core/services/monitoring/Builder.h"
#include "core/transport/HxFunctorBase.h"
#include "core/transport/SslSocket.h"
#include "support/PumpUntil.h"

#include <gtest/gtest.h>

#include <QTcpSocket>

#include <memory>
#include <vector>

namespace {

using hxtest::pumpUntil;

struct NoFunctor : HX::HxFunctorBase {
    int32_t operator()(int32_t, void*) override { return 0; }
};

double listeningGauge()
{
    Monitoring::Builder<Monitoring::Gauge> builder("tcp_is_listening");
    builder.Help("indicator showing if service is listening for new requests");
    return builder.create().Add({}).Value();
}

} // namespace

TEST(Acceptor, TheNormalPortPausesAtTheConnectionLimit)
{
    NoFunctor functor;
    HX::SslServer* server = HX::HXSingleton<HX::SslServer>::instance();
    HX::SslServer::installAsServingSide();
    auto* acceptor = new HX::Acceptor(1, 1, HX::SslSocketModeDefault, &functor);
    server->setAcceptor(std::unique_ptr<HX::Acceptor>(acceptor));
    ASSERT_TRUE(acceptor->setPorts(0, 0));

    std::vector<std::unique_ptr<HX::SslSocket>> held;
    for (int i = 0; i < 100; ++i)
        held.push_back(std::make_unique<HX::SslSocket>(HX::SslSocketModeDefault, false, true));
    ASSERT_EQ(HX::SslSocket::socketCount(), 100);

    // The connection that finds the limit reached is still served; the port then pauses.
    QTcpSocket first;
    first.connectToHost(QHostAddress::LocalHost, acceptor->normalServer().serverPort());
    ASSERT_TRUE(pumpUntil([] { return HX::SslSocket::socketCount() == 101; }))
        << "live TLS sockets: " << HX::SslSocket::socketCount() << ", expected 101";
    EXPECT_EQ(listeningGauge(), 0.0);

    QTcpSocket waiting;
    waiting.connectToHost(QHostAddress::LocalHost, acceptor->normalServer().serverPort());
    QTcpSocket priority;
    priority.connectToHost(QHostAddress::LocalHost, acceptor->highPriorityServer().serverPort());
    ASSERT_TRUE(pumpUntil([] { return HX::SslSocket::socketCount() == 102; }))
        << "live TLS sockets: " << HX::SslSocket::socketCount() << ", expected 102";
    EXPECT_EQ(listeningGauge(), 0.0) << "the high-priority port does not touch the throttle";

    // 99 sockets of ours and the two accepted: the port resumes and takes the waiting one.
    held.resize(97);
    ASSERT_TRUE(pumpUntil([] { return HX::SslSocket::socketCount() == 100; }))
        << "live TLS sockets: " << HX::SslSocket::socketCount() << ", expected 100";
    held.clear();
    ASSERT_TRUE(pumpUntil([] { return listeningGauge() == 1.0; }))
        << "the normal port did not resume; tcp_is_listening is " << listeningGauge();

    // The accepted sockets end with their clients, on their I/O threads, before those stop:
    // none may live on into the next test.
    first.abort();
    waiting.abort();
    priority.abort();
    const bool closed = pumpUntil([] { return HX::SslSocket::socketCount() == 0; });
    server->setAcceptor(nullptr);
    EXPECT_TRUE(closed) << "accepted sockets still alive after their clients left: " << HX::SslSocket::socketCount();
}

TEST(Acceptor, PausingPortsThatNeverListenedOnlySetsTheGauge)
{
    HX::Acceptor acceptor;
    acceptor.setPaused(true);
    EXPECT_EQ(listeningGauge(), 0.0);
    acceptor.setPaused(false);
    EXPECT_EQ(listeningGauge(), 1.0);
    EXPECT_FALSE(acceptor.normalServer().isListening());
}

TEST(SslServer, InitWithoutFunctorChangesNothingAndShutdownTwiceIsHarmless)
{
    HX::SslServer server;
    EXPECT_FALSE(server.init(1, 1, nullptr, 0, 0, HX::SslSocketModeDefault));
    EXPECT_EQ(server.acceptor(), nullptr);
    EXPECT_FALSE(server.setPorts(0, 0));
    EXPECT_FALSE(server.setPaused(true));

    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::Any));
    EXPECT_FALSE(server.init(1, 1, new NoFunctor, taken.serverPort(), 0, HX::SslSocketModeDefault));
    ASSERT_NE(server.acceptor(), nullptr) << "the acceptor stays installed when its port is taken";
    EXPECT_FALSE(server.acceptor()->highPriorityServer().isListening()) << "the second port is not tried";
    EXPECT_TRUE(server.setPaused(true));
    server.shutdown();
    EXPECT_EQ(server.acceptor(), nullptr);
    EXPECT_EQ(server.functor(), nullptr);
    server.shutdown();
}
