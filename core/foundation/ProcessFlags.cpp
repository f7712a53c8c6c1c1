#include "core/foundation/ProcessFlags.h"

#include <QDateTime>

#include <algorithm>
#include <atomic>
#include <thread>
#include <csignal>

namespace {
// volatile sig_atomic_t would do for the signal handler; a lock-free atomic also gives
// the other threads a well-defined read.
std::atomic<bool> s_shutdownRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the shutdown flag is written from a signal handler");
std::atomic<bool> s_unitTesting{false};
std::atomic<int64_t> s_testTime{0};
QString& openFileName()
{
    static QString name;
    return name;
}
} // namespace

bool isShutdownRequested()
{
    return s_shutdownRequested.load(std::memory_order_relaxed);
}

void setShutdownRequested()
{
    s_shutdownRequested.store(true, std::memory_order_relaxed);
}

void clearShutdownRequestedForTest()
{
    if (isUnitTesting())
        s_shutdownRequested.store(false, std::memory_order_relaxed);
}

void setUnitTesting()
{
    s_unitTesting.store(true);
}

bool isUnitTesting()
{
    return s_unitTesting.load(std::memory_order_relaxed);
}

namespace {
std::atomic<int64_t> s_clockOffsetSeconds{0};
}

void setClockOffsetForTests(int64_t seconds)
{
    s_clockOffsetSeconds.store(seconds, std::memory_order_relaxed);
}

int64_t unitTestCurrentTime()
{
    const int64_t fixed = s_testTime.load(std::memory_order_relaxed);
    if (fixed != 0)
        return fixed;
    return QDateTime::currentSecsSinceEpoch() + s_clockOffsetSeconds.load(std::memory_order_relaxed);
}

void setUnitTestCurrentTime(long seconds)
{
    s_testTime.store(seconds, std::memory_order_relaxed);
}

int64_t currentTimeMs()
{
    const int64_t fixed = s_testTime.load(std::memory_order_relaxed);
    if (fixed != 0)
        return fixed * 1000;
    return QDateTime::currentMSecsSinceEpoch() + s_clockOffsetSeconds.load(std::memory_order_relaxed) * 1000;
}

QString unitTestOpenFileName()
{
    return openFileName();
}

void setUnitTestOpenFileName(const QString& name)
{
    openFileName() = name;
}

bool sleepUnlessShutdown(std::chrono::milliseconds duration)
{
    using Clock = std::chrono::steady_clock;
    constexpr Clock::duration kStep = std::chrono::milliseconds(50);
    const Clock::time_point end = Clock::now() + duration;
    for (;;) {
        if (isShutdownRequested())
            return false;
        const Clock::duration left = end - Clock::now();
        if (left <= Clock::duration::zero())
            return true;
        std::this_thread::sleep_for(std::min(left, kStep));
    }
}
