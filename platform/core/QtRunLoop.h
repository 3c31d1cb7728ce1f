// The product's run loop on Qt timers, with an optional time-scale factor for fast end-to-end runs.
#pragma once

#include "platform/core/RunLoop.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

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
    double m_scale = 1.0;
    QElapsedTimer m_elapsed;
    QObject m_context;
    QTimer m_timer;
};

} // namespace vk
