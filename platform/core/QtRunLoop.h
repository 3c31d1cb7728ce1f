// The product's run loop on Qt timers, with an optional time-scale factor for fast end-to-end runs.
#pragma once

#include "platform/core/RunLoop.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <deque>
#include <memory>
#include <mutex>

namespace vk {

class QtRunLoop final : public RunLoop
{
public:
    // timeScale > 1 makes the app's clock (timers and animations) run that many times faster than real time.
    explicit QtRunLoop(double timeScale = 1.0);
    ~QtRunLoop() override;

    [[nodiscard]] double now() const override;
    [[nodiscard]] double frameInterval() const override;
    [[nodiscard]] double timeScale() const { return m_scale; }

    void post(std::function<void()> fn) override;

protected:
    void wakeAt(double at) override;
    void runInBackground(std::function<std::function<void()>()> work) override;

private:
    class Context;
    // Runs the oldest posted call (one per wake-up event, so posts keep their place among Qt's events).
    void runPosted();

    double m_scale = 1.0;
    QElapsedTimer m_elapsed;
    std::unique_ptr<Context> m_context;
    QTimer m_timer;
    // Calls posted from any thread, handed over under a lock of our own rather than inside Qt's event queue,
    // so the hand-over is one ThreadSanitizer sees.
    std::mutex m_postedLock;
    std::deque<std::function<void()>> m_posted;
};

} // namespace vk
