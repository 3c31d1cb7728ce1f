// What assistive technology reaches of a small screen: what counts as an element, how it is named and nested,
// the order it is read in, and the keyboard's focus chain over it.
#include "platform/ui/AccessibleTree.h"

#include "platform/core/ManualClock.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KeyboardFocus.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace vk;

namespace {

struct AccessibleTreeTest : ::testing::Test
{
    ManualClock clock;
    Screen screen { clock, { 320, 480 } };

    template<class T> Ref<T> add(const Ref<T> &view, const QString &name, const Ref<View> &parent = nullptr)
    {
        view->setName(name);
        (parent ? parent : screen.window())->addSubview(view);
        return view;
    }
    Ref<Button> button(
        const QRectF &frame, const QString &title, const QString &name, const Ref<View> &parent = nullptr)
    {
        auto b = add(Button::create(frame), name, parent);
        b->setTitle(title);
        return b;
    }
    // "name: role 'spoken name'" for every element, depth first, indented by depth.
    QStringList read()
    {
        const AccessibleTree tree(screen);
        QStringList lines;
        for (View *view : tree.elements()) {
            int depth = 0;
            for (View *up = tree.parentOf(*view); up; up = tree.parentOf(*up))
                ++depth;
            lines << QString(depth * 2, QLatin1Char(' ')) + view->name() + QStringLiteral(": ")
                    + AccessibleTree::name(*view);
        }
        return lines;
    }
    Image picture() { return Image::fromImage(QImage(4, 4, QImage::Format_RGB32)); }
};

} // namespace

TEST_F(AccessibleTreeTest, DecorationHiddenCoveredAndClippedViewsAreLeftOut)
{
    button({ 10, 10, 100, 40 }, QStringLiteral("Synlig"), QStringLiteral("shown"));
    add(ImageView::create(picture(), { 10, 60, 40, 40 }), QStringLiteral("decoration"));
    auto portrait = add(ImageView::create(picture(), { 60, 60, 40, 40 }), QStringLiteral("portrait"));
    portrait->setAccessibilityLabel(QStringLiteral("Profilbilde av Ingrid"));
    button({ 10, 110, 100, 40 }, QStringLiteral("Skjult"), QStringLiteral("hidden"))->setHidden(true);
    button({ 10, 160, 100, 40 }, QStringLiteral("Usynlig"), QStringLiteral("transparent"))->setAlpha(0);
    button({ 400, 10, 100, 40 }, QStringLiteral("Utenfor"), QStringLiteral("offScreen"));
    auto clip = add(View::create({ 10, 210, 100, 40 }), QStringLiteral("clip"));
    clip->setClipsToBounds(true);
    button({ 0, 50, 100, 40 }, QStringLiteral("Klippet bort"), QStringLiteral("clippedAway"), clip);
    // A screen slid over the first: what lies under its opaque fill is out of reach.
    button({ 10, 300, 100, 40 }, QStringLiteral("Under"), QStringLiteral("covered"));
    auto cover = add(View::create({ 0, 280, 320, 200 }), QStringLiteral("cover"));
    cover->setBackgroundColor(Qt::white);
    button({ 10, 30, 100, 40 }, QStringLiteral("Over"), QStringLiteral("onTop"), cover);

    EXPECT_EQ(read().join(QLatin1Char('\n')).toStdString(),
        "shown: Synlig\nportrait: Profilbilde av Ingrid\nonTop: Over");
}

TEST_F(AccessibleTreeTest, RowsAndGroupsSpeakForTheirPartsAndKeepTheirOwnControls)
{
    auto cell = add(TableViewCell::create(QStringLiteral("contact")), QStringLiteral("contact"));
    cell->setFrame({ 0, 0, 320, 60 });
    add(Label::create({ 10, 5, 200, 20 }, QStringLiteral("Ola Nordmann")), QStringLiteral("name"), cell);
    add(Label::create({ 10, 30, 200, 20 }, QStringLiteral("mobil: 912 34 567")), QStringLiteral("number"),
        cell);
    button({ 260, 10, 40, 40 }, QString(), QStringLiteral("remove"), cell)->setAccessibilityLabel("Fjern");
    cell->setAccessoryType(TableViewCell::Accessory::Checkmark);

    auto card = add(View::create({ 0, 100, 320, 200 }), QStringLiteral("card"));
    card->setAccessibilityLabel(QStringLiteral("Kort"));
    add(Label::create({ 10, 10, 200, 20 }, QStringLiteral("Ingrid")), QStringLiteral("cardName"), card);
    auto cellButton = button({ 10, 40, 80, 80 }, QString(), QStringLiteral("gridCell"), card);
    add(Label::create({ 0, 60, 80, 20 }, QStringLiteral("Navn7")), QStringLiteral("cellName"), cellButton);
    auto badge = add(ImageView::create(picture(), { 60, 0, 20, 20 }), QStringLiteral("badge"), cellButton);
    badge->setAccessibilityLabel(QStringLiteral("3 uleste meldinger"));

    EXPECT_EQ(read().join(QLatin1Char('\n')).toStdString(),
        "contact: Ola Nordmann, mobil: 912 34 567\n"
        "  remove: Fjern\n"
        "card: Kort\n"
        "  cardName: Ingrid\n"
        "  gridCell: Navn7, 3 uleste meldinger");
    EXPECT_TRUE(AccessibleTree::state(*cell).selected) << "a ticked row";
}

TEST_F(AccessibleTreeTest, TheKeyboardVisitsControlsInReadingOrderAndStaysInAModalView)
{
    // Added out of reading order: the tree's order is the drawing order, not the page's.
    button({ 200, 100, 100, 40 }, QStringLiteral("Høyre"), QStringLiteral("right"));
    button({ 10, 200, 100, 40 }, QStringLiteral("Nederst"), QStringLiteral("bottom"));
    button({ 10, 105, 100, 30 }, QStringLiteral("Venstre"), QStringLiteral("left"));
    auto field = add(TextField::create({ 10, 10, 300, 30 }), QStringLiteral("field"));
    field->setPlaceholder(QStringLiteral("e-postadresse"));
    button({ 10, 300, 100, 40 }, QStringLiteral("Av"), QStringLiteral("disabled"))->setEnabled(false);

    KeyboardFocus focus(screen);
    QStringList order;
    for (int i = 0; i < 5; ++i) {
        focus.moveForward();
        order << focus.focused()->name();
    }
    EXPECT_EQ(order.join(QLatin1Char(' ')).toStdString(), "field left right bottom field");
    EXPECT_EQ(screen.firstResponder(), field.get()) << "the field the focus reached is being edited";
    focus.moveBackward();
    EXPECT_EQ(focus.focused()->name(), QStringLiteral("bottom"));
    EXPECT_EQ(screen.firstResponder(), nullptr);

    auto box = add(View::create({ 40, 150, 240, 120 }), QStringLiteral("box"));
    box->setAccessibilityModal(true);
    auto ok = button({ 0, 80, 240, 40 }, QStringLiteral("OK"), QStringLiteral("ok"), box);
    ok->setCancel(true);
    int pressed = 0;
    ok->addTarget(ControlEvent::TouchUpInside, [&](Control &) { ++pressed; });
    focus.moveForward();
    EXPECT_EQ(focus.focused(), ok.get());
    focus.moveForward();
    EXPECT_EQ(focus.focused(), ok.get()) << "nothing outside the modal view is in reach";
    EXPECT_TRUE(focus.escape());
    EXPECT_EQ(pressed, 1);
}
