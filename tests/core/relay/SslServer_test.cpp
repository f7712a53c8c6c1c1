/*
 * Checks the SSL server object without opening a listener: the defaults of the shared instance,
 * the counting of rejections, and the ownership of the functor. The first two tests use the one
 * process-wide singleton and expect absolute counts, so they hold only if it starts at 0. The last
 * test builds a server of its own, which keeps its functors away from the shared one.
 */
#include "core/relay/SslServer.h"

#include "core/foundation/HXSingleton.h"
#include "core/relay/Acceptor.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

struct CountingFunctor : HX::HxFunctorBase {
    explicit CountingFunctor(int* destroyed) : destroyed_(destroyed) {}
    ~CountingFunctor() override { ++*destroyed_; }
    int32_t operator()(int32_t, void*) override { return 0; }
    int* destroyed_;
};

} // namespace

TEST(SslServer, AProcessThatNeverStartsTheListenerSeesNothingInstalled)
{
    HX::SslServer* server = HX::HXSingleton<HX::SslServer>::instance();
    EXPECT_EQ(server->functor(), nullptr);
    EXPECT_EQ(server->acceptor(), nullptr);
    EXPECT_EQ(server->connectionLimit(), 100u);
    EXPECT_EQ(server->rejectedConnections(), 0);
}

TEST(SslServer, EachRejectionCountsOnceAndIsAnnouncedOnce)
{
    HX::SslServer* server = HX::HXSingleton<HX::SslServer>::instance();
    QSignalSpy spy(server, &HX::SslServer::sslConnectionRejected);
    server->slotSslConnectionRejected();
    EXPECT_EQ(server->rejectedConnections(), 1);
    EXPECT_EQ(spy.count(), 1);

    // The listener forwards the acceptor's signal to the slot.
    auto acceptor = std::make_unique<HX::Acceptor>();
    QObject::connect(acceptor.get(), &HX::Acceptor::sslConnectionRejected, server,
                     &HX::SslServer::slotSslConnectionRejected);
    // The counts are read right after the emit, with no event loop in between: a default
    // connection calls the slot directly when the receiver lives in the emitting thread.
    Q_EMIT acceptor->sslConnectionRejected();
    EXPECT_EQ(server->rejectedConnections(), 2);
    EXPECT_EQ(spy.count(), 2);
}

TEST(SslServer, ReplacingTheFunctorDestroysTheOldOne)
{
    HX::SslServer server;
    int destroyed = 0;
    server.setFunctor(std::make_unique<CountingFunctor>(&destroyed));
    HX::HxFunctorBase* first = server.functor();
    ASSERT_NE(first, nullptr);
    server.setFunctor(std::make_unique<CountingFunctor>(&destroyed));
    EXPECT_EQ(destroyed, 1);
    EXPECT_NE(server.functor(), nullptr);
    // Clearing also matters for teardown: the counter is declared after the server and dies first,
    // so a functor still held would increment a dead int.
    server.setFunctor(nullptr);
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(server.functor(), nullptr);
}
