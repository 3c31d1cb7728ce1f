// Test Reachability: the test switches the network on and off.
#pragma once

#include "platform/services/Reachability.h"

namespace vk {

class FakeReachability final : public Reachability
{
public:
    [[nodiscard]] bool isReachable() const override { return m_reachable; }
    void startNotifier() override { m_started = true; }

    // Emits `changed` when the value changes.
    void setReachable(bool reachable)
    {
        if (reachable == m_reachable)
            return;
        m_reachable = reachable;
        changed(reachable);
    }
    [[nodiscard]] bool isNotifierStarted() const { return m_started; }

private:
    bool m_reachable = true;
    bool m_started = false;
};

} // namespace vk
