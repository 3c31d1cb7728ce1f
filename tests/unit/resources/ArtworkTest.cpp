// The embedded artwork: every image the screens name loads from ":/images" at the pixel size the layout
// assumes.
#include "resources/Resources.h"

#include <QDir>
#include <QImage>
#include <QSet>
#include <QString>

#include <gtest/gtest.h>

namespace {

struct Artwork
{
    const char *name;
    int width;
    int height;
};

// Screens draw most of these "at half size", so each size here is twice the on-screen size in points.
constexpr Artwork kArtwork[] = {
    { "addphotobutton", 88, 88 },
    { "backbutton", 120, 120 },
    { "badgeback", 40, 40 },
    { "bckButton", 140, 140 },
    { "bigCheck", 276, 276 },
    { "bigX", 276, 276 },
    { "bluecircle", 220, 220 },
    { "busycircle", 240, 240 },
    { "cameraPlaceHolder", 160, 160 },
    { "cancelbutton", 100, 100 },
    { "chatbubbles", 60, 60 },
    { "chatbubbleSel", 60, 60 },
    { "checkmarkcircle", 60, 60 },
    { "closebutton", 120, 120 },
    { "discloseArrow", 40, 40 },
    { "dislikebutton", 62, 62 },
    { "doneButtonNormal", 212, 106 },
    { "doneButtonPressed", 212, 106 },
    { "editprofilebutotn", 48, 48 },
    { "friendscircle", 320, 320 },
    { "fullengthbuttonback", 700, 100 },
    { "fwdButton", 140, 140 },
    { "greenbuttonback", 400, 100 },
    { "heartcircle", 320, 320 },
    { "heartImageIdle", 100, 100 },
    { "heartImageSel", 100, 100 },
    { "homeImageIdle", 100, 100 },
    { "homeImageSel", 100, 100 },
    { "images", 50, 50 },
    { "keyicon", 50, 50 },
    { "likebutton", 62, 62 },
    { "mainback", 750, 1334 },
    { "matchprofilecircle", 60, 60 },
    { "missingimage", 400, 400 },
    { "newProfButton", 96, 96 },
    { "profilebutton", 96, 96 },
    { "profilepiccircle", 220, 220 },
    { "reloadButton", 140, 140 },
    { "separatorline", 600, 2 },
    { "settings", 60, 60 },
    { "sidemenubutton", 120, 120 },
    { "sidemenubuttonback", 750, 90 },
    { "topbarback", 750, 140 },
    { "usericon", 50, 50 },
    { "vakodressImageIdle", 100, 100 },
    { "vakodressImageSel", 100, 100 },
    { "vakologo", 440, 220 },
    { "vakoMusicImageIdle", 100, 100 },
    { "vakoMusicImageSel", 100, 100 },
    { "vakonett_logo", 260, 60 },
    { "vakonett_profileimage", 80, 80 },
    { "vakoserviceImageIdle", 100, 100 },
    { "vakoserviceImageSel", 100, 100 },
    { "verveImageIdle", 100, 100 },
    { "verveImageSel", 100, 100 },
    { "webNavButton", 140, 140 },
    { "welcomeback", 750, 1334 },
};

QImage load(const QString &name)
{
    return QImage(QStringLiteral(":/images/%1.png").arg(name)).convertToFormat(QImage::Format_ARGB32);
}

int maxAlpha(const QImage &image)
{
    int result = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            result = std::max(result, qAlpha(image.pixel(x, y)));
    return result;
}

bool isOpaque(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 255)
                return false;
    return true;
}

} // namespace

TEST(Artwork, registeredByLinkingAndInitIsRepeatable)
{
    EXPECT_FALSE(load("closebutton").isNull()) << "linking vakonett_resources alone must register the images";
    vk::initResources();
    vk::initResources();
    EXPECT_FALSE(load("closebutton").isNull());
}

TEST(Artwork, everyNamedImageLoadsAtItsLayoutSizeAndShowsSomething)
{
    for (const Artwork &art : kArtwork) {
        SCOPED_TRACE(art.name);
        const QImage image = load(art.name);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), art.width);
        EXPECT_EQ(image.height(), art.height);
        EXPECT_GT(maxAlpha(image), 100) << "rendered empty or nearly invisible";
    }
}

TEST(Artwork, embedsNoImageTheTableDoesNotKnow)
{
    QSet<QString> known;
    for (const Artwork &art : kArtwork)
        known.insert(QString::fromLatin1(art.name) + QStringLiteral(".png"));
    const QStringList embedded = QDir(QStringLiteral(":/images")).entryList(QDir::Files);
    EXPECT_EQ(embedded.size(), std::size(kArtwork));
    for (const QString &file : embedded)
        EXPECT_TRUE(known.contains(file)) << file.toStdString();
}

// Whatever lies behind these must never show through: they cover the window or hold a picture's place.
TEST(Artwork, backgroundsAndPlaceholdersAreOpaque)
{
    for (const char *name : { "mainback", "welcomeback", "topbarback", "missingimage", "cameraPlaceHolder",
             "sidemenubuttonback", "doneButtonNormal", "doneButtonPressed" }) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(isOpaque(load(name)));
    }
}

TEST(Artwork, idleTabIconsAreFainterThanSelectedOnes)
{
    for (const char *stem :
        { "homeImage", "heartImage", "vakoserviceImage", "vakodressImage", "vakoMusicImage", "verveImage" }) {
        SCOPED_TRACE(stem);
        const QImage idle = load(QString::fromLatin1(stem) + QStringLiteral("Idle"));
        const QImage selected = load(QString::fromLatin1(stem) + QStringLiteral("Sel"));
        EXPECT_EQ(idle.width(), selected.width());
        EXPECT_EQ(idle.height(), selected.height());
        EXPECT_LT(maxAlpha(idle), 180);
        EXPECT_EQ(maxAlpha(selected), 255);
    }
}
