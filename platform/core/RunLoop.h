// The main thread's clock and timer queue: delayed calls, named delayed calls, posts and background work.
#pragma once

#include <QString>
#include <functional>
#include <map>
#include <memory>

namespace vk {

using TimerId = quint64;

class RunLoop
{
public:
    virtual ~RunLoop() = default;

    // Seconds on this loop's clock (time-scaled for the Qt loop, manual for tests).
    [[nodiscard]] virtual double now() const = 0;
    // Interval between animation frames, in seconds of this loop's clock.
    [[nodiscard]] virtual double frameInterval() const { return 1.0 / 60.0; }

    // Calls fn once, `seconds` from now (0 = as soon as the loop runs again).
    TimerId after(double seconds, std::function<void()> fn);
    // The same, under a name that cancelNamed() can cancel ("perform after delay" / "cancel previous").
    TimerId afterNamed(const QString &name, double seconds, std::function<void()> fn);
    void cancel(TimerId id);
    void cancelNamed(const QString &name);
    [[nodiscard]] bool hasPending(const QString &name) const;
    [[nodiscard]] int pendingCount() const { return int(m_timers.size()); }

    // Runs fn on the main thread soon; safe to call from any thread.
    virtual void post(std::function<void()> fn) = 0;

    // Runs work off the main thread, then hands its result to done on the main thread.
    template<class R> void background(std::function<R()> work, std::function<void(R)> done)
    {
        runInBackground([work = std::move(work), done = std::move(done)]() -> std::function<void()> {
            auto result = std::make_shared<R>(work());
            return [done, result] { done(std::move(*result)); };
        });
    }

    // While a Blocker lives, no timer fires (a synchronous request holds the main thread as a phone does).
    class Blocker
    {
    public:
        explicit Blocker(RunLoop &loop)
            : m_loop(loop)
        {
            ++m_loop.m_blocked;
        }
        ~Blocker();
        Blocker(const Blocker &) = delete;
        Blocker &operator=(const Blocker &) = delete;

    private:
        RunLoop &m_loop;
    };
    [[nodiscard]] bool isBlocked() const { return m_blocked > 0; }

protected:
    // The implementation must call fireDue() once the clock reaches `at`.
    virtual void wakeAt(double at) = 0;
    // Work runs off the main thread; the function it returns runs on the main thread.
    virtual void runInBackground(std::function<std::function<void()>()> work) = 0;

    // Fires every timer due at now(), in time order (timers added meanwhile with 0 delay fire too).
    void fireDue();
    // Fires the single earliest timer if it is due at or before `limit`; returns its time, or -1.
    double fireNextUntil(double limit);
    [[nodiscard]] double nextDeadline() const;

private:
    struct Timer
    {
        TimerId id;
        QString name;
        std::function<void()> fn;
    };
    using Key
        = std::pair<double, quint64>; // (deadline, sequence): equal deadlines fire in order of scheduling

    TimerId schedule(double seconds, const QString &name, std::function<void()> fn);
    void rearm();

    std::map<Key, Timer> m_timers;
    quint64 m_sequence = 0;
    int m_blocked = 0;
};

} // namespace vk
