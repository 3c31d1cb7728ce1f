// Scripted touches.
#include "platform/automation/TouchScript.h"

#include "platform/ui/TouchRouter.h"

#include <algorithm>

namespace vk {

TouchScript::TouchScript(RunLoop &loop, TouchRouter &touches)
    : m_loop(loop)
    , m_touches(touches)
{
}

TouchScript::~TouchScript()
{
    for (TimerId id : m_pending)
        m_loop.cancel(id);
}

void TouchScript::later(double seconds, std::function<void()> step)
{
    auto id = std::make_shared<TimerId>(0);
    *id = m_loop.after(seconds, [this, id, step = std::move(step)] {
        std::erase(m_pending, *id);
        step();
    });
    m_pending.push_back(*id);
}

void TouchScript::tap(const QPointF &point)
{
    m_touches.touchBegan(point);
    m_touches.touchEnded(point);
}

void TouchScript::press(const QPointF &point, double seconds, std::function<void()> done)
{
    m_touches.touchBegan(point);
    // Scheduled after the touch began, so a recogniser of exactly this duration fires first, as it would.
    later(std::max(0.0, seconds), [this, point, done = std::move(done)] {
        m_touches.touchEnded(point);
        if (done)
            done();
    });
}

void TouchScript::stroke(
    const QPointF &from, const QPointF &to, double seconds, int steps, std::function<void()> done)
{
    steps = std::max(1, steps);
    seconds = std::max(0.0, seconds);
    m_touches.touchBegan(from);
    for (int i = 1; i <= steps; ++i) {
        const double f = double(i) / steps;
        const QPointF point = from + (to - from) * f;
        later(seconds * f, [this, point, last = i == steps, to, done] {
            m_touches.touchMoved(point);
            if (!last)
                return;
            m_touches.touchEnded(to);
            if (done)
                done();
        });
    }
}

} // namespace vk
