// The app's standard directories, or all of them under one data directory.
#include "platform/storage/AppDirectories.h"

#include <QDir>
#include <QStandardPaths>

namespace vk {

AppDirectories AppDirectories::standard(const QString &dataDirOverride)
{
    AppDirectories directories;
    if (!dataDirOverride.isEmpty()) {
        const QString root = QDir(dataDirOverride).absolutePath();
        directories.data = root;
        directories.cache = root + QStringLiteral("/cache");
        directories.documents = root + QStringLiteral("/Documents");
        return directories;
    }
    directories.data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    directories.cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    directories.documents = directories.data + QStringLiteral("/Documents");
    return directories;
}

bool AppDirectories::create() const
{
    QDir dir;
    return dir.mkpath(data) && dir.mkpath(cache) && dir.mkpath(documents);
}

} // namespace vk
