// The view tree: ownership, z-order and hit-testing.
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>

using namespace vk;

TEST(ViewTree, RemovedViewHeldByAFieldCanBeAddedAgain)
{
    auto root = View::create(QRectF(0, 0, 320, 480));
    Ref<View> field = View::create(QRectF(10, 10, 50, 50));
    auto child = Label::create(QRectF(0, 0, 10, 10), QStringLiteral("x"));
    field->addSubview(child);
    root->addSubview(field);
    field->removeFromSuperview();
    EXPECT_EQ(field->superview(), nullptr);
    EXPECT_TRUE(root->subviews().empty());
    EXPECT_EQ(field->subviews().size(), 1u);
    root->addSubview(field);
    EXPECT_EQ(field->superview(), root.get());
    EXPECT_EQ(root->viewWithTag(0), root);
}

TEST(ViewTree, AViewAddedElsewhereLeavesItsOldSuperview)
{
    auto a = View::create();
    auto b = View::create();
    auto v = View::create();
    a->addSubview(v);
    b->addSubview(v);
    EXPECT_TRUE(a->subviews().empty());
    EXPECT_EQ(v->superview(), b.get());
}

TEST(ViewTree, HitTestingSkipsHiddenTransparentAndNonInteractiveViewsAndRespectsZOrder)
{
    auto root = View::create(QRectF(0, 0, 300, 300));
    auto below = View::create(QRectF(0, 0, 100, 100));
    below->setName("below");
    auto above = View::create(QRectF(0, 0, 100, 100));
    above->setName("above");
    root->addSubview(below);
    root->addSubview(above);
    EXPECT_EQ(root->hitTest({ 50, 50 }), above.get());

    struct Case
    {
        const char *what;
        std::function<void()> change;
    };
    const Case cases[] = {
        { "hidden", [&] { above->setHidden(true); } },
        { "transparent", [&] { above->setAlpha(0); } },
        { "non-interactive", [&] { above->setUserInteractionEnabled(false); } },
    };
    for (const auto &c : cases) {
        above->setHidden(false);
        above->setAlpha(1);
        above->setUserInteractionEnabled(true);
        c.change();
        EXPECT_EQ(root->hitTest({ 50, 50 }), below.get()) << c.what;
    }

    above->setHidden(false);
    above->setAlpha(1);
    above->setUserInteractionEnabled(true);
    root->sendSubviewToBack(above.get());
    EXPECT_EQ(root->hitTest({ 50, 50 }), below.get());
    root->bringSubviewToFront(above.get());
    EXPECT_EQ(root->hitTest({ 50, 50 }), above.get());
}

TEST(ViewTree, PicturesAndLabelsLetTouchesThroughUnlessMadeInteractive)
{
    auto root = View::create(QRectF(0, 0, 300, 300));
    auto picture = ImageView::create({}, QRectF(0, 0, 100, 100));
    root->addSubview(picture);
    EXPECT_EQ(root->hitTest({ 50, 50 }), root.get());
    picture->setUserInteractionEnabled(true);
    EXPECT_EQ(root->hitTest({ 50, 50 }), picture.get());
}

TEST(ViewTree, ChildOutsideItsSuperviewIsNotHitButScaledViewsAreHitWhereDrawn)
{
    auto root = View::create(QRectF(0, 0, 300, 300));
    auto parent = View::create(QRectF(100, 100, 50, 50));
    auto outside = View::create(QRectF(60, 0, 20, 20));
    parent->addSubview(outside);
    root->addSubview(parent);
    EXPECT_EQ(root->hitTest({ 165, 105 }), root.get());

    parent->setScale(2); // now covers 75…175
    EXPECT_EQ(root->hitTest({ 80, 80 }), parent.get());
    EXPECT_EQ(root->hitTest({ 70, 70 }), root.get());
}

TEST(ViewTree, CoordinatesFollowScrollOffsetsAndTransforms)
{
    auto root = View::create(QRectF(0, 0, 300, 300));
    auto scroll = View::create(QRectF(10, 20, 100, 100));
    scroll->setBoundsOrigin({ 0, 50 });
    auto inner = View::create(QRectF(5, 60, 10, 10));
    scroll->addSubview(inner);
    root->addSubview(scroll);
    EXPECT_EQ(inner->convertToRoot({ 0, 0 }), QPointF(15, 30));
    EXPECT_EQ(inner->convertFromRoot({ 15, 30 }), QPointF(0, 0));
    EXPECT_EQ(inner->rectInRoot(), QRectF(15, 30, 10, 10));
}

TEST(ViewTree, ChangesMarkTheSubtreeDirtyAndTellTheRootOnce)
{
    auto root = View::create(QRectF(0, 0, 300, 300));
    auto child = View::create(QRectF(0, 0, 10, 10));
    root->addSubview(child);
    int told = 0;
    root->onSubtreeDirty = [&] { ++told; };
    root->clearDirty();
    child->clearDirty();
    child->setAlpha(0.5);
    child->setX(3);
    EXPECT_TRUE(child->isDirty());
    EXPECT_TRUE(root->isSubtreeDirty());
    EXPECT_FALSE(root->isDirty());
    EXPECT_EQ(told, 1);
}
