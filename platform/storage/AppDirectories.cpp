// The app's standard directories, or all of them under one data directory.
#include "platform/storage/AppDirectories.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <algorithm>
#include <sys/stat.h>

namespace vk {

namespace {
Q_LOGGING_CATEGORY(lcDirectories, "vk.storage")

// Takes the group's and others' access away and leaves the owner's as it is. Links are left alone: a
// mode set through one would land on whatever it points at.
void closeToOthers(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status
    {
    };
    if (::lstat(name.constData(), &status) != 0 || S_ISLNK(status.st_mode)
        || !(status.st_mode & (S_IRWXG | S_IRWXO)))
        return;
    if (::chmod(name.constData(), status.st_mode & S_IRWXU) != 0)
        qCWarning(lcDirectories).noquote() << "cannot make" << path << "private";
}

// The directory itself 0700, and whatever earlier runs left in it closed to others.
void makePrivate(const QString &root)
{
    if (::chmod(QFile::encodeName(root).constData(), S_IRWXU) != 0)
        qCWarning(lcDirectories).noquote() << "cannot make" << root << "private";
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        closeToOthers(it.next());
}
} // namespace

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
    const QStringList roots { data, cache, documents };
    for (const QString &root : roots) {
        if (!QDir().mkpath(root))
            return false;
        makePrivate(root);
    }
    return true;
}

} // namespace vk
