// Buttons: the state lookup and the layout of background, image and title.
#include "platform/ui/Button.h"

namespace vk {

// The three subviews are added in this order, so the background lies under the image and the title
// is on top. The title's white colour, centring and 15-point system font hold until refresh() sets
// the colour from m_titleColors.
Button::Button()
{
    m_backgroundView = ImageView::create();
    m_imageView = ImageView::create();
    m_imageView->setContentMode(ContentMode::AspectFit);
    m_titleLabel = Label::create();
    m_titleLabel->setTextColor(Qt::white);
    m_titleLabel->setAlignment(TextAlignment::Center);
    m_titleLabel->setFont(Font::system(15));
    addSubview(m_backgroundView);
    addSubview(m_imageView);
    addSubview(m_titleLabel);
}

Ref<Button> Button::create(const QRectF &frame)
{
    // The frame is set before refresh() so that the first layout runs against the real bounds.
    Ref<Button> button(new Button());
    button->setFrame(frame);
    button->refresh();
    return button;
}

// The lookup falls back in three steps: the value for the current state, then the Selected value
// if the button is selected, then Normal, which may itself be empty. Example: a disabled, selected
// button with only Selected and Normal titles finds the Disabled slot empty and shows the Selected
// title.
template<class T> std::optional<T> Button::lookup(const PerState<T> &values) const
{
    if (const auto &value = values[size_t(currentState())])
        return value;
    // A selected button that is also pressed shows its selected look.
    if (isSelected() && values[size_t(ControlState::Selected)])
        return values[size_t(ControlState::Selected)];
    return values[size_t(ControlState::Normal)];
}

// Disabled wins over Highlighted, and Highlighted wins over Selected, so a pressed selected button
// reports Highlighted and relies on lookup's Selected fallback.
ControlState Button::currentState() const
{
    if (!isEnabled())
        return ControlState::Disabled;
    if (isHighlighted())
        return ControlState::Highlighted;
    if (isSelected())
        return ControlState::Selected;
    return ControlState::Normal;
}

void Button::setTitle(const QString &title, ControlState state)
{
    // Each per-state setter refreshes at once, so the subviews always show the stored values for
    // the current state.
    m_titles[size_t(state)] = title;
    refresh();
}

QString Button::title(ControlState state) const
{
    // This reads only that state's own slot, with no fallback; an unset slot gives an empty
    // string.
    return m_titles[size_t(state)].value_or(QString());
}

QString Button::currentTitle() const
{
    return lookup(m_titles).value_or(QString());
}

void Button::setTitleColor(const QColor &color, ControlState state)
{
    m_titleColors[size_t(state)] = color;
    refresh();
}

void Button::setImage(const Image &image, ControlState state)
{
    m_images[size_t(state)] = image;
    refresh();
}

Image Button::image(ControlState state) const
{
    return m_images[size_t(state)].value_or(Image());
}

Image Button::currentImage() const
{
    return lookup(m_images).value_or(Image());
}

void Button::setBackgroundImage(const Image &image, ControlState state)
{
    m_backgrounds[size_t(state)] = image;
    refresh();
}

void Button::setTitleFont(const Font &font)
{
    // Only a relayout is needed, because the label's measured width depends on the font.
    m_titleLabel->setFont(font);
    layoutSubviews();
}

void Button::setContentHorizontalAlignment(HorizontalAlignment alignment)
{
    m_hAlign = alignment;
    layoutSubviews();
}

void Button::setContentEdgeInsets(const EdgeInsets &insets)
{
    m_contentInsets = insets;
    layoutSubviews();
}

void Button::setTitleEdgeInsets(const EdgeInsets &insets)
{
    m_titleInsets = insets;
    layoutSubviews();
}

void Button::setImageEdgeInsets(const EdgeInsets &insets)
{
    m_imageInsets = insets;
    layoutSubviews();
}

void Button::setImageMirrored(bool mirrored)
{
    m_mirrored = mirrored;
    // A horizontal scale of -1 flips the image view about its centre; m_mirrored is only recorded.
    m_imageView->setTransform(Transform::scale(mirrored ? -1 : 1, 1));
}

void Button::stateChanged()
{
    // Control calls this after every enabled, selected or highlighted change; the base call
    // requests a redraw, and refresh() then picks the values for the new state.
    Control::stateChanged();
    refresh();
}

void Button::refresh()
{
    m_backgroundView->setImage(lookup(m_backgrounds).value_or(Image()));
    m_imageView->setImage(currentImage());
    m_titleLabel->setText(currentTitle());
    // The title colour falls back to white when no state, Normal included, has one.
    m_titleLabel->setTextColor(lookup(m_titleColors).value_or(QColor(Qt::white)));
    layoutSubviews();
}

QSizeF Button::sizeThatFits(const QSizeF &) const
{
    // The size argument is ignored. Title and image sit side by side, so their widths add up and
    // the taller one sets the height, plus the content insets. Example: title 60x18, image 24x24
    // and insets of 8 all round give 100x40. Title and image insets are not counted.
    const QSizeF title = m_titleLabel->sizeThatFits({});
    const QSizeF image = currentImage().size();
    return { title.width() + image.width() + m_contentInsets.left + m_contentInsets.right,
        std::max(title.height(), image.height()) + m_contentInsets.top + m_contentInsets.bottom };
}

void Button::layoutSubviews()
{
    // Returns early while the title label does not exist yet.
    if (!m_titleLabel)
        return;
    const QRectF area = m_contentInsets.inset(bounds());
    m_backgroundView->setFrame(bounds());

    // The picture keeps its natural size unless the button is smaller; then it shrinks to fit.
    QSizeF imageSize = currentImage().size();
    // Example: a 40x40 picture in a 100x30 content area is scaled to 30x30.
    if (!imageSize.isEmpty() && (imageSize.width() > area.width() || imageSize.height() > area.height()))
        imageSize.scale(area.size(), Qt::KeepAspectRatio);
    // An empty size, from a null image or a zero-sized area, becomes 0x0 so that it takes no
    // width.
    if (imageSize.isEmpty())
        imageSize = {};
    const QString title = currentTitle();
    // The title gets its natural one-line width, capped by the room left beside the image and
    // never below 0. Example: natural width 120, area 100, image 30 gives 70.
    const double titleWidth = title.isEmpty()
        ? 0
        : std::min(m_titleLabel->sizeThatFits({}).width(), std::max(0.0, area.width() - imageSize.width()));
    const double total = imageSize.width() + titleWidth;

    // Image and title are placed as one block, with the image always on the left. Centre puts the
    // block at left + (width - total) / 2.
    double x = area.left();
    if (m_hAlign == HorizontalAlignment::Center)
        x = area.left() + (area.width() - total) / 2;
    else if (m_hAlign == HorizontalAlignment::Right)
        x = area.right() - total;

    // The image is centred vertically in the content area, and the image insets then shrink its
    // frame.
    const QRectF imageRect(
        x, area.top() + (area.height() - imageSize.height()) / 2, imageSize.width(), imageSize.height());
    m_imageView->setFrame(m_imageInsets.inset(imageRect));
    // The title spans the full area height. Its insets shift the frame without resizing it: left
    // and top move it right and down, right and bottom move it back.
    const QRectF titleRect(x + imageSize.width(), area.top(), titleWidth, area.height());
    m_titleLabel->setFrame(QRectF(titleRect.x() + m_titleInsets.left - m_titleInsets.right,
        titleRect.y() + m_titleInsets.top - m_titleInsets.bottom, titleRect.width(), titleRect.height()));
    // The text alignment follows the content alignment, so the text sits at the matching edge
    // inside its frame.
    m_titleLabel->setAlignment(m_hAlign == HorizontalAlignment::Left
            ? TextAlignment::Left
            : (m_hAlign == HorizontalAlignment::Right ? TextAlignment::Right : TextAlignment::Center));
}

} // namespace vk
