// Controls: state and target-action.
#include "platform/ui/Control.h"

namespace vk {

void Control::setEnabled(bool enabled)
{
    // An unchanged value returns without calling stateChanged(). Disabling also clears the
    // highlight, so a disabled control never reports Highlighted.
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (!enabled)
        m_highlighted = false;
    stateChanged();
}

void Control::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    stateChanged();
}

void Control::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    stateChanged();
}

void Control::addTarget(ControlEvent event, Action action)
{
    // std::multimap places a new equal key after the existing ones, which keeps the order in which
    // sendActions runs them.
    m_actions.emplace(event, std::move(action));
}

void Control::removeTargets(ControlEvent event)
{
    // This removes every action for the event at once; there is no way to remove just one.
    m_actions.erase(event);
}

bool Control::hasTargets(ControlEvent event) const
{
    return m_actions.count(event) > 0;
}

void Control::sendActions(ControlEvent event)
{
    // Keep the control alive and copy the actions: an action may remove this control or its targets.
    Ref<View> keep = ref();
    std::vector<Action> actions;
    auto [begin, end] = m_actions.equal_range(event);
    for (auto it = begin; it != end; ++it)
        actions.push_back(it->second);
    for (auto &action : actions)
        action(*this);
}

bool Control::isNearInside(const QPointF &local) const
{
    // A point counts as inside up to kTouchSlop past each edge. Example: for bounds 100 wide at x
    // 0, x from -70 to 170 counts.
    return bounds().adjusted(-kTouchSlop, -kTouchSlop, kTouchSlop, kTouchSlop).contains(local);
}

void Control::beginTracking(const QPointF &)
{
    // A disabled control ignores the touch. Otherwise the highlight is set before TouchDown, so
    // the actions see the highlighted state.
    if (!m_enabled)
        return;
    setHighlighted(true);
    sendActions(ControlEvent::TouchDown);
}

void Control::continueTracking(const QPointF &local)
{
    // The highlight follows the finger: dragging away clears it, and coming back sets it again.
    if (m_enabled)
        setHighlighted(isNearInside(local));
}

void Control::endTracking(const QPointF &local)
{
    if (!m_enabled)
        return;
    // The highlight is cleared before the actions run, and the slop decides whether the touch
    // ended inside or outside.
    setHighlighted(false);
    sendActions(isNearInside(local) ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
}

void Control::cancelTracking()
{
    if (!m_enabled)
        return;
    setHighlighted(false);
    sendActions(ControlEvent::TouchCancel);
}

} // namespace vk
