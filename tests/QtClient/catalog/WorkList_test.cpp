// The work list on its own, with no catalog: one action per type and revision (replaced in
// place), removal by identity with the done counters, the lookups in list order, the sort, the
// pass's search from a hint, the progress totals, and the postponements.
#include "QtClient/catalog/WorkList.h"

#include "support/LogFile.h"

#include <gtest/gtest.h>

namespace {

using HX::ActionContainer;
using HX::ActionDependency;
using HX::ActionType;
using HX::WorkList;

std::shared_ptr<ActionContainer> action(ActionType type, uint revision, std::int64_t time = 0,
                                        QList<ActionDependency> deps = {}, uint fileset = 12)
{
    return std::make_shared<ActionContainer>(time, type, revision, 3, fileset, QStringLiteral("N"), QStringLiteral("R"),
                                             deps, false, 0, 7, 2, QByteArray());
}

std::vector<uint> revisionsOf(const QList<WorkList::ActionPtr>& actions)
{
    std::vector<uint> ids;
    for (const auto& a : actions)
        ids.push_back(a->filesetRevisionID);
    return ids;
}

TEST(WorkList, SameTypeAndRevisionReplacesInPlaceOtherwiseAppends)
{
    WorkList list;
    for (uint r = 30; r < 35; ++r)
        list.add(action(ActionType::downloadFiles, r));
    list.add(action(ActionType::activateFiles, 34, 100));
    hxtest::LogFile log;
    const auto replacement = action(ActionType::activateFiles, 34, 200);
    list.add(replacement);
    ASSERT_EQ(list.worklist.size(), 6);
    EXPECT_EQ(list.worklist[5], replacement);
    EXPECT_EQ(
        log.containing(QStringLiteral("replaced action at index 5, ActionContainer: type 2/activateFiles, time = 200"))
            .size(),
        1);
    // Another type of the same revision is a second entry.
    list.add(action(ActionType::checkRequirements, 34));
    EXPECT_EQ(list.worklist.size(), 7);
    EXPECT_EQ(log.containing(QStringLiteral("adding action ActionContainer: type 0/checkRequirements")).size(), 1);
}

TEST(WorkList, RemovalTakesThatVeryActionAndCountsDownloadsAndActivationsOnce)
{
    WorkList list;
    const auto download = action(ActionType::downloadFiles, 1);
    list.add(download);
    list.add(action(ActionType::activateFiles, 1));
    list.add(action(ActionType::checkRequirements, 1));
    list.add(action(ActionType::deleteFiles, 2));
    // An equal action that is not in the list is not removed.
    list.remove(action(ActionType::downloadFiles, 1));
    EXPECT_EQ(list.worklist.size(), 4);
    EXPECT_EQ(list.downloadsDone, 0u);
    list.remove(download);
    list.remove(download);
    EXPECT_EQ(list.downloadsDone, 1u);
    EXPECT_EQ(download->filesetRevisionID, 1u); // the holder keeps it
    list.removeFor(1, ActionType::checkRequirements);
    list.removeFor(2, ActionType::deleteFiles);
    EXPECT_EQ(list.downloadsDone, 1u);
    EXPECT_EQ(list.activationsDone, 0u);
    list.removeAllFor(1);
    EXPECT_EQ(list.activationsDone, 1u);
    EXPECT_TRUE(list.worklist.isEmpty());
}

TEST(WorkList, RemovalByFilesetTakesEveryRevisionOfIt)
{
    WorkList list;
    list.add(action(ActionType::downloadFiles, 5, 0, {}, 44));
    list.add(action(ActionType::activateFiles, 6, 0, {}, 44));
    list.add(action(ActionType::activateFiles, 7, 0, {}, 45));
    list.removeForFileset(44);
    EXPECT_EQ(revisionsOf(list.worklist), std::vector<uint>{7});
    EXPECT_EQ(list.downloadsDone, 1u);
    EXPECT_EQ(list.activationsDone, 1u);
}

TEST(WorkList, LookupsKeepListOrderAndNameEachActionOnce)
{
    WorkList list;
    list.add(action(ActionType::activateFiles, 5, 300));
    list.add(action(ActionType::downloadFiles, 5, 100, {{9, 1, 90}, {9, 1, 90}}));
    list.add(action(ActionType::downloadFiles, 6, 50, {{9, 1, 90}}));
    ASSERT_EQ(list.actionsOf(5u).size(), 2);
    EXPECT_EQ(list.actionsOf(5u)[0]->type, ActionType::activateFiles);
    EXPECT_EQ(revisionsOf(list.actionsOfType(ActionType::downloadFiles)), (std::vector<uint>{5, 6}));
    EXPECT_EQ(list.actionsOf(5, ActionType::downloadFiles).size(), 1);
    EXPECT_TRUE(list.actionsOf(6, ActionType::activateFiles).isEmpty());
    EXPECT_EQ(list.actionsWithDependency(5, 9).size(), 1);
    EXPECT_TRUE(list.actionsWithDependency(5, 8).isEmpty());
    EXPECT_TRUE(list.actionsOf(99u).isEmpty());
}

TEST(WorkList, SortOrdersByTimeThenTypeRankThenRevision)
{
    WorkList list;
    list.add(action(ActionType::activateFiles, 1, 100));
    list.add(action(ActionType::downloadFiles, 3, 100));
    list.add(action(ActionType::downloadFiles, 2, 100));
    list.add(action(ActionType::checkRequirements, 9, 200));
    list.add(action(ActionType::deleteFiles, 8, 50));
    list.sort();
    EXPECT_EQ(revisionsOf(list.worklist), (std::vector<uint>{8, 2, 3, 1, 9}));
}

TEST(WorkList, SearchFromAHintWrapsAroundAndFindsIdentityOnly)
{
    WorkList list;
    for (uint r = 1; r <= 4; ++r)
        list.add(action(ActionType::downloadFiles, r));
    const ActionContainer* second = list.worklist[1].get();
    EXPECT_EQ(list.indexOf(second, 0), 1);
    EXPECT_EQ(list.indexOf(second, 3), 1);
    const auto stranger = action(ActionType::downloadFiles, 2);
    EXPECT_EQ(list.indexOf(stranger.get(), 0), -1);
    EXPECT_EQ(WorkList().indexOf(second, 0), -1);
}

TEST(WorkList, TotalsCountDownloadsOrActivationsDueBeforeTheHorizon)
{
    WorkList list;
    list.add(action(ActionType::activateFiles, 1, 100));
    list.add(action(ActionType::activateFiles, 2, 130));
    list.add(action(ActionType::downloadFiles, 3, -5));
    list.add(action(ActionType::checkRequirements, 4, 0));
    list.activationsDone = list.downloadsDone = 9;
    list.startTotals(ActionType::checkRequirements, 1000);
    EXPECT_EQ(list.totalDownloads + list.totalActivations, 0u);
    EXPECT_EQ(list.downloadsDone, 9u);
    list.startTotals(ActionType::activateFiles, 130);
    EXPECT_EQ(list.totalActivations, 1u);
    EXPECT_EQ(list.activationsDone, 0u);
    EXPECT_EQ(list.downloadsDone, 9u);
    list.startTotals(ActionType::downloadFiles, 0);
    EXPECT_EQ(list.totalDownloads, 1u);
    EXPECT_EQ(list.downloadsDone, 0u);
}

TEST(WorkList, ActivationImminentReadsTheFirstDueTimeNotThePostponedOne)
{
    WorkList list;
    list.add(action(ActionType::activateFiles, 1, 1000));
    list.add(action(ActionType::activateFiles, 2, 1001));
    list.add(action(ActionType::downloadFiles, 3, 0));
    EXPECT_TRUE(list.activationImminent(1, 1000));
    EXPECT_FALSE(list.activationImminent(2, 1000));
    EXPECT_FALSE(list.activationImminent(3, 1000));
    list.worklist[0]->time += 600;
    EXPECT_TRUE(list.activationImminent(1, 1000));
}

TEST(WorkList, PostponementMovesOverdueActionsFromNowAndLaterOnesFromTheirOwnTime)
{
    WorkList list;
    const auto overdue = action(ActionType::downloadFiles, 1, 500);
    const auto unset = action(ActionType::activateFiles, 1, 0);
    const auto later = action(ActionType::checkRequirements, 1, 2000);
    const auto other = action(ActionType::downloadFiles, 2, 500);
    for (const auto& a : {overdue, unset, later, other})
        list.add(a);
    list.postpone(ActionType::downloadFiles, 1, 30, 1000);
    list.postpone(ActionType::activateFiles, 1, 30, 1000);
    list.postpone(ActionType::checkRequirements, 1, 30, 1000);
    EXPECT_EQ(overdue->time, 1030);
    EXPECT_EQ(unset->time, 1030);
    EXPECT_EQ(later->time, 2030);
    EXPECT_EQ(other->time, 500);
}

TEST(WorkList, ActivationsAreMovedByTheirDueTimeOrByTheirRevision)
{
    WorkList list;
    const auto a = action(ActionType::activateFiles, 1, 500);
    const auto b = action(ActionType::activateFiles, 2, 500);
    const auto c = action(ActionType::activateFiles, 3, 600);
    const auto download = action(ActionType::downloadFiles, 1, 500);
    for (const auto& x : {a, b, c, download})
        list.add(x);
    list.moveActivationsDueAt(500, 900);
    EXPECT_EQ(a->time, 900);
    EXPECT_EQ(b->time, 900);
    EXPECT_EQ(c->time, 600);
    EXPECT_EQ(download->time, 500);

    EXPECT_FALSE(list.delayActivationsOf({7}, 50));
    EXPECT_TRUE(list.delayActivationsOf({1, 3}, 50));
    EXPECT_EQ(a->time, 50);
    EXPECT_EQ(b->time, 900);
    EXPECT_EQ(c->time, 50);
    EXPECT_EQ(download->time, 500);
}

} // namespace
