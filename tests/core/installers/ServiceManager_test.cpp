#include "core/foundation/ProcessFlags.h"
#include "core/installers/ServiceManager.h"
#include "core/platform/ServiceControl.h"
#include "support/FakeProcessLauncher.h"
#include "support/FakeServiceControl.h"
#include "support/LogFile.h"

#include <gtest/gtest.h>

namespace {

using hxtest::FakeServiceControl;

const QString kHelper = QStringLiteral("com.halvex.hxcld-upgrader");
const QString kOther = QStringLiteral("com.halvex.other");

class ServiceManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ServiceManager::setUnitTestShortcutForTests(false);
        ServiceManager::setPausesForTests(std::chrono::milliseconds(0), std::chrono::milliseconds(1));
    }
    void TearDown() override
    {
        ServiceManager::setUnitTestShortcutForTests(std::nullopt);
        ServiceManager::setPausesForTests(std::nullopt, std::nullopt);
    }
    FakeServiceControl control;
};

TEST_F(ServiceManagerTest, StopUnloadsOnlyWhatRuns)
{
    control.setRunning(kHelper, true);
    hxtest::LogFile log;
    EXPECT_TRUE(ServiceManager({kHelper, kOther}).stopServices());
    EXPECT_EQ(control.commands(), QStringList({"query " + kHelper, "unload " + kHelper, "query " + kOther}));
    EXPECT_EQ(log.containing(QStringLiteral("Service com.halvex.other already stopped")).size(), 1);
    EXPECT_EQ(log.containing(QStringLiteral("All services stopped successfully")).size(), 1);
}

TEST_F(ServiceManagerTest, HungUnloadIsRetriedInTheNextPass)
{
    control.setRunning(kHelper, true);
    control.script(QStringLiteral("unload"), kHelper, {FakeServiceControl::hung(), FakeServiceControl::exited(0)});
    hxtest::LogFile log;
    // A finished unload counts as stopped whatever the service does next.
    EXPECT_TRUE(ServiceManager({kHelper}).stopServices());
    EXPECT_EQ(control.commands().count("unload " + kHelper), 2);
    EXPECT_EQ(log.containing(QStringLiteral("Timeout unloading service: com.halvex.hxcld-upgrader")).size(), 1);
    EXPECT_EQ(log.containing(QStringLiteral("Not all services stopped, waiting 0s before retry 1")).size(), 1);
    EXPECT_TRUE(log.containing(QStringLiteral("Failed to stop all services")).isEmpty());
}

TEST_F(ServiceManagerTest, StartFallsBackFromKickstartToLoadToStart)
{
    const struct {
        const char* name;
        QList<HX::ServiceCommandResult> kickstart, load, start;
        QStringList commands;
        bool loadLineLogged;
    } cases[] = {
        {"kickstart works", {FakeServiceControl::exited(0)}, {}, {}, {"kickstart"}, false},
        {"load works", {FakeServiceControl::exited(3)}, {FakeServiceControl::exited(0)}, {}, {"kickstart", "load"}, false},
        {"already loaded",
         {FakeServiceControl::exited(3)},
         {FakeServiceControl::exited(37, "service already loaded")},
         {FakeServiceControl::exited(0)},
         {"kickstart", "load", "start"},
         false},
        {"other load error",
         {FakeServiceControl::exited(3)},
         {FakeServiceControl::exited(5, "no such file")},
         {FakeServiceControl::exited(0)},
         {"kickstart", "load", "start"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeServiceControl local;
        if (!c.kickstart.isEmpty())
            local.script(QStringLiteral("kickstart"), kHelper, c.kickstart);
        if (!c.load.isEmpty())
            local.script(QStringLiteral("load"), kHelper, c.load);
        if (!c.start.isEmpty())
            local.script(QStringLiteral("start"), kHelper, c.start);
        hxtest::LogFile log(101, QString::fromUtf8(c.name) + QStringLiteral(".log"));
        EXPECT_TRUE(ServiceManager({kHelper}).startServices());
        QStringList expected{"query " + kHelper};
        for (const QString& op : c.commands)
            expected.append(op + ' ' + kHelper);
        EXPECT_EQ(local.commands(), expected);
        EXPECT_EQ(log.containing(QStringLiteral("load attempt returned")).size(), c.loadLineLogged ? 1 : 0);
    }
}

TEST_F(ServiceManagerTest, FirstFailedStartEndsEachPass)
{
    control.script(QStringLiteral("kickstart"), kHelper, {FakeServiceControl::exited(1)});
    control.script(QStringLiteral("load"), kHelper, {FakeServiceControl::exited(1)});
    control.script(QStringLiteral("start"), kHelper, {FakeServiceControl::exited(3, "denied")});
    hxtest::LogFile log;
    EXPECT_FALSE(ServiceManager({kHelper, kOther}).startServices());
    EXPECT_EQ(control.commands().count("start " + kHelper), 3);
    EXPECT_EQ(control.commands().filter(kOther).size(), 0);
    EXPECT_EQ(log.containing(QStringLiteral("launchctl start returned non-zero exit code 3 for "
                                            "com.halvex.hxcld-upgrader: denied"))
                  .size(),
              3);
    EXPECT_EQ(log.containing(QStringLiteral("before retry 2")).size(), 1);
}

TEST_F(ServiceManagerTest, ShutdownEndsThePassesEarly)
{
    control.script(QStringLiteral("kickstart"), kHelper, {FakeServiceControl::exited(1)});
    control.script(QStringLiteral("load"), kHelper, {FakeServiceControl::exited(1)});
    control.script(QStringLiteral("start"), kHelper, {FakeServiceControl::exited(1)});
    // Pauses long enough that only the shutdown can end them.
    ServiceManager::setPausesForTests(std::chrono::milliseconds(0), std::chrono::hours(1));
    setShutdownRequested();
    EXPECT_FALSE(ServiceManager({kHelper}).startServices());
    EXPECT_EQ(control.commands().count("start " + kHelper), 1);
}

TEST_F(ServiceManagerTest, VerifyAndRestart)
{
    control.setRunning(kHelper, true);
    ServiceManager manager({kHelper, kOther});
    EXPECT_FALSE(manager.verifyAllServicesState(ServiceManager::Running));
    control.setRunning(kOther, true);
    EXPECT_TRUE(manager.verifyAllServicesState(ServiceManager::Running));
    EXPECT_FALSE(manager.verifyAllServicesState(ServiceManager::Stopped));
    EXPECT_TRUE(manager.restartServices());
    EXPECT_TRUE(control.isRunning(kHelper));
    EXPECT_TRUE(control.commands().contains("unload " + kOther));
    EXPECT_FALSE(ServiceManager({}).stopServices());
    EXPECT_FALSE(ServiceManager({}).verifyAllServicesState(ServiceManager::Running));
}

TEST(ServiceManagerUnitTestMode, StopAndStartRunNothingButVerifyAsks)
{
    FakeServiceControl control;
    ServiceManager manager({kHelper});
    EXPECT_TRUE(manager.stopServices());
    EXPECT_TRUE(manager.startServices());
    EXPECT_TRUE(control.commands().isEmpty());
    manager.verifyAllServicesState(ServiceManager::Stopped);
    EXPECT_EQ(control.commands(), QStringList{"query " + kHelper});
}

TEST(SystemdServiceControlTest, ArgumentVectors)
{
    hxtest::FakeProcessLauncher launcher;
    launcher.setDefaultResult(hxtest::FakeProcessLauncher::exited({}, 0));
    launcher.setResult(QStringLiteral("/usr/bin/systemctl"), {"restart", kHelper + ".service"},
                       hxtest::FakeProcessLauncher::exited({}, 1, "unit not found"));
    HX::ServiceControl& control = HX::nativeServiceControl();
    EXPECT_TRUE(control.query(kHelper, 5000).succeeded());
    EXPECT_TRUE(control.unload(kHelper, 30000).succeeded());
    const HX::ServiceCommandResult kick = control.kickstart(kHelper, 30000);
    EXPECT_TRUE(kick.finished);
    EXPECT_EQ(kick.exitCode, 1);
    EXPECT_EQ(kick.standardError, QByteArray("unit not found"));
    EXPECT_TRUE(control.load(kHelper, 30000).succeeded());
    EXPECT_TRUE(control.start(kHelper, 30000).succeeded());

    const QString unit = kHelper + ".service";
    const QList<QStringList> expected{{"is-active", "--quiet", unit}, {"stop", unit}, {"restart", unit},
                                      {"enable", "--now", unit},       {"start", unit}};
    const QList<HX::ProcessRequest> calls = launcher.calls();
    ASSERT_EQ(calls.size(), expected.size());
    for (int i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].program, QStringLiteral("/usr/bin/systemctl"));
        EXPECT_EQ(calls[i].arguments, expected[i]);
        EXPECT_EQ(calls[i].timeoutMs, i == 0 ? 5000 : 30000);
    }

    launcher.setDefaultResult(hxtest::FakeProcessLauncher::timedOut());
    EXPECT_FALSE(control.query(kHelper, 5000).finished);
}

} // namespace
