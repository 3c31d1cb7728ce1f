// The animation engine on the manual clock.
#include "platform/animation/Animator.h"
#include "platform/core/ManualClock.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>

using namespace vk;

namespace {
struct AnimatorTest : ::testing::Test
{
    ManualClock clock;
    Animator animator { clock };
    Ref<View> view = View::create(QRectF(0, 0, 100, 50));
};
} // namespace

TEST_F(AnimatorTest, BlockAnimationCompletesOnceAtItsEnd)
{
    int completions = 0;
    animator.animate(
        0.3, [&](AnimationChanges &c) { c.setX(view, 200); },
        [&](bool finished) {
            EXPECT_TRUE(finished);
            EXPECT_NEAR(clock.now(), 0.3, 1e-9);
            ++completions;
        });
    // The program sees the target at once; the drawing moves there.
    EXPECT_DOUBLE_EQ(view->frame().x(), 200);
    EXPECT_DOUBLE_EQ(view->presentedFrame().x(), 0);
    clock.advance(0.15);
    EXPECT_GT(view->presentedFrame().x(), 0);
    EXPECT_LT(view->presentedFrame().x(), 200);
    clock.advance(0.1499);
    EXPECT_EQ(completions, 0);
    clock.advance(0.0001);
    EXPECT_EQ(completions, 1);
    clock.advance(1);
    EXPECT_EQ(completions, 1);
    EXPECT_DOUBLE_EQ(view->presentedFrame().x(), 200);
}

TEST_F(AnimatorTest, DelayedBlockAnimationHoldsTheOldValueUntilItStarts)
{
    animator.animate(
        0.2, [&](AnimationChanges &c) { c.setAlpha(view, 0); }, {}, Curve::Linear, 0.5);
    clock.advance(0.4);
    EXPECT_DOUBLE_EQ(view->presentedAlpha(), 1);
    clock.advance(0.2);
    EXPECT_NEAR(view->presentedAlpha(), 0.5, 0.1);
}

TEST_F(AnimatorTest, ReplacingABlockAnimationStartsFromWhereItIsDrawnAndReportsUnfinished)
{
    bool firstFinished = true;
    animator.animate(
        1.0, [&](AnimationChanges &c) { c.setX(view, 100); }, [&](bool f) { firstFinished = f; },
        Curve::Linear);
    clock.advance(0.5);
    const double midway = view->presentedFrame().x();
    EXPECT_NEAR(midway, 50, 1.0);
    animator.animate(
        1.0, [&](AnimationChanges &c) { c.setX(view, 0); }, {}, Curve::Linear);
    EXPECT_FALSE(firstFinished);
    EXPECT_NEAR(view->presentedFrame().x(), midway, 1e-9);
    clock.advance(1.0);
    EXPECT_DOUBLE_EQ(view->presentedFrame().x(), 0);
}

TEST_F(AnimatorTest, SpringSettlesAtItsTarget)
{
    bool done = false;
    animator.spring(view, AnimProperty::Scale, { 0.93, 0.93, 0, 0 }, 15, 100, QStringLiteral("press"),
        [&](bool finished) { done = finished; });
    clock.advance(2);
    EXPECT_TRUE(done);
    EXPECT_DOUBLE_EQ(view->transform().sx, 0.93);
    EXPECT_EQ(animator.activeCount(), 0);
}

TEST_F(AnimatorTest, NewSpringUnderTheSameKeyReplacesTheRunningOneFromItsCurrentValue)
{
    animator.spring(view, AnimProperty::Scale, { 0.5, 0.5, 0, 0 }, 15, 100, QStringLiteral("press"));
    clock.advance(0.03);
    const double midway = view->transform().sx;
    ASSERT_LT(midway, 1.0);
    ASSERT_GT(midway, 0.5);
    animator.spring(view, AnimProperty::Scale, { 1, 1, 0, 0 }, 27, 99, QStringLiteral("press"));
    EXPECT_EQ(animator.activeCount(), 1);
    clock.advance(1.0 / 60);
    // It continues from where the first had got to, not from the first's start or target.
    EXPECT_NEAR(view->transform().sx, midway, 0.1);
    clock.advance(2);
    EXPECT_DOUBLE_EQ(view->transform().sx, 1.0);
}

TEST_F(AnimatorTest, ReleaseSpringOvershootsSlightlyAndPressSpringBarely)
{
    // The feel of the buttons: a quick shrink with little bounce, a quick slightly bouncy return.
    animator.spring(view, AnimProperty::Scale, { 0.5, 0.5, 0, 0 }, 15, 100, QStringLiteral("k"));
    double lowest = 1;
    for (int i = 0; i < 120; ++i) {
        clock.advance(1.0 / 60);
        lowest = std::min(lowest, view->transform().sx);
    }
    EXPECT_GT(lowest, 0.5 - 0.5 * 0.06);
    animator.spring(view, AnimProperty::Scale, { 1, 1, 0, 0 }, 27, 99, QStringLiteral("k"));
    double highest = 0;
    double settledAt = -1;
    for (int i = 0; i < 120; ++i) {
        clock.advance(1.0 / 60);
        highest = std::max(highest, view->transform().sx);
        if (settledAt < 0 && !animator.hasAnimation(*view, QStringLiteral("k")))
            settledAt = i / 60.0;
    }
    EXPECT_GT(highest, 1.02);
    EXPECT_LT(highest, 1.3);
    EXPECT_GT(settledAt, 0);
    EXPECT_LT(settledAt, 1.0);
}

TEST_F(AnimatorTest, KeyFramesAreDrawnOnlyAndRemovedAtTheEnd)
{
    std::vector<AnimValue> frames;
    for (int i = 0; i < 5; ++i)
        frames.push_back({ double(i * 10), 0, 100, 50 });
    bool done = false;
    animator.keyframes(
        view, AnimProperty::Frame, frames, 0.8, QStringLiteral("shake"), [&](bool) { done = true; });
    clock.advance(0.4);
    EXPECT_NEAR(view->presentedFrame().x(), 20, 1e-6);
    EXPECT_DOUBLE_EQ(view->frame().x(), 0);
    clock.advance(0.4);
    EXPECT_TRUE(done);
    EXPECT_DOUBLE_EQ(view->presentedFrame().x(), 0);
}

TEST_F(AnimatorTest, BasicAnimationWritesTheValueEachFrame)
{
    animator.basic(view, AnimProperty::Scale, { 0, 0, 0, 0 }, 0.4, Curve::Default, QStringLiteral("min"));
    clock.advance(0.2);
    EXPECT_GT(view->transform().sx, 0);
    EXPECT_LT(view->transform().sx, 1);
    clock.advance(0.2);
    EXPECT_DOUBLE_EQ(view->transform().sx, 0);
}

TEST(Curve, EndsAreFixedAndEaseInOutIsSymmetric)
{
    for (Curve c : { Curve::Linear, Curve::EaseIn, Curve::EaseOut, Curve::EaseInOut, Curve::Default }) {
        EXPECT_NEAR(applyCurve(c, 0), 0, 1e-6);
        EXPECT_NEAR(applyCurve(c, 1), 1, 1e-6);
    }
    EXPECT_NEAR(applyCurve(Curve::EaseInOut, 0.5), 0.5, 1e-4);
    EXPECT_LT(applyCurve(Curve::EaseIn, 0.3), 0.3);
    EXPECT_GT(applyCurve(Curve::EaseOut, 0.3), 0.3);
}
