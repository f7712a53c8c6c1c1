// The configuration's lock: recursive, and let go of for a while by a holder (every hold at
// once), as the configuration's write does while the disk works.
#include "QtClient/settings/ConfigLock.h"

#include <QMutexLocker>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace {

// Whether another thread gets the lock within a bound.
bool anotherThreadGetsIt(HX::ConfigLock& lock)
{
    auto taken = std::async(std::launch::async, [&lock] {
        QMutexLocker held(&lock);
        return true;
    });
    return taken.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
}

TEST(ConfigLock, ReleasedLetsGoOfEveryHoldAndTakesThemBack)
{
    HX::ConfigLock lock;
    {
        QMutexLocker outer(&lock);
        QMutexLocker inner(&lock); // recursive
        EXPECT_TRUE(lock.heldByThisThread());
        {
            const HX::ConfigLock::Released released(lock);
            EXPECT_FALSE(lock.heldByThisThread());
            EXPECT_TRUE(anotherThreadGetsIt(lock));
        }
        EXPECT_TRUE(lock.heldByThisThread());
        inner.unlock();
        EXPECT_TRUE(lock.heldByThisThread()) << "both holds came back";
    }
    EXPECT_FALSE(lock.heldByThisThread());
    EXPECT_TRUE(anotherThreadGetsIt(lock));
    {
        // Without a hold there is nothing to let go of.
        const HX::ConfigLock::Released released(lock);
        EXPECT_FALSE(lock.heldByThisThread());
    }
    EXPECT_FALSE(lock.heldByThisThread());
}

TEST(ConfigLock, AnotherThreadWaitsWhileItIsHeld)
{
    HX::ConfigLock lock;
    QMutexLocker held(&lock);
    auto taken = std::async(std::launch::async, [&lock] {
        QMutexLocker other(&lock);
        return true;
    });
    EXPECT_EQ(taken.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    held.unlock();
    EXPECT_EQ(taken.wait_for(std::chrono::seconds(5)), std::future_status::ready);
}

} // namespace
