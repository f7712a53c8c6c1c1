// What a result code does to the action, the other actions of its fileset and the revision's
// status, seen through whole work-list passes with the fileset operations answering scripted
// codes and the clock set; the update's fresh install sequence; the waits for a relay and
// for a logout, which last as long as their cause; the cleared relay mark; the dependency
// test of installed filesets.
#include "tests/QtClient/catalog/CatalogPassFixture.h"

#include "support/LogFile.h"
#include "support/CatalogTestAccess.h"

namespace {

using HX::ActionType;

constexpr std::int64_t kGone = -1;
constexpr int kAny = -999;

struct Row {
    int code;
    std::int64_t download; // the failed download's new due time less now, or kGone
    std::int64_t activation; // the same fileset's later activation (due now + 1000)
    int status;
};

class CatalogFailures : public hxtest::CatalogPassFixture {
protected:
    std::int64_t dueOf(ActionType type, uint revision) const
    {
        const auto found = catalog.getAllActions(revision, type);
        return found.isEmpty() ? kGone : found.first()->time - kNow;
    }
};

TEST_F(CatalogFailures, EachCodeDecidesTheActionsFateDelayAndStatus)
{
    const Row rows[] = {
        {0, kGone, 1000, 3},        {210, kGone, 1000, kAny}, {95, 120, 1120, 95},   {94, kGone, kGone, 94},
        {96, kGone, kGone, 96},     {9, 1800, 2800, 9},       {-149, 3600, 4600, -149}, {11, kGone, kGone, 11},
        {99, 0, 1005, 99},          {104, kGone, 1120, 104},  {106, kGone, 1120, 106}, {220, kGone, kGone, 220},
        {113, kGone, kGone, 113},   {2050, kGone, kGone, 2050}, {2051, kGone, kGone, 2051}, {-51, 0, 10, -51},
        {135, 0, 10, 135},        {8, 120, 1120, 8},        {-5, 30, 1000, -5},    {22, 120, 1120, 22},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        CatalogTestAccess::worklist(catalog).clear();
        CatalogTestAccess::inventory(catalog).clear();
        answers.clear();
        const auto held = hold(501, 22);
        queue(ActionType::downloadFiles, 501);
        queue(ActionType::activateFiles, 501, kNow + 1000);
        script("files", 501, row.code);
        catalog.processWorklist();
        EXPECT_EQ(dueOf(ActionType::downloadFiles, 501), row.download);
        EXPECT_EQ(dueOf(ActionType::activateFiles, 501), row.activation);
        if (row.status != kAny) {
            EXPECT_EQ(static_cast<int>(held->status), row.status);
        }
    }
}

TEST_F(CatalogFailures, PassiveAndDeleteFailuresLeaveTheActionAndTheStatusAlone)
{
    for (ActionType type : {ActionType::makeFilesPassive, ActionType::deleteFiles}) {
        CatalogTestAccess::worklist(catalog).clear();
        hold(502, 4);
        const auto action = queue(type, 502);
        script(type == ActionType::makeFilesPassive ? "passive" : "delete", 502, 8);
        catalog.processWorklist();
        ASSERT_EQ(CatalogTestAccess::worklist(catalog).size(), 1);
        EXPECT_EQ(CatalogTestAccess::worklist(catalog).first()->time, kNow);
        EXPECT_EQ(statusOf(502), 4);
    }
}

TEST_F(CatalogFailures, SuccessOfADownloadDoesNotMarkTheFilesetSetChangedOtherTypesDo)
{
    hold(503, 22);
    queue(ActionType::downloadFiles, 503);
    catalog.processWorklist();
    EXPECT_TRUE(CatalogTestAccess::worklist(catalog).isEmpty());
    EXPECT_FALSE(CatalogTestAccess::filesetSetChanged(catalog));
    hold(504, 4);
    queue(ActionType::makeFilesPassive, 504);
    catalog.processWorklist();
    EXPECT_TRUE(CatalogTestAccess::filesetSetChanged(catalog));
}

TEST_F(CatalogFailures, RelayWaitMovesActivationsDueAtTheSameMomentAndMarksTheActionDelayed)
{
    hold(505, 22);
    hold(506, 3);
    const auto download = queue(ActionType::downloadFiles, 505, kNow - 50);
    const auto sameMoment = queue(ActionType::activateFiles, 506, kNow - 50);
    script("files", 505, -5);
    // The activation would otherwise run in the same pass; it is held back by its timeslot.
    sameMoment->allowedTimeslot = "closed";
    catalog.processWorklist();
    EXPECT_EQ(download->time, kNow + 30);
    EXPECT_EQ(sameMoment->time, kNow + 30);
    EXPECT_TRUE(download->delayed);
}

TEST_F(CatalogFailures, RelayMarkIsClearedWhenTheActionFailsOtherwiseSoPassiveActionsRunAgain)
{
    hold(507, 22);
    hold(508, 4);
    const auto download = queue(ActionType::downloadFiles, 507);
    queue(ActionType::makeFilesPassive, 508, kNow + 100);
    script("files", 507, -5);
    catalog.processWorklist();
    ASSERT_TRUE(download->delayed);
    // Later the relay answers with an ordinary failure: the action stays, the mark goes.
    setUnitTestCurrentTime(kNow + 200);
    script("files", 507, 8);
    catalog.processWorklist();
    EXPECT_FALSE(download->delayed);
    EXPECT_TRUE(catalog.getAllActions(508, ActionType::makeFilesPassive).isEmpty());
}

TEST_F(CatalogFailures, FailedUpdateOfARevisionNotHeldBecomesAFreshInstallSequence)
{
    const auto update = queue(ActionType::updateFileset, 509, kNow, {dep(510)});
    update->force = true;
    update->allowedTimeslot = "slot";
    update->rebootDeadline = 77;
    hold(510, 4);
    script("newContainer", 510, 8);
    catalog.processWorklist();
    // 8 from the dependency's container: the update's code is 134, delay 120.
    ASSERT_EQ(CatalogTestAccess::worklist(catalog).size(), 4);
    const ActionType expected[] = {ActionType::checkRequirements, ActionType::updateFilesetDependencies,
                                   ActionType::downloadFiles, ActionType::activateFiles};
    for (int i = 0; i < 4; ++i) {
        const auto& a = *CatalogTestAccess::worklist(catalog)[i];
        EXPECT_EQ(a.type, expected[i]);
        EXPECT_EQ(a.time, kNow + 120);
        EXPECT_EQ(a.allowedTimeslot, QByteArray("slot"));
        EXPECT_EQ(a.rebootDeadline, 77);
        EXPECT_TRUE(a.force);
        ASSERT_EQ(a.dependencies.size(), 1);
    }
    EXPECT_EQ(statusOf(510), 8);
}

TEST_F(CatalogFailures, FailedUpdateOfAHeldRevisionIsRetriedAfterTheDelay)
{
    hold(511, 4);
    const auto update = queue(ActionType::updateFileset, 511);
    update->force = true;
    script("merge", 511, 9);
    catalog.processWorklist();
    ASSERT_EQ(CatalogTestAccess::worklist(catalog).size(), 1);
    EXPECT_EQ(update->time, kNow + 1800);
    EXPECT_EQ(statusOf(511), 9);
}

TEST_F(CatalogFailures, AnActivationEndingInAStatusItCannotStartFromLeavesTheWorkList)
{
    struct Case {
        const char* name;
        int code;
        bool leaves;
    };
    const Case cases[] = {
        {"files not all placed", 13, true},       {"package manager failed", 8, true},
        {"disk full: retried after its postponement", 9, false}, {"uninstall failed", 19, true},
        {"activation script failed: retried", 22, false}, {"higher priority pending", 99, false},
        {"waiting for a relay", -5, false},       {"waiting for a logout", -51, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CatalogTestAccess::worklist(catalog).clear();
        CatalogTestAccess::inventory(catalog).clear();
        answers.clear();
        calls.clear();
        hold(520, 3);
        queue(ActionType::activateFiles, 520);
        script("activate", 520, c.code);
        hxtest::LogFile log;
        const qsizetype endedBefore = log.containing(QStringLiteral("Installation(s) Completed.")).size();
        catalog.processWorklist();
        EXPECT_EQ(statusOf(520), c.code);
        EXPECT_EQ(CatalogTestAccess::worklist(catalog).isEmpty(), c.leaves);
        EXPECT_EQ(log.containing(QStringLiteral("Installation(s) Completed.")).size() - endedBefore, c.leaves ? 1 : 0);
        if (c.code == 9) {
            // Not before the half hour is up, then at the first pass after it.
            calls.clear();
            setUnitTestCurrentTime(kNow + 1799);
            catalog.processWorklist();
            EXPECT_TRUE(calls.empty());
            setUnitTestCurrentTime(kNow + 1801);
            catalog.processWorklist();
            EXPECT_EQ(calls, std::vector<QString>{QStringLiteral("activate 520")});
            setUnitTestCurrentTime(kNow);
        }
        if (!c.leaves)
            continue;
        // The next pass has nothing left to try.
        calls.clear();
        setUnitTestCurrentTime(kNow + 3600);
        catalog.processWorklist();
        EXPECT_TRUE(calls.empty());
        setUnitTestCurrentTime(kNow);
    }
}

TEST_F(CatalogFailures, OverdueActionMovesFromNowFutureActionFromItsOwnTime)
{
    const auto overdue = queue(ActionType::downloadFiles, 512, kNow - 500);
    const auto future = queue(ActionType::activateFiles, 512, kNow + 500);
    catalog.postponeDownloadAndActivationTime(512, 1800);
    EXPECT_EQ(overdue->time, kNow + 1800);
    EXPECT_EQ(future->time, kNow + 2300);
}

// A download waiting for a relay is asked again every half minute for as long as the relay
// says so: no wait is given up, the action stays and keeps its status.
TEST_F(CatalogFailures, RelayWaitGoesOnForAsLongAsTheRelayAsks)
{
    hold(513, 22);
    const auto download = queue(ActionType::downloadFiles, 513);
    script("files", 513, -5);
    hxtest::LogFile log;
    catalog.processWorklist();
    for (std::int64_t t : {30, 3600, 3630, 7200, 86400}) {
        SCOPED_TRACE(t);
        setUnitTestCurrentTime(kNow + t);
        catalog.processWorklist();
        ASSERT_EQ(CatalogTestAccess::worklist(catalog).size(), 1);
        EXPECT_EQ(CatalogTestAccess::worklist(catalog).first(), download);
        EXPECT_EQ(download->time, kNow + t + 30);
        EXPECT_TRUE(download->delayed);
        EXPECT_EQ(statusOf(513), -5);
    }
    EXPECT_TRUE(log.containing(QStringLiteral("given up")).isEmpty());
}

// A restart-bound activation waits for the user's log-out however long the user stays: the
// action stays, the revision stays among those waiting for a restart and is handed to the
// logout list on every pass.
TEST_F(CatalogFailures, LogoutWaitGoesOnUntilTheUserLogsOut)
{
    hold(514, 3);
    CatalogTestAccess::rebootingFilesets(catalog).insert(514);
    accounts.addLogin("alice", "console");
    const auto activation = queue(ActionType::activateFiles, 514);
    script("activate", 514, -51);
    catalog.processWorklist();
    ASSERT_EQ(CatalogTestAccess::worklist(catalog).size(), 1);
    EXPECT_EQ(activation->time, kNow + 10);
    for (std::int64_t t : {std::int64_t(3600), std::int64_t(7) * 24 * 3600 + 20, std::int64_t(30) * 24 * 3600}) {
        SCOPED_TRACE(t);
        setUnitTestCurrentTime(kNow + t);
        catalog.processWorklist();
        ASSERT_EQ(CatalogTestAccess::worklist(catalog).size(), 1);
        EXPECT_EQ(CatalogTestAccess::worklist(catalog).first(), activation);
        EXPECT_EQ(activation->time, kNow + t + 10);
        EXPECT_EQ(statusOf(514), -51);
        EXPECT_EQ(CatalogTestAccess::rebootingFilesets(catalog).count(514), 1u);
    }
}

TEST_F(CatalogFailures, DependencyAnotherQueuedActionNamesStaysAmongTheRebootingFilesets)
{
    CatalogTestAccess::rebootingFilesets(catalog) = {520, 521, 522};
    const auto failed = queue(ActionType::activateFiles, 520, kNow, {dep(521), dep(522)});
    queue(ActionType::downloadFiles, 530, kNow, {dep(521)});
    CatalogTestAccess::worklist(catalog).removeOne(failed);
    catalog.forgetRebootingFilesetsOf(failed);
    EXPECT_EQ(CatalogTestAccess::rebootingFilesets(catalog), (std::unordered_set<uint>{521}));
    // An installed revision is never forgotten.
    hold(540, 4);
    CatalogTestAccess::rebootingFilesets(catalog).insert(540);
    catalog.forgetRebootingFilesetsOf(queue(ActionType::activateFiles, 540));
    EXPECT_EQ(CatalogTestAccess::rebootingFilesets(catalog).count(540), 1u);
}

TEST_F(CatalogFailures, DependencyOfInstalledFilesetsNeedsAnActiveOrPortalInstalledDependent)
{
    CatalogTestAccess::installTypeInfo(catalog)[600].isDependency = true;
    CatalogTestAccess::installTypeInfo(catalog)[600].dependingRevisions = {601, 602};
    EXPECT_FALSE(catalog.isDependencyOfInstalledFilesets(600));
    hold(601, 6);
    EXPECT_FALSE(catalog.isDependencyOfInstalledFilesets(600));
    CatalogTestAccess::filesetsInstalledViaKiosk(catalog).insert(602);
    EXPECT_TRUE(catalog.isDependencyOfInstalledFilesets(600));
    CatalogTestAccess::filesetsInstalledViaKiosk(catalog).clear();
    hold(602, 4);
    EXPECT_TRUE(catalog.isDependencyOfInstalledFilesets(600));
    // Not a dependency at all.
    CatalogTestAccess::installTypeInfo(catalog)[600].isDependency = false;
    EXPECT_FALSE(catalog.isDependencyOfInstalledFilesets(600));
}

} // namespace
