// What the bus has handed to receivers and they have not finished with: bounded per receiver and
// overall, in messages and bytes, given back as the last copy of a message goes.
#include "core/messaging/nats/DeliveryBudget.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

using msg::nats::DeliveryBudget;

namespace {

const int kA = 0;
const int kB = 0;
const void* const a = &kA;
const void* const b = &kB;

TEST(DeliveryBudget, AReceiverIsRefusedPastItsMessagesOrBytesAndTheOthersAreNot)
{
    struct Case {
        const char* name;
        DeliveryBudget::Limits perReceiver;
        qint64 each;
        int admitted; // of 10 for receiver a
    };
    const Case cases[] = {
        {"bounded by count", {3, 1 << 20}, 100, 3},
        {"bounded by bytes", {100, 1000}, 300, 3},
        {"a message larger than the bound alone", {100, 1000}, 5000, 1},
    };
    for (const Case& c : cases) {
        DeliveryBudget budget(c.perReceiver, {1000, 1 << 30});
        std::vector<std::shared_ptr<void>> held;
        for (int i = 0; i < 10; ++i)
            if (auto token = budget.admit(a, c.each))
                held.push_back(token);
        EXPECT_EQ(int(held.size()), c.admitted) << c.name;
        EXPECT_EQ(budget.used(a).messages, c.admitted) << c.name;
        EXPECT_EQ(budget.used(a).bytes, c.admitted * c.each) << c.name;
        // Another receiver still gets its own.
        EXPECT_TRUE(budget.admit(b, c.each)) << c.name;
    }
}

// A receiver whose bytes a large message holds (as large as the bus allows) still takes the
// small commands behind it, within a reserve of their own and the count; not another large one.
TEST(DeliveryBudget, ALargeMessageHoldingTheBytesLeavesRoomForSmallOnes)
{
    DeliveryBudget budget({100, 64000}, {1000, 128000});
    std::vector<std::shared_ptr<void>> held;
    held.push_back(budget.admit(a, 64000));
    ASSERT_TRUE(held.back());
    EXPECT_FALSE(budget.admit(a, 32000)) << "a large one past the bytes";
    int small = 0;
    while (small < 100) {
        std::shared_ptr<void> token = budget.admit(a, 500);
        if (!token)
            break;
        held.push_back(std::move(token));
        ++small;
    }
    // The reserve is a sixty-fourth of the bytes: two of 500 bytes.
    EXPECT_EQ(small, 2);
    DeliveryBudget counted({3, 64000}, {1000, 128000});
    std::vector<std::shared_ptr<void>> more{counted.admit(a, 64000), counted.admit(a, 10), counted.admit(a, 10)};
    EXPECT_FALSE(counted.admit(a, 10)) << "past the count";
}

TEST(DeliveryBudget, TheOverallBoundHoldsAcrossReceivers)
{
    DeliveryBudget budget({10, 1000}, {4, 1500});
    std::vector<std::shared_ptr<void>> held;
    held.push_back(budget.admit(a, 500));
    held.push_back(budget.admit(a, 500));
    held.push_back(budget.admit(b, 500));
    EXPECT_FALSE(budget.admit(b, 500)) << "past the overall bytes";
    EXPECT_EQ(budget.used().bytes, 1500);
    held.push_back(budget.admit(b, 0));
    EXPECT_FALSE(budget.admit(b, 0)) << "past the overall count";
    EXPECT_FALSE(budget.admit(&held, 0)) << "a receiver with nothing outstanding still counts against the whole";
}

TEST(DeliveryBudget, ATokenGivesItsShareBackWhenItsLastCopyGoesOnAnyThreadEvenAfterTheBudget)
{
    auto budget = std::make_unique<DeliveryBudget>(DeliveryBudget::Limits{1, 1000}, DeliveryBudget::Limits{10, 10000});
    std::shared_ptr<void> token = budget->admit(a, 700);
    ASSERT_TRUE(token);
    std::shared_ptr<void> copy = token;
    EXPECT_FALSE(budget->admit(a, 100));
    token.reset();
    EXPECT_FALSE(budget->admit(a, 100)) << "a copy still holds it";
    std::thread([held = std::move(copy)]() mutable { held.reset(); }).join();
    EXPECT_EQ(budget->used(a).messages, 0);
    EXPECT_EQ(budget->used().bytes, 0);
    std::shared_ptr<void> late = budget->admit(a, 100);
    ASSERT_TRUE(late);
    budget.reset();
    late.reset(); // the budget is gone: nothing to give back to, nothing touched
}

} // namespace
