// Sliders.
#include "platform/ui/Slider.h"

#include <algorithm>

namespace vk {

Ref<Slider> Slider::create(const QRectF &frame)
{
    Ref<Slider> slider(new Slider());
    slider->setFrame(frame);
    return slider;
}

void Slider::setRange(double minimum, double maximum)
{
    m_min = minimum;
    // A maximum below the minimum is raised to it, giving an empty range. The current value is
    // then clamped into the new range again.
    m_max = std::max(minimum, maximum);
    setValue(m_value);
}

void Slider::setValue(double value)
{
    value = std::clamp(value, m_min, m_max);
    // An unchanged value after clamping skips the redraw.
    if (value == m_value)
        return;
    m_value = value;
    setNeedsDisplay();
}

void Slider::setMinimumTrackColor(const QColor &color)
{
    m_minTrack = color;
    setNeedsDisplay();
}

void Slider::setMaximumTrackColor(const QColor &color)
{
    m_maxTrack = color;
    setNeedsDisplay();
}

void Slider::setThumbColor(const QColor &color)
{
    m_thumb = color;
    setNeedsDisplay();
}

void Slider::trackTo(const QPointF &local)
{
    // The thumb's centre travels between half a thumb inside each edge. Example: width 228 gives a
    // usable 200, and x = 114 gives (114 − 14) / 200 = 0.5.
    const double usable = std::max(1.0, bounds().width() - kThumbSize);
    const double fraction = std::clamp((local.x() - kThumbSize / 2) / usable, 0.0, 1.0);
    const double before = m_value;
    setValue(m_min + fraction * (m_max - m_min));
    // Continuous sliders report only real changes, so dragging against an end sends nothing.
    if (m_continuous && m_value != before)
        sendActions(ControlEvent::ValueChanged);
}

void Slider::beginTracking(const QPointF &local)
{
    Control::beginTracking(local);
    // Base tracking starts even when the slider is disabled. Only the value move is skipped.
    if (isEnabled())
        trackTo(local);
}

void Slider::continueTracking(const QPointF &local)
{
    if (isEnabled())
        trackTo(local);
}

void Slider::endTracking(const QPointF &local)
{
    // A disabled slider returns here and never reaches Control::endTracking.
    if (!isEnabled())
        return;
    trackTo(local);
    // A non-continuous slider sends ValueChanged exactly once on lift, even if the value did not
    // move.
    if (!m_continuous)
        sendActions(ControlEvent::ValueChanged);
    Control::endTracking(local);
}

} // namespace vk
