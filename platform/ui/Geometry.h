// Geometry value types of the view layer: points, sizes, rects (Qt's), transforms and insets.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <array>
#include <memory>

namespace vk {

template<class T> using Ref = std::shared_ptr<T>;
template<class T> using WeakRef = std::weak_ptr<T>;

// Scale and translation applied about a view's centre (scale first, then translation).
struct Transform
{
    double sx = 1, sy = 1, tx = 0, ty = 0;

    [[nodiscard]] bool isIdentity() const { return sx == 1 && sy == 1 && tx == 0 && ty == 0; }
    [[nodiscard]] QPointF map(QPointF p) const { return { p.x() * sx + tx, p.y() * sy + ty }; }
    [[nodiscard]] QPointF inverted(QPointF p) const
    {
        return { sx != 0 ? (p.x() - tx) / sx : 0.0, sy != 0 ? (p.y() - ty) / sy : 0.0 };
    }
    static Transform scale(double s) { return { s, s, 0, 0 }; }
    static Transform scale(double x, double y) { return { x, y, 0, 0 }; }
    static Transform translation(double x, double y) { return { 1, 1, x, y }; }
    bool operator==(const Transform &) const = default;
};

struct EdgeInsets
{
    double top = 0, left = 0, bottom = 0, right = 0;
    [[nodiscard]] QRectF inset(const QRectF &r) const { return r.adjusted(left, top, -right, -bottom); }
    bool operator==(const EdgeInsets &) const = default;
};

// The properties animations drive, each read and written as up to four numbers.
enum class AnimProperty { Frame, Alpha, Scale, Translation, BackgroundColor, ShadowOpacity, BoundsOrigin };
constexpr int kAnimPropertyCount = 7;
using AnimValue = std::array<double, 4>;

} // namespace vk
