// The upstream connector: the configuration it takes, the walk of forceNext/forceServer/reset
// through the relays and the server, and how probe results (from the real prober, with the
// connection attempt replaced) move the current upstream, under the one settable clock.
#include "QtClient/catalog/Catalog.h"
#include "QtClient/server/Connector.h"

#include "QtClient/settings/PrefManager.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/ProcessFlags.h"

#include "support/LogFile.h"
#include "support/ProcessState.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QThreadPool>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace {

using HX::DravikServerStatus;
using HX::client::Connector;

const QString kServerHost = QStringLiteral("mdm.test");

Connector::Config config(int relays, quint16 serverPort = 20017)
{
    Connector::Config result;
    for (int i = 1; i <= relays; ++i)
        result.entries.append({QStringLiteral("relay%1.test").arg(i), static_cast<quint16>(20013 + i)});
    result.server = {kServerHost, serverPort};
    // An unreachable relay is given up on after one attempt.
    result.attempts = 1;
    return result;
}

QString relay(int i)
{
    return QStringLiteral("relay%1.test:%2").arg(i).arg(20013 + i);
}

const QString kServer = QStringLiteral("mdm.test:20017");

class ConnectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setUnitTestCurrentTime(1700000000);
        // No probe touches the network: reachability is what the test says. The state is
        // shared, not the fixture's: a prober made now may still probe after the test.
        Connector::setProbeConnectorForTests([state = m_state](const QString& host, quint16, bool) {
            std::lock_guard<std::mutex> lock(state->lock);
            return state->reachable.count(host) > 0;
        });
    }
    void TearDown() override { Connector::setProbeConnectorForTests({}); }

    void reachable(std::set<QString> hosts)
    {
        std::lock_guard<std::mutex> lock(m_state->lock);
        m_state->reachable = std::move(hosts);
    }

    // One probe cycle of the connector's prober, its results delivered.
    void probe(Connector& connector)
    {
        QSignalSpy done(connector.prober(), &HX::DravikServerProber::statusUpdated);
        connector.prober()->probe();
        ASSERT_TRUE(done.wait(10000));
    }

    struct Reachability {
        std::mutex lock;
        std::set<QString> reachable;
    };
    std::shared_ptr<Reachability> m_state = std::make_shared<Reachability>();
};

TEST_F(ConnectorTest, ConfigurationFromThePreferences)
{
    HX::PrefManager prefs;
    prefs.server = QStringLiteral("mdm.example");
    prefs.primaryPort = 20015;
    prefs.dravikRelays[0].host = QStringLiteral("r1.example");
    prefs.dravikRelays[0].port = 20013;
    prefs.dravikRelays[1].host = QStringLiteral("r2.example"); // no port: not used
    prefs.dravikRelays[3].port = 30000;                        // no host: not used
    prefs.dravikRelays[4].host = QStringLiteral("r5.example");
    prefs.dravikRelays[4].port = 21000;
    prefs.connectorProbeAttempts = 7;
    prefs.connectorProbeAttemptDelay = 150;

    const Connector::Config c = Connector::Config::fromPrefs(prefs);
    ASSERT_EQ(c.entries.size(), 2);
    EXPECT_EQ(c.entries[0].host, QStringLiteral("r1.example"));
    EXPECT_EQ(c.entries[0].port, 20014);
    EXPECT_EQ(c.entries[1].host, QStringLiteral("r5.example"));
    EXPECT_EQ(c.entries[1].port, 21001);
    EXPECT_EQ(c.server.host, QStringLiteral("mdm.example"));
    EXPECT_EQ(c.server.port, 20017);
    EXPECT_EQ(c.attempts, 7u);
    EXPECT_EQ(c.attemptDelay.count(), 150);
    EXPECT_EQ(c.probeInterval.count(), 300000);
    EXPECT_EQ(c.timeout.count(), 30000);
    EXPECT_EQ(c.retryInterval.count(), 10000);
    EXPECT_FALSE(c.useAlternatePort);

    prefs.server = QString();
    EXPECT_TRUE(Connector::Config::fromPrefs(prefs).server.host.isEmpty());
    EXPECT_EQ(Connector::Config::fromPrefs(prefs).server.port, 0);
    prefs.server = QStringLiteral("mdm.example");
    prefs.primaryPort = 0;
    EXPECT_EQ(Connector::Config::fromPrefs(prefs).server.port, 0);
}

TEST_F(ConnectorTest, RelayAtTheServersEndpointIsNotProbed)
{
    Connector::Config c = config(2);
    c.entries.insert(1, {kServerHost, 20017});
    c.entries.append({kServerHost, 20099}); // same host, other port: a relay
    const HX::DravikConnectorConfig probed = c.excludedServer();
    ASSERT_EQ(probed.entries.size(), 3);
    EXPECT_EQ(probed.entries[0].host, QStringLiteral("relay1.test"));
    EXPECT_EQ(probed.entries[1].host, QStringLiteral("relay2.test"));
    EXPECT_EQ(probed.entries[2].port, 20099);

    Connector connector(nullptr);
    connector.configure(c);
    EXPECT_EQ(connector.prober()->config().entries.size(), 3);
}

TEST_F(ConnectorTest, WithoutRelaysTheServerIsTheUpstream)
{
    Connector connector(nullptr);
    connector.configure(config(0));
    EXPECT_TRUE(connector.upstreamList().isEmpty());
    EXPECT_EQ(connector.currentUpstream(), kServer);
    EXPECT_FALSE(connector.forceNext());
    EXPECT_FALSE(connector.forceServer());
    EXPECT_EQ(connector.currentUpstreamHost(), kServerHost);
    EXPECT_EQ(connector.currentUpstreamPort(), 20017);
}

TEST_F(ConnectorTest, ConfigurationStartsOnTheFirstRelay)
{
    Connector connector(nullptr);
    QSignalSpy changed(&connector, &Connector::currentUpstreamChanged);
    connector.configure(config(3));
    EXPECT_EQ(connector.currentUpstream(), relay(1));
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(connector.upstreamList().size(), 3);
    connector.configure(config(3));
    EXPECT_EQ(changed.count(), 1) << "the same upstream again is no change";
}

TEST_F(ConnectorTest, ForceNextWalksFromTheLoopStartRoundToTheServer)
{
    Connector connector(nullptr);
    connector.configure(config(3));
    ASSERT_TRUE(connector.forceNext());
    ASSERT_EQ(connector.currentUpstream(), relay(2));

    connector.initLoop();
    connector.initLoop(); // nested: the outer start holds
    const std::vector<QString> expected = {relay(3), relay(1), kServer};
    for (const QString& next : expected) {
        ASSERT_TRUE(connector.forceNext());
        EXPECT_EQ(connector.currentUpstream(), next);
    }
    EXPECT_FALSE(connector.forceNext());
    EXPECT_FALSE(connector.forceServer());
    connector.exitLoop();
    connector.exitLoop();
    EXPECT_FALSE(connector.inLoop());

    connector.resetUpstreamList("test");
    EXPECT_EQ(connector.currentUpstream(), relay(1));
    EXPECT_TRUE(connector.forceServer());
    EXPECT_EQ(connector.currentUpstream(), kServer);
}

TEST_F(ConnectorTest, LoopStartedOnTheServerCannotMove)
{
    Connector connector(nullptr);
    connector.configure(config(2));
    ASSERT_TRUE(connector.forceServer());
    connector.initLoop();
    EXPECT_FALSE(connector.forceNext());
    connector.exitLoop();
}

TEST_F(ConnectorTest, FirstProbeKeepsAReachableFirstRelayQuietly)
{
    Connector connector(nullptr);
    connector.configure(config(2));
    QSignalSpy changed(&connector, &Connector::currentUpstreamChanged);
    QSignalSpy updated(&connector, &Connector::serverStatusUpdated);
    reachable({QStringLiteral("relay1.test"), QStringLiteral("relay2.test")});
    probe(connector);
    EXPECT_EQ(connector.currentUpstream(), relay(1));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(updated.count(), 0);
    EXPECT_EQ(connector.upstreamList()[0].status, DravikServerStatus::Reachable);
}

TEST_F(ConnectorTest, FirstProbeMovesOffAnUnreachableFirstRelay)
{
    Connector connector(nullptr);
    connector.configure(config(3));
    QSignalSpy changed(&connector, &Connector::currentUpstreamChanged);
    QSignalSpy updated(&connector, &Connector::serverStatusUpdated);
    reachable({QStringLiteral("relay2.test"), QStringLiteral("relay3.test")});
    probe(connector);
    EXPECT_EQ(connector.currentUpstream(), relay(2));
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(updated.count(), 1);
    EXPECT_EQ(updated[0][0].value<QList<DravikServerStatus>>().size(), 2) << "the unreachable one is left out";

    // Nothing reachable: the server.
    reachable({});
    probe(connector);
    EXPECT_EQ(connector.currentUpstream(), kServer);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(connector.forceNext()) << "on the server";
}

TEST_F(ConnectorTest, ProbeResultsDuringARequestMoveNothingButADeadRelayIsLeftAtTheNextTry)
{
    Connector connector(nullptr);
    connector.configure(config(3));
    reachable({QStringLiteral("relay3.test")});
    connector.initLoop();
    EXPECT_FALSE(connector.skipDeadUpstream()) << "nothing known yet";
    probe(connector);
    EXPECT_EQ(connector.currentUpstream(), relay(1)) << "the list and the current upstream stay";
    EXPECT_EQ(connector.upstreamList().size(), 3);
    EXPECT_TRUE(connector.skipDeadUpstream());
    EXPECT_EQ(connector.currentUpstream(), relay(2));
    EXPECT_TRUE(connector.skipDeadUpstream()) << "the next one is dead too";
    EXPECT_EQ(connector.currentUpstream(), relay(3));
    EXPECT_FALSE(connector.skipDeadUpstream()) << "a reachable relay is kept";
    connector.exitLoop();
    // What the probe found counts once the request is over.
    EXPECT_EQ(connector.upstreamList().size(), 1);
    EXPECT_EQ(connector.currentUpstream(), relay(3));
}

TEST_F(ConnectorTest, ADeadOnlyRelayFoundDuringARequestLeavesTheNextTryToTheServer)
{
    Connector connector(nullptr);
    connector.configure(config(1));
    reachable({});
    connector.initLoop();
    probe(connector);
    EXPECT_TRUE(connector.skipDeadUpstream());
    EXPECT_EQ(connector.currentUpstream(), kServer);
    EXPECT_FALSE(connector.skipDeadUpstream()) << "on the server";
    connector.exitLoop();
    EXPECT_TRUE(connector.upstreamList().isEmpty());
    EXPECT_EQ(connector.currentUpstream(), kServer);
}

TEST_F(ConnectorTest, ARelayThatTimesOutMidExchangeIsLeftAsIfAProbeHadFoundItDead)
{
    Connector connector(nullptr);
    connector.configure(config(2));
    reachable({QStringLiteral("relay1.test"), QStringLiteral("relay2.test")});
    probe(connector); // both reachable: the periodic probe is minutes away
    connector.initLoop();
    connector.upstreamTimedOut(QStringLiteral("relay1.test"), 20014);
    EXPECT_EQ(connector.currentUpstream(), relay(1)) << "nothing moves inside the try";
    EXPECT_TRUE(connector.skipDeadUpstream());
    EXPECT_EQ(connector.currentUpstream(), relay(2));
    connector.upstreamTimedOut(QStringLiteral("relay2.test"), 20015);
    EXPECT_TRUE(connector.skipDeadUpstream());
    EXPECT_EQ(connector.currentUpstream(), kServer) << "the rest from the server";
    connector.exitLoop();
    // Both stay out until a probe reaches them again.
    EXPECT_TRUE(connector.upstreamList().isEmpty());
    EXPECT_EQ(connector.currentUpstream(), kServer);
    probe(connector);
    EXPECT_EQ(connector.upstreamList().size(), 2);
    EXPECT_EQ(connector.currentUpstream(), relay(1));
}

TEST_F(ConnectorTest, ATimeOutOnAnotherEndpointThanTheCurrentRelayMovesNothing)
{
    Connector connector(nullptr);
    connector.configure(config(2));
    reachable({QStringLiteral("relay1.test"), QStringLiteral("relay2.test")});
    probe(connector);
    connector.initLoop();
    const struct {
        const char* name;
        QString host;
        quint16 port;
    } cases[] = {
        {"the server, reached while a relay is current", kServerHost, 20017},
        {"another relay", QStringLiteral("relay2.test"), 20015},
        {"the current relay's host at another port", QStringLiteral("relay1.test"), 20099},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        connector.upstreamTimedOut(c.host, c.port);
        EXPECT_FALSE(connector.skipDeadUpstream());
        EXPECT_EQ(connector.currentUpstream(), relay(1));
    }
    connector.exitLoop();
    EXPECT_EQ(connector.upstreamList().size(), 2);
}

TEST_F(ConnectorTest, ARelayHostTheHttpPathLeftIsUsableAgainAfterTheNextProbeOrConfiguration)
{
    Connector connector(nullptr);
    connector.configure(config(2));
    reachable({QStringLiteral("relay1.test"), QStringLiteral("relay2.test")});
    probe(connector);
    connector.relayHostFailed(QStringLiteral("relay1.test"), QStringLiteral("timed out"));
    EXPECT_FALSE(connector.relayHostUsable(QStringLiteral("RELAY1.test")));
    EXPECT_TRUE(connector.relayHostUsable(QStringLiteral("relay2.test")));
    EXPECT_EQ(connector.currentUpstream(), relay(1)) << "the binary path's choice is its own";
    probe(connector);
    EXPECT_TRUE(connector.relayHostUsable(QStringLiteral("relay1.test")));
    connector.relayHostFailed(QStringLiteral("relay1.test"), QStringLiteral("timed out"));
    connector.configure(config(2));
    EXPECT_TRUE(connector.relayHostUsable(QStringLiteral("relay1.test")));
}

TEST_F(ConnectorTest, CurrentRelayStaysWhileItIsStillPicked)
{
    Connector connector(nullptr);
    connector.configure(config(3));
    reachable({QStringLiteral("relay1.test"), QStringLiteral("relay2.test"), QStringLiteral("relay3.test")});
    probe(connector);
    ASSERT_TRUE(connector.forceNext());
    ASSERT_EQ(connector.currentUpstream(), relay(2));
    QSignalSpy changed(&connector, &Connector::currentUpstreamChanged);

    // The list changes (relay1 gone) but relay2 is still in it: it stays, at its new place.
    reachable({QStringLiteral("relay2.test"), QStringLiteral("relay3.test")});
    probe(connector);
    EXPECT_EQ(connector.currentUpstream(), relay(2));
    EXPECT_EQ(changed.count(), 0);
    ASSERT_TRUE(connector.forceNext());
    EXPECT_EQ(connector.currentUpstream(), relay(3)) << "the position follows the element into the new list";

    // After more than an hour the best relay is taken again.
    setUnitTestCurrentTime(1700000000 + 3601);
    reachable({QStringLiteral("relay1.test"), QStringLiteral("relay2.test"), QStringLiteral("relay3.test")});
    probe(connector);
    EXPECT_EQ(connector.currentUpstream(), relay(1));
}

TEST_F(ConnectorTest, OnTheServerAnUnchangedListIsLookedAtAgainOnlyAfterAnHour)
{
    Connector connector(nullptr);
    connector.configure(config(2));
    reachable({QStringLiteral("relay1.test"), QStringLiteral("relay2.test")});
    probe(connector); // first results: the time of the last change is set
    ASSERT_TRUE(connector.forceServer());

    QSignalSpy updated(&connector, &Connector::serverStatusUpdated);
    setUnitTestCurrentTime(1700000000 + 3600);
    probe(connector);
    EXPECT_EQ(connector.currentUpstream(), kServer) << "exactly an hour is not more than an hour";
    EXPECT_EQ(updated.count(), 0);

    setUnitTestCurrentTime(1700000000 + 3601);
    probe(connector);
    EXPECT_EQ(connector.currentUpstream(), relay(1));
    EXPECT_EQ(updated.count(), 1);
}

TEST_F(ConnectorTest, AFreshConfigurationStartsANewProberAndProbesOnTheNextLoopPass)
{
    Connector connector(nullptr);
    connector.configure(config(2));
    QPointer<HX::DravikServerProber> first = connector.prober();
    connector.configure(config(1));
    EXPECT_TRUE(first.isNull()) << "the previous prober is deleted at once";
    reachable({});
    QSignalSpy done(connector.prober(), &HX::DravikServerProber::statusUpdated);
    ASSERT_TRUE(done.wait(10000)) << "the first probe runs from the event loop";
    EXPECT_EQ(connector.currentUpstream(), kServer);
    EXPECT_TRUE(connector.prober()->isProbeTimerRunning());
}

TEST_F(ConnectorTest, AReconfigurationAbandonsAProbeThatHangsInsteadOfWaitingForIt)
{
    // The probe's attempt hangs as one on a black-holed relay would, until released.
    auto hang = std::make_shared<std::atomic<int>>(0); // 0 not yet, 1 attempting, 2 released, 3 ended
    Connector::setProbeConnectorForTests([hang](const QString&, quint16, bool) {
        *hang = std::max(hang->load(), 1);
        for (int i = 0; i < 2000 && *hang != 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        *hang = 3;
        return false;
    });
    Connector connector(nullptr);
    connector.configure(config(1));
    connector.prober()->probe();
    for (int i = 0; i < 2000 && *hang == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(*hang, 1);
    connector.configure(config(2));
    EXPECT_EQ(*hang, 1) << "the reconfiguration waited for the hanging probe";
    EXPECT_EQ(connector.upstreamList().size(), 2);
    *hang = 2;
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(20000));
}

} // namespace

// The process-wide catalog's server connection outlives every test of a one-process run: the
// reset at the end of a test stops its probes, so none of them logs into the next test.
TEST(ConnectorAcrossTests, TheCatalogsConnectionProbesNothingAfterTheReset)
{
    ASSERT_NE(HX::Catalog::instance()->serverConnection(), nullptr); // configured: a probe is queued
    hxtest::resetProcessState();
    hxtest::LogFile log;
    QTest::qWait(300); // where a queued probe would run
    EXPECT_TRUE(log.containing(QStringLiteral("Checking the status of all servers")).isEmpty())
        << log.messages().join('\n').toStdString();
}
