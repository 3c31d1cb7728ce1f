// Timing curves of timed animations.
#pragma once

namespace vk {

enum class Curve { Linear, EaseIn, EaseOut, EaseInOut, Default };

// Progress (0…1) of an animation with this curve at time fraction t (0…1).
[[nodiscard]] double applyCurve(Curve curve, double t);

} // namespace vk
