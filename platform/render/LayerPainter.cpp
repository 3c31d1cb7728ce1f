// Layer pictures painted with QPainter.
#include "platform/render/LayerPainter.h"

#include "platform/text/FontBook.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <cmath>

namespace vk {

namespace {

QImage canvas(const QSizeF &size, double dpr)
{
    // Logical size times dpr, rounded up, at least one pixel each way: 10.2 by 0 at dpr 2 gives 21
    // by 1. The ratio set below lets painters work in logical units.
    const QSize pixels(
        std::max(1, int(std::ceil(size.width() * dpr))), std::max(1, int(std::ceil(size.height() * dpr))));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(dpr);
    return image;
}

void prepare(QPainter &painter)
{
    painter.setRenderHints(
        QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
}

QPainterPath roundedRect(const QRectF &rect, double radius)
{
    QPainterPath path;
    // The radius is clamped to half the shorter side: a 40 by 10 rectangle asked for radius 8 gets
    // 5; zero or less gives a plain rectangle.
    const double r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    if (r > 0)
        path.addRoundedRect(rect, r, r);
    else
        path.addRect(rect);
    return path;
}

// Lines as drawn: wrapped within the width, at most maxLines, the last one elided when text remains.
QStringList layoutLines(const LayerPainter::Text &content, double width, int maxLines)
{
    QStringList paragraphs = content.text.split(QLatin1Char('\n'));
    // Line breaks at the end draw nothing, so they cannot make the text too long either.
    while (paragraphs.size() > 1 && paragraphs.last().isEmpty())
        paragraphs.removeLast();
    // A single-line text does not wrap: it shows its first line, elided.
    FontBook::Wrapped wrapped
        = FontBook::wrap(paragraphs, content.font, content.maxLines == 1 ? 0 : width, maxLines);
    QStringList &lines = wrapped.lines;
    if (lines.isEmpty())
        return lines;
    const QFontMetricsF metrics(content.font);
    QString &last = lines.last();
    // The last line is elided when wrapping stopped early, or when it is still wider than the box
    // by more than half a pixel. After an early stop, the rest with an appended ellipsis is
    // elided, so the line ends in an ellipsis even when that text fits.
    if (wrapped.truncated || metrics.horizontalAdvance(last.trimmed()) > width + 0.5) {
        const QString source = wrapped.truncated ? wrapped.rest + QStringLiteral(" \u2026") : last;
        last = metrics.elidedText(source.simplified(), Qt::ElideRight, width);
    }
    return lines;
}

} // namespace

QImage LayerPainter::background(const Background &b, double dpr)
{
    QImage image = canvas(b.size, dpr);
    QPainter painter(&image);
    prepare(painter);
    const QRectF rect(QPointF(), b.size);
    const QPainterPath shape = roundedRect(rect, b.radius);
    // A transparent colour is not filled at all.
    if (b.color.alpha() > 0)
        painter.fillPath(shape, b.color);
    if (!b.pattern.isNull()) {
        QBrush tiles(b.pattern);
        // The pattern tiles at half their pixel size.
        tiles.setTransform(QTransform::fromScale(0.5, 0.5));
        painter.fillPath(shape, tiles);
    }
    if (b.borderWidth > 0 && b.borderColor.alpha() > 0) {
        // The border lies inside the bounds, following the corners.
        const double half = b.borderWidth / 2;
        painter.setPen(QPen(b.borderColor, b.borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(
            roundedRect(rect.adjusted(half, half, -half, -half), std::max(0.0, b.radius - half)));
    }
    return image;
}

QImage LayerPainter::shadow(const Shadow &s, double dpr, QRectF *rect)
{
    // A cheap blur: the shape is drawn small and scaled up smoothly, which softens its edges by about the
    // radius.
    const double blur = std::max(0.5, s.blur);
    // The shape gets a margin of twice the blur on each side, moved by the offset; shrink is
    // blur/1.5, at least 1. Blur 6 on 100 by 40: pad 12, area 124 by 64, shrink 4, small image 31
    // by 16.
    const double pad = blur * 2;
    const QRectF area = QRectF(QPointF(), s.size).adjusted(-pad, -pad, pad, pad).translated(s.offset);
    const double shrink = std::max(1.0, blur / 1.5);
    const QSize small(std::max(1, int(std::ceil(area.width() / shrink))),
        std::max(1, int(std::ceil(area.height() / shrink))));
    QImage shape(small, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        QPainter painter(&shape);
        prepare(painter);
        painter.scale(1 / shrink, 1 / shrink);
        painter.translate(pad, pad);
        QColor solid = s.color;
        if (!s.picture.isNull()) {
            painter.drawImage(s.pictureRect, s.picture);
            // With a picture, SourceIn then paints the colour only where the picture has alpha,
            // giving its silhouette; the fill rect covers the whole area because the origin was
            // moved by pad.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(QRectF(-pad, -pad, area.width(), area.height()), solid);
        } else {
            painter.fillPath(roundedRect(QRectF(QPointF(), s.size), s.radius), solid);
        }
    }
    *rect = area;
    QImage image = shape.scaled(QSize(std::max(1, int(std::ceil(area.width() * dpr))),
                                    std::max(1, int(std::ceil(area.height() * dpr)))),
        Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image.setDevicePixelRatio(dpr);
    return image;
}

QImage LayerPainter::text(const Text &content, const QRectF &box, double dpr, QRectF *rect)
{
    const QFontMetricsF metrics(content.font);
    const double lineHeight = metrics.lineSpacing();
    // As on the phone, a label shows only the lines that fit its height (but always one).
    const int fitting = std::max(1, int(std::floor((box.height() + 0.5) / lineHeight)));
    const int maxLines
        = content.maxLines <= 0 ? fitting : (content.maxLines == 1 ? 1 : std::min(content.maxLines, fitting));
    const QStringList lines = layoutLines(content, box.width(), maxLines);
    const double blockHeight = lineHeight * double(lines.size());
    QRectF area = box;
    // Centred text gets an area at least the block's height, centred on the box, so it may
    // overflow above and below; otherwise the area is top-aligned and never taller than the box.
    if (content.centerVertically) {
        area.setHeight(std::max(box.height(), blockHeight));
        area.moveCenter(box.center());
    } else {
        area.setHeight(std::min(box.height(), blockHeight));
    }
    *rect = area;
    // Nothing to draw gives a null image, with rect still set.
    if (area.isEmpty() || lines.isEmpty())
        return {};
    QImage image = canvas(area.size(), dpr);
    QPainter painter(&image);
    prepare(painter);
    painter.setFont(content.font);
    painter.setPen(content.color);
    double y = content.centerVertically ? (area.height() - blockHeight) / 2 : 0;
    for (const QString &line : lines) {
        // Multi-line text is trimmed so wrapped spaces do not shift alignment; a single line keeps
        // its spaces.
        const QString shown = content.maxLines == 1 ? line : line.trimmed();
        const double width = metrics.horizontalAdvance(shown);
        double x = 0;
        if (content.alignment == TextAlignment::Center)
            x = (area.width() - width) / 2;
        else if (content.alignment == TextAlignment::Right)
            x = area.width() - width;
        // Each line's baseline sits an ascent below its top.
        painter.drawText(QPointF(x, y + metrics.ascent()), shown);
        y += lineHeight;
    }
    return image;
}

QImage LayerPainter::roundedPicture(
    const QImage &picture, const QRectF &target, const QSizeF &size, double radius, double dpr)
{
    QImage image = canvas(size, dpr);
    QPainter painter(&image);
    prepare(painter);
    // Clipped to the rounded canvas; a target larger than size is cropped.
    painter.setClipPath(roundedRect(QRectF(QPointF(), size), radius));
    painter.drawImage(target, picture);
    return image;
}

QImage LayerPainter::spinner(const QSizeF &size, const QColor &color, int phase, double dpr)
{
    QImage image = canvas(size, dpr);
    QPainter painter(&image);
    prepare(painter);
    const double side = std::min(size.width(), size.height());
    const double radius = side / 2;
    painter.translate(size.width() / 2, size.height() / 2);
    QPen pen(color, std::max(1.5, side * 0.09), Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < 12; ++i) {
        // The spoke at `phase` is opaque; those behind it fade, as the phone's spinner trails.
        const int age = (phase - i + 12) % 12;
        QColor c = color;
        c.setAlphaF(float(color.alphaF() * std::max(0.25, 1.0 - age / 12.0 * 1.1)));
        pen.setColor(c);
        painter.setPen(pen);
        painter.save();
        painter.rotate(i * 30.0);
        painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.9));
        painter.restore();
    }
    return image;
}

QImage LayerPainter::slider(const QSizeF &size, const SliderLook &look, double dpr)
{
    QImage image = canvas(size, dpr);
    QPainter painter(&image);
    prepare(painter);
    // The thumb is no taller than the image; the track runs between the thumb centres at each end.
    const double t = std::min(look.thumbSize, size.height());
    const double cy = size.height() / 2;
    const double left = t / 2;
    const double right = std::max(left, size.width() - t / 2);
    // The fraction is clamped to 0 to 1: width 200, thumb 28, fraction 0.25 give left 14, right
    // 186, thumb centre 57.
    const double x = left + std::clamp(look.fraction, 0.0, 1.0) * (right - left);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.maximumTrack);
    painter.drawRoundedRect(QRectF(left - 1, cy - 1, right - left + 2, 2), 1, 1);
    // The minimum track, up to the thumb, is drawn over the full maximum track.
    painter.setBrush(look.minimumTrack);
    painter.drawRoundedRect(QRectF(left - 1, cy - 1, x - left + 1, 2), 1, 1);
    const QRectF thumb(x - t / 2, cy - t / 2, t, t);
    painter.setBrush(QColor(0, 0, 0, 30));
    // A faint shadow 1.5 below, then the thumb with a thin outline.
    painter.drawEllipse(thumb.translated(0, 1.5).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.setBrush(look.thumb);
    painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    painter.drawEllipse(thumb.adjusted(0.5, 0.5, -0.5, -0.5));
    return image;
}

} // namespace vk
