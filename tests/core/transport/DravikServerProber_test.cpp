// The probe cycle over an injected connection attempt: one status per relay in configuration
// order, the attempts and pauses per relay, the alternate ports, the rejection counter, the
// announcement of new and replaced lists, and the timer.
#include "core/transport/DravikServerProber.h"

#include "core/foundation/ProcessFlags.h"

#include "core/services/monitoring/Builder.h"

#include "support/ShutdownAfter.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

namespace {

using HX::DravikConnectorConfig;
using HX::DravikServerProber;
using HX::DravikServerStatus;
using namespace std::chrono_literals;

// Lists the relays in the order given, which the prober keeps in its statuses. The defaults, one
// attempt and no pause, let a cycle over a dead relay end after a single connector call. The probe
// interval and the use of alternate ports keep the defaults of the type, so a test that needs
// others sets them on the returned copy.
DravikConnectorConfig config(const QList<std::pair<QString, quint16>>& relays, quint32 attempts = 1,
                             std::chrono::milliseconds delay = 0ms)
{
    DravikConnectorConfig c;
    for (const auto& [host, port] : relays)
        c.entries.append({host, port});
    c.attempts = attempts;
    c.attemptDelay = delay;
    return c;
}

// Reads the counter through the builder, with the upstream label in the form host:port. A test
// should compare two readings rather than expect an absolute value, since counts left by an
// earlier probe of the same relay would still be in it.
double rejected(const QString& upstream)
{
    Monitoring::Builder<Monitoring::Counter> builder("rejected_connections");
    builder.Help("number of rejection connections");
    return Monitoring::Counter(builder.create().Add({{"upstream", upstream.toStdString()}})).value();
}

// Records each attempt; answers from a table of host:port → reachable.
struct Recorder {
    // Guards the list of calls, because attempts append to it from pool threads.
    std::mutex mutex;
    QStringList calls;
    // Keyed by host:port, with the host's case kept and without the "/server" mark. A key that is
    // absent answers false. Fill it before probing: attempts read it without the lock.
    QHash<QString, bool> answers;
    std::atomic<int> sleepMs{0};

    // A prober abandons a running cycle, whose attempts still call the connector; they run on
    // the global pool and must end before the recorder they point at goes.
    ~Recorder() { QThreadPool::globalInstance()->waitForDone(60000); }

    // The returned function holds a pointer to this recorder. Tests declare the recorder before
    // the prober, so the prober goes first and the recorder's destructor then waits for the
    // attempts that are left.
    DravikServerProber::Connector connector()
    {
        return [this](const QString& host, quint16 port, bool server) {
            const QString key = QStringLiteral("%1:%2").arg(host).arg(port);
            {
                // The lock covers just the append. The sleep below runs outside it, so one slow
                // attempt does not hold up those of other relays.
                std::lock_guard<std::mutex> lock(mutex);
                calls << key + (server ? QStringLiteral("/server") : QString());
            }
            if (sleepMs > 0)
                QThread::msleep(sleepMs);
            // value() does not insert a missing key, so attempts on several threads can look up
            // answers at the same time.
            return answers.value(key, false);
        };
    }
};

// Runs one cycle to its end. The spy is attached before the probe starts, so the announcement
// cannot be missed, and its wait runs the event loop meanwhile. After a time-out the test is
// marked failed, but the statuses are still returned as they stand.
QList<DravikServerStatus> runCycle(DravikServerProber& prober)
{
    QSignalSpy spy(&prober, &DravikServerProber::statusUpdated);
    prober.probe();
    EXPECT_TRUE(spy.wait(10000));
    return prober.statuses();
}

TEST(DravikServerProber, ConstructionFillsUnknownStatusesAndDoesNotProbe)
{
    Recorder recorder;
    DravikServerProber prober(config({{"a", 1}, {"b", 2}}), nullptr, DravikServerStatus("srv", 443), nullptr);
    prober.setConnector(recorder.connector());
    const QList<DravikServerStatus> statuses = prober.statuses();
    ASSERT_EQ(statuses.size(), 2);
    EXPECT_EQ(statuses[0].host, QStringLiteral("a"));
    EXPECT_EQ(statuses[1].port, 2);
    for (const DravikServerStatus& s : statuses) {
        EXPECT_EQ(s.status, DravikServerStatus::Unknown);
        EXPECT_EQ(s.latencyMs, -1);
    }
    // Leaves time for an attempt on a pool thread to show up in the recorder, if construction had
    // started one.
    QThread::msleep(50);
    EXPECT_TRUE(recorder.calls.isEmpty());
    EXPECT_FALSE(prober.isProbeTimerRunning());
}

TEST(DravikServerProber, CycleKeepsOrderAndAnnouncesNewAndPrevious)
{
    Recorder recorder;
    recorder.answers = {{"live:1", true}, {"live2:3", true}};
    DravikServerProber prober(config({{"live", 1}, {"dead", 2}, {"live2", 3}}), nullptr,
                              DravikServerStatus("srv", 443), nullptr);
    prober.setConnector(recorder.connector());
    QSignalSpy spy(&prober, &DravikServerProber::statusUpdated);
    prober.probe();
    ASSERT_TRUE(spy.wait(10000));
    // The signal's first argument is the new list and its second the list it replaces, here the
    // one filled in at construction.
    const auto current = spy.at(0).at(0).value<QList<DravikServerStatus>>();
    const auto previous = spy.at(0).at(1).value<QList<DravikServerStatus>>();
    ASSERT_EQ(current.size(), 3);
    EXPECT_EQ(current[0].host, QStringLiteral("live"));
    EXPECT_EQ(current[0].status, DravikServerStatus::Reachable);
    EXPECT_GE(current[0].latencyMs, 0);
    EXPECT_EQ(current[1].status, DravikServerStatus::Unreachable);
    EXPECT_EQ(current[1].latencyMs, -1);
    EXPECT_EQ(current[2].status, DravikServerStatus::Reachable);
    ASSERT_EQ(previous.size(), 3);
    EXPECT_EQ(previous[0].status, DravikServerStatus::Unknown);
    // Construction left the timer stopped; after a cycle it runs.
    EXPECT_TRUE(prober.isProbeTimerRunning());
}

TEST(DravikServerProber, AttemptsAndPauses)
{
    struct Case {
        quint32 attempts;
        int expectedCalls;
    };
    // Zero attempts still means one call. With three attempts and a 200 ms pause there are three
    // calls, three rejections and at least 400 ms.
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{3, 3}}) {
        SCOPED_TRACE(c.attempts);
        Recorder recorder;
        // A host name for each case gives each its own counter label.
        const QString host = QStringLiteral("never%1").arg(c.attempts);
        const double before = rejected(host + QStringLiteral(":7"));
        DravikServerProber prober(config({{host, 7}}, c.attempts, 200ms), nullptr, DravikServerStatus("srv", 443),
                                  nullptr);
        prober.setConnector(recorder.connector());
        QElapsedTimer elapsed;
        elapsed.start();
        const QList<DravikServerStatus> statuses = runCycle(prober);
        EXPECT_EQ(recorder.calls.size(), c.expectedCalls);
        EXPECT_EQ(statuses[0].status, DravikServerStatus::Unreachable);
        EXPECT_EQ(statuses[0].latencyMs, -1);
        // The counter rises for each failed attempt, not once for each relay.
        EXPECT_DOUBLE_EQ(rejected(host + QStringLiteral(":7")) - before, c.expectedCalls);
        // A pause only between two attempts.
        EXPECT_GE(elapsed.elapsed(), 200 * (c.expectedCalls - 1));
    }
}

// A shutdown during the pause between two attempts ends the probe at once: no further attempt
// and no waiting out the pause (a minute here, so that a loaded machine cannot pass for it).
TEST(DravikServerProber, ShutdownEndsThePauseBetweenAttempts)
{
    // The flag belongs to the whole process: left set by an earlier test, it could end this probe
    // early, and left set here it would disturb later ones.
    clearShutdownRequestedForTest();
    Recorder recorder;
    // The functor is called directly on this thread, without a prober or the pool, so the time
    // measured is that of the probe alone.
    DravikServerProber::ProbeFunctor probe;
    probe.attempts = 3;
    probe.attemptDelay = 60000ms;
    probe.server = DravikServerStatus("srv", 443);
    probe.connector = recorder.connector();
    std::optional<hxtest::ShutdownAfter> stopper;
    // The first attempt fails at once because the recorder has no answers, so 300 ms falls well
    // inside the first 60 s pause.
    stopper.emplace(300ms);
    QElapsedTimer elapsed;
    elapsed.start();
    const DravikServerStatus status = probe(DravikServerStatus("paused", 7));
    // The stopper goes before the flag is cleared, so that it cannot act on the flag afterwards.
    stopper.reset();
    clearShutdownRequestedForTest();
    EXPECT_EQ(status.status, DravikServerStatus::Unreachable);
    EXPECT_EQ(recorder.calls.size(), 1);
    EXPECT_LT(elapsed.elapsed(), 300 + hxtest::kSoonAfterShutdownMs) << "the 60 s pause was waited out";
}

TEST(DravikServerProber, StopsAttemptingOnceReached)
{
    Recorder recorder;
    recorder.answers = {{"r:5", true}};
    // Five attempts are allowed, but the first one succeeds and the rest are not made.
    DravikServerProber prober(config({{"r", 5}}, 5), nullptr, DravikServerStatus("srv", 443), nullptr);
    prober.setConnector(recorder.connector());
    runCycle(prober);
    EXPECT_EQ(recorder.calls, QStringList({"r:5"}));
}

TEST(DravikServerProber, AlternatePortsAndManagementServer)
{
    Recorder recorder;
    recorder.answers = {{"relay:104", true}, {"SRV:100", true}};
    // "SRV" is taken for the management server by host alone: the entry has port 100 and the
    // server 443.
    DravikConnectorConfig c = config({{"relay", 100}, {"SRV", 100}, {"other", 100}});
    c.useAlternatePort = true;
    DravikServerProber prober(c, nullptr, DravikServerStatus("srv", 443), nullptr);
    prober.setConnector(recorder.connector());
    const QList<DravikServerStatus> statuses = runCycle(prober);
    // A relay's alternate port is 4 above, the management server's (host without case) 2.
    EXPECT_TRUE(statuses[0].viaAlternatePort);
    EXPECT_EQ(statuses[0].status, DravikServerStatus::Reachable);
    EXPECT_FALSE(statuses[1].viaAlternatePort);
    EXPECT_EQ(statuses[1].status, DravikServerStatus::Reachable);
    EXPECT_EQ(statuses[2].status, DravikServerStatus::Unreachable);
    // Calls of different relays may come in any order, so they are sorted before comparing. That
    // the alternate port goes first shows in "relay", where 104 answers and 100 is not tried.
    // "SRV" fails on 102 and succeeds on 100; "other" fails on both.
    recorder.calls.sort();
    EXPECT_EQ(recorder.calls, QStringList({"SRV:100/server", "SRV:102/server", "other:100", "other:104", "relay:104"}));
}

TEST(DravikServerProber, NotifyUnreachableMarksTheFirstEqualStatus)
{
    Recorder recorder;
    recorder.answers = {{"a:1", true}};
    DravikServerProber prober(config({{"a", 1}}), nullptr, DravikServerStatus("srv", 443), nullptr);
    prober.setConnector(recorder.connector());
    runCycle(prober);
    ASSERT_EQ(prober.statuses()[0].status, DravikServerStatus::Reachable);
    // Equality covers host, port and the alternate-port mark. Status is not compared, so a freshly
    // built entry with an unknown status can still match a reachable one.
    prober.notifyServerUnreachable(DravikServerStatus("A", 1)); // not equal: case differs
    EXPECT_EQ(prober.statuses()[0].status, DravikServerStatus::Reachable);
    prober.notifyServerUnreachable(DravikServerStatus("a", 1));
    EXPECT_EQ(prober.statuses()[0].status, DravikServerStatus::Unreachable);
}

TEST(DravikServerProber, TimerProbesAgainAndIntervalChanges)
{
    Recorder recorder;
    DravikConnectorConfig c = config({{"a", 1}});
    c.probeInterval = 100ms;
    DravikServerProber prober(c, nullptr, DravikServerStatus("srv", 443), nullptr);
    prober.setConnector(recorder.connector());
    QSignalSpy spy(&prober, &DravikServerProber::statusUpdated);
    prober.probe();
    // The first announcement comes from the explicit probe, the next two from the 100 ms timer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() >= 3; }, 10000));
    prober.setProbeInterval(3600000ms);
    EXPECT_EQ(prober.config().probeInterval, 3600000ms);
    EXPECT_TRUE(prober.isProbeTimerRunning());
}

TEST(DravikServerProber, OnlyTheNewestCycleIsReportedAndDestructionAbandonsARunningOne)
{
    Recorder recorder;
    recorder.sleepMs = 300;
    recorder.answers = {{"a:1", true}};
    auto prober = std::make_unique<DravikServerProber>(config({{"a", 1}}), nullptr, DravikServerStatus("srv", 443),
                                                       nullptr);
    prober->setConnector(recorder.connector());
    QSignalSpy spy(prober.get(), &DravikServerProber::statusUpdated);
    // Each attempt lasts 300 ms, so the second cycle starts while the first is still running and
    // supersedes it.
    prober->probe();
    prober->probe();
    ASSERT_TRUE(spy.wait(10000));
    // Longer than one attempt, so a late announcement by the superseded cycle would have arrived
    // by now.
    QTest::qWait(500);
    EXPECT_EQ(spy.count(), 1);
    // A cycle still running when the prober goes (its attempt holds until released): the
    // destructor returns while the attempt still runs, and the cycle ends by itself.
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    std::atomic<bool> finished{false};
    // This connector refers to locals of the test, so the pool has to be drained before the test
    // returns. Its loop gives up after 1000 steps of 10 ms, about 10 s, so an attempt that is not
    // released still ends.
    prober->setConnector([&](const QString&, quint16, bool) {
        started = true;
        for (int i = 0; i < 1000 && !release; ++i)
            std::this_thread::sleep_for(10ms);
        finished = true;
        return true;
    });
    prober->probe();
    QElapsedTimer begun;
    begun.start();
    // The attempt has to be under way before the prober is destroyed; otherwise the destructor
    // would have nothing to wait for and the check would show nothing.
    while (!started && begun.elapsed() < 10000)
        std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(started);
    prober.reset();
    // The attempt has not been released yet, so it could have finished only if the destructor had
    // blocked until the loop ran out.
    EXPECT_FALSE(finished) << "the destructor waited for the running attempt";
    release = true;
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    EXPECT_TRUE(finished);
    std::lock_guard<std::mutex> lock(recorder.mutex);
    // One call from each of the first two cycles: the superseded cycle still made its attempt. The
    // connector that replaced the recorder's does not record.
    EXPECT_EQ(recorder.calls.size(), 2);
}

} // namespace
