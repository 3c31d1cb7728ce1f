// Touches reaching buttons, handlers, recognisers and scroll views the way the phone routes them.
#include "platform/ui/TouchRouter.h"
#include "platform/core/ManualClock.h"
#include "platform/ui/AlertCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Touch.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace vk;

namespace {
struct TouchRouterTest : ::testing::Test
{
    ManualClock clock;
    Screen screen { clock, { 320, 568 } };
    QStringList log;

    Ref<Button> addButton(const QRectF &frame, const Ref<View> &parent = nullptr)
    {
        auto button = Button::create(frame);
        button->addTarget(ControlEvent::TouchDown, [this](Control &) { log << "down"; });
        button->addTarget(ControlEvent::TouchUpInside, [this](Control &) { log << "upInside"; });
        button->addTarget(ControlEvent::TouchUpOutside, [this](Control &) { log << "upOutside"; });
        button->addTarget(ControlEvent::TouchCancel, [this](Control &) { log << "cancel"; });
        (parent ? parent : screen.window())->addSubview(button);
        return button;
    }
    void tap(QPointF p)
    {
        screen.touches().touchBegan(p);
        screen.touches().touchEnded(p);
    }
    void press(QPointF p, double seconds)
    {
        screen.touches().touchBegan(p);
        clock.advance(seconds);
        screen.touches().touchEnded(p);
    }
};
} // namespace

TEST_F(TouchRouterTest, TapRunsTouchDownThenTouchUpInside)
{
    addButton(QRectF(10, 10, 100, 44));
    tap({ 50, 30 });
    EXPECT_EQ(log, QStringList({ "down", "upInside" }));
}

TEST_F(TouchRouterTest, LiftingFarAwayIsTouchUpOutside)
{
    addButton(QRectF(10, 10, 100, 44));
    screen.touches().touchBegan({ 50, 30 });
    screen.touches().touchMoved({ 300, 400 });
    screen.touches().touchEnded({ 300, 400 });
    EXPECT_EQ(log, QStringList({ "down", "upOutside" }));
}

TEST_F(TouchRouterTest, LongPressFiresOnlyAfterItsMinimumDurationAndCancelsTheButton)
{
    auto button = addButton(QRectF(10, 10, 100, 44));
    int fired = 0;
    button->addGestureRecognizer(LongPressGestureRecognizer::create(5.0, [&](GestureRecognizer &r) {
        if (r.state() == GestureRecognizer::State::Began)
            ++fired;
    }));
    press({ 50, 30 }, 1.0);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(log, QStringList({ "down", "upInside" }));
    log.clear();
    press({ 50, 30 }, 5.0);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(log, QStringList({ "down", "cancel" }));
}

TEST_F(TouchRouterTest, DraggingAScrollViewScrollsItAndCancelsTheButtonUnderTheFinger)
{
    auto scroll = ScrollView::create(QRectF(0, 0, 320, 200));
    scroll->setContentSize({ 320, 1000 });
    screen.window()->addSubview(scroll);
    addButton(QRectF(0, 50, 320, 44), scroll);
    screen.touches().touchBegan({ 100, 80 });
    screen.touches().touchMoved({ 100, 60 });
    screen.touches().touchMoved({ 100, 10 });
    screen.touches().touchEnded({ 100, 10 });
    EXPECT_EQ(log, QStringList({ "down", "cancel" }));
    clock.advance(1);
    EXPECT_GT(scroll->contentOffset().y(), 60);
}

TEST_F(TouchRouterTest, ScrollViewWithScrollingOffLeavesRawTouchesToItsContent)
{
    auto scroll = ScrollView::create(QRectF(0, 0, 320, 200));
    scroll->setContentSize({ 3200, 200 });
    scroll->setScrollEnabled(false);
    screen.window()->addSubview(scroll);
    auto card = View::create(QRectF(0, 0, 320, 200));
    QList<QPointF> moves;
    card->onTouchesBegan = [&](const Touch &) { log << "began"; };
    card->onTouchesMoved = [&](const Touch &t) { moves << t.location(*card) - t.previousLocation(*card); };
    card->onTouchesEnded = [&](const Touch &) { log << "ended"; };
    scroll->addSubview(card);
    screen.touches().touchBegan({ 100, 100 });
    screen.touches().touchMoved({ 140, 100 });
    screen.touches().touchEnded({ 180, 100 });
    EXPECT_EQ(log, QStringList({ "began", "ended" }));
    EXPECT_EQ(moves.first(), QPointF(40, 0));
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 0));
}

TEST_F(TouchRouterTest, SwipeIsRecognisedInItsDirectionOnly)
{
    auto area = View::create(QRectF(0, 0, 320, 568));
    screen.window()->addSubview(area);
    QStringList swipes;
    area->addGestureRecognizer(SwipeGestureRecognizer::create(
        SwipeGestureRecognizer::Direction::Right, [&](GestureRecognizer &) { swipes << "right"; }));
    screen.touches().touchBegan({ 50, 100 });
    screen.touches().touchMoved({ 150, 110 });
    screen.touches().touchEnded({ 160, 110 });
    screen.touches().touchBegan({ 200, 100 });
    screen.touches().touchMoved({ 100, 100 });
    screen.touches().touchEnded({ 90, 100 });
    EXPECT_EQ(swipes, QStringList({ "right" }));
}

TEST_F(TouchRouterTest, TappingATextFieldFocusesItAndShowsTheKeyboard)
{
    screen.setKeyboardHeight(216);
    auto field = TextField::create(QRectF(10, 100, 200, 40));
    screen.window()->addSubview(field);
    QRectF keyboard;
    screen.keyboardDidShow.connect([&](QRectF frame) { keyboard = frame; });
    tap({ 50, 120 });
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(keyboard, QRectF(0, 568 - 216, 320, 216));
    field->removeFromSuperview();
    EXPECT_EQ(screen.firstResponder(), nullptr);
}

TEST_F(TouchRouterTest, AlertIsModalAndReportsTheIndexOfThePressedButton)
{
    AlertCenter alerts(screen);
    addButton(QRectF(0, 0, 320, 568));
    int pressed = -1;
    auto alert = alerts.show({ QStringLiteral("Logg ut"), QStringLiteral("Er du sikker?"),
        QStringLiteral("Avbryt"), { QStringLiteral("Logg ut") }, false, 7, [&](AlertView &a, int index) {
            pressed = index;
            EXPECT_EQ(a.tag(), 7);
        } });
    EXPECT_EQ(alert->buttonTitles(), QStringList({ "Avbryt", "Logg ut" }));
    // A touch beside the alert box does not reach the app under it.
    tap({ 5, 5 });
    EXPECT_TRUE(log.isEmpty());
    // The other button sits on the right half of the box's last row.
    const QRectF box = alert->box()->rectInRoot();
    tap({ box.right() - 20, box.bottom() - 10 });
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(alerts.alerts().empty());
}
