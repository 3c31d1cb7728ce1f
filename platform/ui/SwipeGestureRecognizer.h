// Recognises a quick stroke of the finger in one direction.
#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace vk {

class SwipeGestureRecognizer final : public GestureRecognizer
{
public:
    enum class Direction { Right, Left, Up, Down };

    static Ref<SwipeGestureRecognizer> create(
        Direction direction, std::function<void(GestureRecognizer &)> action);

    [[nodiscard]] const char *typeName() const override { return "Swipe"; }
    [[nodiscard]] Direction direction() const { return m_direction; }
    // Distance along the direction, in points, that makes a swipe; the stroke must be mostly straight.
    static constexpr double kMinimumDistance = 50;
    static constexpr double kMaximumDuration = 0.8;

    void touchBegan(const Touch &touch, RunLoop &loop) override;
    void touchMoved(const Touch &touch) override;
    void touchEnded(const Touch &touch) override;

private:
    SwipeGestureRecognizer() = default;
    void evaluate(const Touch &touch);

    Direction m_direction = Direction::Right;
    QPointF m_start;
    double m_startTime = 0;
};

} // namespace vk
