// Base of the views that turn touches into actions: buttons, text inputs, sliders.
#pragma once

#include "platform/ui/View.h"

#include <map>

namespace vk {

enum class ControlEvent {
    TouchDown,
    TouchUpInside,
    TouchUpOutside,
    TouchCancel,
    ValueChanged,
    EditingChanged
};

class Control : public View
{
public:
    using Action = std::function<void(Control &sender)>;

    [[nodiscard]] const char *typeName() const override { return "Control"; }

    [[nodiscard]] bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    [[nodiscard]] bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    [[nodiscard]] bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

    // Actions run in the order they were added.
    void addTarget(ControlEvent event, Action action);
    void removeTargets(ControlEvent event);
    void sendActions(ControlEvent event);
    [[nodiscard]] bool hasTargets(ControlEvent event) const;

    // Touch tracking, driven by the touch router.
    virtual void beginTracking(const QPointF &local);
    virtual void continueTracking(const QPointF &local);
    virtual void endTracking(const QPointF &local);
    virtual void cancelTracking();

protected:
    Control() = default;
    virtual void stateChanged() { setNeedsDisplay(); }
    // Touches that end within this distance outside the bounds still count as inside.
    static constexpr double kTouchSlop = 70;
    [[nodiscard]] bool isNearInside(const QPointF &local) const;

private:
    bool m_enabled = true;
    bool m_selected = false;
    bool m_highlighted = false;
    std::multimap<ControlEvent, Action> m_actions;
};

} // namespace vk
