// The periodic push against a real prometheus-pushgateway, and against a listener that takes
// the connection but never answers.
#include "core/services/monitoring/Builder.h"
#include "core/services/monitoring/Controller.h"

#include "support/Peer.h"
#include "support/PumpUntil.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTest>
#include <QTimer>

namespace {

QByteArray gatewayMetrics(int port)
{
    QByteArray out;
    hxtest::runProgram(QStringLiteral("curl"),
                       {QStringLiteral("-s"), QStringLiteral("--max-time"), QStringLiteral("5"),
                        QStringLiteral("http://127.0.0.1:%1/metrics").arg(port)},
                       &out, nullptr, 10000);
    return out;
}

} // namespace

TEST(MetricsPush, MetricsReachTheGatewayUnderJobInstanceAndNamespace)
{
    hxtest::Peer gateway(QStringLiteral("pushgateway"), {});
    ASSERT_TRUE(gateway.started()) << gateway.error().toStdString();

    Monitoring::Controller::initPushGateway("127.0.0.1:" + std::to_string(gateway.port()), "hxcld", 100,
                                            "halvex_client");
    Monitoring::Builder<Monitoring::Counter> builder("tcp_received_bytes_total");
    builder.Help("total bytes received");
    Monitoring::Counter(builder.create().Add({})).increment(4096);
    Monitoring::Builder<Monitoring::Counter> labelled("connection_error_total");
    labelled.Help("error while creating socket connection");
    Monitoring::Counter(labelled.create().Add({{"peer_address", "127.0.0.1"}, {"host_name", "relay.example"},
                                               {"error", "Connection refused"}}))
        .increment();

    const QByteArray instance = QByteArray::fromStdString(Monitoring::Controller::getHostName());
    ASSERT_FALSE(instance.isEmpty());
    const QByteArray expected = "tcp_received_bytes_total{instance=\"" + instance
                                + "\",job=\"hxcld\",namespace=\"halvex_client\"} 4096";
    QByteArray seen;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            seen = gatewayMetrics(gateway.port());
            return seen.contains(expected);
        },
        15000))
        << seen.constData();
    EXPECT_TRUE(seen.contains("connection_error_total{error=\"Connection refused\",host_name=\"relay.example\","
                              "instance=\"" + instance + "\",job=\"hxcld\",namespace=\"halvex_client\","
                              "peer_address=\"127.0.0.1\"} 1"))
        << seen.constData();
    EXPECT_TRUE(seen.contains("# HELP tcp_received_bytes_total total bytes received")) << seen.constData();

    // Later values follow with the next pushes.
    Monitoring::Counter(builder.create().Add({})).increment(1);
    const QByteArray updated = "tcp_received_bytes_total{instance=\"" + instance
                               + "\",job=\"hxcld\",namespace=\"halvex_client\"} 4097";
    EXPECT_TRUE(QTest::qWaitFor([&] { return gatewayMetrics(gateway.port()).contains(updated); }, 15000));
}

TEST(MetricsPush, AGatewayThatNeverAnswersDoesNotStallTheEventLoop)
{
    // Takes connections and never reads or answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    int connections = 0;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (silent.hasPendingConnections()) {
            silent.nextPendingConnection()->setParent(&silent);
            ++connections;
        }
    });

    Monitoring::Controller::initPushGateway("127.0.0.1:" + std::to_string(silent.serverPort()), "hxcld", 20,
                                            "halvex_client");

    // A fast timer on the same thread counts the loop's turns. The gateway never answers, so a
    // push that held the thread would stop the count for good (and the connection would never
    // even be taken, that too is the loop's work).
    int ticks = 0;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] { ++ticks; });
    probe.start(5);
    ASSERT_TRUE(hxtest::pumpUntil([&] { return connections == 1; })) << "the push never reached the gateway";
    const int ticksAtConnection = ticks;
    // A hundred turns span many 20 ms push intervals, each of which finds the push still in flight.
    ASSERT_TRUE(hxtest::pumpUntil([&] { return ticks >= ticksAtConnection + 100; }))
        << "the loop turned " << ticks - ticksAtConnection << " times while the push hung";
    probe.stop();

    EXPECT_EQ(connections, 1) << "one push in flight; the later ticks wait their turn";
}
