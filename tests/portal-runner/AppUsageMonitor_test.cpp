// The application-usage channel: when reports go to the portal and what they hold.
#include "portal-runner/src/AppUsageMonitor.h"

#include "support/PortalTestEnvironment.h"
#include "support/RunnerFakes.h"

#include <gtest/gtest.h>

namespace {

using namespace runnertest;

// Runs the application-usage monitor against a fake workspace and looks at the "report" calls that
// reach the portal. The fixture fills the workspace and registers the channel; the tests then call
// "start", "stop" and "reportRunning", launch or quit applications, and read the outcome through
// reports(). A report is a list of events, each an application path with a running flag. Start and
// reportRunning send a snapshot of what is running, while a launch or quit during observation
// sends a single event.
QVariantMap event(const QString& path, bool running)
{
    return {{"appPath", path}, {"running", running}};
}

// Returns one event list per report in the order sent. The recorded calls add up over a test, so
// callers compare counts and look at later indexes. It also checks in passing that a report holds
// no key besides "events".
QList<QVariantList> reports(const RunnerFixture& fixture)
{
    QList<QVariantList> out;
    for (const auto& call : fixture.portalCalls(KioskChannels::kAppUsage, "report")) {
        EXPECT_EQ(call.arguments.toMap().keys(), QStringList{"events"});
        out.append(call.arguments.toMap().value("events").toList());
    }
    return out;
}

class AppUsage : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto gone = app(4, "org.example.Gone", "Gone", "/apps/Gone.desktop");
        gone.terminated = true;
        // Three of the five are reportable. An accessory application counts like a regular one,
        // while Bare has no path and Gone is marked terminated, so both are left out. The snapshot
        // keeps the order of this list, which the expected events in "everything" repeat.
        fixture.workspace.running = {
            app(1, "org.example.Editor", "Editor", "/apps/Editor.desktop"),
            app(2, "org.example.Agent", "Agent", "/apps/Agent.desktop", Kiosk::ActivationPolicy::Accessory),
            app(3, "org.example.Bare", "Bare", ""),
            gone,
            app(5, "com.halvex.river2", "Halvex Kiosk", "/opt/halvex/Halvex Kiosk"),
        };
        monitor = AppUsageMonitor::registerChannel(fixture.services);
    }
    MethodReply call(const char* method) { return fixture.call(KioskChannels::kAppUsage, method); }

    RunnerFixture fixture;
    std::shared_ptr<AppUsageMonitor> monitor;
    const QVariantList everything{event("/apps/Editor.desktop", true), event("/apps/Agent.desktop", true),
                                  event("/opt/halvex/Halvex Kiosk", true)};
};

TEST_F(AppUsage, StartReportsEverythingRunningOnceAndThenEachLaunchAndQuit)
{
    EXPECT_EQ(call("start").result(), QVariant());
    EXPECT_EQ(reports(fixture), QList<QVariantList>{everything});
    EXPECT_TRUE(monitor->observing());

    // A second start neither registers again nor reports.
    call("start");
    EXPECT_EQ(reports(fixture).size(), 1);

    fixture.workspace.launch(app(9, "org.example.Viewer", "Viewer", "/apps/Viewer.desktop"));
    fixture.workspace.launch(app(10, "", "", "")); // no bundle: no event
    fixture.workspace.quit(app(9, "org.example.Viewer", "Viewer", "/apps/Viewer.desktop"));
    fixture.workspace.quit(app(10, "", "", ""));
    const auto sent = reports(fixture);
    // One snapshot, one launch and one quit. The application without a path added nothing in
    // either direction.
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent.at(1), QVariantList{event("/apps/Viewer.desktop", true)});
    EXPECT_EQ(sent.at(2), QVariantList{event("/apps/Viewer.desktop", false)});
}

TEST_F(AppUsage, StopEndsTheObservationAndStartBeginsItAgain)
{
    call("stop"); // without start: nothing
    EXPECT_TRUE(reports(fixture).isEmpty());
    call("start");
    call("stop");
    EXPECT_FALSE(monitor->observing());
    fixture.workspace.launch(app(9, "org.example.Viewer", "Viewer", "/apps/Viewer.desktop"));
    // Still just the first snapshot: the launch after stop went unreported.
    EXPECT_EQ(reports(fixture).size(), 1);

    call("start");
    auto sent = reports(fixture);
    ASSERT_EQ(sent.size(), 2);
    // The new snapshot has 3 + 1 = 4 events, so an application launched during the pause is caught
    // up on here.
    EXPECT_EQ(sent.at(1).size(), everything.size() + 1);
    // A quit reported as a single event shows that the second start observes again and does more
    // than send a snapshot.
    fixture.workspace.quit(app(9, "org.example.Viewer", "Viewer", "/apps/Viewer.desktop"));
    sent = reports(fixture);
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent.at(2), QVariantList{event("/apps/Viewer.desktop", false)});
}

TEST_F(AppUsage, ReportRunningWorksWhileIdleAndChangesNothing)
{
    EXPECT_EQ(call("reportRunning").result(), QVariant());
    EXPECT_EQ(reports(fixture), QList<QVariantList>{everything});
    EXPECT_FALSE(monitor->observing());
    // A one-off report must not begin observation, so this launch adds no report.
    fixture.workspace.launch(app(9, "org.example.Viewer", "Viewer", "/apps/Viewer.desktop"));
    EXPECT_EQ(reports(fixture).size(), 1);
}

TEST_F(AppUsage, NothingToReportSendsNoReport)
{
    fixture.workspace.running = {app(3, "org.example.Bare", "Bare", "")};
    call("start");
    call("reportRunning");
    // No method name is given, so a call of another kind on this channel would fail the test too.
    // An empty snapshot is not sent as an empty list.
    EXPECT_TRUE(fixture.portalCalls(KioskChannels::kAppUsage).isEmpty());
}

TEST_F(AppUsage, TheReportReachesThePortalBeforeTheAnswer)
{
    bool reportFirst = false;
    fixture.messenger.setHandler(MethodChannelMessenger::Side::Portal, KioskChannels::kAppUsage,
                                 [&](const QString&, const QVariant&, const MethodChannelMessenger::ReplyCallback& r) {
                                     reportFirst = true;
                                     // The portal answers the report with an error, yet start must
                                     // still succeed, as the isValue() check below demands.
                                     r(MethodReply::error("portal", "ignored"));
                                 });
    bool answered = false;
    fixture.messenger.invoke(MethodChannelMessenger::Side::Portal, KioskChannels::kAppUsage, "start", {},
                             [&](const MethodReply& reply) {
                                 // The order has to be checked inside the callback; after the wait
                                 // both flags would be set whichever came first.
                                 EXPECT_TRUE(reportFirst);
                                 EXPECT_TRUE(reply.isValue());
                                 answered = true;
                             });
    // Also fails the test if the answer never arrives, in which case the checks in the callback
    // would not have run.
    EXPECT_TRUE(portaltest::waitUntil([&] { return answered; }));
    EXPECT_EQ(call("pause").kind(), MethodReply::Kind::NotImplemented);
}

TEST_F(AppUsage, TheMonitorsEndStopsItsObservers)
{
    call("start");
    // The handler holds the monitor too: replacing it and dropping ours ends the monitor.
    fixture.messenger.setHandler(MethodChannelMessenger::Side::Runner, KioskChannels::kAppUsage, {});
    monitor.reset();
    EXPECT_FALSE(fixture.workspace.observed());
    // An observer left behind would now be called for a monitor that no longer exists. The count
    // stays at the one snapshot from start.
    fixture.workspace.launch(app(9, "org.example.Viewer", "Viewer", "/apps/Viewer.desktop"));
    EXPECT_EQ(reports(fixture).size(), 1);
}

} // namespace
