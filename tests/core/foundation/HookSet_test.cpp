/*
 * Checks that a set of function pointers is swapped and read as a whole, first step by step in one
 * thread and then with three readers against one installing thread.
 */
#include "core/foundation/HookSet.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Both members of a test set hold the same function, so unequal members reveal a mixed read.
struct PairedHooks {
    int (*first)() = nullptr;
    int (*second)() = nullptr;
};

int one() { return 1; }
int two() { return 2; }

const PairedHooks kOnes{one, one};
const PairedHooks kTwos{two, two};

TEST(HookSet, NothingInstalledReadsAsNullAndAnInstallGivesBackTheSetBefore)
{
    HX::HookSet<PairedHooks> hooks;
    EXPECT_EQ(hooks.current().first, nullptr);
    EXPECT_EQ(hooks.current().second, nullptr);

    const PairedHooks before = hooks.install(kOnes);
    EXPECT_EQ(before.first, nullptr);
    EXPECT_EQ(hooks.current().first(), 1);

    // The returned set is a full copy of the one replaced, which lets a caller put it back later.
    const PairedHooks previous = hooks.install(kTwos);
    EXPECT_EQ(previous.first, &one);
    EXPECT_EQ(previous.second, &one);
    EXPECT_EQ(hooks.current().second(), 2);

    hooks.install(previous);
    EXPECT_EQ(hooks.current().first, &one);
    // An empty set has null members, which is the state before any install.
    hooks.install({});
    EXPECT_EQ(hooks.current().second, nullptr);
}

// A reader never sees one member of the old set beside one of the new.
TEST(HookSet, ReadersSeeWholeSetsWhileAnotherThreadInstalls)
{
    HX::HookSet<PairedHooks> hooks;
    hooks.install(kOnes);
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                // One call must deliver both members. Two calls could straddle an install and
                // differ legitimately.
                const PairedHooks seen = hooks.current();
                if (seen.first != seen.second)
                    torn.fetch_add(1);
            }
        });
    }
    for (int i = 0; i < 20000; ++i)
        hooks.install(i % 2 == 0 ? kTwos : kOnes);
    // The readers loop until told to stop, so this must come before the joins.
    stop.store(true);
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(torn.load(), 0);
}

} // namespace
