// The built daemon on a real nats-server, with the Node actor playing the server
// (tests/peers/nats-daemon.py sets them up as a deployment does, then runs one scenario): what
// a frozen bus does to the daemon's stop, a flood of large messages to its memory, forged
// commands to its log, a change of the server's key to a command under way, queued CRL changes
// to its stop, a burst of user notifications to its store, and what a healthy bus leaves in the
// log. Each run goes in a network namespace of its own (the bus port is fixed), so it needs root.
#include "support/BusNamespaceTest.h"
#include "support/RunProgram.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

struct BusRun {
    int code = -1;
    QByteArray output;
    QString work;
    QJsonObject found; // scenario.json

    QByteArray log() const { return hxtest::fileContents(work + QStringLiteral("/root/private/var/log/hxcld.log")); }
    QList<QByteArray> logLines(const QByteArray& holding) const
    {
        QList<QByteArray> lines;
        for (const QByteArray& line : log().split('\n'))
            if (line.contains(holding))
                lines.append(line);
        return lines;
    }
    std::string explain() const { return output.right(6000).toStdString(); }
};

class BusDaemon : public hxtest::BusNamespaceTest {
protected:
    static BusRun run(const QString& scenario, const QStringList& extra = {})
    {
        // A run that mounts a volume of its own does it in a mount namespace too, so the mount
        // goes with the run however it ends.
        const QStringList namespaces = extra.contains(QStringLiteral("--frozen-config"))
            ? QStringList{QStringLiteral("--net"), QStringLiteral("--mount")}
            : QStringList{QStringLiteral("--net")};
        BusRun result;
        result.work = hxtest::tempPath(QStringLiteral("bus-") + scenario);
        const QStringList driver{QStringLiteral(HX_PYTHON3),       QStringLiteral(HX_PEERS_DIR "/nats-daemon.py"),
                                 QStringLiteral("--scenario"),     scenario,
                                 QStringLiteral("--daemon"),       QStringLiteral(HX_HXCLD_ROOTED),
                                 QStringLiteral("--work"),         result.work,
                                 QStringLiteral("--big-mib"),      QStringLiteral("1"),
                                 QStringLiteral("--bus"),          QStringLiteral("--own-network"),
                                 QStringLiteral("--step-timeout"), QStringLiteral("90")};
        QByteArray err;
        result.code = hxtest::runProgram(
            QStringLiteral("/usr/bin/unshare"),
            namespaces
                + QStringList{QStringLiteral("--"), QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                              QStringLiteral("ip link set lo up && exec \"$0\" \"$@\"")}
                + driver + extra,
            &result.output, &err, 400000, {}, {{QStringLiteral("PYTHONPATH"), QStringLiteral(HX_GPB_PYTHONPATH)}});
        result.output += err;
        result.found =
            QJsonDocument::fromJson(hxtest::fileContents(result.work + QStringLiteral("/scenario.json"))).object();
        return result;
    }
};

// The bus thread drops a connection to a frozen nats-server (its requests time out) and the
// stop comes meanwhile: the daemon ends within the few seconds its deployments allow, not
// after the drop's JetStream calls and drain have waited on the frozen peer.
TEST_F(BusDaemon, ASigtermWhileTheBusDropsAFrozenConnectionEndsTheDaemonWithinItsBound)
{
    const BusRun r = run(QStringLiteral("frozen-stop"), {QStringLiteral("--tickle-interval"), QStringLiteral("3")});
    ASSERT_EQ(r.code, 0) << r.explain();
    EXPECT_EQ(r.found.value(QStringLiteral("code")).toInt(-1), 0) << r.explain();
    EXPECT_LT(r.found.value(QStringLiteral("seconds")).toDouble(99), 5.0) << r.explain();
}

// nats-server frozen until the daemon says its connection is stale, then thawed, five times,
// with protected commands flowing all along: the error callbacks that name the key watch's
// subscription, ended by the drop, cost nothing, and each time the daemon answers again.
TEST_F(BusDaemon, ABusServerFrozenUntilStaleAndThawedAgainAndAgainLeavesTheDaemonAnswering)
{
    const BusRun r = run(QStringLiteral("freeze-thaw"), {QStringLiteral("--cycles"), QStringLiteral("5"),
                                                         QStringLiteral("--flowing")});
    ASSERT_EQ(r.code, 0) << r.explain();
    EXPECT_EQ(r.found.value(QStringLiteral("cycles")).toArray().size(), 5) << r.explain();
    EXPECT_TRUE(r.found.value(QStringLiteral("alive")).toBool()) << r.explain();
}

// nats-server killed and started again on its own store, three times: each time the daemon
// reconnects and answers a protected command.
TEST_F(BusDaemon, ABusServerKilledAndRestartedLeavesTheDaemonAnswering)
{
    const BusRun r = run(QStringLiteral("kill-restart"), {QStringLiteral("--cycles"), QStringLiteral("3")});
    ASSERT_EQ(r.code, 0) << r.explain();
    EXPECT_EQ(r.found.value(QStringLiteral("cycles")).toArray().size(), 3) << r.explain();
    EXPECT_TRUE(r.found.value(QStringLiteral("alive")).toBool()) << r.explain();
}

// A SIGTERM while set_preferences commands wait behind a configuration write that cannot finish
// (its volume frozen): the stop neither waits a bound per queued command nor leaves a handler
// running past the bus controller, and the daemon ends with 0.
TEST_F(BusDaemon, AStopWhileCommandsWaitBehindAFrozenConfigurationWriteEndsCleanlyAndSoon)
{
    if (!QFileInfo::exists(QStringLiteral("/usr/sbin/fsfreeze")))
        GTEST_SKIP() << "needs fsfreeze to freeze a volume of its own";
    const BusRun r = run(QStringLiteral("stop-queued"), {QStringLiteral("--frozen-config"), QStringLiteral("--queued"),
                                                         QStringLiteral("6"), QStringLiteral("--log-list-items"),
                                                         QStringLiteral("100000")});
    ASSERT_EQ(r.code, 0) << r.explain();
    EXPECT_EQ(r.found.value(QStringLiteral("code")).toInt(-1), 0) << r.explain();
    // One bound of a second for the command under way; a second per queued one came to 7 s.
    EXPECT_LT(r.found.value(QStringLiteral("seconds")).toDouble(99), 5.0) << r.explain();
    EXPECT_EQ(r.found.value(QStringLiteral("threads_left_running")).toInt(-1), 0) << r.explain();
}

// Three set_preferences (distinct values) and a protected get_status behind them while the
// configuration's volume is frozen: all are answered, and the get_status does not wait a bound
// behind each write that cannot finish (three of 5 s came to 15 s). The last value answered as
// in force is in the file after a SIGTERM, the thaw and a start again (it was lost at the stop).
TEST_F(BusDaemon, CommandsBehindAFrozenConfigurationWriteAreAnsweredAndTheLastValueIsWrittenAfterAStopAndStart)
{
    if (!QFileInfo::exists(QStringLiteral("/usr/sbin/fsfreeze")))
        GTEST_SKIP() << "needs fsfreeze to freeze a volume of its own";
    const BusRun r = run(QStringLiteral("frozen-answers"),
                         {QStringLiteral("--frozen-config"), QStringLiteral("--queued"), QStringLiteral("3")});
    ASSERT_EQ(r.code, 0) << r.explain();
    const QJsonArray answers = r.found.value(QStringLiteral("answers")).toArray();
    ASSERT_EQ(answers.size(), 4) << r.explain();
    for (const QJsonValue answer : answers)
        EXPECT_EQ(answer.toObject().value(QStringLiteral("result")).toString(), QStringLiteral("ok")) << r.explain();
    // One bound of 5 s for the write the disk holds, not one for each of the three.
    EXPECT_LT(r.found.value(QStringLiteral("status_seconds")).toDouble(99), 8.0) << r.explain();
    EXPECT_EQ(r.found.value(QStringLiteral("code")).toInt(-1), 0) << r.explain();
    const int last = r.found.value(QStringLiteral("values")).toArray().last().toInt();
    EXPECT_EQ(r.found.value(QStringLiteral("file_after_start")).toInt(-1), last) << r.explain();
}

// 4,000 light_crl_changed queued behind a long get_log_list come to one CRL refresh, and a
// SIGTERM after it starts no other: the daemon ends with 0 at once. One refresh per notice,
// each a download from the identity service, held the stop some 50 s.
TEST_F(BusDaemon, QueuedCrlChangesComeToOneRefreshAndAStopStartsNoneAfterIt)
{
    const BusRun r = run(QStringLiteral("crl-stop"), {QStringLiteral("--queued"), QStringLiteral("4000")});
    ASSERT_EQ(r.code, 0) << r.explain();
    EXPECT_EQ(r.found.value(QStringLiteral("code")).toInt(-1), 0) << r.explain();
    EXPECT_LT(r.found.value(QStringLiteral("seconds")).toDouble(99), 5.0) << r.explain();
    // The refresh under way at the signal may reach the service just after it.
    EXPECT_LE(r.found.value(QStringLiteral("after_signal")).toInt(9999), 1) << r.explain();
    EXPECT_LE(r.found.value(QStringLiteral("since_notices")).toInt(9999), 2) << r.explain();
}

// User notifications into the server's stream in one burst, and in one while the bound of all
// receivers is full (a long command holds the messaging thread with thousands of plain messages
// waiting for it): every one ends in the daemon's store. Acknowledged unread past the bound,
// 1,853 of 6,000 and all 2,000 were lost.
TEST_F(BusDaemon, ABurstOfUserNotificationsThroughTheStreamIsStoredWhole)
{
    struct Case {
        const char* name;
        int count;
        bool behindFullBound;
    };
    for (const Case& c : {Case{"a burst", 6000, false}, Case{"a burst behind a full bound", 2000, true}}) {
        SCOPED_TRACE(c.name);
        QStringList options{QStringLiteral("--queued"), QString::number(c.count)};
        if (c.behindFullBound)
            options << QStringLiteral("--behind-full-bound");
        const BusRun r = run(QStringLiteral("notifications"), options);
        ASSERT_EQ(r.code, 0) << r.explain();
        EXPECT_EQ(r.found.value(QStringLiteral("stored")).toInt(-1), c.count) << r.explain();
        EXPECT_TRUE(r.found.value(QStringLiteral("alive")).toBool()) << r.explain();
        if (c.behindFullBound) {
            // The burst met the bound: what it could not take came again.
            EXPECT_GT(r.found.value(QStringLiteral("left_to_stream")).toInt(), 0) << r.explain();
        }
    }
}

// 30 plain messages of 32 MiB on a subject the daemon refuses, while one long get_log_list
// holds the messaging thread: what waits for that thread is bounded, the rest is dropped with
// one line, and the command under way is still answered.
TEST_F(BusDaemon, AFloodOfLargeMessagesDuringALongCommandStaysWithinTheQueuesBound)
{
    const BusRun r = run(QStringLiteral("flood"));
    ASSERT_EQ(r.code, 0) << r.explain();
    const double idleMiB = r.found.value(QStringLiteral("idle_kib")).toDouble() / 1024;
    const double peakMiB = r.found.value(QStringLiteral("peak_kib")).toDouble() / 1024;
    ASSERT_GT(idleMiB, 0) << r.explain();
    // Queued whole, the flood's 960 MiB came to about 2 GB.
    EXPECT_LT(peakMiB - idleMiB, 600) << "idle " << idleMiB << " MiB, peak " << peakMiB << " MiB";
    EXPECT_EQ(r.found.value(QStringLiteral("log_list")).toString(), QStringLiteral("ok")) << r.explain();
    const QList<QByteArray> dropped = r.logLines("is dropped");
    ASSERT_FALSE(dropped.isEmpty()) << "nothing was dropped: the long command did not hold the thread";
    EXPECT_LE(dropped.size(), 2) << dropped.join('\n').toStdString(); // the line, then at most its sum
    EXPECT_TRUE(dropped.first().contains("|WARN|")) << dropped.first().toStdString();
}

// A publisher without the server's key: each of its commands is refused at once (the fake
// no-responder reply), and the log says so once and then sums, at WARN.
TEST_F(BusDaemon, ForgedCommandsAreRefusedAndCostTheLogAFewLines)
{
    const BusRun r = run(QStringLiteral("forged"), {QStringLiteral("--forged"), QStringLiteral("3000")});
    ASSERT_EQ(r.code, 0) << r.explain();
    const QJsonObject results =
        r.found.value(QStringLiteral("flood")).toObject().value(QStringLiteral("results")).toObject();
    EXPECT_EQ(results.value(QStringLiteral("no-responders")).toInt(), 3000) << r.explain();
    EXPECT_EQ(r.found.value(QStringLiteral("after")).toString(), QStringLiteral("ok"));
    // One line for each of them came to 3000 FATAL lines.
    EXPECT_LT(r.found.value(QStringLiteral("lines")).toInt(99999), 100)
        << QJsonDocument(r.found.value(QStringLiteral("sample")).toArray()).toJson().toStdString();
    EXPECT_TRUE(r.found.value(QStringLiteral("fatal")).toArray().isEmpty());
    const QList<QByteArray> refused = r.logLines("bad authentication tag");
    ASSERT_FALSE(refused.isEmpty());
    EXPECT_TRUE(refused.first().contains("|WARN|")) << refused.first().toStdString();
}

// The server's key changes while a command runs: the server hears of that command under the
// key it came with, answered or refused, instead of waiting until its request times out.
TEST_F(BusDaemon, ACommandUnderWayWhenTheServersKeyChangesIsAnsweredOrRefused)
{
    const BusRun r = run(QStringLiteral("key-change"));
    ASSERT_EQ(r.code, 0) << r.explain();
    const QString result = r.found.value(QStringLiteral("result")).toString();
    EXPECT_TRUE(result == QLatin1String("ok") || result == QLatin1String("no-responders")
                || result == QLatin1String("service-error"))
        << QJsonDocument(r.found).toJson().toStdString();
    EXPECT_EQ(r.found.value(QStringLiteral("after")).toString(), QStringLiteral("ok"));
}

// A healthy bus: no FATAL line (the run fails on any), the missing notification stream said
// once at WARN however often its consumer is retried, no "not yet connected" key update, and
// at debugLevel 101 a protected command traced by name and size, never by its body.
TEST_F(BusDaemon, AHealthyBusLogsNoFatalLineAndTracesNoProtectedBody)
{
    const BusRun r = run(QStringLiteral("trace"));
    ASSERT_EQ(r.code, 0) << r.explain();
    EXPECT_EQ(r.found.value(QStringLiteral("answer")).toString(), QStringLiteral("ok"));
    EXPECT_FALSE(r.found.value(QStringLiteral("marker_logged")).toBool(true));
    const QJsonArray traced = r.found.value(QStringLiteral("traced")).toArray();
    ASSERT_EQ(traced.size(), 1);
    EXPECT_TRUE(traced.first().toString().contains(QStringLiteral("protected body of")))
        << traced.first().toString().toStdString();
    const QJsonArray consumer = r.found.value(QStringLiteral("consumer_lines")).toArray();
    ASSERT_EQ(consumer.size(), 1) << QJsonDocument(consumer).toJson().toStdString();
    EXPECT_TRUE(consumer.first().toString().contains(QStringLiteral("|WARN|")));
    EXPECT_TRUE(r.found.value(QStringLiteral("aes_lines")).toArray().isEmpty())
        << QJsonDocument(r.found.value(QStringLiteral("aes_lines")).toArray()).toJson().toStdString();
}

// While one long get_log_list holds the messaging thread, a hostile publisher fills the receiver
// of client.<id>.x.verify, a subject the device refuses (with thousands of small messages, or
// with large ones filling its 64 MiB): the server's protected get_status behind them are all
// answered. Sharing their budget, 300 of 300 and 297 to 299 of 300 got the no-responder reply.
TEST_F(BusDaemon, AHostileFloodOnADeeperSubjectLeavesTheServersCommandsAnswered)
{
    for (const char* scenario : {"hostile-verify-many", "hostile-verify-large"}) {
        SCOPED_TRACE(scenario);
        const BusRun r = run(QString::fromLatin1(scenario), {QStringLiteral("--queued"), QStringLiteral("300"),
                                                             QStringLiteral("--log-list-items"), QStringLiteral("100000")});
        ASSERT_EQ(r.code, 0) << r.explain();
        const QJsonObject results =
            r.found.value(QStringLiteral("status")).toObject().value(QStringLiteral("results")).toObject();
        EXPECT_EQ(results.value(QStringLiteral("no-responders")).toInt(-1), 0)
            << QJsonDocument(results).toJson().toStdString();
        EXPECT_EQ(results.value(QStringLiteral("ok")).toInt(), 300) << QJsonDocument(results).toJson().toStdString();
        EXPECT_EQ(r.found.value(QStringLiteral("log_list")).toString(), QStringLiteral("ok")) << r.explain();
        EXPECT_TRUE(r.found.value(QStringLiteral("alive")).toBool()) << r.explain();
        // The flood did meet a full receiver.
        EXPECT_FALSE(r.logLines("wait for the receiver of").isEmpty());
    }
}

// What senders choose in the log's lines: forged commands whose Reply-IV is 1 to 40 bytes long
// come to a summed line, not a WARN each (39 of them); a subject holding "%1%2" leaves its
// refusal line whole (the refusal took the marker's place, leaving "%2: %3"); and at debugLevel
// 101 a payload with a line break and a whole line after it starts no line of its own.
TEST_F(BusDaemon, WhatSendersChooseStaysInsideTheLogsOwnLines)
{
    const BusRun r = run(QStringLiteral("sender-lines"));
    ASSERT_EQ(r.code, 0) << r.explain();
    const auto dump = [&r](const char* key) {
        return QJsonDocument(r.found.value(QLatin1String(key)).toArray()).toJson().toStdString();
    };
    EXPECT_EQ(r.found.value(QStringLiteral("forged")).toObject().value(QStringLiteral("no-responders")).toInt(), 80)
        << r.explain();
    EXPECT_EQ(r.found.value(QStringLiteral("after")).toString(), QStringLiteral("ok"));

    EXPECT_LE(r.found.value(QStringLiteral("reply_iv_warn")).toArray().size(), 2) << dump("reply_iv_warn");
    EXPECT_FALSE(r.found.value(QStringLiteral("reply_iv_warn")).toArray().isEmpty());

    const QJsonArray marked = r.found.value(QStringLiteral("marked")).toArray();
    ASSERT_EQ(marked.size(), 1) << dump("marked");
    const QString line = marked.first().toString();
    // Shown escaped or as it came, but in its place.
    EXPECT_TRUE(line.contains(QStringLiteral(".x.\\x251\\x252: ")) || line.contains(QStringLiteral(".x.%1%2: ")))
        << line.toStdString();
    EXPECT_TRUE(line.endsWith(QStringLiteral(": commands come only on client.<id>.<command>"))) << line.toStdString();

    EXPECT_TRUE(r.found.value(QStringLiteral("foreign")).toArray().isEmpty()) << dump("foreign");
    EXPECT_TRUE(r.found.value(QStringLiteral("sender_started")).toArray().isEmpty()) << dump("sender_started");
    const QJsonArray traced = r.found.value(QStringLiteral("traced")).toArray();
    ASSERT_EQ(traced.size(), 1) << dump("traced");
    EXPECT_TRUE(traced.first().toString().contains(QStringLiteral("received message of type no_such_command")))
        << traced.first().toString().toStdString();
}

// The connection under a flood and under restarts.

// For 20 s a publisher without the server's key floods two of the device's subjects with small
// messages, 60,000 a second each, while the server sends protected get_status at 20 a second:
// the library reports receivers falling behind, which is no dead connection, so the daemon keeps
// its connection (it dropped it 6 times in 20 s, each drop leaving the server's commands without
// a responder: 37 of 400 were answered), says each kind of library error once and then sums it
// (667 lines of their own), and answers most of the server's commands.
TEST_F(BusDaemon, ASmallMessageFloodWithoutTheKeyNeitherDropsTheConnectionNorFillsTheLog)
{
    const BusRun r = run(QStringLiteral("small-flood"), {QStringLiteral("--seconds"), QStringLiteral("20"),
                                                         QStringLiteral("--rate"), QStringLiteral("60000")});
    ASSERT_EQ(r.code, 0) << r.explain();
    const auto dump = [&r](const char* key) {
        return QJsonDocument(r.found.value(QLatin1String(key)).toArray()).toJson().toStdString();
    };
    EXPECT_TRUE(r.found.value(QStringLiteral("stale")).toArray().isEmpty()) << dump("stale");
    EXPECT_TRUE(r.found.value(QStringLiteral("connected")).toArray().isEmpty()) << dump("connected");
    EXPECT_EQ(r.found.value(QStringLiteral("server_cuts")).toInt(-1), 0) << r.explain();
    const QJsonArray errors = r.found.value(QStringLiteral("error_lines")).toArray();
    // One line per kind and subscription; the flood made the library report, summed at the stop.
    EXPECT_LE(errors.size(), 6) << dump("error_lines");
    if (!errors.isEmpty())
        EXPECT_FALSE(r.found.value(QStringLiteral("error_sums")).toArray().isEmpty()) << dump("error_lines");
    const QJsonObject results =
        r.found.value(QStringLiteral("status")).toObject().value(QStringLiteral("results")).toObject();
    // Those the library had to drop with the flood are lost; those it kept are answered.
    const int count = r.found.value(QStringLiteral("status")).toObject().value(QStringLiteral("count")).toInt();
    EXPECT_GE(results.value(QStringLiteral("ok")).toInt(), count / 2) << QJsonDocument(results).toJson().toStdString();
    EXPECT_EQ(results.value(QStringLiteral("no-responders")).toInt(-1), 0) << QJsonDocument(results).toJson().toStdString();
    EXPECT_EQ(r.found.value(QStringLiteral("after")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(r.found.value(QStringLiteral("code")).toInt(-1), 0) << r.explain();
}

// nats-server killed and started again, then killed once more just as the daemon tries to connect
// and started again, 15 times: one loss and one failed attempt each schedule one attempt, one
// back-off step (a loss while the daemon took up its new connection scheduled three at once,
// 4 s, 8 s and 16 s, and the daemon came back 18 s after the server); after each start the
// daemon answers within about one step.
TEST_F(BusDaemon, ABusServerKilledAsTheDaemonConnectsCostsOneBackOffStepPerFailedAttempt)
{
    const BusRun r = run(QStringLiteral("quick-restarts"),
                         {QStringLiteral("--cycles"), QStringLiteral("15"), QStringLiteral("--kill-on-attempt"),
                          // A connection killed while the server's key watch is made on it.
                          QStringLiteral("--allow-fatal"),
                          QStringLiteral("failed to create a watcher on subject request_reply.public_key")});
    ASSERT_EQ(r.code, 0) << r.explain();
    const std::string lines = QJsonDocument(r.found.value(QStringLiteral("retry_lines")).toArray()).toJson().toStdString();
    EXPECT_EQ(r.found.value(QStringLiteral("retry_burst")).toInt(-1), 1) << lines;
    // Each scheduled attempt has its cause: a connection lost or an attempt that failed.
    EXPECT_LE(r.found.value(QStringLiteral("retry")).toInt(9999),
              r.found.value(QStringLiteral("failed")).toInt() + r.found.value(QStringLiteral("connected")).toInt() + 1)
        << lines;
    // At most two steps after a connection: a loss (2 s), then an attempt the kill cut (4 s).
    const QJsonArray cycles = r.found.value(QStringLiteral("cycles")).toArray();
    ASSERT_EQ(cycles.size(), 15) << r.explain();
    for (const QJsonValue cycle : cycles)
        EXPECT_LT(cycle.toObject().value(QStringLiteral("answered_s")).toDouble(999), 11.0) << lines;
    EXPECT_TRUE(r.found.value(QStringLiteral("alive")).toBool()) << r.explain();
}

// For 20 s messages of 32 MiB back to back on a subject of the device, while the server sends
// protected get_status at 20 a second: on client.<id>.x.get_status, which the device refuses,
// and on client.<id>.verify, a command whose payload it never reads (its receiver turned each
// whole payload into an escaped line for the trace, holding the budget of the server's commands
// meanwhile: 17 of 400 were answered). The connection stays, the bus does not cut the daemon,
// and nearly all of the server's commands are answered while the flood runs.
TEST_F(BusDaemon, LargeMessagesBackToBackLeaveTheConnectionAndTheServersCommandsAnswered)
{
    for (const char* subject : {"x.get_status", "verify"}) {
        SCOPED_TRACE(subject);
        const BusRun r = run(QStringLiteral("large-refused"), {QStringLiteral("--seconds"), QStringLiteral("20"),
                                                               QStringLiteral("--subject"), QString::fromLatin1(subject)});
        ASSERT_EQ(r.code, 0) << r.explain();
        EXPECT_GT(r.found.value(QStringLiteral("sent")).toInt(), 10) << r.explain();
        EXPECT_EQ(r.found.value(QStringLiteral("server_cuts")).toInt(-1), 0) << r.explain();
        EXPECT_TRUE(r.found.value(QStringLiteral("stale")).toArray().isEmpty()) << r.explain();
        const QJsonObject results =
            r.found.value(QStringLiteral("status")).toObject().value(QStringLiteral("results")).toObject();
        const int count = r.found.value(QStringLiteral("status")).toObject().value(QStringLiteral("count")).toInt();
        EXPECT_GE(results.value(QStringLiteral("ok")).toInt(), count * 9 / 10)
            << QJsonDocument(results).toJson().toStdString();
        EXPECT_EQ(r.found.value(QStringLiteral("after")).toString(), QStringLiteral("ok"));
        EXPECT_TRUE(r.found.value(QStringLiteral("alive")).toBool()) << r.explain();
    }
}

// The refresh notices and the commands without protection, which any publisher on the bus may
// send: a burst of notices, notices waiting when the daemon stops, and floods of commands.

// 4,000 of each refresh notice at once while the messaging thread is idle: each kind's work
// (a CRL download, a recovery-key fetch, a rollout post, counted on the fake services) starts
// once, and once more for the notices that came meanwhile. One download per notice that found
// the main thread free came to some 2,000.
TEST_F(BusDaemon, ABurstOfEachRefreshNoticeStartsItsWorkOnceOrTwice)
{
    const BusRun r = run(QStringLiteral("notice-bursts"), {QStringLiteral("--queued"), QStringLiteral("4000")});
    ASSERT_EQ(r.code, 0) << r.explain();
    const QJsonObject started = r.found.value(QStringLiteral("started")).toObject();
    for (const char* notice : {"light_crl_changed", "prk_changed", "get_tv_rollout_key"}) {
        SCOPED_TRACE(notice);
        const int count = started.value(QLatin1String(notice)).toInt(-1);
        EXPECT_GE(count, 1) << r.explain();
        // The second for the notices of the spacing after the first; a slow burst may span two.
        EXPECT_LE(count, 3) << QJsonDocument(started).toJson().toStdString();
    }
}

// The main thread held in a CRL download (the identity service holds its answer) while 300 of
// each notice reach it, then SIGTERM: none of their work starts, neither on the fake services
// after the signal nor in the log after the held download. Each notice waiting as a call of its
// own started a key fetch and a rollout post after the signal; without the main thread's own
// check, the waiting CRL refresh starts a download.
TEST_F(BusDaemon, RefreshNoticesWaitingForTheMainThreadAtAStopStartNothing)
{
    const BusRun r = run(QStringLiteral("notices-at-stop"), {QStringLiteral("--queued"), QStringLiteral("300")});
    ASSERT_EQ(r.code, 0) << r.explain();
    EXPECT_EQ(r.found.value(QStringLiteral("code")).toInt(-1), 0) << r.explain();
    const QJsonObject after = r.found.value(QStringLiteral("after_signal")).toObject();
    const QJsonObject started = r.found.value(QStringLiteral("started_after_hold")).toObject();
    for (const char* notice : {"light_crl_changed", "prk_changed", "get_tv_rollout_key"}) {
        SCOPED_TRACE(notice);
        EXPECT_EQ(after.value(QLatin1String(notice)).toInt(-1), 0) << QJsonDocument(after).toJson().toStdString();
        EXPECT_EQ(started.value(QLatin1String(notice)).toInt(-1), 0) << QJsonDocument(started).toJson().toStdString();
    }
}

// Floods of start_tv_session and of connect_update_controller (naming an update controller
// that sends a status request over each connection), the daemon logging at INFO: each costs
// the log a few lines, whose sums the stop says, and the status thread's work ends with the
// flood: the last request's connection is made and serves its request soon after the flood was
// handled. A line or two per command came to some 12,000 and 59,000 lines, and the status
// thread's queue of one connection per command to 7 s behind the flood.
TEST_F(BusDaemon, FloodsOfUnprotectedCommandsCostAFewSummedLinesAndLeaveNoBacklog)
{
    const BusRun r = run(QStringLiteral("command-floods"), {QStringLiteral("--queued"), QStringLiteral("150000")});
    ASSERT_EQ(r.code, 0) << r.explain();
    for (const char* flood : {"start_tv_session", "connect_update_controller"}) {
        SCOPED_TRACE(flood);
        // Of the flood's own causes: a slow daemon also hears of the bus library's drops.
        const QJsonObject lines = r.found.value(QLatin1String(flood)).toObject();
        EXPECT_LT(lines.value(QStringLiteral("of_causes")).toInt(99999), 20)
            << QJsonDocument(lines.value(QStringLiteral("by_text")).toObject()).toJson().toStdString();
    }
    const QJsonArray sums = r.found.value(QStringLiteral("sums")).toArray();
    const auto summed = [&sums](const QString& text) {
        for (const QJsonValue line : sums)
            if (line.toString().contains(text))
                return true;
        return false;
    };
    EXPECT_TRUE(summed(QStringLiteral("Received Start TV Session Request"))) << QJsonDocument(sums).toJson().toStdString();
    EXPECT_TRUE(summed(QStringLiteral("Update controller requested at"))) << QJsonDocument(sums).toJson().toStdString();
    // A connection a second while it lasts, and the last one's request answered within the
    // turn of the spacing and a handshake of its end.
    EXPECT_LE(r.found.value(QStringLiteral("connections_after_flood")).toInt(99), 2) << r.explain();
    EXPECT_LT(r.found.value(QStringLiteral("answered_s")).toDouble(99), 3.0) << r.explain();
    EXPECT_EQ(r.found.value(QStringLiteral("code")).toInt(-1), 0) << r.explain();
}

} // namespace
