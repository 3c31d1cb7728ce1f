// Activity indicators.
#include "platform/ui/ActivityIndicator.h"

namespace vk {

// The Gray style gets its own fixed colour; both white styles are white.
ActivityIndicator::ActivityIndicator(Style style)
    : m_style(style)
    , m_color(style == Style::Gray ? QColor(0x8e, 0x8e, 0x93) : QColor(Qt::white))
{
    // WhiteLarge is 37 points square and the other styles 20. The origin is left at 0,0 for the
    // caller to place.
    const double side = style == Style::WhiteLarge ? 37 : 20;
    setFrame(QRectF(0, 0, side, side));
}

Ref<ActivityIndicator> ActivityIndicator::create(Style style)
{
    // The constructor is private, so every indicator is owned by a Ref.
    return Ref<ActivityIndicator>(new ActivityIndicator(style));
}

void ActivityIndicator::setColor(const QColor &color)
{
    m_color = color;
    // Each setter asks for a redraw because the colour and isShown() decide what is drawn.
    setNeedsDisplay();
}

void ActivityIndicator::startAnimating()
{
    m_animating = true;
    setNeedsDisplay();
}

void ActivityIndicator::stopAnimating()
{
    m_animating = false;
    setNeedsDisplay();
}

void ActivityIndicator::setHidesWhenStopped(bool hides)
{
    m_hidesWhenStopped = hides;
    setNeedsDisplay();
}

} // namespace vk
