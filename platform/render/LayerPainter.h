// Paints the pictures of view layers that the scene graph has no node for: rounded shapes, borders,
// shadows, text, spinners and sliders. Pictures are painted at the window's device pixel ratio.
#pragma once

#include "platform/ui/Label.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>

namespace vk {

class LayerPainter final
{
public:
    struct Background
    {
        QSizeF size;
        QColor color;
        double radius = 0;
        double borderWidth = 0;
        QColor borderColor;
        QImage pattern; // tiled at half its pixel size, in points
    };
    [[nodiscard]] static QImage background(const Background &background, double dpr);

    // A blurred copy of a shape: the rounded rectangle of `size`, or the picture's opaque parts when one is
    // given (drawn at pictureRect). `rect` receives where the result goes, in the view's coordinates.
    struct Shadow
    {
        QSizeF size;
        double radius = 0;
        QColor color;
        QPointF offset;
        double blur = 0;
        QImage picture;
        QRectF pictureRect;
    };
    [[nodiscard]] static QImage shadow(const Shadow &shadow, double dpr, QRectF *rect);

    struct Text
    {
        QString text;
        QFont font;
        QColor color;
        TextAlignment alignment = TextAlignment::Left;
        int maxLines = 1; // 0: as many as fit in the box
        bool centerVertically = true; // labels and fields centre their text; text views start at the top
    };
    // Text laid out in `box` (word wrap unless single-line, the last visible line elided). A centred block
    // taller than the box spills over it evenly, as on the phone; `rect` receives where the picture goes.
    [[nodiscard]] static QImage text(const Text &text, const QRectF &box, double dpr, QRectF *rect);

    // A picture drawn at `target` and clipped to the rounded rectangle of `size`.
    [[nodiscard]] static QImage roundedPicture(
        const QImage &picture, const QRectF &target, const QSizeF &size, double radius, double dpr);
    // The phone's spinner: twelve spokes, the brightest at `phase` (0…11).
    [[nodiscard]] static QImage spinner(const QSizeF &size, const QColor &color, int phase, double dpr);
    struct SliderLook
    {
        double fraction = 0;
        double thumbSize = 28;
        QColor minimumTrack;
        QColor maximumTrack;
        QColor thumb;
    };
    [[nodiscard]] static QImage slider(const QSizeF &size, const SliderLook &look, double dpr);
};

} // namespace vk
