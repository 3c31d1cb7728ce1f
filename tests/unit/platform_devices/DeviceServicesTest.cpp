// The picture picker, photo album and process control on the desktop.
#include "platform/core/ManualClock.h"
#include "platform/devices/QtPhotoAlbum.h"
#include "platform/devices/QtPicturePicker.h"
#include "platform/devices/QtProcessControl.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

namespace vk {
namespace {

// The handler ran, with no picture (a cancel).
bool answeredNone(const std::optional<std::optional<QImage>> &answer)
{
    return answer.has_value() && !answer->has_value();
}

class QtPicturePickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QImage green(40, 30, QImage::Format_RGB32);
        green.fill(Qt::green);
        ASSERT_TRUE(green.save(greenPath, "PNG"));
        QImage blue(20, 10, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        ASSERT_TRUE(blue.save(bluePath, "JPG"));
    }

    std::optional<std::optional<QImage>> pick(QtPicturePicker &picker, bool camera = false)
    {
        std::optional<std::optional<QImage>> result;
        auto done = [&](std::optional<QImage> picture) { result = std::move(picture); };
        camera ? picker.takePhoto(done) : picker.pickFromLibrary(done);
        clock.runPending();
        return result;
    }

    QTemporaryDir dir;
    QString greenPath = dir.filePath(QStringLiteral("green.png"));
    QString bluePath = dir.filePath(QStringLiteral("blue.jpg"));
    ManualClock clock;
};

TEST_F(QtPicturePickerTest, LibraryPickAnswersWithTheChosenPictureOrNone)
{
    QtPicturePicker chosen(clock, QtPicturePicker::fixedFileChooser(greenPath));
    const auto picked = pick(chosen);
    ASSERT_TRUE(picked && *picked);
    EXPECT_EQ((*picked)->size(), QSize(40, 30));

    QtPicturePicker cancelled(clock, QtPicturePicker::fixedFileChooser(QString()));
    EXPECT_TRUE(answeredNone(pick(cancelled)));

    QtPicturePicker notAPicture(
        clock, QtPicturePicker::fixedFileChooser(dir.filePath(QStringLiteral("none.png"))));
    EXPECT_TRUE(answeredNone(pick(notAPicture)));
}

TEST_F(QtPicturePickerTest, OverrideAnswersTheNextPickOnlyAndServesTheCameraToo)
{
    QtPicturePicker picker(clock, QtPicturePicker::fixedFileChooser(greenPath));
    picker.setOverride(bluePath);
    const auto overridden = pick(picker);
    ASSERT_TRUE(overridden && *overridden);
    EXPECT_EQ((*overridden)->size(), QSize(20, 10));
    EXPECT_EQ((*pick(picker))->size(), QSize(40, 30));

    picker.setOverride(bluePath);
    const auto photo = pick(picker, true);
    ASSERT_TRUE(photo && *photo);
    EXPECT_EQ((*photo)->size(), QSize(20, 10));
}

TEST_F(QtPicturePickerTest, TakingAPhotoWithoutACameraGivesNone)
{
    QtPicturePicker picker(clock, QtPicturePicker::fixedFileChooser(greenPath));
    if (picker.isCameraAvailable())
        GTEST_SKIP() << "this machine has a camera";
    EXPECT_TRUE(answeredNone(pick(picker, true)));
}

TEST(QtPhotoAlbumTest, SavesEachPictureUnderANewName)
{
    QTemporaryDir dir;
    QtPhotoAlbum album(dir.filePath(QStringLiteral("Pictures")));
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(album.save(picture));
    ASSERT_TRUE(album.save(picture));
    EXPECT_FALSE(album.save(QImage()));
    const QStringList files = QDir(album.directory()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(QImage(QDir(album.directory()).filePath(files.first())).size(), QSize(16, 16));
}

// The child side of the exit test.
TEST(ProcessControlChild, DISABLED_ExitsWithTheGivenStatus)
{
    QtProcessControl control([] { std::printf("before exit\n"); });
    std::printf("buffered output\n"); // still in stdio's buffer: exit must flush it
    control.exit(7);
}

TEST(QtProcessControlTest, EndsTheProcessAtOnceWithTheStatusAfterFlushing)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_also_run_disabled_tests"),
            QStringLiteral("--gtest_filter=ProcessControlChild.DISABLED_ExitsWithTheGivenStatus") });
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 7);
    const QByteArray output = child.readAllStandardOutput();
    EXPECT_TRUE(output.contains("buffered output\nbefore exit")) << output.toStdString();
    EXPECT_FALSE(output.contains("[       OK ]")) << "the test never got to finish";
}

} // namespace
} // namespace vk
