// The window's set-up and the native and fast-user-switch channels; the delegate's
// single-instance rule and reopen handling.
#include "portal-runner/src/AppDelegate.h"
#include "portal-runner/src/GeneratedPluginRegistrant.h"
#include "portal-runner/src/MainWindow.h"
#include "portal-runner/src/QtTrayFacility.h"

#include "support/PortalTestEnvironment.h"
#include "support/RunnerFakes.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

using namespace runnertest;

class Window : public ::testing::Test {
protected:
    void SetUp() override
    {
        mainWindow = std::make_unique<MainWindow>(fixture.services);
        mainWindow->awakeFromNib(registry, [this] { return &portalWindow; });
    }
    void TearDown() override { mainWindow.reset(); }

    RunnerFixture fixture;
    DependencyContainer container;
    PluginRegistry registry{container};
    FakeNativeWindow portalWindow;
    std::unique_ptr<MainWindow> mainWindow;
};

TEST_F(Window, EveryChannelHasItsRunnerSideAndTheFastUserSwitchOneNone)
{
    using Side = MethodChannelMessenger::Side;
    for (const QString& channel : {KioskChannels::kNative, KioskChannels::kRunningApplications,
                                   KioskChannels::kInstallLock, KioskChannels::kAppUsage})
        EXPECT_TRUE(fixture.messenger.hasHandler(Side::Runner, channel)) << channel.toStdString();
    EXPECT_FALSE(fixture.messenger.hasHandler(Side::Runner, KioskChannels::kFastUserSwitch));
    EXPECT_EQ(fixture.call(KioskChannels::kFastUserSwitch, "activate").kind(), MethodReply::Kind::NotImplemented);
    EXPECT_EQ(mainWindow->window(), &portalWindow);
    ASSERT_NE(mainWindow->installLock(), nullptr);
    ASSERT_NE(mainWindow->appUsageMonitor(), nullptr);
    EXPECT_TRUE(mainWindow->canBecomeKey());

    // The lock works on the portal's window.
    ASSERT_TRUE(fixture.call(KioskChannels::kInstallLock, "lock").isValue());
    EXPECT_EQ(portalWindow.m_level, 1001);
    ASSERT_TRUE(fixture.call(KioskChannels::kInstallLock, "unlock").isValue());
    EXPECT_EQ(portalWindow.m_level, 0);
}

TEST_F(Window, TheNativeChannel)
{
    const MethodReply user = fixture.call(KioskChannels::kNative, "getLoggedInUserName");
    ASSERT_TRUE(user.isValue());
    EXPECT_EQ(user.result().metaType().id(), QMetaType::QString);
    EXPECT_FALSE(user.result().toString().isEmpty());

    // Interfaces as the kernel lists them, below the test's system root.
    const QString net = portaltest::rootPath("/sys/class/net");
    portaltest::writeFile(net + "/en0/type", "1\n");
    portaltest::writeFile(net + "/wlan0/type", "1\n");
    QDir().mkpath(net + "/wlan0/wireless");
    portaltest::writeFile(net + "/lo/type", "772\n");
    portaltest::writeFile(net + "/tun0/type", "65534\n");
    struct Case {
        const char* name;
        QVariant argument;
        QVariant expected;
    };
    const Case cases[] = {
        {"ethernet", QVariant("en0"), QVariant("Ethernet")},
        {"wireless", QVariant("wlan0"), QVariant("Wi-Fi")},
        {"loopback is not listed", QVariant("lo"), QVariant()},
        {"no display name", QVariant("tun0"), QVariant()},
        {"unknown", QVariant("en9"), QVariant()},
        {"not exact", QVariant("EN0"), QVariant()},
        {"wrapped in a map", QVariant(QVariantMap{{"name", "en0"}}), QVariant()},
        {"a number", QVariant(0), QVariant()},
        {"nothing", QVariant(), QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MethodReply reply = fixture.call(KioskChannels::kNative, "getNetworkInterfaceDisplayName", c.argument);
        ASSERT_TRUE(reply.isValue());
        EXPECT_EQ(reply.result(), c.expected);
    }
    // No list at all.
    QDir(net).removeRecursively();
    EXPECT_EQ(fixture.call(KioskChannels::kNative, "getNetworkInterfaceDisplayName", "en0").result(), QVariant());

    // The portal's own method is not the runner's.
    EXPECT_EQ(fixture.call(KioskChannels::kNative, "showMainWindow").kind(), MethodReply::Kind::NotImplemented);
}

TEST_F(Window, AnotherInstancesRequestAndSessionSwitchesReachThePortal)
{
    fixture.notifications.deliver("com.halvex.river2.showWindow");
    const auto shows = fixture.portalCalls(KioskChannels::kNative, "showMainWindow");
    ASSERT_EQ(shows.size(), 1);
    EXPECT_FALSE(shows.first().arguments.isValid());

    fixture.sessionMonitor.resign();
    fixture.sessionMonitor.becomeActive();
    const auto switches = fixture.portalCalls(KioskChannels::kFastUserSwitch);
    ASSERT_EQ(switches.size(), 2);
    EXPECT_EQ(switches.at(0).method, "deactivate");
    EXPECT_EQ(switches.at(1).method, "activate");
    EXPECT_FALSE(switches.at(0).arguments.isValid());

    // A portal without handlers, or one that fails, changes nothing for the runner.
    fixture.messenger.setHandler(MethodChannelMessenger::Side::Portal, KioskChannels::kFastUserSwitch, {});
    fixture.messenger.setHandler(MethodChannelMessenger::Side::Portal, KioskChannels::kNative,
                                 [](const QString&, const QVariant&, const MethodChannelMessenger::ReplyCallback& r) {
                                     r(MethodReply::error("broken"));
                                 });
    fixture.sessionMonitor.resign();
    fixture.notifications.deliver("com.halvex.river2.showWindow");
    EXPECT_TRUE(fixture.call(KioskChannels::kNative, "getLoggedInUserName").isValue());
}

TEST_F(Window, ThePlugInsAreRegisteredInOrderAndTheTrayReachesThePortal)
{
    EXPECT_EQ(registry.registeredPlugins(),
              (QStringList{"LocalNotificationsPlugin", "GeolocationPlugin", "ManagedAppConfigurationPlugin",
                           "PackageInfoPlugin", "ScreenInfoPlugin", "SharedPreferencesPlugin", "TrayIconPlugin",
                           "UrlOpeningPlugin", "WindowManagementPlugin"}));
    auto* tray = dynamic_cast<QtTrayFacility*>(container.get<TrayFacility>());
    ASSERT_NE(tray, nullptr);
    tray->setToolTip("Halvex Kiosk");
    EXPECT_EQ(tray->toolTip(), "Halvex Kiosk");
    tray->destroy();
    EXPECT_FALSE(tray->isShown());
}

TEST(WindowSetUp, TheHandlersExistBeforeThePortalStarts)
{
    RunnerFixture fixture;
    DependencyContainer container;
    PluginRegistry registry{container};
    MainWindow mainWindow(fixture.services);
    QStringList seenAtStart;
    mainWindow.awakeFromNib(registry, [&]() -> Kiosk::NativeWindow* {
        for (const QString& channel : {KioskChannels::kNative, KioskChannels::kRunningApplications,
                                       KioskChannels::kInstallLock, KioskChannels::kAppUsage}) {
            if (fixture.messenger.hasHandler(MethodChannelMessenger::Side::Runner, channel))
                seenAtStart.append(channel);
        }
        EXPECT_NE(container.get<TrayFacility>(), nullptr);
        return nullptr; // the portal made no window
    });
    EXPECT_EQ(seenAtStart.size(), 4);
    EXPECT_EQ(mainWindow.window(), nullptr);
    ASSERT_TRUE(fixture.call(KioskChannels::kInstallLock, "lock").isValue());
    EXPECT_FALSE(mainWindow.installLock()->isLocked());
}

TEST(WindowSetUp, AnotherInstancesRequestWhileThePortalStartsShowsTheWindowOnceItHasStarted)
{
    RunnerFixture fixture;
    DependencyContainer container;
    PluginRegistry registry{container};
    MainWindow mainWindow(fixture.services);
    FakeNativeWindow portalWindow;
    int shows = 0;
    mainWindow.awakeFromNib(registry, [&]() -> Kiosk::NativeWindow* {
        // The portal answers on the native channel only at the end of its start; the request of
        // a second copy comes before that.
        fixture.messenger.setHandler(MethodChannelMessenger::Side::Portal, KioskChannels::kNative, {});
        fixture.notifications.deliver("com.halvex.river2.showWindow");
        fixture.messenger.setHandler(MethodChannelMessenger::Side::Portal, KioskChannels::kNative,
                                     [&](const QString& method, const QVariant&,
                                         const MethodChannelMessenger::ReplyCallback& reply) {
                                         shows += method == "showMainWindow";
                                         reply(MethodReply::value());
                                     });
        EXPECT_EQ(shows, 0);
        return &portalWindow;
    });
    EXPECT_EQ(shows, 1);

    // Once started, each request goes straight on; none is kept for later.
    fixture.notifications.deliver("com.halvex.river2.showWindow");
    EXPECT_EQ(shows, 2);
}

struct InstanceCase {
    const char* name;
    int instances;
    QStringList arguments;
    bool quits;
};

TEST(Delegate, ASecondInstanceHandsOverAndQuitsUnlessItVerifies)
{
    const InstanceCase cases[] = {
        {"alone", 1, {}, false},
        {"second", 2, {}, true},
        {"third", 3, {"--silent"}, true},
        {"second verifying", 2, {"--verify"}, false},
        {"second verifying, short form, later", 2, {"--silent", "-verify"}, false},
        {"not a whole argument", 2, {"--verify=yes"}, true},
    };
    for (const InstanceCase& c : cases) {
        SCOPED_TRACE(c.name);
        RunnerFixture fixture;
        for (int i = 0; i < c.instances; ++i)
            fixture.workspace.running.append(app(100 + i, "com.halvex.river2", "Halvex Kiosk"));
        fixture.workspace.running.append(app(300, "org.example.Editor", "Editor"));
        fixture.application.m_arguments.append(c.arguments);
        AppDelegate delegate(fixture.services);
        delegate.applicationWillFinishLaunching();
        EXPECT_EQ(delegate.terminationRequested(), c.quits);
        EXPECT_EQ(fixture.application.terminateRequests, c.quits ? 1 : 0);
        EXPECT_EQ(fixture.notifications.posted,
                  c.quits ? QStringList{"com.halvex.river2.showWindow"} : QStringList{});
        EXPECT_EQ(fixture.logLines(),
                  c.quits ? QStringList{"[Halvex Kiosk] Another instance is running, quitting"} : QStringList{});
    }
}

TEST(Delegate, TheFirstReopenIsSwallowedLaterOnesBringEveryWindowBack)
{
    RunnerFixture fixture;
    FakeNativeWindow first, second;
    second.m_visible = true;
    fixture.application.m_windows = {&first, &second};
    AppDelegate delegate(fixture.services);
    EXPECT_FALSE(delegate.started());
    EXPECT_FALSE(delegate.applicationShouldHandleReopen(false));
    EXPECT_TRUE(delegate.started());
    EXPECT_FALSE(first.m_visible);
    EXPECT_EQ(fixture.application.activations, 0);

    EXPECT_TRUE(delegate.applicationShouldHandleReopen(true)); // something shows: nothing to do
    EXPECT_FALSE(first.m_visible);

    EXPECT_TRUE(delegate.applicationShouldHandleReopen(false));
    EXPECT_TRUE(first.m_visible);
    EXPECT_EQ(first.keyAndFront, 1);
    EXPECT_EQ(second.keyAndFront, 1);
    EXPECT_EQ(fixture.application.activations, 2);

    EXPECT_FALSE(delegate.applicationShouldTerminateAfterLastWindowClosed());
    EXPECT_TRUE(delegate.applicationSupportsSecureRestorableState());
    EXPECT_EQ(delegate.logTag(), "Halvex Kiosk");
}

} // namespace
