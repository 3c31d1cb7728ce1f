// A run loop whose clock only moves when a test advances it; timers and animation frames fire in time order.
#pragma once

#include "platform/core/RunLoop.h"

#include <deque>

namespace vk {

class ManualClock final : public RunLoop
{
public:
    [[nodiscard]] double now() const override { return m_now; }

    // Moves the clock forward by `seconds`, firing every timer that falls due on the way, in order.
    void advance(double seconds);
    // Fires what is due now (posted calls, zero-delay timers) without moving the clock.
    void runPending() { advance(0); }

    void post(std::function<void()> fn) override { after(0, std::move(fn)); }

protected:
    void wakeAt(double) override { }
    // Tests stay single-threaded: the work runs at once, its continuation on the next turn of the loop.
    void runInBackground(std::function<std::function<void()>()> work) override { post(work()); }

private:
    double m_now = 0;
};

} // namespace vk
