// The app's directories are the member's alone: made private, and whatever an earlier run left open is
// closed.
#include "platform/storage/AppDirectories.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace vk {
namespace {

mode_t modeOf(const QString &path)
{
    struct stat status
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

void makeFile(const QString &path, mode_t mode)
{
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

TEST(AppDirectories, AreMadePrivateWithWhatEarlierRunsLeftInThem)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString root = tmp.filePath(QStringLiteral("app"));
    const QString outside = tmp.filePath(QStringLiteral("elsewhere.txt"));
    makeFile(root + QStringLiteral("/preferences.cbor"), 0644);
    makeFile(root + QStringLiteral("/cache/pictures/data8/a/1.d"), 0644);
    makeFile(root + QStringLiteral("/tool"), 0755);
    makeFile(outside, 0644);
    ASSERT_TRUE(QFile::link(outside, root + QStringLiteral("/link")));
    for (const QString &dir :
        { root, root + QStringLiteral("/cache"), root + QStringLiteral("/cache/pictures") })
        ASSERT_EQ(::chmod(QFile::encodeName(dir).constData(), 0755), 0);

    const AppDirectories dirs = AppDirectories::standard(root);
    ASSERT_TRUE(dirs.create());

    const struct
    {
        QString path;
        mode_t mode;
    } expected[] = {
        { dirs.data, 0700 }, { dirs.cache, 0700 }, { dirs.documents, 0700 },
        { root + QStringLiteral("/cache/pictures"), 0700 },
        { root + QStringLiteral("/cache/pictures/data8/a"), 0700 },
        { root + QStringLiteral("/preferences.cbor"), 0600 },
        { root + QStringLiteral("/cache/pictures/data8/a/1.d"), 0600 },
        { root + QStringLiteral("/tool"), 0700 },
        { outside, 0644 }, // reached only through a link: not the app's
    };
    for (const auto &e : expected)
        EXPECT_EQ(modeOf(e.path), e.mode) << e.path.toStdString();
}

} // namespace
} // namespace vk
