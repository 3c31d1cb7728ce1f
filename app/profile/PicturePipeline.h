// What a picked picture becomes before anything is stored or sent: shrunk to 0.35 of its size, a local
// JPEG copy and the upload's JPEG encoding. Pure work on values, so it runs off the main thread.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

namespace vk {

struct PreparedPicture
{
    QString id; // the picture id: a new lower-case UUID
    QString path; // the local copy "image<id>.jpg" in the documents directory
    QImage shown; // the local copy as read back, what the screens show
    QByteArray uploadJpeg; // the shrunk picture encoded for the upload
};

class PicturePipeline final
{
public:
    // The picked picture's share of width and height that is kept (a half at the display's two pixels
    // per point, then 0.7 of that at one pixel per point).
    static constexpr double kShrink = 0.35;
    static constexpr int kLocalQuality = 40;
    static constexpr int kUploadQuality = 70;

    [[nodiscard]] static QString newUUID();
    [[nodiscard]] static QString fileName(const QString &id) { return QStringLiteral("image%1.jpg").arg(id); }
    [[nodiscard]] static QImage shrink(const QImage &picked);
    [[nodiscard]] static QByteArray jpeg(const QImage &picture, int quality);
    // Shrinks, encodes both ways and writes the local copy atomically; none when the copy cannot be written.
    [[nodiscard]] static std::optional<PreparedPicture> prepare(
        const QImage &picked, const QString &id, const QString &documentsDir);
};

} // namespace vk
