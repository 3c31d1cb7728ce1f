// Saves pictures under new, never-overwriting names in the Pictures directory.
#include "platform/devices/QtPhotoAlbum.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>

namespace vk {

namespace {
Q_LOGGING_CATEGORY(lcAlbum, "vk.album")
}

// An empty directory falls back to the standard Pictures location.
QtPhotoAlbum::QtPhotoAlbum(QString directory)
    : m_directory(directory.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
                                      : std::move(directory))
{
}

bool QtPhotoAlbum::save(const QImage &picture)
{
    // A null picture or a directory that cannot be created fails before any name is chosen.
    if (picture.isNull() || !QDir().mkpath(m_directory)) {
        qCWarning(lcAlbum).noquote() << "cannot save picture into" << m_directory;
        return false;
    }
    const QDir dir(m_directory);
    // Names carry the local time to the second; if stem.jpg already exists, stem_2.jpg is tried,
    // then stem_3.jpg and so on, until a name is free.
    const QString stem = QStringLiteral("Vakonett_")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    QString path = dir.filePath(stem + QStringLiteral(".jpg"));
    for (int n = 2; QFile::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1_%2.jpg").arg(stem).arg(n));
    // Written as JPEG at quality 90; a failed write returns false with the chosen path logged.
    if (!picture.save(path, "JPG", 90)) {
        qCWarning(lcAlbum).noquote() << "cannot write" << path;
        return false;
    }
    qCInfo(lcAlbum).noquote() << "saved" << path;
    return true;
}

} // namespace vk
