// The portal's whole start-up as a process against the fake daemon: application usage has
// started before the user interface is up, the menu-bar icon is made when the runner offers
// one, the runner's call brings a hidden window back, and a quit waits for the usage's stop
// before the process ends, also while the main window refuses to close (the home screen only
// hides it).
#include "portal/src/services/BundlePackageInfoService.h"

#include "support/FakeDaemon.h"
#include "support/PortalTestEnvironment.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

namespace {

using namespace portaltest;

TEST(PortalStartUp, UsageStartsBeforeTheScreensAndStopsBeforeTheExit)
{
    FakeDaemon daemon;
    ASSERT_TRUE(daemon.started());
    daemon.greet(QJsonDocument::fromJson(readFile(testdata("controller_state.json"))).object());
    QByteArray err;
    ASSERT_EQ(writeDaemonConfiguration(daemon.port(), &err), 0) << err.toStdString();

    QByteArray out;
    const int code = run(HX_PORTAL_PROBE, {"--usage", rootPath("/")}, &out, &err, {}, 60000);
    ASSERT_EQ(code, 0) << out.toStdString() << err.toStdString();
    QList<QByteArray> steps;
    for (const QByteArray& line : out.split('\n'))
        if (line.startsWith("usage ") || line == "ui started" || line == "exited")
            steps.append(line);
    EXPECT_EQ(steps, (QList<QByteArray>{"usage start", "usage started", "ui started", "usage stop", "usage stopped",
                                        "exited"}))
        << out.toStdString();
    EXPECT_TRUE(out.contains("services: api notifications installLock runningApps invites appUsage tray\n"))
        << out.toStdString();
    EXPECT_TRUE(out.contains("window shown again\n")) << out.toStdString();
    // No bundle around the probe: the version the portal was built as.
    EXPECT_TRUE(out.contains("version " + BundlePackageInfoService::builtVersion().toUtf8() + "\n")) << out.toStdString();
}

} // namespace
