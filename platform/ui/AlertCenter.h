// Shows modal alerts in a layer above the app; several may be up at once, the last shown on top.
#pragma once

#include "platform/core/Signal.h"
#include "platform/ui/AlertView.h"

#include <vector>

namespace vk {

class Screen;

class AlertCenter final
{
public:
    explicit AlertCenter(Screen &screen);
    ~AlertCenter();

    Ref<AlertView> show(AlertContent content);
    // Alerts on screen, oldest first; the last is on top and the only one that takes touches.
    [[nodiscard]] const std::vector<Ref<AlertView>> &alerts() const { return m_alerts; }
    [[nodiscard]] Ref<AlertView> topAlert() const { return m_alerts.empty() ? nullptr : m_alerts.back(); }
    [[nodiscard]] Ref<AlertView> findByTitle(const QString &title) const;

    Signal<AlertView &> alertShown;
    Signal<AlertView &> alertDismissed;

private:
    friend class AlertView;
    void remove(AlertView &alert);
    void layoutLayer();
    Ref<View> buildBox(const Ref<AlertView> &alert);

    Screen &m_screen;
    Ref<View> m_layer;
    std::vector<Ref<AlertView>> m_alerts;
};

} // namespace vk
