// What the portal's scrollbars report of their use: a start at once, an end only after the
// pause, a new start cancelling a pending end; and the per-axis state that stores each flag
// before it tells its subscribers.
#include "portal/src/controls/ScrollbarActivity.h"
#include "portal/src/controls/ScrollbarState.h"

#include "support/PortalTestEnvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

using portaltest::waitUntil;

class Scrollbar : public ::testing::Test {
protected:
    void SetUp() override
    {
        ScrollbarActivity::pauseMs() = 30;
        QObject::connect(&activity, &ScrollbarActivity::scroll, [this](bool a) { reports << (a ? "scroll+" : "scroll-"); });
        QObject::connect(&activity, &ScrollbarActivity::hover, [this](bool a) { reports << (a ? "hover+" : "hover-"); });
        QObject::connect(&activity, &ScrollbarActivity::drag, [this](bool a) { reports << (a ? "drag+" : "drag-"); });
    }
    void TearDown() override { ScrollbarActivity::pauseMs() = 600; }
    // Lets more than one pause pass.
    void settle()
    {
        QElapsedTimer clock;
        clock.start();
        waitUntil([&] { return clock.elapsed() > 4 * ScrollbarActivity::pauseMs(); }, 5000);
    }

    ScrollbarActivity activity;
    QStringList reports;
};

TEST_F(Scrollbar, ScrollingEndsOnlyAfterThePauseAtRest)
{
    activity.userScroll(false);
    EXPECT_EQ(reports, QStringList{"scroll+"});   // at once
    activity.userScroll(true);
    EXPECT_EQ(reports, QStringList{"scroll+"});
    settle();
    EXPECT_EQ(reports, (QStringList{"scroll+", "scroll-"}));

    // Moving again before the pause is over cancels the pending end.
    reports.clear();
    activity.userScroll(true);
    activity.userScroll(false);
    settle();
    EXPECT_EQ(reports, QStringList{"scroll+"});
}

TEST_F(Scrollbar, HoverAndDragMarksClearAfterThePause)
{
    activity.pointerOver();
    activity.pressStarted();
    EXPECT_TRUE(activity.hovered());
    EXPECT_TRUE(activity.dragging());
    activity.pressEnded();
    activity.pointerLeft();
    EXPECT_TRUE(activity.hovered());   // not yet
    EXPECT_TRUE(activity.dragging());
    settle();
    EXPECT_FALSE(activity.hovered());
    EXPECT_FALSE(activity.dragging());
    EXPECT_EQ(reports.count("hover-"), 1);
    EXPECT_EQ(reports.count("drag-"), 1);

    // Back over the bar before the pause ends: still hovered, no end reported.
    reports.clear();
    activity.pointerOver();
    activity.pointerLeft();
    activity.pointerOver();
    settle();
    EXPECT_TRUE(activity.hovered());
    EXPECT_EQ(reports, (QStringList{"hover+", "hover+"}));
}

TEST_F(Scrollbar, GoneWithPendingEndsReportsNothing)
{
    auto* shortLived = new ScrollbarActivity;
    int ends = 0;
    QObject::connect(shortLived, &ScrollbarActivity::hover, [&](bool a) { ends += !a; });
    QObject::connect(shortLived, &ScrollbarActivity::scroll, [&](bool a) { ends += !a; });
    shortLived->pointerOver();
    shortLived->pointerLeft();
    shortLived->userScroll(true);
    delete shortLived;
    settle();
    EXPECT_EQ(ends, 0);
}

TEST(ScrollbarStateTest, StoresTheFlagBeforeCallingSubscribersInTheirOrder)
{
    ScrollbarState state;
    QStringList seen;
    state.addSubscriber([&] { seen << QStringLiteral("first:%1").arg(state.inUse()); });
    const int second = state.addSubscriber([&] { seen << QStringLiteral("second:%1").arg(state.isHovering()); });
    state.setIsHovering(true);
    EXPECT_EQ(seen, (QStringList{"first:1", "second:1"}));

    seen.clear();
    state.removeSubscriber(second);
    state.setIsHovering(false);
    state.setIsDragging(true);
    EXPECT_EQ(seen, (QStringList{"first:0", "first:1"}));
    EXPECT_TRUE(state.inUse());
    state.setIsDragging(false);
    state.setIsScrolling(true);
    EXPECT_TRUE(state.inUse());
}

} // namespace
