// The metrics layer without an outside program: families and their namespace label, the
// elapsed-time counter, the initialiser list and the one-time initialisation.
#include "core/services/monitoring/Builder.h"
#include "core/services/monitoring/Controller.h"
#include "core/services/monitoring/Timer.h"

#include "core/foundation/ProcessFlags.h"

#include "support/Ports.h"

#include <gtest/gtest.h>

#include <QTcpSocket>
#include <QTest>

#include <prometheus/text_serializer.h>

#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace {

std::string serializedRegistry()
{
    return prometheus::TextSerializer().Serialize(Monitoring::Controller::getRegistry()->Collect());
}

std::vector<int>& calls()
{
    static std::vector<int> list;
    return list;
}

} // namespace

TEST(Monitoring, FamiliesCarryTheNamespaceLabelAndAreBuiltOnce)
{
    EXPECT_FALSE(Monitoring::Controller::isInitialized());
    EXPECT_EQ(Monitoring::Controller::getNamespace(), "");

    Monitoring::Builder<Monitoring::Counter> first("test_events_total");
    first.Help("events seen");
    prometheus::Family<prometheus::Counter>& family = first.create();
    Monitoring::Counter(family.Add({{"kind", "a"}})).increment();
    Monitoring::Counter(family.Add({{"kind", "a"}})).increment(2.5);

    Monitoring::Builder<Monitoring::Counter> again("test_events_total");
    EXPECT_EQ(&again.Help("events seen").create(), &family);
    EXPECT_DOUBLE_EQ(Monitoring::Counter(again.create().Add({{"kind", "a"}})).value(), 3.5);

    Monitoring::Builder<Monitoring::Gauge> gaugeBuilder("test_level");
    Monitoring::Gauge gauge(gaugeBuilder.Help("a level").create().Add({}));
    gauge.increment();
    gauge.increment(4);
    gauge.decrement();
    gauge.decrement(0.5);
    EXPECT_DOUBLE_EQ(gauge.value(), 3.5);
    gauge.set(-2);
    EXPECT_DOUBLE_EQ(gauge.value(), -2);

    const std::string text = serializedRegistry();
    EXPECT_NE(text.find("# HELP test_events_total events seen"), std::string::npos) << text;
    EXPECT_NE(text.find("test_events_total{namespace=\"\",kind=\"a\"} 3.5"), std::string::npos) << text;
    EXPECT_NE(text.find("test_level{namespace=\"\"} -2"), std::string::npos) << text;
}

TEST(Monitoring, FamiliesMadeBeforeInitialisationKeepTheirLabelAfterIt)
{
    Monitoring::Builder<Monitoring::Gauge> before("test_early");
    Monitoring::Gauge(before.create().Add({})).set(1);

    // A push timer that never fires during the test; the address is not used.
    Monitoring::Controller::initPushGateway("127.0.0.1:1", "hxcld", 3600000, "halvex_client");
    EXPECT_TRUE(Monitoring::Controller::isInitialized());
    EXPECT_EQ(Monitoring::Controller::getNamespace(), "halvex_client");

    Monitoring::Builder<Monitoring::Gauge> after("test_early");
    EXPECT_NO_THROW(Monitoring::Gauge(after.create().Add({})).increment());
    Monitoring::Builder<Monitoring::Gauge> fresh("test_late");
    Monitoring::Gauge(fresh.create().Add({})).set(7);

    const std::string text = serializedRegistry();
    EXPECT_NE(text.find("test_early{namespace=\"\"} 2"), std::string::npos) << text;
    EXPECT_NE(text.find("test_late{namespace=\"halvex_client\"} 7"), std::string::npos) << text;
}

TEST(Monitoring, OnlyTheFirstInitialisationCounts)
{
    Monitoring::Controller::initPushGateway("127.0.0.1:1", "hxcld", 3600000, "first");
    Monitoring::Controller::initPushGateway("127.0.0.1:2", "other", 10, "second");
    Monitoring::Controller::initExposer("127.0.0.1:0", "third");
    EXPECT_EQ(Monitoring::Controller::getNamespace(), "first");
}

TEST(Monitoring, ANameUsedForAnotherTypeIsRefused)
{
    Monitoring::Builder<Monitoring::Counter> counter("test_kind_clash");
    counter.create();
    Monitoring::Builder<Monitoring::Gauge> gauge("test_kind_clash");
    EXPECT_THROW(gauge.create(), std::invalid_argument);
}

TEST(Monitoring, TimerAddsWholeMillisecondsSinceItsOneStart)
{
    Monitoring::Builder<Monitoring::Counter> builder("test_elapsed_ms_total");
    prometheus::Family<prometheus::Counter>& family = builder.create();

    setUnitTestCurrentTime(1000);
    prometheus::Counter& never = family.Add({{"case", "never started"}});
    Monitoring::Timer(never).stop();
    EXPECT_EQ(never.Value(), 0);

    prometheus::Counter& twice = family.Add({{"case", "stopped twice"}});
    Monitoring::Timer timer(twice);
    timer.start();
    setUnitTestCurrentTime(1005);
    timer.start(); // no restart
    timer.stop();
    EXPECT_EQ(twice.Value(), 5000);
    setUnitTestCurrentTime(1007);
    timer.stop(); // the whole time since the same start again
    EXPECT_EQ(twice.Value(), 5000 + 7000);
}

TEST(Monitoring, InitialisersRunInRegistrationOrder)
{
    EXPECT_TRUE(Monitoring::Controller::registerAsMetricInitializer([] { calls().push_back(1); }));
    EXPECT_TRUE(Monitoring::Controller::registerAsMetricInitializer([] { calls().push_back(2); }));
    Monitoring::Controller::initAllMetrics();
    EXPECT_EQ(calls(), (std::vector<int>{1, 2}));
    Monitoring::Controller::initMetrics();
    EXPECT_EQ(calls(), (std::vector<int>{1, 2, 1, 2}));
}

TEST(Monitoring, ExposerAddressTakesTheHostFromTheEnvironment)
{
    unsetenv("metrics_listen_host");
    EXPECT_EQ(Monitoring::Controller::exposerAddress(9100), "127.0.0.1:9100");
    setenv("metrics_listen_host", "", 1);
    EXPECT_EQ(Monitoring::Controller::exposerAddress(9100), "127.0.0.1:9100");
    setenv("metrics_listen_host", "0.0.0.0", 1);
    EXPECT_EQ(Monitoring::Controller::exposerAddress(80), "0.0.0.0:80");
    unsetenv("metrics_listen_host");
}

TEST(Monitoring, HostNameIsTheSystemOne)
{
    char buffer[1024] = {};
    ASSERT_EQ(gethostname(buffer, sizeof(buffer) - 1), 0);
    EXPECT_EQ(Monitoring::Controller::getHostName(), std::string(buffer));
}

TEST(Monitoring, ExposerServesTheRegistry)
{
    const quint16 port = hxtest::freePort();
    ASSERT_NE(port, 0);
    Monitoring::Controller::initExposer("127.0.0.1:" + std::to_string(port), "scraped");
    Monitoring::Builder<Monitoring::Counter> builder("test_scraped_total");
    Monitoring::Counter(builder.create().Add({})).increment(3);

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.write("GET /metrics HTTP/1.0\r\nHost: localhost\r\n\r\n");
    QByteArray reply;
    while (socket.waitForReadyRead(5000))
        reply += socket.readAll();
    reply += socket.readAll();
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 200")) << reply.left(200).constData();
    EXPECT_TRUE(reply.contains("test_scraped_total{namespace=\"scraped\"} 3")) << reply.constData();
}
