// The built runner as a person meets it on a private X server and session bus: it starts with
// its window hidden, a second copy hands over to it and quits, the first then shows its window;
// closing the window hides it and the next copy brings it back; a copy started to verify keeps
// running beside it and asks for nothing.
#include "tests/support/Ports.h"
#include "support/PortalTestEnvironment.h"
#include "support/TestProcess.h"
#include "support/X11Probe.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QProcessEnvironment>

namespace {

using namespace runnertest;
using portaltest::waitUntil;

// The runner with the test's system root (see RootedHalvexKiosk.cpp): its portal reads the
// test's daemon configuration, so no daemon that happens to listen on the machine's default
// port takes part (one that sends a state can raise dialogs and lock the window in front).
const QString kKiosk = QStringLiteral(HX_HALVEX_KIOSK_ROOTED);
const char* kHandOver = "[Halvex Kiosk] Another instance is running, quitting";

class RunnerProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Its own home (the portal's log and the runner's defaults) and no desktop entries.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", portaltest::tempDir());
        environment.insert("XDG_DATA_HOME", portaltest::tempPath("data"));
        environment.insert("XDG_CONFIG_HOME", portaltest::tempPath("config"));
        for (TestProcess* process : {&first, &second})
            process->process().setProcessEnvironment(environment);
        // No daemon: the configuration names a port of the test's own where nothing answers.
        const quint16 port = hxtest::freePort();
        ASSERT_NE(port, 0);
        QByteArray err;
        ASSERT_EQ(portaltest::writeDaemonConfiguration(port, &err), 0) << err.toStdString();
        ASSERT_TRUE(first.start(kKiosk, arguments(firstArguments()), false));
        // The portal's first connection attempt: the runner's set-up, which comes before the
        // portal starts, is done.
        ASSERT_TRUE(waitUntil([&] { return first.output().contains("Connecting to hxcld"); }, 30000))
            << first.output().toStdString();
    }
    virtual QStringList firstArguments() const { return {}; }
    // The root first, then the runner's own arguments.
    static QStringList arguments(const QStringList& own = {}) { return QStringList{portaltest::rootPath("/")} + own; }
    // The id of the first runner's window while it shows, else 0.
    quint32 firstsShownWindow()
    {
        for (const X11Window& window : x11WindowsOf(first.pid())) {
            if (window.viewable && window.title == "Halvex Kiosk")
                return window.id;
        }
        return 0;
    }
    bool firstShowsItsWindow() { return firstsShownWindow() != 0; }

    TestProcess first, second;
};

TEST_F(RunnerProcess, ASecondCopyHandsOverToTheFirstWhichShowsItsWindow)
{
    // Started: the window stays hidden until the portal shows it.
    EXPECT_FALSE(waitUntil([&] { return firstShowsItsWindow(); }, 1500));

    ASSERT_TRUE(second.start(kKiosk, arguments(), false));
    ASSERT_TRUE(second.waitForEnd(30000));
    EXPECT_EQ(second.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process().exitCode(), 0);
    EXPECT_TRUE(second.output().contains(kHandOver)) << second.output().toStdString();
    EXPECT_TRUE(x11WindowsOf(second.pid()).isEmpty());

    EXPECT_TRUE(waitUntil([&] { return firstShowsItsWindow(); }, 20000));
    EXPECT_EQ(first.process().state(), QProcess::Running);
    EXPECT_FALSE(first.output().contains(kHandOver));
}

// Closing the window leaves the runner running; the next copy brings the window back.
TEST_F(RunnerProcess, AClosedWindowHidesAndTheNextCopyBringsItBack)
{
    ASSERT_TRUE(second.start(kKiosk, arguments(), false));
    ASSERT_TRUE(second.waitForEnd(30000));
    ASSERT_TRUE(waitUntil([&] { return firstShowsItsWindow(); }, 20000));

    // One close request, as one click on the window's close button.
    const quint32 shown = firstsShownWindow();
    ASSERT_NE(shown, 0u);
    ASSERT_TRUE(closeX11Window(shown));
    ASSERT_TRUE(waitUntil([&] { return !firstShowsItsWindow(); }, 20000));
    EXPECT_FALSE(first.waitForEnd(1500));
    TestProcess third;
    third.process().setProcessEnvironment(second.process().processEnvironment());
    ASSERT_TRUE(third.start(kKiosk, arguments(), false));
    ASSERT_TRUE(third.waitForEnd(30000));
    EXPECT_TRUE(third.output().contains(kHandOver));
    EXPECT_TRUE(waitUntil([&] { return firstShowsItsWindow(); }, 20000));
}

// The application menu's entry starts it with "--show": the first copy shows its window itself.
class RunnerFromTheMenu : public RunnerProcess {
protected:
    QStringList firstArguments() const override { return {QStringLiteral("--show")}; }
};

TEST_F(RunnerFromTheMenu, ShowsItsWindowWithoutASecondCopy)
{
    EXPECT_TRUE(waitUntil([&] { return firstShowsItsWindow(); }, 20000));
    EXPECT_EQ(first.process().state(), QProcess::Running);
}

TEST_F(RunnerProcess, ACopyThatVerifiesRunsBesideTheFirstAndAsksForNothing)
{
    ASSERT_TRUE(second.start(kKiosk, arguments({"--silent", "-verify"}), false));
    // It runs the portal's verify mode, which ends on its own (no daemon answers here).
    ASSERT_TRUE(second.waitForEnd(60000));
    EXPECT_FALSE(second.output().contains(kHandOver)) << second.output().toStdString();
    EXPECT_FALSE(waitUntil([&] { return firstShowsItsWindow(); }, 1500));
    EXPECT_EQ(first.process().state(), QProcess::Running);
}

} // namespace
