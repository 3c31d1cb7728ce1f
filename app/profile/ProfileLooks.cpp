// The looks the profile screens share.
#include "app/profile/ProfileLooks.h"

#include "app/service/MatchService.h"
#include "app/shell/Fonts.h"
#include "app/shell/Palette.h"
#include "app/shell/Toolkit.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"

namespace vk::looks {

// The frame starts at x 0, so the text is centred across the band from 0 to `width` of its parent.
// For example, width 320 centres it on x 160. The height is fixed at 30 whatever the font.
Ref<Label> centredLabel(const QString &text, double y, double width, const Font &font)
{
    auto label = Label::create(QRectF(0, y, width, 30), text);
    label->setFont(font);
    label->setTextColor(palette::darkGrey());
    label->setAlignment(TextAlignment::Center);
    return label;
}

// The glow is white at 0.8 opacity, shifted half a point right and down. Only its spread comes
// from `radius`.
void setWhiteGlow(const Ref<Label> &label, double radius)
{
    View::Shadow shadow;
    shadow.color = Qt::white;
    shadow.opacity = 0.8;
    shadow.offset = QPointF(0.5, 0.5);
    shadow.radius = radius;
    label->setShadow(shadow);
}

// The view starts at alpha 0 and takes no touches or edits. A caller must animate its alpha up to
// show it.
Ref<TextView> profileInfoText(const QRectF &frame, const QString &text)
{
    auto view = TextView::create(frame);
    view->setText(text);
    view->setBackgroundColor(Qt::transparent);
    view->setFont(fonts::helvetica(12));
    view->setTextAlignment(TextAlignment::Center);
    view->setEditable(false);
    view->setUserInteractionEnabled(false);
    view->setAlpha(0);
    return view;
}

// The corner radius is half the height, so a square frame gives a full circle. For example, 80×80
// gets radius 40. A wider frame gives rounded ends instead.
Ref<ImageView> circularPicture(const QRectF &frame)
{
    auto picture = ImageView::create({}, frame);
    picture->setContentMode(ContentMode::AspectFill);
    picture->setCornerRadius(frame.height() / 2);
    picture->setClipsToBounds(true);
    return picture;
}

// The arrow sits flush with the right edge and is centred vertically. For example, a 300×50 frame
// with a 10×20 arrow puts it at (290, 15). The press lambda holds `kit` by reference, so `kit`
// must outlive the button.
Ref<Button> disclosureButton(Toolkit &kit, const QRectF &frame, const Font &font)
{
    auto button = Button::create(frame);
    button->setBackgroundColor(palette::buttonBlue());
    button->setTitleColor(Qt::white);
    button->setTitleFont(font);
    const QSizeF arrow = kit.halfSize(QStringLiteral("discloseArrow.png"));
    auto arrowView = ImageView::create(kit.image(QStringLiteral("discloseArrow.png")),
        QRectF(QPointF(frame.width() - arrow.width(), (frame.height() - arrow.height()) / 2), arrow));
    arrowView->setUserInteractionEnabled(false);
    button->addSubview(arrowView);
    button->addTarget(ControlEvent::TouchDown, [&kit](Control &b) { kit.buttonPressAnim(b.ref()); });
    return button;
}

// The button starts in the unchosen colours. `choose` later swaps it to or from the chosen look.
Ref<Button> choiceButton(
    Toolkit &kit, const QRectF &frame, const QString &name, const QString &title, double fontSize)
{
    auto button = Button::create(frame);
    button->setName(name);
    button->setTitle(title);
    button->setTitleColor(palette::unchosenTitle());
    button->setTitleFont(fonts::ubuntuLight(fontSize));
    button->setBackgroundColor(palette::unchosenFill());
    button->addTarget(ControlEvent::TouchDown, [&kit](Control &b) { kit.buttonPressAnim(b.ref()); });
    return button;
}

// `holder` is an out parameter, filled before return. It is inset 5 points on every side, so a
// 100×100 circle gives a 90×90 holder at (5, 5) with radius 45.
Ref<Button> profilePictureCircle(Toolkit &kit, const QPointF &origin, Ref<ImageView> &holder)
{
    const QString frame = QStringLiteral("profilepiccircle.png");
    auto button = kit.halfSizeImageButton(frame, origin);
    button->addTarget(ControlEvent::TouchDown, [&kit](Control &b) { kit.buttonPressAnim(b.ref()); });
    holder = circularPicture(QRectF(QPointF(5, 5), kit.halfSize(frame) - QSizeF(10, 10)));
    button->addSubview(holder);
    return button;
}

// When `address` equals `liveBase`, every view gets the missing image at once and nothing is
// fetched. Otherwise the views are only changed later, in the fetch callback.
void showProfilePicture(Toolkit &kit, MatchService &service, const QString &address, const QString &liveBase,
    const std::vector<Ref<ImageView>> &views)
{
    if (address == liveBase) {
        const Image missing = kit.image(QStringLiteral("missingimage.png"));
        for (const auto &view : views)
            view->setImage(missing);
        return;
    }
    // The callback keeps only weak references, so it does not keep the views alive. Views released
    // before the picture lands are skipped.
    std::vector<WeakRef<ImageView>> weak(views.begin(), views.end());
    service.fetchPicture(address, [weak, address](std::optional<QImage> picture) {
        // A failed fetch leaves the views showing whatever they had.
        if (!picture)
            return;
        for (const auto &w : weak) {
            if (auto view = w.lock())
                view->setImage(Image(address, *picture));
        }
    });
}

// The chosen button is set last, so passing the same button as both arguments leaves it chosen.
void choose(Button &chosen, Button &other)
{
    // White on light grey would not read: the choice that is not taken keeps a dark title.
    other.setSelected(false);
    other.setBackgroundColor(palette::unchosenFill());
    other.setTitleColor(palette::unchosenTitle());
    chosen.setSelected(true);
    chosen.setBackgroundColor(palette::buttonBlue());
    chosen.setTitleColor(Qt::white);
}

} // namespace vk::looks
