// Manual clock for tests.
#include "platform/core/ManualClock.h"

namespace vk {

void ManualClock::advance(double seconds)
{
    const double target = m_now + std::max(0.0, seconds);
    for (;;) {
        const double next = nextDeadline();
        if (next > target || isBlocked())
            break;
        m_now = std::max(m_now, next);
        fireNextUntil(m_now);
    }
    m_now = target;
}

} // namespace vk
