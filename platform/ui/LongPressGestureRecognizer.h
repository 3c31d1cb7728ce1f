// Recognises a finger held still for a minimum duration.
#pragma once

#include "platform/core/RunLoop.h"
#include "platform/ui/GestureRecognizer.h"

namespace vk {

// A continuous gesture: after minimumDuration without moving more than kAllowableMovement it goes
// to Began, then to Changed on each move, then to Ended on lift.
class LongPressGestureRecognizer final : public GestureRecognizer
{
public:
    static Ref<LongPressGestureRecognizer> create(
        double minimumDuration, std::function<void(GestureRecognizer &)> action);

    [[nodiscard]] const char *typeName() const override { return "LongPress"; }
    [[nodiscard]] double minimumDuration() const { return m_minimumDuration; }
    // This takes effect at the next touchBegan, which reads it when it schedules the timer.
    void setMinimumDuration(double seconds) { m_minimumDuration = seconds; }
    // Movement in points that still counts as holding still.
    static constexpr double kAllowableMovement = 10;

    void touchBegan(const Touch &touch, RunLoop &loop) override;
    void touchMoved(const Touch &touch) override;
    void touchEnded(const Touch &touch) override;
    void touchCancelled() override;
    void reset() override;

private:
    LongPressGestureRecognizer() = default;
    void stopTimer();

    double m_minimumDuration = 0.5;
    // The run loop of the last touch, used only to cancel the timer; it is null until the first
    // touch.
    RunLoop *m_loop = nullptr;
    // 0 means no timer is scheduled.
    TimerId m_timer = 0;
    // The root-coordinate point where the touch started, which is the origin for the movement
    // limit.
    QPointF m_start;
};

} // namespace vk
