/*
 * Checks the process-wide state behind ProcessFlags: the shutdown flag, the pause it cuts short,
 * the clock that tests can fix, and the file name set for tests. The flag is set directly, from a
 * signal handler and after a delay, and is then read in the same or another thread.
 */
#include "core/foundation/ProcessFlags.h"

#include "support/ShutdownAfter.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>

#include <atomic>
#include <csignal>
#include <thread>

TEST(ProcessFlags, ShutdownFlagIsSetOnceAndStays)
{
    EXPECT_FALSE(isShutdownRequested());
    setShutdownRequested();
    EXPECT_TRUE(isShutdownRequested());
    setShutdownRequested();
    EXPECT_TRUE(isShutdownRequested());
}

namespace {
extern "C" void requestShutdownFromSignal(int)
{
    setShutdownRequested();
}
} // namespace

TEST(ProcessFlags, ShutdownFlagCanBeSetFromASignalHandlerAndSeenByAnotherThread)
{
    struct sigaction action {};
    action.sa_handler = requestShutdownFromSignal;
    sigemptyset(&action.sa_mask);
    struct sigaction previous {};
    // Signal handling belongs to the whole process, so the old action is kept here and put back at
    // the end.
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

    std::atomic<bool> seen{false};
    std::thread reader([&] {
        while (!isShutdownRequested())
            std::this_thread::yield();
        seen = true;
    });
    // raise returns only after the handler has run in this thread, so the flag is up before the
    // join waits for the reader.
    ASSERT_EQ(raise(SIGUSR1), 0);
    reader.join();
    EXPECT_TRUE(seen);
    sigaction(SIGUSR1, &previous, nullptr);
}

// The retry pauses of the daemon sleep through this: the flag ends a pause of any length, checked
// before the first step too; a pause the flag never cuts is slept out.
TEST(ProcessFlags, SleepUnlessShutdownEndsOnTheFlag)
{
    // True means the pause ran its full length, which holds for a length of zero too; false means
    // the flag cut it.
    EXPECT_TRUE(sleepUnlessShutdown(std::chrono::milliseconds(0)));
    EXPECT_TRUE(sleepUnlessShutdown(std::chrono::milliseconds(120)));

    {
        const hxtest::ShutdownAfter shutdown(std::chrono::milliseconds(200));
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(sleepUnlessShutdown(std::chrono::seconds(60)));
        EXPECT_LT(clock.elapsed(), 200 + hxtest::kSoonAfterShutdownMs) << "the 60 s pause was slept out";
    }
    EXPECT_FALSE(sleepUnlessShutdown(std::chrono::seconds(60))) << "a flag set before the pause ends it at once";
    // The flag outlives the test body, and later pauses in this process would end at once if it
    // stayed up.
    clearShutdownRequestedForTest();
}

TEST(ProcessFlags, UnitTestFlagIsSetByTheTestMain)
{
    EXPECT_TRUE(isUnitTesting());
}

TEST(ProcessFlags, TestClockFixesNowAndZeroFollowsTheSystemClock)
{
    setUnitTestCurrentTime(1700000000);
    EXPECT_EQ(unitTestCurrentTime(), 1700000000);
    EXPECT_EQ(currentTimeMs(), 1700000000000);
    // Zero releases the fixed time. The result is then bracketed by two readings of the system
    // clock, since the second may turn over between the calls and an equality would fail now and
    // then.
    setUnitTestCurrentTime(0);
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const int64_t now = unitTestCurrentTime();
    EXPECT_GE(now, before);
    EXPECT_LE(now, QDateTime::currentSecsSinceEpoch());
    const qint64 msBefore = QDateTime::currentMSecsSinceEpoch();
    const int64_t ms = currentTimeMs();
    EXPECT_GE(ms, msBefore);
    EXPECT_LE(ms, QDateTime::currentMSecsSinceEpoch());
}

TEST(ProcessFlags, OpenFileNameForTests)
{
    EXPECT_TRUE(unitTestOpenFileName().isEmpty());
    setUnitTestOpenFileName(QStringLiteral("/tmp/picked"));
    EXPECT_EQ(unitTestOpenFileName(), "/tmp/picked");
}
