// Shrinking and encoding a picked picture.
#include "app/profile/PicturePipeline.h"

#include <QBuffer>
#include <QDir>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QUuid>
#include <cmath>

// Warnings from prepare go under "vk.pictures".
Q_LOGGING_CATEGORY(lcPipeline, "vk.pictures")

namespace vk {

QString PicturePipeline::newUUID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

QImage PicturePipeline::shrink(const QImage &picked)
{
    // Each side is rounded and kept at least 1; for example, 1000 × 2 becomes 350 × 1, since 0.7
    // rounds to 1.
    const QSize size(std::max(1, int(std::lround(picked.width() * kShrink))),
        std::max(1, int(std::lround(picked.height() * kShrink))));
    // The aspect ratio is ignored because each side was computed on its own; rounding can shift
    // the ratio slightly.
    return picked.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QByteArray PicturePipeline::jpeg(const QImage &picture, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // An empty array marks failure; prepare checks for it.
    if (!picture.save(&buffer, "JPEG", quality))
        return {};
    return bytes;
}

std::optional<PreparedPicture> PicturePipeline::prepare(
    const QImage &picked, const QString &id, const QString &documentsDir)
{
    if (picked.isNull())
        return std::nullopt;
    const QImage small = shrink(picked);
    PreparedPicture prepared;
    prepared.id = id;
    prepared.path = QDir(documentsDir).filePath(fileName(id));
    const QByteArray local = jpeg(small, kLocalQuality);
    prepared.uploadJpeg = jpeg(small, kUploadQuality);
    // QSaveFile writes to a temporary file, and only commit puts it in place, so a failed step
    // leaves no partial copy at the path.
    QSaveFile file(prepared.path);
    // Both encodings are checked before the directory is created or anything is written.
    if (local.isEmpty() || prepared.uploadJpeg.isEmpty() || !QDir().mkpath(documentsDir)
        || !file.open(QIODevice::WriteOnly) || file.write(local) != local.size() || !file.commit()) {
        qCWarning(lcPipeline).noquote()
            << "could not keep the picked picture at" << prepared.path << file.errorString();
        return std::nullopt;
    }
    // Decoded from the quality-40 local JPEG, so the screens show exactly what is stored.
    prepared.shown = QImage::fromData(local, "JPEG");
    return prepared;
}

} // namespace vk
