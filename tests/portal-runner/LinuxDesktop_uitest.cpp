// The runner's Linux services against real programs on a private X server: the window list,
// the running applications from desktop entries and /proc, and the channels over them (list,
// icon, quit, usage reports, the install lock's Finder).
#include "portal-runner/platform/LinuxWorkspace.h"
#include "portal-runner/platform/WindowServer.h"
#include "portal-runner/src/AppUsageMonitor.h"
#include "portal-runner/src/InstallLock.h"
#include "portal-runner/src/RunningApplications.h"

#include "core/foundation/ProcessLauncher.h"

#include "support/PortalTestEnvironment.h"
#include "support/RunnerFakes.h"
#include "support/TestProcess.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QVariantMap>

#include <memory>

namespace {

using namespace runnertest;
using portaltest::waitUntil;

const QString kApp = QStringLiteral(HX_RUNNER_TEST_APP);

QList<int> layersOf(qint64 pid)
{
    QList<int> layers;
    const auto windowServer = Kiosk::WindowServer::createDefault();
    for (const QVariant& item : windowServer->windowDescriptions().toList()) {
        const QVariantMap description = item.toMap();
        if (description.value("ownerPid").toLongLong() == pid)
            layers.append(description.value("layer").toInt());
    }
    std::sort(layers.begin(), layers.end());
    return layers;
}

TEST(X11WindowServer, EveryWindowOfAProcessWithItsLayerShownOrNot)
{
    TestProcess normal, others;
    ASSERT_TRUE(normal.start(kApp, {"--window", "normal"}, true));
    ASSERT_TRUE(others.start(kApp, {"--window", "tool", "--window", "popup", "--window", "hidden"}, true));
    EXPECT_TRUE(waitUntil([&] { return layersOf(normal.pid()).contains(0); }));
    // The hidden window counts (off-screen windows do), the tool window floats, the pop-up
    // bypasses the window manager.
    EXPECT_TRUE(waitUntil([&] { return layersOf(others.pid()) == QList<int>{0, 3, 101}; }))
        << layersOf(others.pid()).size();

    const QByteArray display = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":4242");
    const QVariant none = Kiosk::WindowServer::createDefault()->windowDescriptions();
    qputenv("DISPLAY", display);
    EXPECT_FALSE(none.isValid());
}

// Desktop entries in the test's data folder, the programs they run being the test application
// with a word that tells them apart.
class Desktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        data = portaltest::tempPath("data");
        qputenv("XDG_DATA_HOME", data.toLocal8Bit());
        qputenv("XDG_DATA_DIRS", portaltest::tempPath("none").toLocal8Bit());
        QImage icon(32, 32, QImage::Format_ARGB32);
        icon.fill(QColor(200, 30, 40));
        ASSERT_TRUE(icon.save(portaltest::tempPath("editor.png")));
        entry("org.example.Editor", "Name=Editor\nIcon=" + portaltest::tempPath("editor.png") + "\nExec=" + kApp + " editor %U\n");
        entry("org.example.Agent", "Name=Agent\nNoDisplay=true\nExec=" + kApp + " agent\n");
        entry("org.example.Viewer", "Name=Viewer\nExec=" + kApp + " viewer\n");
        entry("com.apple.finder", "Name=Finder\nExec=" + kApp + " finder --window normal\n");
        fixture.application.m_bundleIdentifier = "com.halvex.river2";
    }
    void TearDown() override
    {
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_DATA_DIRS");
    }
    void entry(const QString& id, const QString& body)
    {
        portaltest::writeFile(path(id), ("[Desktop Entry]\nType=Application\n" + body).toUtf8());
    }
    QString path(const QString& id) const { return data + "/applications/" + id + ".desktop"; }

    QString data;
    RunnerFixture fixture;
    Kiosk::LinuxWorkspace workspace{"com.halvex.river2", "Halvex Kiosk"};
    std::unique_ptr<Kiosk::WindowServer> windowServer = Kiosk::WindowServer::createDefault();
    RunnerServices services{fixture.messenger, fixture.application, workspace, *windowServer,
                            fixture.notifications, fixture.sessionMonitor, fixture.userDefaults};
};

TEST_F(Desktop, TheChannelListsQuitsAndDrawsRealApplications)
{
    TestProcess editor, agent, viewer, plain, elsewhere;
    ASSERT_TRUE(editor.start(kApp, {"editor", "--window", "normal"}, true));
    // The same user's application on another display belongs to another session.
    QProcessEnvironment otherDisplay = QProcessEnvironment::systemEnvironment();
    otherDisplay.insert("DISPLAY", qEnvironmentVariable("DISPLAY") + ".0");
    elsewhere.process().setProcessEnvironment(otherDisplay);
    ASSERT_TRUE(elsewhere.start(kApp, {"editor", "--window", "normal"}, true));
    ASSERT_TRUE(agent.start(kApp, {"agent", "--window", "normal"}, true));   // an accessory
    ASSERT_TRUE(viewer.start(kApp, {"viewer"}, true));                       // no window
    ASSERT_TRUE(plain.start(kApp, {"plain", "--window", "normal"}, true));   // no entry: no application
    ASSERT_TRUE(waitUntil([&] { return layersOf(agent.pid()).contains(0) && layersOf(editor.pid()).contains(0); }));

    RunningApplications::registerChannel(services);
    const MethodReply list = fixture.call(KioskChannels::kRunningApplications, "listRunningApplications");
    ASSERT_TRUE(list.isValue());
    const QVariantList expected{QVariantMap{{"pid", qint32(editor.pid())}, {"name", "Editor"}, {"iconId", "org.example.Editor"}}};
    EXPECT_EQ(list.result().toList(), expected);

    const auto running = workspace.runningApplications();
    const auto find = [&](qint64 pid) {
        for (const auto& application : running) {
            if (application.pid == pid)
                return std::optional<Kiosk::RunningApplication>(application);
        }
        return std::optional<Kiosk::RunningApplication>();
    };
    ASSERT_TRUE(find(agent.pid()));
    EXPECT_EQ(find(agent.pid())->activationPolicy, Kiosk::ActivationPolicy::Accessory);
    EXPECT_EQ(find(viewer.pid())->bundlePath, path("org.example.Viewer"));
    EXPECT_FALSE(find(plain.pid()));
    EXPECT_FALSE(find(elsewhere.pid()));

    const MethodReply icon = fixture.call(KioskChannels::kRunningApplications, "getApplicationIcon",
                                          QVariantMap{{"iconId", "org.example.Editor"}});
    const QImage png = QImage::fromData(icon.result().toByteArray(), "PNG");
    ASSERT_EQ(png.size(), QSize(64, 64));
    EXPECT_EQ(png.pixelColor(32, 32), QColor(200, 30, 40));
    EXPECT_FALSE(fixture.call(KioskChannels::kRunningApplications, "getApplicationIcon",
                              QVariantMap{{"iconId", "org.example.Agent"}}).result().isValid()); // no icon

    const qint64 editorPid = editor.pid();
    const MethodReply quit = fixture.call(KioskChannels::kRunningApplications, "quitApplication",
                                          QVariantMap{{"pid", editorPid}});
    EXPECT_EQ(quit.result(), QVariant(true));
    EXPECT_TRUE(editor.waitForEnd());
    EXPECT_EQ(fixture.logLines(), QStringList{QString("[Halvex Kiosk] quitting Editor (pid %1)").arg(editorPid)});
    EXPECT_EQ(fixture.call(KioskChannels::kRunningApplications, "quitApplication", QVariantMap{{"pid", plain.pid()}})
                  .result(),
              QVariant(false)); // not an application: left alone
    EXPECT_EQ(plain.process().state(), QProcess::Running);
}

TEST_F(Desktop, LaunchesAndQuitsAreReportedWhileThePortalWatches)
{
    auto monitor = AppUsageMonitor::registerChannel(services);
    ASSERT_TRUE(fixture.call(KioskChannels::kAppUsage, "start").isValue());
    const auto events = [&] {
        QVariantList all;
        for (const auto& call : fixture.portalCalls(KioskChannels::kAppUsage, "report"))
            all.append(call.arguments.toMap().value("events").toList());
        return all;
    };
    const qsizetype before = events().size(); // whatever of this user's ran already
    TestProcess viewer;
    ASSERT_TRUE(viewer.start(kApp, {"viewer"}, true));
    const QVariant launched = QVariantMap{{"appPath", path("org.example.Viewer")}, {"running", true}};
    const QVariant quitted = QVariantMap{{"appPath", path("org.example.Viewer")}, {"running", false}};
    ASSERT_TRUE(waitUntil([&] { return events().contains(launched); }));
    viewer.stop();
    ASSERT_TRUE(waitUntil([&] { return events().contains(quitted); }));
    EXPECT_EQ(events().mid(before), (QVariantList{launched, quitted}));

    ASSERT_TRUE(fixture.call(KioskChannels::kAppUsage, "stop").isValue());
    const qsizetype after = events().size();
    TestProcess again;
    ASSERT_TRUE(again.start(kApp, {"viewer"}, true));
    EXPECT_FALSE(waitUntil([&] { return events().size() > after; }, 2500));
}

// A launcher that becomes the application (a shell that execs it) keeps its number and start
// time: it is reported once it runs the application's program.
TEST_F(Desktop, ALauncherThatExecsTheApplicationIsReportedLaunched)
{
    auto monitor = AppUsageMonitor::registerChannel(services);
    ASSERT_TRUE(fixture.call(KioskChannels::kAppUsage, "start").isValue());
    const QVariant launched = QVariantMap{{"appPath", path("org.example.Viewer")}, {"running", true}};
    const auto reported = [&] {
        for (const auto& call : fixture.portalCalls(KioskChannels::kAppUsage, "report")) {
            if (call.arguments.toMap().value("events").toList().contains(launched))
                return true;
        }
        return false;
    };
    TestProcess launcher;
    ASSERT_TRUE(launcher.start("/bin/sh", {"-c", "echo ready; read go; exec \"$0\" viewer", kApp}, true));
    // Looked at as a shell at least once.
    EXPECT_FALSE(waitUntil(reported, 1500));
    launcher.process().write("go\n");
    EXPECT_TRUE(waitUntil(reported));
}

// A process looked at before it runs on this display (a launcher between its fork and its exec
// still has its parent's first environment) is looked at again once it runs another program.
TEST_F(Desktop, AProcessThatExecsOntoThisDisplayIsFoundOnceItDoes)
{
    TestProcess launcher;
    QProcessEnvironment elsewhere = QProcessEnvironment::systemEnvironment();
    elsewhere.insert("DISPLAY", ":4242");
    launcher.process().setProcessEnvironment(elsewhere);
    const QString display = qEnvironmentVariable("DISPLAY");
    ASSERT_TRUE(launcher.start("/bin/sh", {"-c", "echo ready; read go; DISPLAY=\"$1\" exec \"$0\" viewer", kApp, display},
                               true));
    const auto viewerRuns = [&] {
        for (const auto& application : workspace.runningApplications()) {
            if (application.pid == launcher.pid())
                return true;
        }
        return false;
    };
    EXPECT_FALSE(viewerRuns()); // seen as a process of another display
    launcher.process().write("go\n");
    EXPECT_TRUE(waitUntil(viewerRuns));
}

TEST_F(Desktop, TheLockQuitsFinderAndTheUnlockStartsItAgain)
{
    HX::ProcessLauncher::allowInTests(kApp);
    TestProcess finder;
    ASSERT_TRUE(finder.start(kApp, {"finder", "--window", "normal"}, true));
    FakeNativeWindow window;
    auto [channel, lock] = InstallLock::registerChannel(services, &window);
    ASSERT_TRUE(fixture.call(KioskChannels::kInstallLock, "lock").isValue());
    EXPECT_TRUE(finder.waitForEnd());
    EXPECT_EQ(fixture.userDefaults.values.value("installLockQuitFinder"), true);

    ASSERT_TRUE(fixture.call(KioskChannels::kInstallLock, "unlock").isValue());
    std::optional<Kiosk::RunningApplication> started;
    ASSERT_TRUE(waitUntil([&] {
        const auto found = workspace.runningApplicationsWithBundleIdentifier("com.apple.finder");
        if (!found.isEmpty())
            started = found.first();
        return started.has_value();
    }));
    EXPECT_EQ(started->bundlePath, path("com.apple.finder"));
    EXPECT_FALSE(fixture.userDefaults.values.contains("installLockQuitFinder"));
    EXPECT_TRUE(workspace.terminate(*started));
    // Gone, or left a zombie to a parent that does not reap: no longer an application.
    EXPECT_TRUE(waitUntil([&] {
        for (const auto& application : workspace.runningApplicationsWithBundleIdentifier("com.apple.finder")) {
            if (!application.terminated)
                return false;
        }
        return true;
    }));
}

} // namespace
