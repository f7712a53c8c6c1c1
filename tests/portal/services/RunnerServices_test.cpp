// The portal's services over the runner's channels: the install lock, and the running
// applications with their ignore list, parsing, order, icon cache, polling and quitting.
#include "portal/src/services/DesktopInstallLockService.h"
#include "portal/src/services/DesktopRunningApplicationsService.h"
#include "portal/src/services/IgnoredApplications.h"

#include "support/FakeRunner.h"
#include "support/LogCapture.h"
#include "support/PortalTestEnvironment.h"

#include "core/foundation/SystemRoot.h"

#include <gtest/gtest.h>

namespace {

using portaltest::waitUntil;

TEST(InstallLock, ForwardsLockAndUnlockAndSwallowsRunnerFailures)
{
    MethodChannelMessenger messenger;
    portaltest::FakeRunner runner(messenger);
    portaltest::LogCapture log;
    DesktopInstallLockService service(messenger);
    runner.script(KioskChannels::kInstallLock, "lock", MethodReply::value());
    bool locked = false;
    service.lock([&](const Outcome<NoValue>& done) { locked = done.ok(); });
    EXPECT_TRUE(service.locked());   // before the answer
    ASSERT_TRUE(waitUntil([&] { return locked; }));

    // "unlock" unscripted: not implemented, a warning, and the caller carries on.
    bool unlocked = false;
    service.unlock([&](const Outcome<NoValue>& done) { unlocked = done.ok(); });
    EXPECT_FALSE(service.locked());
    ASSERT_TRUE(waitUntil([&] { return unlocked; }));
    EXPECT_TRUE(log.contains("[installLock] unlock is not implemented by this runner")) << log.lines().join("\n").toStdString();

    runner.script(KioskChannels::kInstallLock, "lock", MethodReply::error("busy", "window gone"));
    locked = false;
    service.lock([&](const Outcome<NoValue>& done) { locked = done.ok(); });
    ASSERT_TRUE(waitUntil([&] { return locked; }));
    EXPECT_TRUE(log.contains("[installLock] lock failed: busy window gone")) << log.lines().join("\n").toStdString();
    EXPECT_EQ(runner.calls(KioskChannels::kInstallLock).size(), 3);
    EXPECT_FALSE(runner.calls(KioskChannels::kInstallLock).first().arguments.isValid());
}

TEST(IgnoredApplications, SettingsFile)
{
    struct Row {
        const char* name;
        const char* text;
        QStringList ignored;
    };
    const Row rows[] = {
        {"before any header", "ignoredApplications = com.a, com.b\n", {"com.a", "com.b"}},
        {"other section only", "[Other]\nignoredApplications=com.a\n", {}},
        {"capitals", "[GENERAL]\r\nIGNOREDAPPLICATIONS=com.a\r\n", {"com.a"}},
        {"quoted commas", "[General]\nignoredApplications=\"com.a,x\", com.b ,, \"com.c\"\n", {"com.a,x", "com.b", "com.c"}},
        {"first line counts", "[general]\nignoredApplications=com.a\nignoredApplications=com.b\n", {"com.a"}},
        {"after another section", "[general]\n[x]\nignoredApplications=com.a\n", {}},
        {"old mac line breaks", "[general]\rother=1\rignoredApplications=com.z\r", {"com.z"}},
        {"line without equals", "[general]\nignoredApplications\n", {}},
    };
    for (const Row& row : rows) {
        const QString path = portaltest::tempPath("settings.ini");
        portaltest::writeFile(path, row.text);
        EXPECT_EQ(IgnoredApplications::readIgnoredApplications(path), row.ignored) << row.name;
    }
    EXPECT_EQ(IgnoredApplications::readIgnoredApplications(portaltest::tempPath("missing.ini")), QStringList{});
}

class RunningApplications : public ::testing::Test {
protected:
    void SetUp() override
    {
        DesktopRunningApplicationsService::pollingPeriodMs() = 3600 * 1000;
        runner.script(KioskChannels::kRunningApplications, "getApplicationIcon", MethodReply::value(QByteArray("PNG")));
    }
    void TearDown() override { DesktopRunningApplicationsService::pollingPeriodMs() = 3000; }

    void list(const QVariantList& entries)
    {
        runner.script(KioskChannels::kRunningApplications, "listRunningApplications", MethodReply::value(entries));
    }
    static QVariantMap app(QVariant pid, QVariant name, QVariant iconId = QVariant())
    {
        QVariantMap map{{"pid", pid}, {"name", name}};
        if (iconId.isValid())
            map.insert("iconId", iconId);
        return map;
    }
    static QStringList names(const QList<RunningApplication>& apps)
    {
        QStringList out;
        for (const auto& a : apps)
            out << a.name;
        return out;
    }

    MethodChannelMessenger messenger;
    portaltest::FakeRunner runner{messenger};
    QString settings = HX::systemPath(IgnoredApplications::kSettingsPath);
    DesktopRunningApplicationsService service{messenger};
    portaltest::LogCapture log;
};

TEST_F(RunningApplications, ListSortedParsedAndFiltered)
{
    portaltest::writeFile(settings, "[General]\nignoredApplications=com.hidden\n");
    list({app(3, "beta", "com.beta"), app(1, "Alpha"), app(2, "alpha2", "com.alpha2"), app("4", "pid as text"),
          app(5, ""), app(6, QVariant()), QVariant("not a map"), app(7, "Hidden", "com.hidden")});
    QList<QList<RunningApplication>> lists;
    auto subscription = service.applications([&](const QList<RunningApplication>& l) { lists << l; });
    ASSERT_TRUE(waitUntil([&] { return !lists.isEmpty(); }));
    EXPECT_EQ(names(lists.first()), (QStringList{"Alpha", "alpha2", "beta"}));
    EXPECT_EQ(lists.first().at(0).icon, std::nullopt);
    EXPECT_EQ(lists.first().at(1).icon, QByteArray("PNG"));
    EXPECT_EQ(log.count("[runningApps] Ignoring malformed running application entry: "), 3) << log.lines().join("\n").toStdString();
    EXPECT_TRUE(log.contains(R"(entry: {"name":"pid as text","pid":"4"})")) << log.lines().join("\n").toStdString();
    // One icon fetch per bundle identifier, also for the ignored one (fetched before the filter).
    EXPECT_EQ(runner.calls(KioskChannels::kRunningApplications, "getApplicationIcon").size(), 3);
    EXPECT_EQ(runner.calls(KioskChannels::kRunningApplications, "getApplicationIcon").first().arguments,
              QVariant(QVariantMap{{"iconId", "com.beta"}}));
}

TEST_F(RunningApplications, PollsWhileListenedAndReadsTheIgnoreListEachTime)
{
    DesktopRunningApplicationsService::pollingPeriodMs() = 30;
    DesktopRunningApplicationsService polled(messenger);
    list({app(1, "Alpha", "com.alpha"), app(2, "Beta", "com.beta")});
    QList<QStringList> seen;
    auto subscription = polled.applications([&](const QList<RunningApplication>& l) { seen << names(l); });
    EXPECT_TRUE(polled.polling());
    ASSERT_TRUE(waitUntil([&] { return !seen.isEmpty(); }));
    EXPECT_EQ(seen.first(), (QStringList{"Alpha", "Beta"}));
    portaltest::writeFile(settings, "ignoredApplications=com.beta\n");
    ASSERT_TRUE(waitUntil([&] { return seen.last() == QStringList{"Alpha"}; }));
    // The icons were fetched once each, however many polls ran.
    EXPECT_EQ(runner.calls(KioskChannels::kRunningApplications, "getApplicationIcon").size(), 2);
    subscription->cancel();
    EXPECT_FALSE(polled.polling());
}

TEST_F(RunningApplications, FailedIconIsCachedAsNone)
{
    runner.script(KioskChannels::kRunningApplications, "getApplicationIcon", MethodReply::error("badArguments", "Missing iconId"));
    list({app(1, "Alpha", "com.alpha")});
    QList<QList<RunningApplication>> lists;
    auto subscription = service.applications([&](const QList<RunningApplication>& l) { lists << l; });
    ASSERT_TRUE(waitUntil([&] { return !lists.isEmpty(); }));
    EXPECT_EQ(lists.first().first().icon, std::nullopt);
    EXPECT_TRUE(log.contains("[runningApps] Failed to get the icon of com.alpha"));
    subscription->cancel();
    subscription = service.applications([&](const QList<RunningApplication>& l) { lists << l; });
    ASSERT_TRUE(waitUntil([&] { return lists.size() == 2; }));
    EXPECT_EQ(runner.calls(KioskChannels::kRunningApplications, "getApplicationIcon").size(), 1);
}

TEST_F(RunningApplications, ListingFailureTravelsOnTheStream)
{
    int errors = 0;
    auto subscription = service.applications([](const QList<RunningApplication>&) {}, [&](std::exception_ptr) { ++errors; });
    ASSERT_TRUE(waitUntil([&] { return errors == 1; }));
    EXPECT_TRUE(log.contains("[runningApps] Failed to list running applications"));
}

TEST_F(RunningApplications, QuitAllQuitsInListOrder)
{
    list({app(3, "beta"), app(1, "Alpha")});
    runner.script(KioskChannels::kRunningApplications, "quitApplication", MethodReply::value(true));
    bool done = false;
    service.quitAll([&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    const auto calls = runner.calls(KioskChannels::kRunningApplications, "quitApplication");
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls.at(0).arguments, QVariant(QVariantMap{{"pid", qint64(1)}}));
    EXPECT_EQ(calls.at(1).arguments, QVariant(QVariantMap{{"pid", qint64(3)}}));

    runner.script(KioskChannels::kRunningApplications, "quitApplication", MethodReply::error("failed", "no"));
    done = false;
    service.quit(RunningApplication{9, "Stubborn", std::nullopt, std::nullopt}, [&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_TRUE(log.contains("[runningApps] Failed to quit Stubborn"));

    runner.script(KioskChannels::kRunningApplications, "listRunningApplications", MethodReply::notImplemented());
    done = false;
    service.quitAll([&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_TRUE(log.contains("[runningApps] Failed to quit all applications"));
}

TEST(RunningApplicationRecord, IconTakesNoPartInEquality)
{
    const RunningApplication a{1, "A", QString("com.a"), QByteArray("x")};
    const RunningApplication b{1, "A", QString("com.a"), std::nullopt};
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_FALSE(a == (RunningApplication{1, "A", std::nullopt, std::nullopt}));
}

} // namespace
