// Timer queue shared by the Qt and the manual run loop.
#include "platform/core/RunLoop.h"

#include <limits>

namespace vk {

RunLoop::Blocker::~Blocker()
{
    if (--m_loop.m_blocked == 0)
        m_loop.rearm();
}

TimerId RunLoop::after(double seconds, std::function<void()> fn)
{
    return schedule(seconds, QString(), std::move(fn));
}

TimerId RunLoop::afterNamed(const QString &name, double seconds, std::function<void()> fn)
{
    return schedule(seconds, name, std::move(fn));
}

TimerId RunLoop::schedule(double seconds, const QString &name, std::function<void()> fn)
{
    const TimerId id = ++m_sequence;
    const double at = now() + std::max(0.0, seconds);
    m_timers.emplace(Key { at, id }, Timer { id, name, std::move(fn) });
    rearm();
    return id;
}

void RunLoop::cancel(TimerId id)
{
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        if (it->second.id == id) {
            m_timers.erase(it);
            return;
        }
    }
}

void RunLoop::cancelNamed(const QString &name)
{
    std::erase_if(m_timers, [&](const auto &entry) { return entry.second.name == name; });
}

bool RunLoop::hasPending(const QString &name) const
{
    for (const auto &[key, timer] : m_timers) {
        if (timer.name == name)
            return true;
    }
    return false;
}

double RunLoop::nextDeadline() const
{
    return m_timers.empty() ? std::numeric_limits<double>::infinity() : m_timers.begin()->first.first;
}

double RunLoop::fireNextUntil(double limit)
{
    if (m_blocked > 0 || m_timers.empty() || m_timers.begin()->first.first > limit)
        return -1;
    auto node = m_timers.extract(m_timers.begin());
    const double at = node.key().first;
    node.mapped().fn();
    return at;
}

void RunLoop::fireDue()
{
    while (fireNextUntil(now()) >= 0) { }
    rearm();
}

void RunLoop::rearm()
{
    if (m_blocked == 0 && !m_timers.empty())
        wakeAt(nextDeadline());
}

} // namespace vk
