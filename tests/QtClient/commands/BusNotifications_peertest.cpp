// The built daemon's user notifications on a real nats-server with JetStream, the Node actor
// playing the server (tests/peers/nats-daemon.py sets them up as a deployment does): what the
// stream was told is stored is in the store after a kill or a stop, and junk on the stream costs
// the log a few lines. Each run goes in a network namespace of its own, so it needs root.
#include "support/BusNamespaceTest.h"
#include "support/RunProgram.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

struct NotificationRun {
    int code = -1;
    QByteArray output;
    QJsonObject found; // scenario.json

    int value(const char* key) const { return found.value(QLatin1String(key)).toInt(-1); }
    std::string explain() const
    {
        return QJsonDocument(found).toJson().toStdString() + output.right(4000).toStdString();
    }
};

class BusNotifications : public hxtest::BusNamespaceTest {
protected:
    static NotificationRun run(const QString& scenario, int count)
    {
        NotificationRun result;
        const QString work = hxtest::tempPath(QStringLiteral("bus-") + scenario);
        const QStringList driver{QStringLiteral(HX_PYTHON3), QStringLiteral(HX_PEERS_DIR "/nats-daemon.py"),
                                 QStringLiteral("--scenario"), scenario,
                                 QStringLiteral("--queued"), QString::number(count),
                                 QStringLiteral("--daemon"), QStringLiteral(HX_HXCLD_ROOTED),
                                 QStringLiteral("--work"), work,
                                 QStringLiteral("--bus"), QStringLiteral("--own-network"),
                                 QStringLiteral("--step-timeout"), QStringLiteral("90")};
        QByteArray err;
        result.code = hxtest::runProgram(
            QStringLiteral("/usr/bin/unshare"),
            QStringList{QStringLiteral("--net"), QStringLiteral("--"), QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                        QStringLiteral("ip link set lo up && exec \"$0\" \"$@\"")}
                + driver,
            &result.output, &err, 900000, {}, {{QStringLiteral("PYTHONPATH"), QStringLiteral(HX_GPB_PYTHONPATH)}});
        result.output += err;
        result.found = QJsonDocument::fromJson(hxtest::fileContents(work + QStringLiteral("/scenario.json"))).object();
        return result;
    }
};

// Notifications into the stream in one burst, and the daemon cut off: SIGKILLed within 0.2 s
// after 10,000 are in the stream, SIGKILLed while its store fills with 10,000, SIGTERMed while
// it fills with 60,000. Whatever the stream counts as acknowledged is in the store at the cut,
// and the start again stores the rest, which the stream delivers again. Acknowledged as the
// delivery callback returned, 5,640 and 3,131 acknowledged ones were lost at the kills and 671
// at the stop.
struct Cut {
    const char* name;
    const char* scenario;
    int count;
};

class BusNotificationsCut : public BusNotifications, public ::testing::WithParamInterface<Cut> {};

TEST_P(BusNotificationsCut, WhatTheStreamCountsAsAcknowledgedIsInTheStoreAfterTheCut)
{
    const Cut& c = GetParam();
    const NotificationRun r = run(QString::fromLatin1(c.scenario), c.count);
    ASSERT_EQ(r.code, 0) << r.explain();
    const QJsonObject atCut = r.found.value(QStringLiteral("consumer_at_cut")).toObject();
    ASSERT_EQ(atCut.value(QStringLiteral("event")).toString(), QStringLiteral("consumer")) << r.explain();
    EXPECT_EQ(r.value("lost_below_floor"), 0) << r.explain();
    // Nothing acknowledged beyond the store either: those the stream still waits for and
    // those stored make up at least all it delivered.
    const int delivered = atCut.value(QStringLiteral("delivered")).toInt();
    const int ackPending = atCut.value(QStringLiteral("ackPending")).toInt();
    EXPECT_GE(r.value("stored_at_cut") + ackPending, delivered) << r.explain();
    if (QLatin1String(c.scenario) == QLatin1String("notifications-term-mid")) {
        EXPECT_EQ(r.found.value(QStringLiteral("code")).toInt(-1), 0) << r.explain();
    }
    EXPECT_EQ(r.value("stored"), c.count) << r.explain();
    EXPECT_TRUE(r.found.value(QStringLiteral("alive")).toBool()) << r.explain();
}

INSTANTIATE_TEST_SUITE_P(CutOff, BusNotificationsCut,
                         ::testing::Values(Cut{"KilledJustAfterTheBurst", "notifications-kill-after", 10000},
                                           Cut{"KilledMidBurst", "notifications-kill-mid", 10000},
                                           Cut{"StoppedMidBurst", "notifications-term-mid", 60000}),
                         [](const ::testing::TestParamInfo<Cut>& info) { return std::string(info.param.name); });

// 20,000 notifications into the stream in one burst, and while the store fills nats-server is
// frozen until the daemon drops the connection as stale, thawed, then killed and started again:
// what the daemon holds is acknowledged over the connection of the moment, and the store ends
// with every one. (For the sanitized daemon: acknowledgements after the connection that
// delivered them, and its subscription, are gone.)
TEST_F(BusNotifications, ABusServerFrozenThenKilledWhileTheStoreFillsLeavesEveryNotificationStored)
{
    const int count = 20000;
    const NotificationRun r = run(QStringLiteral("notifications-bus-cut"), count);
    ASSERT_EQ(r.code, 0) << r.explain();
    EXPECT_EQ(r.value("stored"), count) << r.explain();
    EXPECT_TRUE(r.found.value(QStringLiteral("alive")).toBool()) << r.explain();
    EXPECT_EQ(r.found.value(QStringLiteral("consumer_end")).toObject().value(QStringLiteral("ackFloor")).toInt(), count)
        << r.explain();
}

// 30,000 junk messages on the stream (no JSON, no expiry, an expiry that is no date) with 50
// good notifications among them: the good ones are stored, every message is consumed, and the
// junk costs a line per cause and its sums, at WARN; each of them was a FATAL line of its own.
TEST_F(BusNotifications, JunkOnTheStreamIsSaidOncePerCauseThenSummedAndGoodOnesAreStored)
{
    const int junk = 30000;
    const NotificationRun r = run(QStringLiteral("notifications-junk"), junk);
    ASSERT_EQ(r.code, 0) << r.explain();
    EXPECT_EQ(r.value("stored"), 50) << r.explain();
    EXPECT_EQ(r.found.value(QStringLiteral("code")).toInt(-1), 0) << r.explain();
    EXPECT_EQ(r.value("fatal_invalid"), 0) << r.explain();
    // Two causes, each said once and summed at most once a minute and at the stop.
    EXPECT_LE(r.value("invalid_lines"), 8) << r.explain();
    // Every one counted, once per delivery.
    const int redelivered =
        r.found.value(QStringLiteral("consumer")).toObject().value(QStringLiteral("redelivered")).toInt();
    EXPECT_GE(r.value("invalid_counted"), junk) << r.explain();
    EXPECT_LE(r.value("invalid_counted"), junk + redelivered) << r.explain();
}

} // namespace
