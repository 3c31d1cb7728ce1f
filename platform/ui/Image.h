// A picture: a named resource image or a decoded one, with its natural size.
#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>

namespace vk {

class Image final
{
public:
    Image() = default;
    Image(const QString &name, const QImage &image)
        : m_name(name)
        , m_image(image)
    {
    }
    static Image fromImage(const QImage &image) { return Image(QString(), image); }

    [[nodiscard]] const QString &name() const { return m_name; }
    [[nodiscard]] const QImage &qimage() const { return m_image; }
    [[nodiscard]] bool isNull() const { return m_image.isNull(); }
    // Natural size: one point per pixel, so that screens drawing a picture "at half its size" use size() / 2.
    [[nodiscard]] QSizeF size() const { return m_image.isNull() ? QSizeF() : QSizeF(m_image.size()); }
    [[nodiscard]] double width() const { return size().width(); }
    [[nodiscard]] double height() const { return size().height(); }

private:
    QString m_name;
    QImage m_image;
};

} // namespace vk
