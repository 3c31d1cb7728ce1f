// Cubic Bézier timing curves with the usual control points.
#include "platform/animation/Curve.h"

#include <algorithm>
#include <cmath>

namespace vk {

namespace {
// y of the unit cubic Bézier (0,0)-(x1,y1)-(x2,y2)-(1,1) at the point whose x is `x`.
double bezier(double x1, double y1, double x2, double y2, double x)
{
    auto coord = [](double a, double b, double t) {
        const double u = 1 - t;
        return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
    };
    auto slope = [](double a, double b, double t) {
        const double u = 1 - t;
        return 3 * u * u * a + 6 * u * t * (b - a) + 3 * t * t * (1 - b);
    };
    double t = x;
    for (int i = 0; i < 8; ++i) {
        const double err = coord(x1, x2, t) - x;
        if (std::abs(err) < 1e-7)
            break;
        const double d = slope(x1, x2, t);
        if (std::abs(d) < 1e-6)
            break;
        t = std::clamp(t - err / d, 0.0, 1.0);
    }
    // Bisection finish for flat regions where Newton stalls.
    double lo = 0, hi = 1;
    for (int i = 0; i < 30 && std::abs(coord(x1, x2, t) - x) > 1e-6; ++i) {
        t = (lo + hi) / 2;
        (coord(x1, x2, t) < x ? lo : hi) = t;
    }
    return coord(y1, y2, t);
}
} // namespace

double applyCurve(Curve curve, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    switch (curve) {
    case Curve::Linear:
        return t;
    case Curve::EaseIn:
        return bezier(0.42, 0, 1, 1, t);
    case Curve::EaseOut:
        return bezier(0, 0, 0.58, 1, t);
    case Curve::EaseInOut:
        return bezier(0.42, 0, 0.58, 1, t);
    case Curve::Default:
        return bezier(0.25, 0.1, 0.25, 1, t);
    }
    return t;
}

} // namespace vk
