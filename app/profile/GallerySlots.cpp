// The four gallery slots of the wizard's picture step.
#include "app/profile/GallerySlots.h"

#include "app/model/ScreenState.h"
#include "app/service/MatchService.h"
#include "app/shell/Fonts.h"
#include "app/shell/Palette.h"
#include "app/shell/Toolkit.h"
#include "platform/animation/Animator.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"

namespace vk {

namespace {
const QString kPlaceholder = QStringLiteral("cameraPlaceHolder.png");
const QString kMissing = QStringLiteral("missingimage.png");
const QString kEmptyCaption = QStringLiteral("Legg til bilde");
const QString kFilledCaption = QStringLiteral("Slett");
constexpr double kBasicDuration = 0.4; // the animation engine's plain animations
// Lets the delete spinner be told apart among the area's subviews.
constexpr int kSpinnerTag = 100;
// Captions sit 3 points under their slot, so a slot and its caption take S + 28 points.
constexpr double kCaptionHeight = 25;
} // namespace

double GallerySlots::slotSide() const
{
    // 10 points of margin on each side and three 10-point gaps leave four equal slots: a 375-point
    // screen gives (375 - 50) / 4 = 81.25.
    return (m_screen.screenWidth - 50) / 4;
}

QSizeF GallerySlots::pictureSize(const QSizeF &picture, double side)
{
    // Landscape pictures keep the slot's height and overflow its width; others take its width.
    // With side 80, 600x400 gives 120x80 and 400x600 gives 80 by 0.667 x 180 = 120. The caller
    // makes sure height is not zero.
    const double ratio = picture.width() / picture.height();
    if (picture.width() > picture.height())
        return { ratio * side, side };
    return { side, ratio * (side + 100) };
}

Ref<Button> GallerySlots::makeButton(
    const QRectF &frame, const QString &name, int tag, std::function<void(Button &)> onTouch)
{
    auto button = Button::create(frame);
    button->setName(name);
    button->setTag(tag);
    // The handler gets the touched button, whose tag tells the slot index.
    button->addTarget(ControlEvent::TouchUpInside,
        [onTouch = std::move(onTouch)](Control &b) { onTouch(static_cast<Button &>(b)); });
    return button;
}

void GallerySlots::build(View &step2, double top, std::function<void(Button &)> onTouch)
{
    // Drops any earlier area first, so building twice never leaves two galleries on the step.
    forget();
    Toolkit &kit = m_kit;
    const double W = m_screen.screenWidth;
    const double H = m_screen.screenHeight;
    const double S = slotSide();
    // The gallery area starts just under the label, the slots 10 points lower.
    const double areaTop = top - 10;

    // The area ends 100 points above the screen's foot on screens under 600 points tall, else 130:
    // H 667 and top 300 give areaTop 290 and height 537 - 290 = 247.
    auto area = ScrollView::create(QRectF(5, areaTop, W - 10, (H < 600 ? H - 100 : H - 130) - areaTop));
    area->setName(QStringLiteral("pictureScrollView"));
    area->setPagingEnabled(false);
    area->setShowsHorizontalScrollIndicator(false);
    area->setShowsVerticalScrollIndicator(false);
    area->setBackgroundColor(Qt::transparent);
    m_pictureScrollView = area;
    step2.addSubview(area);
    m_step2 = step2.ref();

    for (int i = 0; i < kSlotCount; ++i) {
        // Slots sit 10 points from the screen's left edge and 10 apart; the area itself starts at x 5.
        const double x = 10 + i * (S + 10) - 5;
        // A slot and its caption share tag i and the same handler, so touching either acts on the
        // same gallery index.
        auto slot = makeButton(QRectF(x, 10, S, S), QStringLiteral("gallButton%1").arg(i + 1), i, onTouch);
        slot->setClipsToBounds(true);
        slot->setBackgroundImage(kit.image(kPlaceholder));
        area->addSubview(slot);
        m_gallButtons[i] = slot;

        auto caption = makeButton(QRectF(x, 10 + S + 3, S, kCaptionHeight),
            QStringLiteral("gallSubButton%1").arg(i + 1), i, onTouch);
        caption->setBackgroundColor(Toolkit::colorWithHexString(QStringLiteral("E4E4E4")));
        caption->setTitle(kEmptyCaption);
        caption->setTitleColor(palette::darkGrey());
        caption->setTitleFont(fonts::latoRegular(11));
        area->addSubview(caption);
        m_gallSubButtons[i] = caption;
    }

    // The add button lies on the area, centred under the captions (in the middle of the room left there, at
    // most 12 points down), where nothing covers it. It stands for the first slot, so it is shown only while
    // the gallery is empty; the area clips it away once it has moved down.
    const QSizeF addSize = kit.halfSize(QStringLiteral("addphotobutton.png"));
    const double captionsBottom = 10 + S + 3 + kCaptionHeight;
    // With height 247, S 81.25 and a 40-point button, room is 247 - 119.25 - 40 = 87.75, so the
    // button sits 12 points under the captions; negative room places it right under them.
    const double room = area->frame().height() - captionsBottom - addSize.height();
    m_addPhotoButton = kit.halfSizeImageButton(QStringLiteral("addphotobutton.png"),
        QPointF(
            (area->frame().width() - addSize.width()) / 2, captionsBottom + std::clamp(room / 2, 0.0, 12.0)));
    m_addPhotoButton->setName(QStringLiteral("addPhotoButton"));
    // Tag 0, so a touch on it is handled like the first slot.
    m_addPhotoButton->setTag(0);
    m_addPhotoButton->addTarget(
        ControlEvent::TouchDown, [&kit](Control &b) { kit.buttonPressAnim(b.ref()); });
    m_addPhotoButton->addTarget(
        ControlEvent::TouchUpInside, [onTouch](Control &b) { onTouch(static_cast<Button &>(b)); });
    area->addSubview(m_addPhotoButton);
}

void GallerySlots::forget()
{
    // A new generation makes pending placePicture calls from earlier fetches do nothing.
    ++m_generation;
    if (m_pictureScrollView)
        m_pictureScrollView->removeFromSuperview();
    m_pictureScrollView.reset();
    m_addPhotoButton.reset();
    m_deleteSpinner.reset();
    m_gallButtons = {};
    m_gallSubButtons = {};
    m_step2.reset();
}

void GallerySlots::showPlaceholders()
{
    for (const Ref<Button> &slot : m_gallButtons)
        if (slot)
            slot->setBackgroundImage(m_kit.image(kPlaceholder));
}

void GallerySlots::clear()
{
    if (!exists())
        return;
    for (const Ref<Button> &slot : m_gallButtons) {
        std::vector<Ref<View>> pictures;
        // Pictures are gathered first and removed afterwards, so the subview list is not changed
        // while it is being walked.
        for (const Ref<View> &child : slot->subviews())
            if (child->tag() > kPictureTagBase)
                pictures.push_back(child);
        for (const Ref<View> &picture : pictures)
            picture->removeFromSuperview();
    }
    for (const Ref<Button> &caption : m_gallSubButtons)
        caption->setTitle(kEmptyCaption);
    showPlaceholders();
}

void GallerySlots::populate(const QList<GalleryImage> &gallery)
{
    if (!exists())
        return;
    // Raised before fetching so that only this populate's answers are placed; clear() itself does
    // not raise it.
    const int generation = ++m_generation;
    clear();
    for (int i = 0; i < gallery.size() && i < kSlotCount; ++i) {
        const GalleryImage &record = gallery[i];
        if (record.myTag <= 0)
            continue;
        // An address equal to the site's base has no file, so the missing-picture image is placed
        // without a fetch.
        if (record.imageURL == m_memberSiteBase) {
            placePicture(i, generation, std::nullopt);
            continue;
        }
        m_service.fetchPicture(record.imageURL,
            [this, i, generation, alive = WeakRef<View>(m_pictureScrollView)](std::optional<QImage> picture) {
                if (alive.lock())
                    placePicture(i, generation, std::move(picture));
            });
    }
    // Slots and captions are raised above the add button and any spinner in the area.
    for (int i = 0; i < kSlotCount; ++i) {
        m_pictureScrollView->bringSubviewToFront(m_gallButtons[i].get());
        m_pictureScrollView->bringSubviewToFront(m_gallSubButtons[i].get());
    }
    // A gallery with pictures has no add button (the empty slots add); one emptied again shows it.
    if (gallery.isEmpty())
        resetAddPhotoButton();
    else
        hideAddPhotoButton(false);
}

void GallerySlots::placePicture(int index, int generation, std::optional<QImage> picture)
{
    if (generation != m_generation || !exists())
        return;
    // A failed fetch or a picture under 10 pixels wide shows the missing-picture image instead.
    const Image image
        = picture && picture->width() >= 10 ? Image::fromImage(*picture) : m_kit.image(kMissing);
    const double S = slotSide();
    auto view = ImageView::create(image, QRectF(0, 0, 100, 100));
    view->setName(QStringLiteral("galleryPicture%1").arg(index + 1));
    view->setBackgroundColor(Qt::transparent);
    view->setContentMode(ContentMode::AspectFill);
    // The view keeps its 100x100 frame for an empty image; otherwise it is centred in the slot,
    // e.g. 120x80 in an 80-point slot starts at x -20, y 0, and the slot's clipping crops it.
    if (image.width() > 0 && image.height() > 0) {
        const QSizeF size = pictureSize(image.size(), S);
        view->setFrame(QRectF(QPointF((S - size.width()) / 2, (S - size.height()) / 2), size));
    }
    // Tags above kPictureTagBase are what clear() removes.
    view->setTag(kPictureTagBase + 1 + index);
    // Touches go through the picture to the slot button under it.
    view->setUserInteractionEnabled(false);
    view->setAlpha(0);
    m_gallButtons[index]->addSubview(view);
    m_gallSubButtons[index]->setTitle(kFilledCaption);
    m_kit.animator().animate(0.3, [&](AnimationChanges &c) { c.setAlpha(view, 1); });
}

void GallerySlots::moveAddPhotoButton()
{
    const Ref<View> step2 = m_step2.lock();
    if (!step2 || !exists())
        return;
    // The area is raised on the step before the button slides down.
    step2->bringSubviewToFront(m_pictureScrollView.get());
    hideAddPhotoButton(true);
}

void GallerySlots::hideAddPhotoButton(bool animated)
{
    if (!exists())
        return;
    // Down by the area's height it lies outside the area, which clips it; it takes no touches there.
    const double down = m_pictureScrollView->frame().height();
    m_addPhotoButton->setUserInteractionEnabled(false);
    if (animated) {
        m_kit.animator().basic(m_addPhotoButton, AnimProperty::Translation, { 0, down, 0, 0 }, kBasicDuration,
            Curve::EaseInOut, QStringLiteral("pos"));
    } else {
        // A running slide is cancelled so the jump is not overridden by the animation.
        m_kit.animator().removeAnimations(*m_addPhotoButton, AnimProperty::Translation);
        m_addPhotoButton->setTransform(Transform::translation(0, down));
    }
}

void GallerySlots::resetAddPhotoButton()
{
    if (!exists())
        return;
    // Touchable again and slid back to its own place.
    m_addPhotoButton->setUserInteractionEnabled(true);
    m_kit.animator().basic(m_addPhotoButton, AnimProperty::Translation, { 0, 0, 0, 0 }, kBasicDuration,
        Curve::EaseInOut, QStringLiteral("pos"));
}

void GallerySlots::startDeleteSpinner()
{
    if (!exists())
        return;
    // Starting again replaces the previous spinner rather than stacking a second one.
    if (m_deleteSpinner)
        m_deleteSpinner->removeFromSuperview();
    m_deleteSpinner = ActivityIndicator::create(ActivityIndicator::Style::Gray);
    m_deleteSpinner->setName(QStringLiteral("deleteSpinner"));
    m_deleteSpinner->setColor(Toolkit::colorWithHexString(QStringLiteral("333333")));
    m_deleteSpinner->setTag(kSpinnerTag);
    m_deleteSpinner->setCenter(m_pictureScrollView->bounds().center());
    m_pictureScrollView->addSubview(m_deleteSpinner);
    m_deleteSpinner->startAnimating();
}

void GallerySlots::endDeleteSpinner()
{
    // The member is cleared at once, so a new start makes a fresh spinner while this one shrinks
    // away.
    const Ref<ActivityIndicator> spinner = std::exchange(m_deleteSpinner, nullptr);
    if (!spinner)
        return;
    Animator &animator = m_kit.animator();
    // After half a second the spinner shrinks to 1% and removes itself when the animation ends;
    // the captured reference keeps it alive until then.
    m_loop.after(0.5, [&animator, spinner] {
        animator.basic(spinner, AnimProperty::Scale, { 0.01, 0.01, 0, 0 }, kBasicDuration, Curve::Default,
            QStringLiteral("positionAnimation"), [spinner](bool) { spinner->removeFromSuperview(); });
    });
}

} // namespace vk
