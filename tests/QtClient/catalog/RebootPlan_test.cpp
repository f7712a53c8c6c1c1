// The restart installation on its own, with no catalog: when a restart is due, which actions
// belong to it and which results end it, the retries of failed restart requests, the upgrade's
// deadlines and the smallest deadline, and the logged-out state.
#include "QtClient/catalog/RebootPlan.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

namespace {

using HX::ActionContainer;
using HX::ActionType;
using HX::Catalog;
using HX::RebootPlan;

constexpr std::int64_t kNow = 1'700'000'000;
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

std::shared_ptr<ActionContainer> action(ActionType type, uint revision, QList<HX::ActionDependency> deps = {})
{
    return std::make_shared<ActionContainer>(0, type, revision, 1, revision, QString(), QString(), deps, false, 0, 0, 0,
                                             QByteArray());
}

TEST(RebootPlan, RestartIsDueWhenLoggedOutAndARestartRevisionWasActivatedOrTheUpgradeWaits)
{
    struct Row {
        const char* name;
        bool loggedOut, waiting, activated, upgrade, due;
    };
    const Row rows[] = {
        {"logged out, revision activated", true, true, true, false, true},
        {"logged out, revision not yet activated", true, true, false, false, false},
        {"activated flag without a waiting revision", true, false, true, false, false},
        {"logged out, upgrade waits", true, false, false, true, true},
        {"upgrade waits, user still logged in", false, false, false, true, false},
        {"everything but the logout", false, true, true, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RebootPlan plan;
        plan.hasLoggedOut = row.loggedOut;
        if (row.waiting)
            plan.rebootingFilesets.insert(5);
        plan.rebootFilesetActivated = row.activated;
        plan.upgradeReboot.required = row.upgrade;
        EXPECT_EQ(plan.isRebootDue(), row.due);
        EXPECT_EQ(plan.hasRestartWork(), row.waiting || row.upgrade);
    }
}

TEST(RebootPlan, RestartInstallActionsAreThoseOfWaitingRevisionsAndTheirDependents)
{
    RebootPlan plan;
    plan.rebootingFilesets = {5};
    EXPECT_TRUE(plan.isRebootInstallAction(action(ActionType::activateFiles, 5)));
    EXPECT_TRUE(plan.isRebootInstallAction(action(ActionType::downloadFiles, 8, {{7, 1, 7}, {5, 1, 5}})));
    EXPECT_FALSE(plan.isRebootInstallAction(action(ActionType::activateFiles, 8, {{7, 1, 7}})));
    EXPECT_FALSE(plan.isRebootInstallAction(action(ActionType::makeFilesPassive, 5)));
    EXPECT_FALSE(plan.isRebootInstallAction(action(ActionType::deleteFiles, 5)));
    EXPECT_FALSE(plan.isRebootInstallAction(nullptr));
}

TEST(RebootPlan, WaitsAndSuccessKeepTheRestartInstallationOtherResultsEndIt)
{
    RebootPlan plan;
    plan.rebootingFilesets = {5};
    const auto own = action(ActionType::activateFiles, 5);
    const auto unrelated = action(ActionType::activateFiles, 6);
    const std::map<int, bool> ends{{0, false},  {210, false}, {-2, false}, {-5, false}, {-51, false}, {135, false},
                                   {99, false}, {8, true},    {9, true},   {-50, true}, {130, true},  {2050, true}};
    for (const auto& [code, expected] : ends) {
        SCOPED_TRACE(code);
        const auto result = static_cast<HX::ErrorAndFilesetStatus>(code);
        EXPECT_EQ(plan.isFailedRebootInstall(own, result), expected);
        EXPECT_FALSE(plan.isFailedRebootInstall(unrelated, result));
    }
}

TEST(RebootPlan, FailedRestartsAreRetriedTwiceThenWaitForTheRetryTimeAndAnEmptyConsole)
{
    RebootPlan plan;
    int consoleAsked = 0;
    bool someoneAtConsole = false;
    const auto console = [&] {
        ++consoleAsked;
        return someoneAtConsole;
    };
    EXPECT_FALSE(plan.noteRestartRequest(false, kNow));
    EXPECT_FALSE(plan.noteRestartRequest(false, kNow));
    EXPECT_TRUE(plan.mayRequestReboot(kNow, console));
    EXPECT_TRUE(plan.noteRestartRequest(false, kNow)); // the third failure
    EXPECT_FALSE(plan.mayRequestReboot(kNow + Catalog::kRebootRetrySeconds - 1, console));
    EXPECT_EQ(consoleAsked, 0);
    EXPECT_TRUE(plan.mayRequestReboot(kNow + Catalog::kRebootRetrySeconds, console));
    someoneAtConsole = true;
    EXPECT_FALSE(plan.mayRequestReboot(kNow + Catalog::kRebootRetrySeconds, console));
    EXPECT_EQ(consoleAsked, 2);
    // A fourth failure is no new third one; a restart that went through starts the count again.
    EXPECT_FALSE(plan.noteRestartRequest(false, kNow + 700));
    EXPECT_EQ(plan.lastRebootRequestTime, kNow + 700);
    EXPECT_FALSE(plan.noteRestartRequest(true, kNow + 800));
    EXPECT_EQ(plan.rebootRequestCount, 0);
    EXPECT_EQ(plan.lastRebootRequestTime, kNow + 700);
}

TEST(RebootPlan, InstallationRunsWhileTheRestartIsDueAndNotGivenUpOrWorkIsLeft)
{
    RebootPlan plan;
    bool pending = true;
    const auto work = [&] { return pending; };
    plan.rebootingFilesets = {5};
    EXPECT_FALSE(plan.isRebootInstallRunning(work)); // not logged out
    plan.markLoggedOut(kNow);
    EXPECT_TRUE(plan.isRebootInstallRunning(work));
    pending = false;
    EXPECT_FALSE(plan.isRebootInstallRunning(work));
    plan.rebootFilesetActivated = true; // due now: the request count decides
    plan.rebootRequestCount = 2;
    EXPECT_TRUE(plan.isRebootInstallRunning(work));
    plan.rebootRequestCount = 3;
    EXPECT_FALSE(plan.isRebootInstallRunning(work));
}

TEST(RebootPlan, ClearingTheLogoutForgetsTheUsersStartAndTheFailedRequests)
{
    RebootPlan plan;
    plan.markLoggedOut(kNow);
    EXPECT_TRUE(plan.hasLoggedOut);
    EXPECT_EQ(plan.loggedOutTime, kNow);
    plan.rebootInstallStartedByUser = true;
    plan.rebootRequestCount = 3;
    plan.rebootingFilesets = {5};
    plan.clearLoggedOut();
    EXPECT_FALSE(plan.hasLoggedOut);
    EXPECT_FALSE(plan.rebootInstallStartedByUser);
    EXPECT_EQ(plan.rebootRequestCount, 0);
    EXPECT_EQ(plan.rebootingFilesets.size(), 1u);
}

TEST(RebootPlan, UpgradeDeadlinesAndTheSmallestDeadlineOfAnOption)
{
    RebootPlan plan;
    plan.requireUpgradeReboot(QStringLiteral("9.1"), kNow, 0, 2);
    EXPECT_TRUE(plan.upgradeReboot.required);
    EXPECT_EQ(plan.upgradeReboot.version, QStringLiteral("9.1"));
    EXPECT_EQ(plan.upgradeReboot.softDeadline, kNever);
    EXPECT_EQ(plan.upgradeReboot.forcedDeadline, kNow + 7200);

    std::map<uint, std::int64_t> held{{5, kNow + 100}, {6, 0}, {7, kNow + 50}};
    const auto deadlineOf = [&](uint r) -> std::optional<std::int64_t> {
        const auto it = held.find(r);
        return it == held.end() ? std::nullopt : std::optional<std::int64_t>(it->second);
    };
    plan.rebootingFilesets = {5, 7, 9};
    EXPECT_EQ(plan.smallestDeadline(kHardReboot, kNow, deadlineOf), kNow + 50);
    // A stored 0 counts as now: earlier than any later deadline.
    plan.rebootingFilesets.insert(6);
    EXPECT_EQ(plan.smallestDeadline(kHardReboot, kNow, deadlineOf), 0);
    // The upgrade's own deadline of that option takes part.
    plan.rebootingFilesets = {5};
    held[5] = kNow + 9000;
    EXPECT_EQ(plan.smallestDeadline(kHardReboot, kNow, deadlineOf), kNow + 7200);
    EXPECT_EQ(plan.smallestDeadline(kSoftReboot, kNow, deadlineOf), kNow + 9000);
    plan.withdrawUpgradeReboot();
    EXPECT_FALSE(plan.upgradeReboot.required);
    EXPECT_EQ(plan.smallestDeadline(kHardReboot, kNow, deadlineOf), kNow + 9000);
    plan.rebootingFilesets.clear();
    EXPECT_EQ(plan.smallestDeadline(kSoftReboot, kNow, deadlineOf), kNever);
}

} // namespace
