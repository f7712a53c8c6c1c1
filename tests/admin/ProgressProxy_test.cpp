// The recording progress controller: position bounds, steps, defaults through the virtual
// setters, and the cancel flag.

#include "admin/ProgressProxy.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <climits>

TEST(ProgressProxy, PositionStaysBetweenZeroAndTheMaximum)
{
    // The four numbers are minimum, maximum, position and step.
    ProgressProxy p(QStringLiteral("Copying"), QStringLiteral("file 1"), 0, 100, 10, 5);
    // A position outside the bounds is ignored, not clamped: -1 and 101 both leave the value at
    // 10.
    p.SetProgressPos(-1);
    EXPECT_EQ(p.value(), 10);
    p.SetProgressPos(101);
    EXPECT_EQ(p.value(), 10);
    p.SetProgressPos(100);
    EXPECT_EQ(p.value(), 100);
    // The lower bound is 0, not the minimum; the range is stored unchecked.
    p.SetProgressRange(10, 5);
    EXPECT_EQ(p.minimum(), 10);
    EXPECT_EQ(p.maximum(), 5);
    EXPECT_EQ(p.value(), 100);
    // 3 is below the minimum of 10 but lies within 0 to 5, so it is accepted.
    p.SetProgressPos(3);
    EXPECT_EQ(p.value(), 3);
    p.SetProgressCompleted();
    EXPECT_EQ(p.value(), 5);
}

TEST(ProgressProxy, StepsNeverPassTheMaximum)
{
    // 95 + 10 would be 105, so the first step stops at 100 and the second has no effect.
    ProgressProxy p(QString(), QString(), 0, 100, 95, 10);
    p.StepProgressControl();
    EXPECT_EQ(p.value(), 100);
    p.StepProgressControl();
    EXPECT_EQ(p.value(), 100);
    p.SetProgressStepIncrement(-150);
    p.StepProgressControl();
    EXPECT_EQ(p.value(), -50); // no lower bound on a step
    // A step that would overflow an int still stops at the maximum.
    ProgressProxy wide(QString(), QString(), 0, INT_MAX, INT_MAX - 1, INT_MAX);
    // INT_MAX - 1 + INT_MAX does not fit an int, and signed overflow is undefined, so the step
    // cannot rely on a plain int sum.
    wide.StepProgressControl();
    EXPECT_EQ(wide.value(), INT_MAX);
}

namespace {

// Notes each setter call and then forwards it to the base, so both the call order and the
// resulting state can be checked.
class Recording : public ProgressProxy {
public:
    QStringList calls;
    void SetProgressRange(int a, int b) override
    {
        calls << QStringLiteral("range %1 %2").arg(a).arg(b);
        ProgressProxy::SetProgressRange(a, b);
    }
    void SetProgressPos(int p) override
    {
        calls << QStringLiteral("pos %1").arg(p);
        ProgressProxy::SetProgressPos(p);
    }
    void SetProgressStepIncrement(int s) override
    {
        calls << QStringLiteral("step %1").arg(s);
        ProgressProxy::SetProgressStepIncrement(s);
    }
};

} // namespace

TEST(ProgressProxy, DefaultsGoThroughTheVirtualSettersInOrder)
{
    Recording p;
    p.SetProgressDefaults(0, 100, 50, 5, false);
    // The range has to come first because the position is checked against the maximum in force at
    // that moment.
    EXPECT_EQ(p.calls, (QStringList{"range 0 100", "pos 50", "step 5"}));
    EXPECT_EQ(p.value(), 50);
    EXPECT_EQ(p.stepIncrement(), 5);
    EXPECT_FALSE(p.isProgressControllerCancelled());
    // With the range already 0 to 10, position 50 is refused and the value from the previous call
    // remains. The last argument becomes the cancel flag.
    p.SetProgressDefaults(0, 10, 50, 1, true);
    EXPECT_EQ(p.value(), 50); // 50 is past the new maximum: kept
    EXPECT_EQ(p.maximum(), 10);
    EXPECT_TRUE(p.isProgressControllerCancelled());
}

TEST(ProgressProxy, CancelAndTexts)
{
    ProgressProxy p(QStringLiteral("a"), QStringLiteral("b"));
    EXPECT_FALSE(p.isProgressControllerCancelled());
    EXPECT_FALSE(p.isCancelAvailable());
    // Cancelling works although cancel is not marked available: the two flags are independent.
    p.CancelProgressController();
    EXPECT_TRUE(p.isProgressControllerCancelled());
    p.ResetCancelProgressController();
    EXPECT_FALSE(p.isProgressControllerCancelled());
    p.SetIsCancelAvailable(true);
    EXPECT_TRUE(p.isCancelAvailable());
    p.SetProgressText(QStringLiteral("c"));
    p.SetProgressDetailText(QStringLiteral("d"));
    EXPECT_EQ(p.progressText(), "c");
    EXPECT_EQ(p.detailText(), "d");
}
