// A horizontal slider choosing a value between a minimum and a maximum.
#pragma once

#include "platform/ui/Control.h"

namespace vk {

// The slider keeps m_min ≤ m_max and m_value between them. setRange and setValue enforce this on
// every change.
class Slider final : public Control
{
public:
    static Ref<Slider> create(const QRectF &frame = {});

    [[nodiscard]] const char *typeName() const override { return "Slider"; }

    [[nodiscard]] double minimumValue() const { return m_min; }
    [[nodiscard]] double maximumValue() const { return m_max; }
    // A maximum below the minimum collapses the range to the minimum.
    void setRange(double minimum, double maximum);
    [[nodiscard]] double value() const { return m_value; }
    // Values outside the range are clamped. A redraw happens only if the clamped value differs
    // from the current one.
    void setValue(double value);
    // While false, ValueChanged is sent only when the finger lifts.
    void setContinuous(bool continuous) { m_continuous = continuous; }
    void setMinimumTrackColor(const QColor &color);
    void setMaximumTrackColor(const QColor &color);
    void setThumbColor(const QColor &color);
    [[nodiscard]] QColor minimumTrackColor() const { return m_minTrack; }
    [[nodiscard]] QColor maximumTrackColor() const { return m_maxTrack; }
    [[nodiscard]] QColor thumbColor() const { return m_thumb; }
    // Thumb diameter in points.
    static constexpr double kThumbSize = 28;

    // These overrides map the finger's local x onto the range. Only endTracking stops early for a
    // disabled slider.
    void beginTracking(const QPointF &local) override;
    void continueTracking(const QPointF &local) override;
    void endTracking(const QPointF &local) override;

private:
    Slider() = default;
    void trackTo(const QPointF &local);

    double m_min = 0;
    double m_max = 1;
    double m_value = 0;
    // While true, every changed value during a drag sends ValueChanged.
    bool m_continuous = true;
    QColor m_minTrack = QColor(0x00, 0x7a, 0xff);
    QColor m_maxTrack = QColor(0xb6, 0xb6, 0xb6);
    QColor m_thumb = Qt::white;
};

} // namespace vk
