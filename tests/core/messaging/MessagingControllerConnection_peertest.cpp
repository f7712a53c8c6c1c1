// The controller's connection side against real nats-server instances: a relay and the
// management server, started, stopped, frozen and restarted under the controller.
#include "core/foundation/ProcessFlags.h"
#include "core/messaging/MessagingNames.h"
#include "core/messaging/nats/DeviceMessageSecurityHandler.h"
#include "core/messaging/nats/MessagingController.h"

#include "support/Ports.h"
#include "support/BusActor.h"
#include "support/BusPeers.h"
#include "support/LogFile.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <QFile>

#include <set>
#include <thread>

#include <signal.h>

using msg::nats::MessagingController;

namespace {

MessagingController::Timings fastTimings()
{
    MessagingController::Timings t;
    t.initialReconnectDelay = std::chrono::milliseconds(100);
    t.maxReconnectDelay = std::chrono::milliseconds(800);
    t.connectTimeout = std::chrono::milliseconds(2000);
    t.relayProbeTimeout = std::chrono::milliseconds(1000);
    t.staleFlushTimeout = std::chrono::milliseconds(500);
    t.publishRetryPause = std::chrono::milliseconds(100);
    t.drainTimeout = std::chrono::milliseconds(1000);
    return t;
}

class BusConnection : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(peers.ok()) << peers.error().toStdString(); }

    std::unique_ptr<MessagingController> makeController()
    {
        auto c = std::make_unique<MessagingController>();
        c->setTimings(fastTimings());
        return c;
    }

    hxtest::BusPeers peers;
};

// kill() returns before the target has stopped: wait until /proc shows it stopped.
bool stopAndWait(pid_t pid)
{
    if (kill(pid, SIGSTOP) != 0)
        return false;
    return hxtest::processUntil([pid] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray text = stat.readAll();
        const qsizetype close = text.lastIndexOf(')');
        return close > 0 && text.size() > close + 2 && text[close + 2] == 'T';
    }, 5000);
}

int reservedPort()
{
    // A port nothing listens on: free now, and the test starts the server there later.
    return hxtest::freePort();
}

} // namespace

TEST_F(BusConnection, RelayFirstAndTheServerOnlyWhenNoRelayAnswers)
{
    auto relay = peers.startServer("relay");
    auto server = peers.startServer("server");
    ASSERT_TRUE(relay && server) << peers.error().toStdString();
    const int relayPort = relay->port();

    auto controller = makeController();
    QSignalSpy connectedSpy(controller.get(), &MessagingController::connected);
    controller->configureClientConnection(peers.configuration({relayPort, server->port()}));
    ASSERT_TRUE(controller->isUp());
    EXPECT_EQ(controller->currentMessagingUpstream(), hxtest::BusPeers::url(relayPort).toStdString());
    EXPECT_EQ(connectedSpy.count(), 1);
    EXPECT_TRUE(controller->relayCheckRunning());
    EXPECT_EQ(controller->localIP(), "127.0.0.1");

    // On a relay the relay check leaves the connection alone.
    controller->ensureConnectionToDravikIfAvailable();
    EXPECT_EQ(controller->currentMessagingUpstream(), hxtest::BusPeers::url(relayPort).toStdString());

    // Relay lost: the whole list again, relays first, so the server.
    relay.reset();
    ASSERT_TRUE(hxtest::processUntil([&] {
        return controller->currentMessagingUpstream() == hxtest::BusPeers::url(server->port()).toStdString();
    }));

    // Relay still down: the relay check keeps the server connection.
    hxtest::LogFile log;
    controller->ensureConnectionToDravikIfAvailable();
    EXPECT_EQ(log.containing("[connectToDravikIfReachable] No dravik reachable, keeping the current NATS connection").size(), 1);
    EXPECT_EQ(controller->currentMessagingUpstream(), hxtest::BusPeers::url(server->port()).toStdString());

    // Relay back: the next relay check moves over to it.
    relay = peers.startServer("relay", relayPort);
    ASSERT_TRUE(relay) << peers.error().toStdString();
    controller->ensureConnectionToDravikIfAvailable();
    EXPECT_EQ(controller->currentMessagingUpstream(), hxtest::BusPeers::url(relayPort).toStdString());
    EXPECT_TRUE(controller->isUp());
}

TEST_F(BusConnection, OneServerRunsNoRelayCheck)
{
    auto server = peers.startServer("server");
    ASSERT_TRUE(server);
    auto controller = makeController();
    controller->configureClientConnection(peers.configuration({server->port()}));
    ASSERT_TRUE(controller->isUp());
    EXPECT_FALSE(controller->relayCheckRunning());
    controller->ensureConnectionToDravikIfAvailable();
    EXPECT_EQ(controller->currentMessagingUpstream(), hxtest::BusPeers::url(server->port()).toStdString());
}

TEST_F(BusConnection, BacksOffWithJitterUntilTheServerComesAndThenStartsOver)
{
    const int port = reservedPort();
    auto controller = makeController();
    hxtest::LogFile log;
    controller->configureClientConnection(peers.configuration({port}));
    EXPECT_FALSE(controller->isUp());

    // Each scheduled wait is the delay plus up to a quarter of it; the delay doubles up to its cap.
    const qint64 expected[] = {100, 200, 400, 800, 800, 800};
    ASSERT_TRUE(hxtest::processUntil([&] { return log.containing("Will retry in").size() >= 6; }, 20000));
    const QStringList lines = log.containing("[NATS] Not connected. Will retry in ");
    std::set<qint64> distinct;
    for (int i = 0; i < 6; ++i) {
        const QString& line = lines[i];
        const qsizetype at = line.indexOf("Will retry in ") + 14;
        ASSERT_TRUE(line.endsWith("ms")) << line.toStdString();
        const qint64 wait = line.mid(at, line.size() - at - 2).toLongLong();
        EXPECT_GE(wait, expected[i]) << line.toStdString();
        EXPECT_LE(wait, expected[i] + expected[i] / 4) << line.toStdString();
        if (expected[i] == 800)
            distinct.insert(wait);
    }
    EXPECT_FALSE(log.containing("[applyConnectAttempt] Not yet connected to NATS - connect status:").isEmpty());
    // The library's missing TLS-handshake-first option is known for the whole run: said once at
    // most (earlier tests of the same process may have said it), never as a failure per attempt.
    EXPECT_LE(log.containing("natsOptions_TLSHandshakeFirst").size(), 1);
    EXPECT_TRUE(log.containing("FATAL [createOptions]").isEmpty()) << log.containing("FATAL").join('\n').toStdString();

    auto server = peers.startServer("server", port);
    ASSERT_TRUE(server) << peers.error().toStdString();
    ASSERT_TRUE(hxtest::processUntil([&] { return controller->isUp(); }, 10000));
    EXPECT_FALSE(controller->reconnectScheduled());
    EXPECT_EQ(controller->reconnectDelay().count(), 100);
}

TEST_F(BusConnection, AFrozenServerIsDroppedAsStaleOnARequestTimeout)
{
    auto server = peers.startServer("server");
    ASSERT_TRUE(server);
    const pid_t pid = server->value("PID").toInt();
    ASSERT_GT(pid, 0);
    auto controller = makeController();
    hxtest::BusTestSecurity identity;
    controller->configureClientConnection(peers.configuration({server->port()}));
    controller->setClientMessageSecurityHandler(
        std::make_unique<msg::nats::DeviceMessageSecurityHandler>(controller.get(), identity));
    ASSERT_TRUE(controller->isUp());
    hxtest::LogFile log;

    ASSERT_TRUE(stopAndWait(pid));
    try {
        controller->request(msg::Message("client.server.client_request", "x"), std::chrono::milliseconds(300), {});
        ADD_FAILURE() << "a request to a frozen server returned";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Timeout");
    }
    kill(pid, SIGCONT);
    EXPECT_FALSE(controller->isUp());
    EXPECT_TRUE(controller->reconnectScheduled());
    EXPECT_FALSE(log.containing("[checkStaleConnection] NATS detected a stale connection (with error count ").isEmpty());

    // Thawed, it is reached again by the back-off.
    ASSERT_TRUE(hxtest::processUntil([&] { return controller->isUp(); }, 10000));
}

// As in the daemon: the controller in a bus thread of its own, a request from the main thread.
TEST_F(BusConnection, AFrozenBusNeitherHoldsTheCallerNorKeepsTheControllerOffTheBus)
{
    auto server = peers.startServer("server");
    ASSERT_TRUE(server);
    const pid_t pid = server->value("PID").toInt();
    ASSERT_GT(pid, 0);
    MessagingController::Timings t = fastTimings();
    // Long enough that a drain on the caller's thread shows.
    t.drainTimeout = std::chrono::milliseconds(8000);
    QThread bus;
    auto* controller = new MessagingController();
    controller->setTimings(t);
    controller->moveToThread(&bus);
    bus.start();
    struct Stop {
        QThread& bus;
        MessagingController* controller;
        pid_t pid;
        ~Stop()
        {
            kill(pid, SIGCONT);
            QMetaObject::invokeMethod(controller, [c = controller] { delete c; }, Qt::BlockingQueuedConnection);
            bus.quit();
            bus.wait();
        }
    } stop{bus, controller, pid};
    hxtest::BusTestSecurity identity;
    auto handler = std::make_unique<msg::nats::DeviceMessageSecurityHandler>(controller, identity);
    handler->moveToThread(&bus);
    controller->setClientMessageSecurityHandler(std::move(handler));
    const gpb_server::NatsConfiguration configuration = peers.configuration({server->port()});
    QMetaObject::invokeMethod(controller, [&] { controller->configureClientConnection(configuration); },
                              Qt::BlockingQueuedConnection);
    ASSERT_TRUE(controller->isUp());

    ASSERT_TRUE(stopAndWait(pid));
    const std::chrono::milliseconds timeout(500);
    QElapsedTimer waited;
    waited.start();
    try {
        controller->request(msg::Message("client.server.client_request", "x"), timeout, {});
        ADD_FAILURE() << "a request to a frozen bus returned";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Timeout");
    }
    // Two time-outs and the liveness check, with room for a loaded machine.
    const qint64 bound = 2 * timeout.count() + t.staleFlushTimeout.count();
    EXPECT_LT(waited.elapsed(), bound + 1500);
    // The main thread stays free while the bus thread deals with the dead connection.
    QElapsedTimer sinceTick;
    sinceTick.start();
    qint64 longestGap = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceTick.restart());
    });
    tick.start(50);
    hxtest::processUntil([] { return false; }, 1000);
    EXPECT_LT(longestGap, 500);

    kill(pid, SIGCONT);
    QElapsedTimer thawed;
    thawed.start();
    EXPECT_TRUE(hxtest::processUntil([&] { return controller->isUp(); }, 5000))
        << "still off the bus " << thawed.elapsed() << " ms after the thaw";
}

TEST_F(BusConnection, AConfigurationThatDiffersOnlyInItsCaDoesNotReconnect)
{
    auto server = peers.startServer("server");
    ASSERT_TRUE(server);
    auto controller = makeController();
    QSignalSpy connectedSpy(controller.get(), &MessagingController::connected);
    gpb_server::NatsConfiguration c = peers.configuration({server->port()});
    controller->configureClientConnection(c);
    ASSERT_EQ(connectedSpy.count(), 1);

    gpb_server::NatsConfiguration withoutCa = c;
    withoutCa.clear_ca();
    controller->configureClientConnection(withoutCa);
    EXPECT_EQ(connectedSpy.count(), 1);
    EXPECT_EQ(controller->configuration().ca(), c.ca()); // inherited

    gpb_server::NatsConfiguration renamed = c;
    renamed.set_connection_name("another");
    controller->configureClientConnection(renamed);
    EXPECT_EQ(connectedSpy.count(), 2);
}

TEST_F(BusConnection, AChangedConfigurationThatCannotConnectKeepsTheWorkingConnection)
{
    auto server = peers.startServer("server");
    ASSERT_TRUE(server);
    auto controller = makeController();
    controller->configureClientConnection(peers.configuration({server->port()}));
    ASSERT_TRUE(controller->isUp());
    controller->configureClientConnection(peers.configuration({reservedPort()}));
    EXPECT_TRUE(controller->isUp());
    EXPECT_EQ(controller->currentMessagingUpstream(), hxtest::BusPeers::url(server->port()).toStdString());
    EXPECT_FALSE(controller->reconnectScheduled());
}

TEST_F(BusConnection, ACertificateFromAnotherCaIsRefusedByTheServer)
{
    auto server = peers.startServer("server");
    ASSERT_TRUE(server);
    hxtest::CertFactory other(hxtest::tempPath("other-ca"));
    ASSERT_FALSE(other.createCa("Other CA").isNull());
    const hxtest::IssuedCertificate stranger = other.issue("device-1", {}, hxtest::CertUsage::Client);
    gpb_server::NatsConfiguration c = peers.configuration({server->port()});
    c.set_client_certificate(stranger.certificatePem.toStdString());
    c.set_client_private_key(stranger.keyPem.toStdString());
    auto controller = makeController();
    controller->configureClientConnection(c);
    EXPECT_FALSE(controller->isUp());
    EXPECT_TRUE(controller->reconnectScheduled());
}

TEST_F(BusConnection, AServerPresentingAnotherNameIsRefused)
{
    auto server = peers.startServer("server");
    ASSERT_TRUE(server);
    gpb_server::NatsConfiguration c = peers.configuration({server->port()});
    c.set_expected_hostname("someone.else.example");
    auto controller = makeController();
    hxtest::LogFile log;
    controller->configureClientConnection(c);
    EXPECT_FALSE(controller->isUp());
    EXPECT_FALSE(log.containing("connect status: SSL Error").isEmpty());
}

TEST_F(BusConnection, ARevokedServerCertificateIsRefused)
{
    // The revocation list travels appended to the CA text; a server whose certificate it
    // lists must not be accepted.
    hxtest::CertRequest request;
    request.commonName = "revoked bus node";
    request.dnsNames = {msg::kDravikOrServerHostname};
    request.ipAddresses = {"127.0.0.1"};
    request.usage = hxtest::CertUsage::ServerAndClient;
    const hxtest::IssuedCertificate revoked = peers.factory().issue(request);
    ASSERT_TRUE(peers.factory().revoke(revoked.serialHex));
    hxtest::Peer server("nats", {"--cert", revoked.certificatePath, "--key", revoked.keyPath, "--ca",
                                 peers.ca().certificatePath, "--name", "revoked"});
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    gpb_server::NatsConfiguration c = peers.configuration({server.port()});
    c.set_ca(c.ca() + peers.factory().crl().toStdString());
    auto controller = makeController();
    hxtest::LogFile log;
    controller->configureClientConnection(c);
    EXPECT_FALSE(controller->isUp());
    EXPECT_TRUE(controller->reconnectScheduled());
    EXPECT_EQ(log.containing("presents a revoked certificate - dropping the connection").size(), 1);

    // The same list does not stand in the way of a node whose certificate it does not name.
    auto good = peers.startServer("good");
    ASSERT_TRUE(good);
    gpb_server::NatsConfiguration d = peers.configuration({good->port()});
    d.set_ca(c.ca());
    auto other = makeController();
    other->configureClientConnection(d);
    EXPECT_TRUE(other->isUp());
}

TEST_F(BusConnection, ConnectDisconnectAndDestroyWhileTheServerRestarts)
{
    auto server = peers.startServer("server");
    ASSERT_TRUE(server);
    const int port = server->port();
    const QString state = server->stateDir();
    for (int round = 0; round < 4; ++round) {
        auto controller = makeController();
        hxtest::BusTestSecurity identity;
        controller->setClientMessageSecurityHandler(
            std::make_unique<msg::nats::DeviceMessageSecurityHandler>(controller.get(), identity));
        controller->configureClientConnection(peers.configuration({port}));
        // Its own messages come back to it: deliveries are under way while it goes.
        QObject sink;
        controller->subscribe(QByteArray("loop.>"), &sink, [] {});
        for (int i = 0; i < 50; ++i)
            controller->publish(msg::Message("loop.x", QByteArray(512, 'x')));
        if (round % 2 == 1) {
            server.reset();
            hxtest::processUntil([&] { return !controller->isUp(); }, 5000);
            server = peers.startServer("server", port, state);
            ASSERT_TRUE(server) << peers.error().toStdString();
            hxtest::processUntil([&] { return controller->isUp(); }, 5000);
        }
        controller.reset(); // callbacks that still arrive find no live controller
    }
}

// A publication whose flush fails on a frozen server while the connection is replaced is
// sent again on the new connection: the message is not lost with the old one.
TEST_F(BusConnection, APublicationIsSentAgainOnTheConnectionThatReplacedItsOwn)
{
    auto frozen = peers.startServer("frozen");
    auto other = peers.startServer("other");
    ASSERT_TRUE(frozen && other) << peers.error().toStdString();
    const pid_t pid = frozen->value("PID").toInt();
    ASSERT_GT(pid, 0);
    hxtest::BusActor actor(peers.actorFiles(other->port()));
    ASSERT_TRUE(actor.started()) << actor.error().toStdString();
    ASSERT_EQ(actor.call({{"cmd", "capture"}, {"subject", "client.status.>"}}).value("event"), "done");

    auto controller = makeController();
    MessagingController::Timings t = fastTimings();
    t.publishRetryPause = std::chrono::milliseconds(2000);
    controller->setTimings(t);
    controller->configureClientConnection(peers.configuration({frozen->port()}));
    ASSERT_TRUE(controller->isUp());

    hxtest::LogFile log;
    ASSERT_TRUE(stopAndWait(pid));
    std::thread publisher([&] { controller->publish(msg::Message("client.status.42", "up")); });
    struct Thaw {
        std::thread& publisher;
        pid_t pid;
        ~Thaw()
        {
            if (publisher.joinable())
                publisher.join();
            kill(pid, SIGCONT);
        }
    } thaw{publisher, pid};
    // The first attempt's flush times out on the frozen server; meanwhile the connection moves.
    ASSERT_TRUE(hxtest::processUntil([&] { return !log.containing("(retries left 2)").isEmpty(); }, 10000))
        << log.messages().join('\n').toStdString();
    controller->configureClientConnection(peers.configuration({other->port()}));
    ASSERT_EQ(controller->currentMessagingUpstream(), hxtest::BusPeers::url(other->port()).toStdString());
    publisher.join();

    const QJsonObject got = actor.waitFor([](const QJsonObject& e) { return e.value("event") == "captured"; }, 5000);
    EXPECT_EQ(got.value("subject"), "client.status.42");
    EXPECT_EQ(got.value("payload"), "up");
    EXPECT_EQ(log.containing("[publish] published message to subject client.status.42 (back to normal").size(), 1);
    EXPECT_TRUE(log.containing("(retries left 0)").isEmpty());
}

// The stop closes the connection while the main thread may still be building a request that
// names the local address: what the closed connection cannot tell is said, but as no failure.
TEST_F(BusConnection, TheLocalAddressOfAConnectionTheStopClosedIsNoFailure)
{
    auto server = peers.startServer("server");
    ASSERT_TRUE(server);
    struct ClearFlag {
        ~ClearFlag() { clearShutdownRequestedForTest(); }
    } clearFlag;
    auto controller = makeController();
    controller->configureClientConnection(peers.configuration({server->port()}));
    ASSERT_TRUE(controller->isUp());
    EXPECT_EQ(controller->localIP(), "127.0.0.1");

    hxtest::LogFile log;
    setShutdownRequested();
    // The controller's own watch closes the connection within a few turns of its loop.
    ASSERT_TRUE(hxtest::processUntil([&] { return !controller->isUp(); }, 5000));
    EXPECT_EQ(controller->localIP(), "");
    EXPECT_TRUE(log.containing("FATAL").isEmpty()) << log.containing("FATAL").join('\n').toStdString();
    EXPECT_EQ(log.containing("getLocalIP").size(), 1) << log.messages().join('\n').toStdString();
}
