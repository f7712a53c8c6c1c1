// Installing filesets that need a restart: the wait for the logout, the installation once
// nobody is at the console, the restart asked of the main controller (a fake process runner
// answers for shutdown and fdesetup), its pacing after failures, the release of a stalled
// installation, the deadlines and the client upgrade's restart marker.
#include "tests/QtClient/catalog/CatalogPassFixture.h"

#include "support/FakeKernelQueries.h"
#include "support/FakeProcessLauncher.h"
#include "support/LogFile.h"
#include "support/TestRoot.h"

#include "QtClient/daemon/MainController.h"
#include "support/CatalogTestAccess.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace {

using HX::ActionType;
using hxtest::FakeProcessLauncher;

const QString kShutdown = QStringLiteral("/sbin/shutdown");
const QString kFdesetup = QStringLiteral("/usr/bin/fdesetup");

class CatalogReboot : public hxtest::CatalogPassFixture {
protected:
    void SetUp() override
    {
        CatalogPassFixture::SetUp();
        controller.setFullRebootPathForTests(true);
        controller.setRebootPauseForTests(std::chrono::milliseconds(0));
        CatalogTestAccess::rebootHook(catalog) = [this](bool auth) { return controller.rebootNow(auth); };
        // The activation of a restart revision waits while somebody is logged in, and marks
        // the restart as due once it ran.
        CatalogTestAccess::operationsForTests(catalog).actionActivateFileset = [this](uint revision, bool, uint) {
            if (catalog.isGuiUserLoggedIn()) {
                catalog.scheduleLogoutAndReboot(revision);
                return static_cast<Code>(-51);
            }
            CatalogTestAccess::rebootingFilesets(catalog).insert(revision);
            CatalogTestAccess::rebootFilesetActivated(catalog) = true;
            return HX::kWorkSuccess;
        };
    }
    int shutdowns() const { return callsOf(kShutdown); }
    int callsOf(const QString& program) const
    {
        int n = 0;
        for (const auto& call : launcher.calls())
            n += call.program == program;
        return n;
    }
    void logIn()
    {
        console.emplace();
        console->addLogin("alice", "console");
    }
    void writeMarker(std::int64_t writtenAt, bool required = true)
    {
        QJsonObject o{{"reboot_required", required}, {"installed_version", "9.1.0"}, {"installed_revision", "r1"},
                      {"reason", "new daemon"}, {"written_at", double(writtenAt)}, {"status_reported", false}};
        QFile file(markerPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(o).toJson(QJsonDocument::Compact));
    }
    static QString markerPath() { return hxtest::tempPath(QStringLiteral("reboot_required.json")); }

    FakeProcessLauncher launcher;
    std::optional<hxtest::FakeAccountDatabase> console;
    HX::MainController controller;
};

TEST_F(CatalogReboot, LogoutWaitThenInstallThenRestartRetriedAfterTheRetryTime)
{
    hold(800, 3);
    const auto activation = queue(ActionType::activateFiles, 800);
    launcher.setResult(kShutdown, {"-r", "now"}, FakeProcessLauncher::exited({}, 1));
    logIn();

    catalog.processWorklist();
    EXPECT_EQ(activation->time, kNow + 10);
    EXPECT_EQ(CatalogTestAccess::rebootingFilesets(catalog).count(800), 1u);
    EXPECT_FALSE(CatalogTestAccess::hasLoggedOut(catalog));
    EXPECT_EQ(shutdowns(), 0);

    // Nobody at the console any more: the installation runs, then the restart is asked for.
    console.reset();
    setUnitTestCurrentTime(kNow + 10);
    catalog.processWorklist();
    EXPECT_TRUE(CatalogTestAccess::hasLoggedOut(catalog));
    EXPECT_TRUE(CatalogTestAccess::worklist(catalog).isEmpty());
    EXPECT_EQ(shutdowns(), 1);
    EXPECT_EQ(CatalogTestAccess::rebootRequestCount(catalog), 1);

    hxtest::LogFile log;
    catalog.processWorklist();
    catalog.processWorklist();
    EXPECT_EQ(shutdowns(), 3);
    EXPECT_EQ(log.containing(QStringLiteral("The restart failed 3 times")).size(), 1);
    // Three failures: the next request waits kRebootRetrySeconds after the last one.
    setUnitTestCurrentTime(kNow + 10 + HX::Catalog::kRebootRetrySeconds - 1);
    catalog.processWorklist();
    EXPECT_EQ(shutdowns(), 3);
    launcher.setResult(kShutdown, {"-r", "now"}, FakeProcessLauncher::exited());
    setUnitTestCurrentTime(kNow + 10 + HX::Catalog::kRebootRetrySeconds);
    catalog.processWorklist();
    EXPECT_EQ(shutdowns(), 4);
    EXPECT_EQ(CatalogTestAccess::rebootRequestCount(catalog), 0);
    EXPECT_EQ(log.containing(QStringLiteral("The restart failed 3 times")).size(), 1);
}

TEST_F(CatalogReboot, RestartAfterThreeFailuresWaitsForNobodyAtTheConsole)
{
    CatalogTestAccess::hasLoggedOut(catalog) = true;
    CatalogTestAccess::rebootingFilesets(catalog).insert(801);
    CatalogTestAccess::rebootFilesetActivated(catalog) = true;
    CatalogTestAccess::rebootRequestCount(catalog) = 3;
    CatalogTestAccess::lastRebootRequestTime(catalog) = kNow - HX::Catalog::kRebootRetrySeconds;
    logIn();
    EXPECT_FALSE(catalog.mayRequestReboot());
    console.reset();
    EXPECT_TRUE(catalog.mayRequestReboot());
    CatalogTestAccess::lastRebootRequestTime(catalog) = kNow - HX::Catalog::kRebootRetrySeconds + 1;
    EXPECT_FALSE(catalog.mayRequestReboot());
}

TEST_F(CatalogReboot, AuthenticatedRestartGoesThroughFdesetupInsteadOfShutdown)
{
    CatalogTestAccess::hasLoggedOut(catalog) = true;
    CatalogTestAccess::rebootingFilesets(catalog).insert(802);
    CatalogTestAccess::rebootFilesetActivated(catalog) = true;
    CatalogTestAccess::rebootNeedsAuthRestart(catalog) = true;
    launcher.setHandler([](const FakeProcessLauncher::Call& call) {
        return call.program == kFdesetup ? FakeProcessLauncher::exited("true\n") : FakeProcessLauncher::exited();
    });
    controller.setPersonalRecoveryKeySource([] { return QByteArray("<plist>k</plist>"); });
    catalog.processWorklist();
    EXPECT_GT(callsOf(kFdesetup), 0);
    EXPECT_EQ(shutdowns(), 0);
    EXPECT_EQ(CatalogTestAccess::rebootRequestCount(catalog), 0);
}

TEST_F(CatalogReboot, FailureBeforeTheRestartReleasesTheUser)
{
    hold(803, 3);
    CatalogTestAccess::rebootingFilesets(catalog).insert(803);
    CatalogTestAccess::hasLoggedOut(catalog) = true;
    CatalogTestAccess::loggedOutTime(catalog) = kNow;
    queue(ActionType::activateFiles, 803);
    CatalogTestAccess::operationsForTests(catalog).actionActivateFileset = [](uint, bool, uint) { return static_cast<Code>(8); };
    catalog.processWorklist();
    EXPECT_FALSE(CatalogTestAccess::hasLoggedOut(catalog));
    EXPECT_EQ(shutdowns(), 0);
}

TEST_F(CatalogReboot, StalledInstallationIsReleasedOnlyAfterMoreThanTheStallTime)
{
    hold(804, 3);
    CatalogTestAccess::rebootingFilesets(catalog).insert(804);
    queue(ActionType::activateFiles, 804, kNow + 30);
    CatalogTestAccess::hasLoggedOut(catalog) = true;
    CatalogTestAccess::rebootInstallStartedByUser(catalog) = true;
    CatalogTestAccess::loggedOutTime(catalog) = kNow - HX::Catalog::kRebootInstallStallSeconds;
    ASSERT_TRUE(catalog.hasPendingRebootInstallWork());
    catalog.releaseUserIfRebootInstallStopped(false);
    EXPECT_TRUE(CatalogTestAccess::hasLoggedOut(catalog));
    CatalogTestAccess::loggedOutTime(catalog) -= 1;
    catalog.releaseUserIfRebootInstallStopped(false);
    EXPECT_FALSE(CatalogTestAccess::hasLoggedOut(catalog));
}

TEST_F(CatalogReboot, NothingLeftToInstallReleasesAUserWhoStartedIt)
{
    CatalogTestAccess::rebootingFilesets(catalog).insert(805);
    CatalogTestAccess::hasLoggedOut(catalog) = true;
    CatalogTestAccess::rebootInstallStartedByUser(catalog) = true;
    // A passive action of the restart revision is no installation work.
    queue(ActionType::makeFilesPassive, 805);
    EXPECT_FALSE(catalog.isRebootInstallAction(CatalogTestAccess::worklist(catalog).first()));
    // Neither is the activation of a revision not held.
    queue(ActionType::activateFiles, 805);
    EXPECT_FALSE(catalog.hasPendingRebootInstallWork());
    catalog.releaseUserIfRebootInstallStopped(false);
    EXPECT_FALSE(CatalogTestAccess::hasLoggedOut(catalog));
}

TEST_F(CatalogReboot, SmallestDeadlineCountsAStoredZeroAsNow)
{
    using Max = std::numeric_limits<std::int64_t>;
    EXPECT_EQ(catalog.getSmallestRebootDeadlineTime(kSoftReboot), Max::max());
    hold(806, 3)->rebootDeadline = 0;
    CatalogTestAccess::rebootingFilesets(catalog).insert(806);
    EXPECT_EQ(catalog.getSmallestRebootDeadlineTime(kSoftReboot), 0);
    hold(807, 3)->rebootDeadline = kNow - 5;
    CatalogTestAccess::rebootingFilesets(catalog).insert(807);
    EXPECT_EQ(catalog.getSmallestRebootDeadlineTime(kSoftReboot), kNow - 5);
    // Hard restarts are counted apart.
    EXPECT_EQ(catalog.getSmallestRebootDeadlineTime(kHardReboot), Max::max());
    hold(808, 3, 0, {{QStringLiteral("rebootOption"), 1}})->rebootDeadline = kNow + 50;
    CatalogTestAccess::rebootingFilesets(catalog).insert(808);
    EXPECT_EQ(catalog.getSmallestRebootDeadlineTime(kHardReboot), kNow + 50);
}

TEST_F(CatalogReboot, UpgradeMarkerSetsTheRequirementOnceAndIsClearedByARebootOrItsAbsence)
{
    prefs()->upgradeRebootSoftDeadlineHours = 0;
    prefs()->upgradeRebootForcedDeadlineHours = 96;
    hxtest::FakeKernelQueries kernel;
    kernel.boot = kNow - 1000;
    writeMarker(kNow - 100);
    hxtest::LogFile log;
    catalog.refreshUpgradeRebootState(markerPath());
    catalog.refreshUpgradeRebootState(markerPath());
    EXPECT_TRUE(CatalogTestAccess::upgradeReboot(catalog).required);
    EXPECT_EQ(CatalogTestAccess::upgradeReboot(catalog).version, QStringLiteral("9.1.0"));
    EXPECT_EQ(CatalogTestAccess::upgradeReboot(catalog).softDeadline, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(CatalogTestAccess::upgradeReboot(catalog).forcedDeadline, kNow - 100 + 96 * 3600);
    EXPECT_EQ(log.containing(QStringLiteral("Client upgrade to 9.1.0 needs a reboot (new daemon)")).size(), 1);
    EXPECT_EQ(catalog.getSmallestRebootDeadlineTime(kHardReboot), kNow - 100 + 96 * 3600);

    kernel.boot = kNow - 50; // booted after the marker was written
    catalog.refreshUpgradeRebootState(markerPath());
    EXPECT_FALSE(CatalogTestAccess::upgradeReboot(catalog).required);
    EXPECT_EQ(log.containing(QStringLiteral("Machine has rebooted since the upgrade to 9.1.0")).size(), 1);

    writeMarker(kNow, false);
    catalog.refreshUpgradeRebootState(markerPath());
    EXPECT_FALSE(CatalogTestAccess::upgradeReboot(catalog).required);
    writeMarker(kNow);
    catalog.refreshUpgradeRebootState(markerPath());
    ASSERT_TRUE(CatalogTestAccess::upgradeReboot(catalog).required);
    QFile::remove(markerPath());
    catalog.refreshUpgradeRebootState(markerPath());
    EXPECT_FALSE(CatalogTestAccess::upgradeReboot(catalog).required);
    EXPECT_EQ(log.containing(QStringLiteral("Client upgrade reboot requirement withdrawn")).size(), 1);
}

TEST_F(CatalogReboot, StartInstallationBringsRestartActionsForwardButNotBeforeTheirFirstTime)
{
    CatalogTestAccess::rebootingFilesets(catalog).insert(809);
    const auto later = queue(ActionType::activateFiles, 809, kNow + 500);
    later->initialTime = kNow - 100;
    const auto notYet = queue(ActionType::downloadFiles, 809, kNow + 900);
    notYet->initialTime = kNow + 300;
    const auto other = queue(ActionType::activateFiles, 810, kNow + 500);
    other->initialTime = kNow - 100;
    catalog.bringRebootInstallActionsForward();
    EXPECT_EQ(later->time, kNow);
    EXPECT_EQ(notYet->time, kNow + 300);
    EXPECT_EQ(other->time, kNow + 500);
}

TEST_F(CatalogReboot, RebootModeFollowsTheFlagAndTheOption)
{
    PListDocument properties;
    EXPECT_EQ(HX::Catalog::rebootMode(properties), 0);
    properties.insert(QStringLiteral("reboot"), true);
    EXPECT_EQ(HX::Catalog::rebootMode(properties), 1);
    properties.insert(QStringLiteral("rebootOption"), 1);
    EXPECT_EQ(HX::Catalog::rebootMode(properties), 2);
}

} // namespace
