// The built runner and its portal as a desktop user meets them while the account stops being
// signed in (a screen lock, a switch to another user): the daemon (the project's fake of it)
// then closes the portal's connection at its first frame, every time it connects again, and the
// screens open at that moment (Device Info, a fileset's details) live through the churn of
// connects, states and closes. Clicks come through the X server as from a mouse; the portal
// must be running after every step.
#include "tests/support/Ports.h"
#include "support/FakeDaemon.h"
#include "support/PortalTestEnvironment.h"
#include "support/TestProcess.h"
#include "support/X11Input.h"
#include "support/X11Probe.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QProcessEnvironment>

#include <functional>
#include <memory>

namespace {

using namespace runnertest;
using portaltest::waitUntil;

// HX_KIOSK_UNDER_TEST names another build's runner (the same rooted entry) to try it here.
const QString kKiosk = qEnvironmentVariableIsEmpty("HX_KIOSK_UNDER_TEST") ? QStringLiteral(HX_HALVEX_KIOSK_ROOTED)
                                                                         : qEnvironmentVariable("HX_KIOSK_UNDER_TEST");
constexpr qint64 kFileset = 4714;

// The daemon's state: connected and enrolled, one fileset that can be installed.
QJsonObject daemonState()
{
    const QJsonObject fileset{{"filesetRevisionId", QString::number(kFileset)},
                              {"status", "NOT_INSTALLED"},
                              {"installability", "Installable"},
                              {"uninstallability", "Uninstallable"},
                              {"kioskInfo", QJsonObject{{"title", "Notes"},
                                                        {"description", "<p>Plain notes for everyone</p>"},
                                                        {"version", "1.0"}}}};
    return portaltest::controllerStateMessage(QJsonArray{fileset});
}

class PortalSignOut : public ::testing::Test {
protected:
    void SetUp() override
    {
        daemon = std::make_unique<portaltest::FakeDaemon>();
        ASSERT_TRUE(daemon->started()) << daemon->errorOutput().toStdString();
        daemon->greet(daemonState());
        const QByteArray status = portaltest::readFile(portaltest::testdata("client_status.json"));
        daemon->answer("clientStatusReq",
                       {{"msgType", "clientStatusResp"},
                        {"clientStatusResp", QJsonObject{{"requestId", QJsonValue::Null},
                                                         {"clientStatusJson", QString::fromUtf8(status)}}}});
        daemon->answer("httpGetReq", {{"msgType", "httpGetResp"},
                                      {"httpGetResp", QJsonObject{{"requestId", QJsonValue::Null},
                                                                  {"error", "The server names no portal web service"}}}});

        QByteArray err;
        ASSERT_EQ(portaltest::writeDaemonConfiguration(daemon->port(), &err), 0) << err.toStdString();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", portaltest::tempDir());
        environment.insert("XDG_DATA_HOME", portaltest::tempPath("data"));
        environment.insert("XDG_CONFIG_HOME", portaltest::tempPath("config"));
        adjustEnvironment(environment);
        portal.process().setProcessEnvironment(environment);
        // From the application menu: the window shows at once.
        ASSERT_TRUE(portal.start(kKiosk, {portaltest::rootPath("/"), "--show"}, false));
        ASSERT_TRUE(waitUntil([&] { return window() != 0; }, 30000)) << portal.output().toStdString();
        ASSERT_FALSE(daemon->waitForEvent("connected", 20000).isEmpty()) << portal.output().toStdString();
        // The home screen has drawn the catalogue: the portal asked for the user's fileset list.
        ASSERT_TRUE(waitForReceived("filesetReq", 20000)) << portal.output().toStdString();
        area = x11WindowArea(window());
        ASSERT_FALSE(area.isEmpty());
    }

    virtual void adjustEnvironment(QProcessEnvironment&) {}

    quint32 window()
    {
        for (const X11Window& found : x11WindowsOf(portal.pid())) {
            if (found.viewable && found.title == "Halvex Kiosk")
                return found.id;
        }
        return 0;
    }
    bool portalRuns() { return portal.process().state() == QProcess::Running; }
    // The portal's last lines, for a failure's message.
    std::string tail()
    {
        const QByteArray out = portal.output().right(6000);
        if (portalRuns())
            return out.toStdString();
        const QProcess& ended = portal.process();
        return out.toStdString()
               + (ended.exitStatus() == QProcess::CrashExit ? "\nthe portal crashed"
                                                            : "\nthe portal exited with " + std::to_string(ended.exitCode()));
    }
    // A frame of this type from the portal after the call.
    bool waitForReceived(const QString& type, int timeoutMs)
    {
        return waitUntil(
            [&] {
                const QJsonObject event = daemon->waitForEvent("received", 50);
                return event.value("msgType").toString() == type;
            },
            timeoutMs);
    }
    // The churn of a signed-out account: until n more connections were closed at their first
    // frame, or for at most ms (a portal that paces its retries sees fewer); true while the
    // portal runs.
    bool churn(int n, int ms)
    {
        int seen = 0;
        waitUntil(
            [&] {
                if (!daemon->waitForEvent("refused", 50).isEmpty())
                    ++seen;
                return seen >= n || !portalRuns();
            },
            ms);
        return portalRuns();
    }
    // Presses until the portal sends a frame of this type (the press reached its screen).
    bool pressUntilSent(const std::function<bool()>& press, const QString& type, int timeoutMs = 30000)
    {
        return waitUntil([&] { return press() && waitForReceived(type, 2500); }, timeoutMs);
    }
    // Where the screens put what the steps press, in window coordinates: the shell's margin is
    // 16, title bars are 80 high with Back at their left and the details' actions at the right,
    // the sidebar (256 wide) ends with Device Info, the first catalogue entry starts right of it.
    bool click(QPoint inWindow)
    {
        return x11Click(area.topLeft() + inWindow);
    }
    bool clickDeviceInfo() { return click({16 + 100, area.height() - 16 - 24}); }
    bool clickBack() { return click({16 + 8 + 10, 16 + 40}); }
    // Low enough in the entry to hit it also below a notice of a few lines, left of its actions.
    bool clickFilesetCard() { return click({16 + 256 + 2 + 40, 170}); }
    bool clickDetailsAction() { return click({area.width() - 16 - 16 - 70, 16 + 40}); }
    // No crash within the bound: a wait whose condition is the failure.
    void expectRunsFor(int ms, const char* step)
    {
        EXPECT_FALSE(waitUntil([&] { return !portalRuns(); }, ms)) << step << "\n" << tail();
    }

    std::unique_ptr<portaltest::FakeDaemon> daemon;
    TestProcess portal;
    QRect area;
};

// Device Info, the sign-out, Back, a fileset's card and its action, and the sign-in, over and
// over: the churn of the signed-out account meets each screen as it opens and closes.
TEST_F(PortalSignOut, ScreensOpenedAndClosedWhileTheAccountSignsOutAndInKeepThePortalRunning)
{
    const int cycles = qEnvironmentVariableIntValue("HX_SIGNOUT_CYCLES") > 0
                           ? qEnvironmentVariableIntValue("HX_SIGNOUT_CYCLES") : 6;
    for (int cycle = 0; cycle < cycles && portalRuns(); ++cycle) {
        SCOPED_TRACE(cycle);
        daemon->discardEvents();
        // Device Info asks the daemon every 2 s (and at once for the company card).
        ASSERT_TRUE(pressUntilSent([&] { return clickDeviceInfo(); }, "clientStatusReq")) << tail();

        daemon->signOut();
        ASSERT_TRUE(churn(3, 8000)) << "Device Info through the sign-out\n" << tail();
        ASSERT_TRUE(clickBack());
        ASSERT_TRUE(churn(1, 3000)) << "Back\n" << tail();
        ASSERT_TRUE(clickFilesetCard());
        ASSERT_TRUE(churn(3, 5000)) << "the fileset's details\n" << tail();
        ASSERT_TRUE(clickDetailsAction());
        ASSERT_TRUE(churn(2, 3000)) << "its action\n" << tail();

        daemon->signIn();
        expectRunsFor(1500, "signed in again on the details screen");
        ASSERT_TRUE(clickBack());
        expectRunsFor(300, "back home");
    }
    EXPECT_TRUE(portalRuns()) << tail();
}

// A details screen open while the account signs out and stays signed out: it lives through
// many connects, states and closes, and the portal acts again after the sign-in.
TEST_F(PortalSignOut, ADetailsScreenLivesThroughTheSignOutAndActsAfterTheSignIn)
{
    ASSERT_TRUE(clickFilesetCard());
    expectRunsFor(500, "the details screen");
    daemon->signOut();
    ASSERT_TRUE(churn(60, 15000)) << tail();

    daemon->signIn();
    daemon->discardEvents();
    // The screen is still the details screen and its action reaches the daemon.
    EXPECT_TRUE(pressUntilSent([&] { return clickDetailsAction(); }, "installReq")) << tail();
    EXPECT_TRUE(portalRuns()) << tail();
}

// The script engine collecting at every allocation: whatever a page still reads of an object
// that is gone shows at once, as a script error, rather than as a rare crash.
class PortalCollectingEagerly : public PortalSignOut {
protected:
    void adjustEnvironment(QProcessEnvironment& environment) override
    {
        environment.insert("QV4_MM_AGGRESSIVE_GC", "1");
    }
};

// A fileset's details and Device Info opened and closed with Back, again and again: no page
// reads anything of itself or its state once Back has taken it off.
TEST_F(PortalCollectingEagerly, PagesClosedWithBackReadNothingThatIsGone)
{
    for (int cycle = 0; cycle < 4 && portalRuns(); ++cycle) {
        SCOPED_TRACE(cycle);
        daemon->discardEvents();
        // The details screen is open once its action reaches the daemon; the dropped connection
        // takes the request back, so the next cycle's action asks again.
        ASSERT_TRUE(pressUntilSent([&] { return clickFilesetCard() && clickDetailsAction(); }, "installReq", 60000))
            << tail();
        daemon->drop();
        ASSERT_FALSE(daemon->waitForEvent("connected", 20000).isEmpty()) << tail();
        ASSERT_TRUE(clickBack());
        // Device Info asks the daemon every 2 s: open once it asks, and home again only then.
        ASSERT_TRUE(pressUntilSent([&] { return clickDeviceInfo(); }, "clientStatusReq", 60000)) << tail();
        ASSERT_TRUE(clickBack());
    }
    // Home again: the last Back has been handled once a page opened from home speaks.
    daemon->discardEvents();
    ASSERT_TRUE(pressUntilSent([&] { return clickDeviceInfo(); }, "clientStatusReq", 60000)) << tail();
    const QByteArray out = portal.output();
    EXPECT_FALSE(out.contains("ReferenceError")) << out.toStdString();
    EXPECT_FALSE(out.contains("TypeError")) << out.toStdString();
    EXPECT_TRUE(portalRuns()) << tail();
}

} // namespace
