// Plays finger movements through the touch router on the run loop's clock: taps, held presses and strokes,
// so that timed gestures see the durations they would see from a finger.
#pragma once

#include "platform/core/RunLoop.h"

#include <QPointF>
#include <functional>
#include <vector>

namespace vk {

class TouchRouter;

class TouchScript final
{
public:
    TouchScript(RunLoop &loop, TouchRouter &touches);
    // Steps still to come are dropped.
    ~TouchScript();
    TouchScript(const TouchScript &) = delete;
    TouchScript &operator=(const TouchScript &) = delete;

    // Down and up at once.
    void tap(const QPointF &point);
    // Down, held for `seconds` of the app's clock, then up; `done` runs after the finger lifted.
    void press(const QPointF &point, double seconds, std::function<void()> done);
    // Down at `from`, moved in `steps` even steps to `to` over `seconds`, then up.
    void stroke(
        const QPointF &from, const QPointF &to, double seconds, int steps, std::function<void()> done);

private:
    void later(double seconds, std::function<void()> step);

    RunLoop &m_loop;
    TouchRouter &m_touches;
    std::vector<TimerId> m_pending;
};

} // namespace vk
