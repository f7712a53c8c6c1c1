// The install lock over a fake application (screens, overlays, activation), window, workspace
// (Finder) and user defaults.
#include "portal-runner/src/InstallLock.h"

#include "support/PortalTestEnvironment.h"
#include "support/RunnerFakes.h"

#include <gtest/gtest.h>

namespace {

using namespace runnertest;

const Kiosk::Screen kLeft{QRectF(0, 0, 1440, 900), QRectF(0, 25, 1440, 835)};
const Kiosk::Screen kRight{QRectF(1440, 0, 1920, 1080), QRectF(1440, 0, 1920, 1080)};

class Lock : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixture.application.m_screens = {kLeft, kRight};
        fixture.application.m_mainScreen = kLeft;
        fixture.workspace.running = {app(7, "com.apple.finder", "Finder", "/System/Finder.app")};
        fixture.workspace.installed = {{"com.apple.finder", "/System/Finder.app"}};
        auto* appMenu = new Kiosk::Menu("Halvex Kiosk");
        appMenu->addItem("About");
        quitItem = appMenu->addItem("Quit Halvex Kiosk", Kiosk::MenuItem::Action::Terminate, "q");
        fixture.application.mainMenu().addItem("Halvex Kiosk")->setSubmenu(appMenu);
        auto* fileMenu = new Kiosk::Menu("File");
        closeItem = fileMenu->addItem("Close", Kiosk::MenuItem::Action::None, "w");
        auto* deeper = new Kiosk::Menu("More");
        deepQuit = deeper->addItem("Quit now", Kiosk::MenuItem::Action::Terminate, "x");
        fileMenu->addItem("More")->setSubmenu(deeper);
        fixture.application.mainMenu().addItem("File")->setSubmenu(fileMenu);

        window.m_frame = QRectF(200, 150, 1024, 700);
        auto registered = InstallLock::registerChannel(fixture.services, &window);
        lock = registered.second;
    }
    void call(const char* method) { ASSERT_TRUE(fixture.call(KioskChannels::kInstallLock, method).isValue()); }

    RunnerFixture fixture;
    FakeNativeWindow window;
    std::shared_ptr<InstallLock> lock;
    Kiosk::MenuItem* quitItem = nullptr;
    Kiosk::MenuItem* closeItem = nullptr;
    Kiosk::MenuItem* deepQuit = nullptr;
};

TEST_F(Lock, LockCoversEveryScreenAndUnlockGivesEverythingBack)
{
    window.m_behavior = 4;
    window.m_level = 3;
    call("lock");
    ASSERT_TRUE(lock->isLocked());
    const auto saved = *lock->savedWindowState();
    EXPECT_EQ(saved.frame, QRectF(200, 150, 1024, 700));
    EXPECT_EQ(saved.styleMask, 15u);
    EXPECT_EQ(saved.level, 3);
    EXPECT_EQ(saved.collectionBehavior, 4u);
    EXPECT_TRUE(saved.isMovable);

    // The window: borderless above the overlays, on every space, fixed, covering its screen.
    EXPECT_EQ(window.m_styleMask, 0u);
    EXPECT_EQ(window.m_level, 1001);
    EXPECT_EQ(window.m_behavior, 337u);
    EXPECT_FALSE(window.m_movable);
    EXPECT_EQ(window.m_frame, kLeft.frame);
    EXPECT_GE(window.keyAndFront, 1);
    EXPECT_GE(window.frontRegardless, 1);
    EXPECT_EQ(fixture.application.m_options, 378u);
    EXPECT_GE(fixture.application.activations, 1);
    EXPECT_TRUE(lock->screensTimerActive());

    const auto overlays = fixture.application.liveOverlays();
    ASSERT_EQ(overlays.size(), 2);
    EXPECT_EQ(overlays.at(0).frame, kLeft.frame);
    EXPECT_EQ(overlays.at(1).frame, kRight.frame);
    for (const auto& overlay : overlays) {
        EXPECT_EQ(overlay.style.level, 1000);
        EXPECT_EQ(overlay.style.collectionBehavior, 337u);
        EXPECT_EQ(overlay.style.background, QColor::fromRgbF(0, 0, 0, 0.85f));
        EXPECT_TRUE(overlay.front);
    }
    EXPECT_EQ(fixture.logLines(), QStringList{"[InstallLock] 2 screen(s): {{0, 0}, {1440, 900}}, {{1440, 0}, {1920, 1080}}"});

    // Finder quit, remembered; quit shortcuts gone (also the one in a submenu), others kept.
    EXPECT_EQ(fixture.workspace.terminated, QList<qint32>{7});
    EXPECT_EQ(fixture.userDefaults.values.value("installLockQuitFinder"), true);
    EXPECT_EQ(quitItem->keyEquivalent(), "");
    EXPECT_EQ(deepQuit->keyEquivalent(), "");
    EXPECT_EQ(closeItem->keyEquivalent(), "w");

    call("unlock");
    EXPECT_FALSE(lock->isLocked());
    EXPECT_FALSE(lock->screensTimerActive());
    EXPECT_EQ(lock->overlayCount(), 0);
    for (const auto& record : fixture.application.overlays)
        EXPECT_TRUE(record->orderedOut);
    EXPECT_EQ(fixture.application.m_options, 0u);
    EXPECT_EQ(window.m_styleMask, 15u);
    EXPECT_EQ(window.m_level, 3);
    EXPECT_EQ(window.m_behavior, 4u);
    EXPECT_TRUE(window.m_movable);
    EXPECT_EQ(window.m_frame, QRectF(200, 150, 1024, 700));
    EXPECT_EQ(window.centred, 0);
    EXPECT_EQ(quitItem->keyEquivalent(), "q");
    EXPECT_EQ(deepQuit->keyEquivalent(), "x");
    // Finder had been quit (the fake took it off the list): started again, in the back.
    EXPECT_EQ(fixture.workspace.opened, (QList<std::pair<QString, bool>>{{"/System/Finder.app", false}}));
    EXPECT_FALSE(fixture.userDefaults.values.contains("installLockQuitFinder"));

    // The observers went with the lock: screen changes and deactivation do nothing now.
    const int activations = fixture.application.activations;
    fixture.application.changeScreens({kLeft});
    fixture.application.resignActive();
    EXPECT_EQ(fixture.application.activations, activations);
    EXPECT_EQ(lock->overlayCount(), 0);
}

TEST_F(Lock, ASecondLockChangesNothingAndUnlockWithoutLockDoesNothing)
{
    call("unlock");
    EXPECT_TRUE(fixture.workspace.opened.isEmpty());
    EXPECT_EQ(window.frameChanges, 0);

    call("lock");
    const QRectF lockedFrame = window.m_frame;
    fixture.workspace.running = {app(8, "com.apple.finder", "Finder", "/System/Finder.app")};
    call("lock");
    EXPECT_EQ(fixture.workspace.terminated, QList<qint32>{7}); // not quit twice
    EXPECT_EQ(lock->savedWindowState()->frame, QRectF(200, 150, 1024, 700));
    EXPECT_EQ(window.m_frame, lockedFrame);
    EXPECT_EQ(fixture.application.overlays.size(), 2u);
    call("unlock");
    EXPECT_EQ(window.m_frame, QRectF(200, 150, 1024, 700));
    // Finder runs again already (pid 8): not started a second time.
    EXPECT_TRUE(fixture.workspace.opened.isEmpty());
    EXPECT_FALSE(fixture.userDefaults.values.contains("installLockQuitFinder"));
}

TEST_F(Lock, WithoutARunningFinderTheFlagStaysUnsetAndUnlockStartsNothing)
{
    fixture.workspace.running.clear();
    call("lock");
    EXPECT_TRUE(fixture.workspace.terminated.isEmpty());
    EXPECT_FALSE(fixture.userDefaults.values.contains("installLockQuitFinder"));
    call("unlock");
    EXPECT_TRUE(fixture.workspace.opened.isEmpty());
}

TEST_F(Lock, AFinderThatCannotBeFoundStaysClosedAndTheFlagIsGone)
{
    fixture.workspace.installed.clear();
    call("lock");
    call("unlock");
    EXPECT_TRUE(fixture.workspace.opened.isEmpty());
    EXPECT_FALSE(fixture.userDefaults.values.contains("installLockQuitFinder"));
}

TEST_F(Lock, AnUnpluggedScreenRebuildsTheOverlaysAndMovesTheWindow)
{
    // The window sits on the right-hand screen when the lock starts.
    window.m_frame = QRectF(2000, 100, 800, 600);
    call("lock");
    EXPECT_EQ(window.m_frame, kRight.frame);
    fixture.application.changeScreens({kLeft});
    const auto overlays = fixture.application.liveOverlays();
    ASSERT_EQ(overlays.size(), 1);
    EXPECT_EQ(overlays.at(0).frame, kLeft.frame);
    EXPECT_EQ(fixture.logLines().last(), "[InstallLock] 1 screen(s): {{0, 0}, {1440, 900}}");
    // Its centre lay on the removed screen: the main screen takes it.
    EXPECT_EQ(window.m_frame, kLeft.frame);

    // No main screen: the first screen.
    fixture.application.m_mainScreen.reset();
    const Kiosk::Screen other{QRectF(0, 0, 1280, 800), QRectF(0, 0, 1280, 800)};
    window.m_frame = QRectF(5000, 5000, 10, 10);
    fixture.application.changeScreens({other, kLeft});
    EXPECT_EQ(window.m_frame, other.frame);
    EXPECT_EQ(fixture.application.liveOverlays().size(), 2);

    // No screens at all: no overlays, the window is left where it is.
    window.m_frame = QRectF(5000, 5000, 10, 10);
    fixture.application.changeScreens({});
    EXPECT_EQ(fixture.application.liveOverlays().size(), 0);
    EXPECT_EQ(window.m_frame, QRectF(5000, 5000, 10, 10));
}

TEST_F(Lock, ARearrangedScreenMovesItsOverlay)
{
    call("lock");
    const Kiosk::Screen movedRight{QRectF(1440, -200, 1920, 1080), QRectF(1440, -200, 1920, 1080)};
    fixture.application.m_screens = {kLeft, movedRight};
    // The once-a-second check finds it as the notification would.
    lock->reconcileScreens();
    EXPECT_EQ(fixture.logLines().last(), "[InstallLock] moving an overlay to {{1440, -200}, {1920, 1080}}");
    EXPECT_EQ(fixture.logLines().size(), 2);
    const auto overlays = fixture.application.liveOverlays();
    ASSERT_EQ(overlays.size(), 2);
    EXPECT_EQ(overlays.at(1).frame, movedRight.frame);
    EXPECT_EQ(fixture.application.overlays.size(), 2u); // moved, not made again
    // Nothing changed: nothing logged.
    lock->reconcileScreens();
    EXPECT_EQ(fixture.logLines().size(), 2);
}

TEST_F(Lock, UnlockAfterTheWindowsScreenWentAwayCentresIt)
{
    window.m_frame = QRectF(2000, 100, 800, 600);
    call("lock");
    fixture.application.changeScreens({kLeft});
    call("unlock");
    EXPECT_EQ(window.m_frame, QRectF(2000, 100, 800, 600));
    EXPECT_EQ(window.centred, 1);
}

TEST_F(Lock, LosingActivationWhileLockedTakesItBack)
{
    call("lock");
    const int activations = fixture.application.activations;
    const int front = window.frontRegardless;
    fixture.application.resignActive();
    EXPECT_EQ(fixture.application.activations, activations + 1);
    EXPECT_EQ(window.frontRegardless, front + 1);
}

TEST_F(Lock, AGoneWindowIsNotLockedButUnlockStillResetsTheRest)
{
    {
        // The window ends before the lock.
        RunnerFixture other;
        auto gone = std::make_unique<FakeNativeWindow>();
        auto registered = InstallLock::registerChannel(other.services, gone.get());
        other.workspace.running = {app(7, "com.apple.finder", "Finder")};
        gone.reset();
        ASSERT_TRUE(other.call(KioskChannels::kInstallLock, "lock").isValue());
        EXPECT_FALSE(registered.second->isLocked());
        EXPECT_TRUE(other.workspace.terminated.isEmpty());
        EXPECT_EQ(other.application.m_options, 0u);
    }
    call("lock");
    auto* detached = new FakeNativeWindow; // stands for nothing: the lock's window is reset below
    lock->setWindow(detached);
    delete detached;
    call("unlock");
    EXPECT_FALSE(lock->screensTimerActive());
    EXPECT_EQ(lock->overlayCount(), 0);
    EXPECT_EQ(fixture.application.m_options, 0u);
    EXPECT_EQ(quitItem->keyEquivalent(), "q");
    EXPECT_EQ(fixture.workspace.opened.size(), 1);
}

TEST_F(Lock, TheHandlerOutlivingTheLockAnswersNullAndUnknownMethodsAreNotImplemented)
{
    EXPECT_EQ(fixture.call(KioskChannels::kInstallLock, "freeze").kind(), MethodReply::Kind::NotImplemented);
    lock.reset();
    const MethodReply reply = fixture.call(KioskChannels::kInstallLock, "lock");
    EXPECT_TRUE(reply.isValue());
    EXPECT_FALSE(reply.result().isValid());
    EXPECT_EQ(fixture.application.m_options, 0u);
}

TEST(InstallLockStartUp, AFinderLeftClosedByAnEndedLockIsStartedAgainSoonAfter)
{
    InstallLock::finderRelaunchDelayMs() = 50;
    RunnerFixture fixture;
    fixture.userDefaults.values.insert("installLockQuitFinder", true);
    fixture.workspace.installed = {{"com.apple.finder", "/System/Finder.app"}};
    FakeNativeWindow window;
    auto registered = InstallLock::registerChannel(fixture.services, &window);
    EXPECT_TRUE(fixture.workspace.opened.isEmpty()); // not at once
    ASSERT_TRUE(portaltest::waitUntil([&] { return !fixture.workspace.opened.isEmpty(); }));
    EXPECT_EQ(fixture.workspace.opened, (QList<std::pair<QString, bool>>{{"/System/Finder.app", false}}));
    EXPECT_FALSE(fixture.userDefaults.values.contains("installLockQuitFinder"));
}

TEST(InstallLockStartUp, ALockBeforeTheCheckKeepsFinderClosed)
{
    InstallLock::finderRelaunchDelayMs() = 50;
    RunnerFixture fixture;
    fixture.userDefaults.values.insert("installLockQuitFinder", true);
    fixture.workspace.installed = {{"com.apple.finder", "/System/Finder.app"}};
    FakeNativeWindow window;
    auto registered = InstallLock::registerChannel(fixture.services, &window);
    ASSERT_TRUE(fixture.call(KioskChannels::kInstallLock, "lock").isValue());
    EXPECT_FALSE(portaltest::waitUntil([&] { return !fixture.workspace.opened.isEmpty(); }, 300));
    EXPECT_EQ(fixture.userDefaults.values.value("installLockQuitFinder"), true);

    // A lock that ends before its check: nothing runs, nothing breaks.
    RunnerFixture second;
    second.userDefaults.values.insert("installLockQuitFinder", true);
    second.workspace.installed = {{"com.apple.finder", "/System/Finder.app"}};
    {
        auto gone = InstallLock::registerChannel(second.services, &window);
        second.messenger.setHandler(MethodChannelMessenger::Side::Runner, KioskChannels::kInstallLock, {});
    }
    EXPECT_FALSE(portaltest::waitUntil([&] { return !second.workspace.opened.isEmpty(); }, 300));
}

TEST(InstallLockText, RectanglesReadAsThePlatformWritesThem)
{
    EXPECT_EQ(InstallLock::rectText(QRectF(0, 0, 1440, 900)), "{{0, 0}, {1440, 900}}");
    EXPECT_EQ(InstallLock::rectText(QRectF(-1920, 12.5, 1920, 1080)), "{{-1920, 12.5}, {1920, 1080}}");
}

TEST(InstallLockMenu, ItemsComeDepthFirstEachBeforeItsSubmenu)
{
    Kiosk::Menu menu;
    auto* a = menu.addItem("A");
    auto* sub = new Kiosk::Menu;
    auto* a1 = sub->addItem("A1");
    auto* subsub = new Kiosk::Menu;
    auto* a1x = subsub->addItem("A1x");
    a1->setSubmenu(subsub);
    auto* a2 = sub->addItem("A2");
    a->setSubmenu(sub);
    auto* b = menu.addItem("B");
    EXPECT_EQ(InstallLock::menuItems(&menu), (QList<Kiosk::MenuItem*>{a, a1, a1x, a2, b}));
    EXPECT_TRUE(InstallLock::menuItems(nullptr).isEmpty());
}

} // namespace
