// The install lock on real windows of a private X server: the window covers its screen above
// everything with an overlay beneath it, and the unlock gives the window back as it was.
#include "portal-runner/platform/QtKioskApplication.h"
#include "portal-runner/platform/QtNativeWindow.h"
#include "portal-runner/src/InstallLock.h"

#include "support/PortalTestEnvironment.h"
#include "support/RunnerFakes.h"
#include "support/X11Probe.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QRasterWindow>
#include <QScreen>

#include <unistd.h>

namespace {

using namespace runnertest;
using portaltest::waitUntil;

bool overlayViewable()
{
    for (const X11Window& window : x11WindowsOf(::getpid())) {
        if (window.title == "Halvex Kiosk overlay" && window.viewable)
            return true;
    }
    return false;
}

TEST(InstallLockOnX11, TheWindowCoversItsScreenAndComesBackAsItWas)
{
    RunnerFixture fixture;
    Kiosk::QtKioskApplication application(*qApp, "com.halvex.river2");
    RunnerServices services{fixture.messenger, application, fixture.workspace, fixture.windowServer,
                            fixture.notifications, fixture.sessionMonitor, fixture.userDefaults};
    QRasterWindow window;
    window.setTitle("Halvex Kiosk");
    window.setGeometry(100, 80, 640, 480);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.isExposed(); }));
    auto [channel, lock] = InstallLock::registerChannel(services, Kiosk::QtNativeWindow::of(&window));

    ASSERT_TRUE(fixture.call(KioskChannels::kInstallLock, "lock").isValue());
    const QRect screen = window.screen()->geometry();
    EXPECT_TRUE(waitUntil([&] { return window.geometry() == screen; })) << window.geometry().width();
    EXPECT_TRUE(window.flags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window.flags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(application.presentationOptions(), 378u);
    EXPECT_EQ(lock->overlayCount(), QGuiApplication::screens().size());
    EXPECT_TRUE(waitUntil([&] { return overlayViewable(); }));

    ASSERT_TRUE(fixture.call(KioskChannels::kInstallLock, "unlock").isValue());
    EXPECT_TRUE(waitUntil([&] { return !overlayViewable(); }));
    EXPECT_FALSE(window.flags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(window.flags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(waitUntil([&] { return window.geometry() == QRect(100, 80, 640, 480); }))
        << window.geometry().x() << "," << window.geometry().y();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(application.presentationOptions(), 0u);
}

} // namespace
