// What each kind of view draws, and when its pictures need painting again.
#include "platform/render/ViewPresenter.h"

#include "platform/render/LayerPainter.h"
#include "platform/text/FontBook.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/BlurView.h"
#include "platform/ui/ImageLibrary.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

#include <QHashFunctions>

namespace vk {

namespace {

using Layer = ViewItem::Layer;

quint64 colorKey(const QColor &color)
{
    return quint64(color.rgba64());
}

// A layer key from everything its picture depends on; 0 is kept for "no picture".
template<class... T> size_t keyOf(const T &...values)
{
    // Hashes every input with a fixed seed. A hash that comes out as 0 is moved to 1, because 0 is
    // the key clearLayer leaves behind. A real picture therefore never matches an emptied layer
    // and is always painted.
    const size_t key = qHashMulti(0x5eed, values...);
    return key == 0 ? 1 : key;
}

void setTextLayer(ViewItem &item, const LayerPainter::Text &content, const QRectF &box, double dpr)
{
    // Empty text, or a box with no width, clears the content layer instead of painting a blank
    // image.
    if (content.text.isEmpty() || box.width() <= 0) {
        item.clearLayer(Layer::Content);
        return;
    }
    // The box's position and size and the pixel ratio are part of the key, so moving or resizing
    // the text box paints the layer again.
    const size_t key = keyOf(content.text, content.font, colorKey(content.color), int(content.alignment),
        content.maxLines, content.centerVertically, box.x(), box.y(), box.width(), box.height(), dpr);
    if (!item.layerDiffers(Layer::Content, key))
        return;
    QRectF rect;
    // The painter reports in `rect` where its image belongs. The image and that rect are handed to
    // the item together.
    const QImage image = LayerPainter::text(content, box, dpr, &rect);
    item.setLayer(Layer::Content, key, image, rect);
}

QColor frosted(const QColor &tint)
{
    // Without a real blur of what lies behind, a denser tint keeps text on top readable, as the blur would.
    QColor c = tint;
    // Raises the tint's alpha by 50, capped at 255. For example, alpha 120 becomes 170, and alpha
    // 230 becomes 255.
    c.setAlpha(std::min(255, tint.alpha() + 50));
    return c;
}

} // namespace

ViewPresenter::ViewPresenter(const ImageLibrary &images)
    : m_images(images)
{
}

// Size is set before the transform because setViewTransform scales about the centre of the item's
// current size.
void ViewPresenter::apply(View &view, ViewItem &item) const
{
    const QRectF frame = view.presentedFrame();
    item.setPosition(frame.topLeft());
    item.setSize(frame.size());
    item.setViewTransform(view.presentedTransform());
    item.setOpacity(std::clamp(view.presentedAlpha(), 0.0, 1.0));
    item.setVisible(!view.isHidden());
    item.setClip(view.clipsToBounds());
    item.setBoundsOrigin(view.presentedBoundsOrigin());
    applyShadow(view, item);
    applyBackground(view, item);
    applyContent(view, item);
}

void ViewPresenter::applyBackground(const View &view, ViewItem &item) const
{
    QColor color = view.presentedBackgroundColor();
    if (const auto *blur = dynamic_cast<const BlurView *>(&view)) {
        // A blur view's own background colour wins when it has any alpha; a fully transparent one
        // gives way to the denser tint.
        const QColor tint = frosted(blur->tint());
        color = color.alpha() == 0 ? tint : color;
    }
    const QString &pattern = view.backgroundPattern();
    // With no corner radius, no visible border and no pattern, the background is a plain rectangle
    // fill node and no texture is painted. A border of width 2 in a transparent colour still
    // counts as plain.
    const bool plain = view.cornerRadius() <= 0
        && (view.borderWidth() <= 0 || view.borderColor().alpha() == 0) && pattern.isEmpty();
    if (plain) {
        item.setFill(color);
        item.clearLayer(Layer::Background);
        return;
    }
    // The painted layer carries the colour, so the fill is cleared rather than drawn a second time
    // under it.
    item.setFill(Qt::transparent);
    const QSizeF size = view.presentedFrame().size();
    if (size.isEmpty()) {
        item.clearLayer(Layer::Background);
        return;
    }
    // The pattern picture's cache key goes into the layer key, so a different picture under the
    // same pattern name repaints the background.
    const Image patternImage = pattern.isEmpty() ? Image() : m_images.named(pattern);
    const size_t key = keyOf(size.width(), size.height(), colorKey(color), view.cornerRadius(),
        view.borderWidth(), colorKey(view.borderColor()), patternImage.qimage().cacheKey(), m_dpr);
    if (!item.layerDiffers(Layer::Background, key))
        return;
    LayerPainter::Background content { size, color, view.cornerRadius(), view.borderWidth(),
        view.borderColor(), patternImage.qimage() };
    item.setLayer(Layer::Background, key, LayerPainter::background(content, m_dpr), QRectF(QPointF(), size));
}

void ViewPresenter::applyShadow(const View &view, ViewItem &item) const
{
    const View::Shadow &shadow = view.shadow();
    const double opacity = view.presentedShadowOpacity();
    const QSizeF size = view.presentedFrame().size();
    // There is no shadow when its opacity is zero or below, its colour is fully transparent, or
    // the frame is empty.
    if (opacity <= 0 || shadow.color.alpha() == 0 || size.isEmpty()) {
        item.clearLayer(Layer::Shadow);
        return;
    }
    // The shadow follows what the view shows: its background, or else its picture. Text on a clear background
    // casts none here: a box the size of the frame would cover what lies under the text.
    LayerPainter::Shadow content { size, view.cornerRadius(), shadow.color, shadow.offset, shadow.radius, {},
        {} };
    const auto *imageView = dynamic_cast<const ImageView *>(&view);
    const bool text = dynamic_cast<const Label *>(&view) || dynamic_cast<const TextView *>(&view);
    if (view.presentedBackgroundColor().alpha() == 0 && text) {
        item.clearLayer(Layer::Shadow);
        return;
    }
    // An image view with a clear background casts a shadow shaped like its picture, placed as
    // applyImage places it (natural size in points is half the pixels).
    if (view.presentedBackgroundColor().alpha() == 0 && imageView && !imageView->image().isNull()) {
        content.picture = imageView->image().qimage();
        content.pictureRect = ImageView::targetRect(
            imageView->contentMode(), imageView->image().size() / 2, QRectF(QPointF(), size));
    }
    // Opacity is left out of the key: a change of opacity only reaches the opacity node through
    // setShadowOpacity, without repainting.
    const size_t key = keyOf(size.width(), size.height(), content.radius, colorKey(content.color),
        content.offset.x(), content.offset.y(), content.blur, content.picture.cacheKey(), m_dpr);
    if (item.layerDiffers(Layer::Shadow, key)) {
        QRectF rect;
        const QImage image = LayerPainter::shadow(content, m_dpr, &rect);
        item.setLayer(Layer::Shadow, key, image, rect);
    }
    item.setShadowOpacity(opacity);
}

void ViewPresenter::applyContent(View &view, ViewItem &item) const
{
    // A view of none of these kinds gets no call here, so its content layer stays as it was.
    if (const auto *label = dynamic_cast<const Label *>(&view))
        applyLabel(*label, item);
    else if (const auto *imageView = dynamic_cast<const ImageView *>(&view))
        applyImage(*imageView, item);
    else if (const auto *field = dynamic_cast<const TextField *>(&view))
        applyTextField(*field, item);
    else if (const auto *textView = dynamic_cast<const TextView *>(&view))
        applyTextView(*textView, item);
    else if (const auto *spinner = dynamic_cast<const ActivityIndicator *>(&view))
        applySpinner(*spinner, item);
    else if (const auto *slider = dynamic_cast<const Slider *>(&view))
        applySlider(*slider, item);
}

void ViewPresenter::applyLabel(const Label &label, ViewItem &item) const
{
    const LayerPainter::Text content { label.text(), FontBook::qfont(label.font()), label.textColor(),
        label.alignment(), label.numberOfLines(), true };
    // A label's text box is its whole frame, with vertical centring on.
    setTextLayer(item, content, QRectF(QPointF(), label.presentedFrame().size()), m_dpr);
}

void ViewPresenter::applyImage(const ImageView &imageView, ViewItem &item) const
{
    const Image &image = imageView.image();
    const QSizeF size = imageView.presentedFrame().size();
    if (image.isNull() || size.isEmpty()) {
        item.clearLayer(Layer::Content);
        return;
    }
    // Two pixels per point: a picture's natural size in points is half its pixel size.
    const QRectF target
        = ImageView::targetRect(imageView.contentMode(), image.size() / 2, QRectF(QPointF(), size));
    // A clipped image with rounded corners is painted into one image the size of the view. Target,
    // size and radius are therefore in its key, and any resize repaints it.
    if (imageView.clipsToBounds() && imageView.cornerRadius() > 0) {
        const size_t key = keyOf(image.qimage().cacheKey(), target.x(), target.y(), target.width(),
            target.height(), size.width(), size.height(), imageView.cornerRadius(), m_dpr);
        if (item.layerDiffers(Layer::Content, key)) {
            item.setLayer(Layer::Content, key,
                LayerPainter::roundedPicture(image.qimage(), target, size, imageView.cornerRadius(), m_dpr),
                QRectF(QPointF(), size));
        }
        return;
    }
    // The texture is made once per picture; resizing the view only moves its corners.
    const size_t key = keyOf(image.qimage().cacheKey());
    // With the same picture, only the layer's rect moves. `picture` set to true asks for a
    // mipmapped texture.
    if (item.layerDiffers(Layer::Content, key))
        item.setLayer(Layer::Content, key, image.qimage(), target, true);
    else
        item.setLayerRect(Layer::Content, target);
}

void ViewPresenter::applyTextField(const TextField &field, ViewItem &item) const
{
    // While this field is being edited, the native editor draws its text. The text stays empty
    // here, so setTextLayer clears the layer unless the placeholder is shown.
    const bool editing = m_editing == &field;
    LayerPainter::Text content { {}, FontBook::qfont(field.font()), field.textColor(), field.textAlignment(),
        1, true };
    if (field.text().isEmpty()) {
        content.text = field.placeholder();
        content.color = field.placeholderColor();
    } else if (!editing) {
        // Secure entry shows one bullet per character: "abc" is drawn as three bullets.
        content.text = field.isSecureTextEntry() ? QString(field.text().size(), QChar(0x2022)) : field.text();
    }
    const QRectF rect = field.textRect();
    // textRect is in bounds coordinates; subtracting the bounds origin gives the item's
    // coordinates. A textRect x of 8 with a bounds x of 3 lands at 5.
    setTextLayer(item, content,
        QRectF(rect.x() - field.bounds().x(), rect.y() - field.bounds().y(), rect.width(), rect.height()),
        m_dpr);
}

void ViewPresenter::applyTextView(const TextView &textView, ViewItem &item) const
{
    // A text view has no line limit and is drawn from the top. While it is being edited, its text
    // is left to the editor and the layer is cleared.
    LayerPainter::Text content { m_editing == &textView ? QString() : textView.text(),
        FontBook::qfont(textView.font()), textView.textColor(), textView.textAlignment(), 0, false };
    const QRectF box = textView.textInsets().inset(QRectF(QPointF(), textView.presentedFrame().size()));
    setTextLayer(item, content, box, m_dpr);
}

void ViewPresenter::applySpinner(const ActivityIndicator &spinner, ViewItem &item) const
{
    const QSizeF size = spinner.presentedFrame().size();
    // A spinner that is not shown, or has no size, draws nothing.
    if (!spinner.isShown() || size.isEmpty()) {
        item.clearLayer(Layer::Content);
        return;
    }
    // A stopped spinner that stays visible rests at its first frame.
    const int phase = spinner.isAnimating() ? m_spinnerPhase : 0;
    // The phase is in the key, so each new phase of an animating spinner paints a new frame.
    const size_t key = keyOf(size.width(), size.height(), colorKey(spinner.color()), phase, m_dpr);
    if (item.layerDiffers(Layer::Content, key))
        item.setLayer(Layer::Content, key, LayerPainter::spinner(size, spinner.color(), phase, m_dpr),
            QRectF(QPointF(), size));
}

void ViewPresenter::applySlider(const Slider &slider, ViewItem &item) const
{
    const QSizeF size = slider.presentedFrame().size();
    if (size.isEmpty()) {
        item.clearLayer(Layer::Content);
        return;
    }
    const double span = slider.maximumValue() - slider.minimumValue();
    // The thumb's place is (value − minimum) / span. For example, minimum 0, maximum 10 and value
    // 2.5 give 0.25. A span of zero or below gives 0.
    const LayerPainter::SliderLook look { span > 0 ? (slider.value() - slider.minimumValue()) / span : 0.0,
        Slider::kThumbSize, slider.minimumTrackColor(), slider.maximumTrackColor(), slider.thumbColor() };
    const size_t key = keyOf(size.width(), size.height(), look.fraction, colorKey(look.minimumTrack),
        colorKey(look.maximumTrack), colorKey(look.thumb), m_dpr);
    if (item.layerDiffers(Layer::Content, key))
        item.setLayer(Layer::Content, key, LayerPainter::slider(size, look, m_dpr), QRectF(QPointF(), size));
}

} // namespace vk
