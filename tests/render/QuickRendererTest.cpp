// The renderer draws a small tree exactly: pixels of its screenshots, and items kept in step with changes.
#include "platform/render/QuickRenderer.h"
#include "platform/core/QtRunLoop.h"
#include "platform/render/TextEditingHost.h"
#include "platform/render/ViewItem.h"
#include "platform/text/FontBook.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageLibrary.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextField.h"

#include "WaitFor.h"

#include <QFontInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace vk {
namespace {

// The bounding box of the dark pixels in `area` of a picture on a light background.
QRect inkBox(const QImage &image, const QRect &area, int darkerThan = 128)
{
    // An empty QRect grows by union with each dark pixel, and stays empty when none is found,
    // which the tests use to check that nothing was drawn.
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // qGray gives a 0–255 brightness; the default 128 counts mid-grey and darker as ink,
            // while a lower threshold such as 40 picks out near-black only.
            if (qGray(image.pixel(x, y)) < darkerThan)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// The ink of a word drawn with plain QPainter in one family, for comparison with what the renderer drew.
QRect referenceInk(const QString &family, int pixelSize, const QString &text)
{
    // A white canvas with the baseline at y 60, leaving room above and below for the word's
    // ascenders and descenders.
    QImage image(400, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(family);
    font.setPixelSize(pixelSize);
    // Hinting is off, so the reference is drawn from unhinted glyphs.
    font.setHintingPreference(QFont::PreferNoHinting);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(10, 60), text);
    painter.end();
    // Callers compare only the box's width and height, not its position.
    return inkBox(image, image.rect());
}

// Fixture: a shown renderer over a 240-point screen whose white backdrop fills it, with pictures
// loaded from a temporary directory.
class QuickRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // A pattern tile 8 × 8 pixels: magenta left half, cyan right half.
        QImage tile(8, 8, QImage::Format_ARGB32);
        tile.fill(Qt::cyan);
        // Columns 0–3 are magenta and columns 4–7 cyan.
        QPainter(&tile).fillRect(0, 0, 4, 8, Qt::magenta);
        ASSERT_TRUE(tile.save(dir.filePath(QStringLiteral("tile.png"))));
        // The library gets the directory with a trailing slash; the pattern named "tile" is then
        // drawn from the tile.png saved there.
        images = std::make_unique<ImageLibrary>(dir.path() + QLatin1Char('/'));
        renderer = std::make_unique<QuickRenderer>(screen, *images);
        renderer->show();
        backdrop->setBackgroundColor(Qt::white);
        screen.window()->addSubview(backdrop);
    }

    // Turns points into pixels with the grab's device pixel ratio: at ratio 2, point (12, 12)
    // reads pixel (24, 24).
    QColor at(const QImage &image, double x, double y) const
    {
        const double dpr = image.devicePixelRatio();
        return image.pixelColor(int(x * dpr), int(y * dpr));
    }

    Ref<View> colored(const QRectF &frame, const QColor &color, const Ref<View> &parent)
    {
        auto view = View::create(frame);
        view->setBackgroundColor(color);
        parent->addSubview(view);
        return view;
    }

    QTemporaryDir dir;
    QtRunLoop loop;
    Screen screen { loop, QSizeF(240, 240) };
    std::unique_ptr<ImageLibrary> images;
    std::unique_ptr<QuickRenderer> renderer;
    // Fills the screen in white, so any point nothing else covers reads white.
    Ref<View> backdrop = View::create(QRectF(0, 0, 240, 240));
};

TEST_F(QuickRendererTest, DrawsFramesAlphaScaleClippingPatternsAndPictures)
{
    colored(QRectF(10, 10, 40, 40), Qt::red, backdrop);
    // Half-alpha blue over white gives about (127, 127, 255).
    colored(QRectF(60, 10, 40, 40), Qt::blue, backdrop)->setAlpha(0.5);
    // The green square 110–150 is halved about its centre 130,30 to 120–140, so (113, 13) is
    // outside and (130, 30) inside.
    colored(QRectF(110, 10, 40, 40), Qt::green, backdrop)->setScale(0.5);
    auto clip = colored(QRectF(10, 60, 40, 40), Qt::yellow, backdrop);
    clip->setClipsToBounds(true);
    // The child would span 30–90 × 80–140 on screen but is clipped to its parent's 10–50 × 60–100,
    // so (45, 95) is red and (55, 95) white.
    colored(QRectF(20, 20, 60, 60), Qt::red, clip);
    // The 8-pixel tile shows as 4 points: magenta 60–62, cyan 62–64, magenta again from 64, as the
    // cases at x 61, 63 and 65 expect.
    auto pattern = View::create(QRectF(60, 60, 40, 40));
    pattern->setBackgroundPattern(QStringLiteral("tile"));
    backdrop->addSubview(pattern);
    // 40 × 20 pixels shown at its natural size in points (20 × 10), centred in a 40-point square.
    QImage picture(40, 20, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::darkGreen);
    // Centred as 20×10 points in 110–150 × 60–100, the picture covers 120–140 × 75–85: (130, 80)
    // is inside, (125, 72) above it.
    auto pictureView = ImageView::create(Image::fromImage(picture), QRectF(110, 60, 40, 40));
    pictureView->setContentMode(ContentMode::Center);
    backdrop->addSubview(pictureView);
    auto rounded = colored(QRectF(160, 60, 40, 40), Qt::black, backdrop);
    // A radius of half the side turns the 40-point square into a circle, so the corner point (161,
    // 61) stays white.
    rounded->setCornerRadius(20);
    // A scroll-like bounds origin moves the children, not the view.
    auto moved = colored(QRectF(160, 10, 40, 40), Qt::gray, backdrop);
    // With origin x 10, the child at bounds x 10 is drawn at the view's left edge, 160–170, so
    // (162, 12) is red; (172, 12), where it would stand without the shift, is gray.
    moved->setBoundsOrigin(QPointF(10, 0));
    colored(QRectF(10, 0, 10, 10), Qt::red, moved);

    const QImage shot = renderer->grab();
    ASSERT_FALSE(shot.isNull());
    // Dividing the pixel size by the ratio gives the screen's size in points back.
    EXPECT_EQ(shot.size() / shot.devicePixelRatio(), QSize(240, 240));
    struct Expect
    {
        const char *what;
        QPointF point;
        QColor color;
    };
    const Expect cases[] = {
        { "frame inside", { 12, 12 }, Qt::red },
        { "frame edge outside", { 51, 30 }, Qt::white },
        { "half alpha over white", { 80, 30 }, QColor(127, 127, 255) },
        { "scaled about the centre: outside", { 113, 13 }, Qt::white },
        { "scaled about the centre: inside", { 130, 30 }, Qt::green },
        { "clipped child inside the parent", { 45, 95 }, Qt::red },
        { "clipped child outside the parent", { 55, 95 }, Qt::white },
        { "parent under its child", { 15, 65 }, Qt::yellow },
        { "pattern tile left half", { 61, 61 }, Qt::magenta },
        { "pattern tile right half", { 63, 61 }, Qt::cyan },
        { "pattern repeats every 4 points", { 65, 61 }, Qt::magenta },
        { "picture at half its pixel size", { 130, 80 }, Qt::darkGreen },
        { "beside the picture", { 125, 72 }, Qt::white },
        { "rounded corner left out", { 161, 61 }, Qt::white },
        { "rounded centre", { 180, 80 }, Qt::black },
        { "bounds origin shifts the child", { 162, 12 }, Qt::red },
        { "bounds origin: where the child was", { 172, 12 }, Qt::gray },
    };
    for (const Expect &c : cases) {
        const QColor got = at(shot, c.point.x(), c.point.y());
        // A tolerance of 3 per channel allows for rounding in the blending.
        EXPECT_NEAR(got.red(), c.color.red(), 3) << c.what;
        EXPECT_NEAR(got.green(), c.color.green(), 3) << c.what;
        EXPECT_NEAR(got.blue(), c.color.blue(), 3) << c.what;
    }
}

TEST_F(QuickRendererTest, DrawsLabelTextInLatoCentredVertically)
{
    const Font font = Font::named(QStringLiteral("Lato-Regular"), 24);
    // Without Lato actually resolved, the width comparison below would prove nothing.
    ASSERT_EQ(QFontInfo(FontBook::qfont(font)).family(), QStringLiteral("Lato"));
    const QString word = QStringLiteral("Vakonett");
    auto label = Label::create(QRectF(10, 100, 220, 60), word);
    label->setFont(font);
    backdrop->addSubview(label);

    const QImage shot = renderer->grab().convertToFormat(QImage::Format_RGB32);
    const double dpr = shot.devicePixelRatio();
    // Ink is looked for only inside the label's frame, converted to pixels.
    const QRect ink = inkBox(shot, QRect(int(10 * dpr), int(100 * dpr), int(220 * dpr), int(60 * dpr)));
    ASSERT_FALSE(ink.isEmpty());
    const QRect lato = referenceInk(QStringLiteral("Lato"), int(24 * dpr), word);
    const QRect other = referenceInk(QStringLiteral("DejaVu Sans"), int(24 * dpr), word);
    // The two families' widths must differ by more than 6 pixels, so matching Lato within 2 pixels
    // shows which family was drawn.
    ASSERT_GT(std::abs(lato.width() - other.width()), 6) << "the two families must be told apart";
    EXPECT_NEAR(ink.width(), lato.width(), 2);
    EXPECT_NEAR(ink.height(), lato.height(), 2);
    // Left-aligned text starts at the label's left edge, x 10.
    EXPECT_NEAR(ink.left(), 10 * dpr, 3) << "left aligned";
    // Cap height and descender differ, so the ink's centre sits within a few points of the label's.
    EXPECT_NEAR(ink.center().y(), 130 * dpr, 5 * dpr);
}

TEST_F(QuickRendererTest, DrawsSpinnersSlidersAndFieldPlaceholders)
{
    auto spinner = ActivityIndicator::create(ActivityIndicator::Style::Gray);
    spinner->setCenter(QPointF(30, 30));
    spinner->setColor(Qt::black);
    spinner->startAnimating();
    backdrop->addSubview(spinner);
    auto stopped = ActivityIndicator::create(ActivityIndicator::Style::Gray);
    stopped->setColor(Qt::black);
    stopped->setCenter(QPointF(80, 30));
    backdrop->addSubview(stopped); // stopped and hidden when stopped: nothing drawn
    auto slider = Slider::create(QRectF(10, 60, 200, 30));
    slider->setValue(1);
    slider->setThumbColor(Qt::black);
    backdrop->addSubview(slider);
    auto field = TextField::create(QRectF(10, 110, 200, 30));
    field->setPlaceholder(QStringLiteral("e-postadresse"));
    field->setFont(Font::named(QStringLiteral("Lato-Regular"), 16));
    backdrop->addSubview(field);

    const QImage shot = renderer->grab().convertToFormat(QImage::Format_RGB32);
    const double dpr = shot.devicePixelRatio();
    auto region = [dpr](double x, double y, double w, double h) {
        return QRect(int(x * dpr), int(y * dpr), int(w * dpr), int(h * dpr));
    };
    EXPECT_FALSE(inkBox(shot, region(20, 20, 20, 20)).isEmpty()) << "a turning spinner is drawn";
    EXPECT_TRUE(inkBox(shot, region(70, 20, 20, 20)).isEmpty()) << "a stopped spinner hides";
    const QRect thumb = inkBox(shot, region(10, 60, 200, 30), 40); // the black thumb, not the blue track
    // At the maximum, the thumb's centre sits half a thumb in from the slider's right edge, 10 +
    // 200 = 210.
    EXPECT_NEAR(thumb.center().x(), (210 - Slider::kThumbSize / 2) * dpr, 3 * dpr)
        << "at the maximum, the thumb is at the right";
    // The placeholder is light grey: present, but not dark.
    const QColor placeholder = at(shot, 10 + 4 + 3, 125);
    // The default threshold of 128 finds nothing in the field: its placeholder is lighter than
    // that.
    EXPECT_TRUE(inkBox(shot, region(10, 110, 200, 30)).isEmpty());
    bool greyInk = false;
    // Scans the row at the field's middle, y 125, for any pixel below 235, a light grey mark on
    // white.
    for (int x = int(14 * dpr); x < int(120 * dpr) && !greyInk; ++x)
        greyInk = qGray(shot.pixel(x, int(125 * dpr))) < 235;
    EXPECT_TRUE(greyInk) << "placeholder drawn " << placeholder.name().toStdString();

    // It keeps turning: later frames draw it too, in another phase.
    waitFor([] { return false; }, 0.3);
    const QImage later = renderer->grab().convertToFormat(QImage::Format_RGB32);
    EXPECT_FALSE(inkBox(later, region(20, 20, 20, 20)).isEmpty()) << "the spinner is still drawn as it turns";
    // The same region differs between the two grabs, so the spinner advanced.
    EXPECT_NE(later.copy(region(20, 20, 20, 20)), shot.copy(region(20, 20, 20, 20))) << "the spinner turned";
}

TEST_F(QuickRendererTest, KeepsItemsInStepWithTheTree)
{
    auto parent = colored(QRectF(10, 10, 100, 100), Qt::red, backdrop);
    auto child = colored(QRectF(10, 10, 20, 20), Qt::blue, parent);
    // sync brings the items in line with the views; itemFor and itemCount are read after it.
    renderer->sync();
    ASSERT_NE(renderer->itemFor(*child), nullptr);
    const int items = renderer->itemCount();

    // A view removed while a field holds it loses its item, and gets one again when it comes back.
    child->removeFromSuperview();
    renderer->sync();
    EXPECT_EQ(renderer->itemFor(*child), nullptr);
    // The child has no subviews, so removing it drops exactly one item.
    EXPECT_EQ(renderer->itemCount(), items - 1);
    backdrop->addSubview(child);
    renderer->sync();
    ASSERT_NE(renderer->itemFor(*child), nullptr);
    // The re-added child's item hangs from the backdrop's subview layer, no longer from its old
    // parent.
    EXPECT_EQ(renderer->itemFor(*child)->parentItem(), renderer->itemFor(*backdrop)->subviewLayer());

    // Moving between parents keeps the item; z-order follows the subview order.
    auto top = colored(QRectF(0, 0, 50, 50), Qt::green, backdrop);
    // top was added last; sending it to the back puts it under parent, so its z is lower.
    backdrop->sendSubviewToBack(top.get());
    renderer->sync();
    EXPECT_LT(renderer->itemFor(*top)->z(), renderer->itemFor(*parent)->z());
    const QImage shot = renderer->grab();
    // (40, 40) lies in both top (0–50) and parent (10–110); red there shows parent drawn over top.
    EXPECT_EQ(at(shot, 40, 40), QColor(Qt::red)) << "a view sent to the back is drawn under its siblings";
    // Now at the top level at 10,10 20×20, the child covers (15, 15) above top, which was sent to
    // the back.
    EXPECT_EQ(at(shot, 15, 15), QColor(Qt::blue)) << "the child moved back to the top level, at its frame";

    // A view that dies with nothing holding it takes its item along.
    child.reset();
    // The order is now top, parent, child, so the last subview is the child, which nothing else
    // holds once removed.
    backdrop->subviews().back()->removeFromSuperview();
    renderer->sync();
    // Counting from items: child out −1, back in +1, top +1, child gone −1, which is items again.
    EXPECT_EQ(renderer->itemCount(), items) << "one view came (top), one went (child)";
}

TEST_F(QuickRendererTest, TurnsMouseInputIntoTouches)
{
    QStringList log;
    auto button = Button::create(QRectF(10, 10, 100, 40));
    button->addTarget(ControlEvent::TouchDown, [&](Control &) { log << QStringLiteral("down"); });
    button->addTarget(ControlEvent::TouchUpInside, [&](Control &) { log << QStringLiteral("up inside"); });
    backdrop->addSubview(button);
    auto scroll = ScrollView::create(QRectF(0, 100, 240, 100));
    scroll->setContentSize(QSizeF(240, 400));
    backdrop->addSubview(scroll);
    renderer->sync();

    // Synthetic mouse events are sent straight to the renderer's window, at the given positions in
    // its coordinates.
    auto mouse = [this](QEvent::Type type, QPointF point, Qt::MouseButtons buttons) {
        QMouseEvent event(type, point, point, Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&renderer->window(), &event);
    };
    // Press and release at 60,30, inside the button's 10–110 × 10–50.
    mouse(QEvent::MouseButtonPress, { 60, 30 }, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, { 60, 30 }, Qt::NoButton);
    EXPECT_EQ(log, QStringList({ QStringLiteral("down"), QStringLiteral("up inside") }));

    // Moves count only while the button is held: a hover does not scroll.
    mouse(QEvent::MouseMove, { 120, 150 }, Qt::NoButton);
    // Pressing at y 190 inside the scroll view (y 100–200) and moving up to 120 drags by 70
    // points.
    mouse(QEvent::MouseButtonPress, { 120, 190 }, Qt::LeftButton);
    for (int y = 180; y >= 120; y -= 10)
        mouse(QEvent::MouseMove, { 120, double(y) }, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, { 120, 120 }, Qt::NoButton);
    // At least 40 of the 70 points must show up as content offset.
    EXPECT_GT(scroll->contentOffset().y(), 40) << "dragging up by 70 points scrolls the content";
}

TEST_F(QuickRendererTest, EditsTheFocusedFieldNativelyThroughTheFieldsRules)
{
    auto field = TextField::create(QRectF(10, 10, 200, 30));
    field->setSecureTextEntry(true);
    field->shouldChangeText = [](const QString &proposed) { return proposed.size() <= 4; };
    int returns = 0;
    field->onShouldReturn = [&](TextField &) {
        ++returns;
        return true;
    };
    backdrop->addSubview(field);
    // Key events reach the editor only in an active window.
    renderer->window().requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&renderer->window()));
    // Focusing the field, then sync, is what brings up the native editor.
    ASSERT_TRUE(field->becomeFirstResponder());
    renderer->sync();

    QQuickItem *editor = renderer->textEditing().editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->parentItem(), renderer->itemFor(*field));
    EXPECT_EQ(editor->property("echoMode").toInt(), 2) << "secure entry shows bullets";
    // Iterating QByteArray("abcdef") gives the six letters, without the terminator.
    for (char key : QByteArray("abcdef"))
        QTest::keyClick(&renderer->window(), key);
    // The rule allows at most 4 characters, so "e" and "f" are refused.
    EXPECT_EQ(field->text(), QStringLiteral("abcd")) << "the field refused the fifth and sixth keys";
    EXPECT_EQ(editor->property("text").toString(), QStringLiteral("abcd"))
        << "and the editor shows what the field holds";
    QTest::keyClick(&renderer->window(), Qt::Key_Return);
    EXPECT_EQ(returns, 1);

    // The program's own changes reach the editor; losing the focus closes it.
    field->setText(QStringLiteral("xy"));
    renderer->sync();
    // After sync, the editor shows the text the program set.
    EXPECT_EQ(editor->property("text").toString(), QStringLiteral("xy"));
    field->resignFirstResponder();
    renderer->sync();
    // Once the field resigns and sync runs, there is no editor.
    EXPECT_EQ(renderer->textEditing().editor(), nullptr);
}

// Text whose picture appears on a view already on screen (a field losing the focus, a field emptied while
// edited showing its placeholder, a label getting its first text) is drawn in the view, not at the window's
// origin, and nothing of it is left in the top-left corner.
TEST_F(QuickRendererTest, DrawsTextThatAppearsLaterInItsViewNotAtTheWindowsOrigin)
{
    // The focus cases below need an active window.
    renderer->window().requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&renderer->window()));
    const Font font = Font::named(QStringLiteral("Lato-Regular"), 16);
    // Every case puts its view at the same frame, 40,150 180×30, so the same regions are checked
    // each time.
    auto field = [&](const QString &text) {
        auto f = TextField::create(QRectF(40, 150, 180, 30));
        f->setFont(font);
        f->setPlaceholder(QStringLiteral("melding"));
        f->setText(text);
        f->setTextColor(Qt::black);
        backdrop->addSubview(f);
        return f;
    };
    struct Case
    {
        const char *what;
        std::function<Ref<View>()> build; // shown and drawn once before the change
        std::function<void(View &)> change;
        // Per-case threshold: 235 catches the light grey of a placeholder, 128 dark text.
        int darkerThan; // placeholders are light grey
    };
    const Case cases[] = {
        { "a field's text once the focus leaves it",
            [&] {
                auto f = field(QStringLiteral("demo@vakonett.test"));
                f->becomeFirstResponder();
                return Ref<View>(f);
            },
            [](View &v) { dynamic_cast<TextField &>(v).resignFirstResponder(); }, 128 },
        { "the placeholder of a field emptied while edited",
            [&] {
                auto f = field(QStringLiteral("hei"));
                f->becomeFirstResponder();
                return Ref<View>(f);
            },
            [](View &v) { dynamic_cast<TextField &>(v).setText(QString()); }, 235 },
        { "a label's first text",
            [&] {
                auto label = Label::create(QRectF(40, 150, 180, 30));
                label->setFont(font);
                backdrop->addSubview(label);
                return Ref<View>(label);
            },
            [](View &v) { dynamic_cast<Label &>(v).setText(QStringLiteral("Vakonett")); }, 128 },
    };
    for (const Case &c : cases) {
        Ref<View> view = c.build();
        // Grabbing before the change draws the view once, so the change happens to a view already
        // on screen.
        const QImage before = renderer->grab();
        ASSERT_FALSE(before.isNull()) << c.what;
        c.change(*view);
        const QImage shot = renderer->grab().convertToFormat(QImage::Format_RGB32);
        const double dpr = shot.devicePixelRatio();
        const QRect inView(int(40 * dpr), int(150 * dpr), int(180 * dpr), int(30 * dpr));
        // The top-left 120×60 points; every view sits at y 150 or lower, so any ink here is
        // misplaced.
        const QRect corner(0, 0, int(120 * dpr), int(60 * dpr));
        EXPECT_FALSE(inkBox(shot, inView, c.darkerThan).isEmpty()) << c.what << ": drawn in its view";
        EXPECT_TRUE(inkBox(shot, corner, c.darkerThan).isEmpty()) << c.what << ": nothing at the origin";
        // Focus is given up before removal, so the next case starts with no focused field.
        if (auto *input = dynamic_cast<TextField *>(view.get()))
            input->resignFirstResponder();
        view->removeFromSuperview();
        // sync drops the removed view's item before the next case.
        renderer->sync();
    }
}

} // namespace
} // namespace vk
