// The prober against real listeners: a relay that completes TLS (openssl s_server with a
// certificate of the CA for clients), a port that refuses, a listener that accepts and never
// answers the handshake, and an address in a network namespace whose packets are dropped.
// Checks the statuses, the latency-based choice and that giving up on a silent relay takes a
// bounded time.
#include "core/transport/DravikServerProber.h"

#include "core/foundation/ProcessFlags.h"
#include "core/services/monitoring/Builder.h"
#include "core/transport/DravikServerLatencyPickStrategy.h"
#include "core/transport/DravikServerPriorityPickStrategy.h"
#include "core/transport/Security.h"
#include "core/transport/SocketMan.h"

#include "support/CertFactory.h"
#include "support/Peer.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTimer>

#include <memory>

namespace {

using HX::DravikConnectorConfig;
using HX::DravikServerProber;
using HX::DravikServerStatus;
using namespace std::chrono_literals;

quint16 refusingPort()
{
    QTcpServer server;
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// A relay that completes TLS with a certificate of the CA for clients, which the prober trusts.
std::unique_ptr<hxtest::Peer> startLiveRelay()
{
    hxtest::CertFactory factory(hxtest::tempPath(QStringLiteral("pki")));
    const auto ca = factory.createCa(QStringLiteral("Halvex Clients CA"));
    EXPECT_FALSE(ca.isNull()) << factory.error().toStdString();
    const auto relayCert = factory.issue(QStringLiteral("relay.test"), {QStringLiteral("localhost")});
    EXPECT_FALSE(relayCert.isNull()) << factory.error().toStdString();
    Security::setCAForClientsCerts({ca.certificate()}, nullptr);
    auto live = std::make_unique<hxtest::Peer>(QStringLiteral("openssl-s-server"),
                                               QStringList{relayCert.certificatePath, relayCert.keyPath});
    EXPECT_TRUE(live->started()) << live->error().toStdString();
    return live;
}

// One probe cycle of one attempt per relay; `took` is how long it lasted (-1 when it never ended).
QList<DravikServerStatus> probeOnce(DravikConnectorConfig config, qint64& took)
{
    config.attempts = 1;
    config.attemptDelay = 0ms;
    DravikServerProber prober(config, nullptr, DravikServerStatus(QStringLiteral("mdm.invalid"), 443), nullptr);
    QSignalSpy spy(&prober, &DravikServerProber::statusUpdated);
    QElapsedTimer elapsed;
    elapsed.start();
    prober.probe();
    took = spy.wait(90000) ? elapsed.elapsed() : -1;
    return prober.statuses();
}

// Both strategies choose the one reachable relay.
void expectChosen(const QList<DravikServerStatus>& statuses, int port)
{
    HX::DravikServerPriorityPickStrategy priority;
    HX::DravikServerLatencyPickStrategy latency;
    ASSERT_EQ(priority.pickedServers(statuses).size(), 1);
    EXPECT_EQ(priority.pickedServers(statuses)[0].port, port);
    ASSERT_FALSE(latency.pickedServers(statuses).isEmpty());
    EXPECT_EQ(latency.pickedServers(statuses)[0].port, port);
}

TEST(DravikServerProberPeer, LiveRefusingAndSilentRelays)
{
    HX::SocketMan::QAsetUsesSocketsInTests(true);

    const auto relay = startLiveRelay();
    ASSERT_TRUE(relay->started());
    const hxtest::Peer& live = *relay;
    hxtest::Peer silent(QStringLiteral("tls-blackhole"), {});
    ASSERT_TRUE(silent.started()) << silent.error().toStdString();
    const quint16 refused = refusingPort();

    DravikConnectorConfig config;
    config.entries = {{QStringLiteral("127.0.0.1"), static_cast<quint16>(silent.port())},
                      {QStringLiteral("127.0.0.1"), refused},
                      {QStringLiteral("127.0.0.1"), static_cast<quint16>(live.port())}};
    qint64 took = 0;
    const QList<DravikServerStatus> statuses = probeOnce(config, took);
    ASSERT_GE(took, 0);
    ASSERT_EQ(statuses.size(), 3);
    EXPECT_EQ(statuses[0].status, DravikServerStatus::Unreachable);
    EXPECT_EQ(statuses[1].status, DravikServerStatus::Unreachable);
    EXPECT_EQ(statuses[2].status, DravikServerStatus::Reachable);
    EXPECT_GE(statuses[2].latencyMs, 0);
    EXPECT_LT(statuses[2].latencyMs, 30000);
    // The silent relay is given up on after the handshake time-out of one attempt, not held forever.
    EXPECT_LT(took, 75000);
    std::cout << "probe cycle with a silent relay took " << took << " ms\n";

    expectChosen(statuses, live.port());
}

double liveSockets()
{
    Monitoring::Builder<Monitoring::Gauge> builder("tcp_active_connections");
    builder.Help("number of active connections");
    return Monitoring::Gauge(builder.create().Add({})).value();
}

// A probe's socket is gone when the probe ends, although probes run on pool threads that have
// no event loop to run a deferred deletion.
TEST(DravikServerProberPeer, ProbeSocketsAreFreedWhenTheProbeEnds)
{
    HX::SocketMan::QAsetUsesSocketsInTests(true);
    const auto relay = startLiveRelay();
    ASSERT_TRUE(relay->started());
    DravikConnectorConfig config;
    config.entries = {{QStringLiteral("127.0.0.1"), static_cast<quint16>(relay->port())},
                      {QStringLiteral("127.0.0.1"), refusingPort()}};
    const double before = liveSockets();
    for (int cycle = 0; cycle < 3; ++cycle) {
        qint64 took = 0;
        const QList<DravikServerStatus> statuses = probeOnce(config, took);
        ASSERT_GE(took, 0);
        ASSERT_EQ(statuses[0].status, DravikServerStatus::Reachable);
        EXPECT_EQ(liveSockets(), before) << "after cycle " << cycle;
    }
}

TEST(DravikServerProberPeer, RelayWhosePacketsAreDroppedIsGivenUpOnAndTheLiveOneChosen)
{
    HX::SocketMan::QAsetUsesSocketsInTests(true);
    // A relay that never answers a SYN, as behind a firewall that drops: only a namespace with a
    // drop rule gives that, and making one needs root.
    hxtest::Peer dropped(QStringLiteral("netns-blackhole"), {});
    if (!dropped.started())
        GTEST_SKIP() << "no network namespace here: " << dropped.error().toStdString();
    const auto relay = startLiveRelay();
    ASSERT_TRUE(relay->started());
    const hxtest::Peer& live = *relay;

    DravikConnectorConfig config;
    config.entries = {{dropped.value(QStringLiteral("HOST")), static_cast<quint16>(dropped.port())},
                      {QStringLiteral("127.0.0.1"), static_cast<quint16>(live.port())}};
    qint64 took = 0;
    const QList<DravikServerStatus> statuses = probeOnce(config, took);
    ASSERT_GE(took, 0);
    ASSERT_EQ(statuses.size(), 2);
    EXPECT_EQ(statuses[0].status, DravikServerStatus::Unreachable);
    EXPECT_EQ(statuses[1].status, DravikServerStatus::Reachable);
    EXPECT_LT(took, 75000);
    std::cout << "probe cycle with a relay behind a drop rule took " << took << " ms\n";
    expectChosen(statuses, live.port());
}

TEST(DravikServerProberPeer, ShutdownEndsTheAttemptsOnASilentRelay)
{
    HX::SocketMan::QAsetUsesSocketsInTests(true);
    hxtest::Peer silent(QStringLiteral("tls-blackhole"), {});
    ASSERT_TRUE(silent.started()) << silent.error().toStdString();
    DravikConnectorConfig config;
    config.entries = {{QStringLiteral("127.0.0.1"), static_cast<quint16>(silent.port())}};
    config.attempts = 3;
    config.attemptDelay = 5000ms;
    DravikServerProber prober(config, nullptr, DravikServerStatus(QStringLiteral("mdm.invalid"), 443), nullptr);
    QSignalSpy spy(&prober, &DravikServerProber::statusUpdated);
    QElapsedTimer elapsed;
    elapsed.start();
    prober.probe();
    QTimer::singleShot(1000, [] { setShutdownRequested(); });
    ASSERT_TRUE(spy.wait(60000));
    EXPECT_EQ(prober.statuses()[0].status, DravikServerStatus::Unreachable);
    // Without the flag: three 30 s handshakes and two 5 s pauses.
    EXPECT_LT(elapsed.elapsed(), 40000);
}

} // namespace
