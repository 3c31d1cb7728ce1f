// A picked camera picture through the picture pipeline and the real HTTP client to a loopback server.
#include "support/LocalHttpServer.h"
#include "support/WaitFor.h"
#include "support/fakes/FakePictureCache.h"

#include "app/profile/Gallery.h"
#include "app/profile/PicturePipeline.h"
#include "app/service/MatchService.h"
#include "platform/core/QtRunLoop.h"
#include "platform/net/QtHttpClient.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vk {
namespace {

QImage cameraPicture()
{
    QImage picture(3264, 2448, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 200));
    for (int y = 0; y < picture.height(); y += 64)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(250, 250, 250));
    return picture;
}

TEST(PictureUpload, ACameraPictureArrivesAsTheShrunkJpegInTheSpecifiedParts)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.listen());
    server.route(
        "/php/uploadPhoto.php", [](const LocalHttpRequest &) { return LocalHttpResponse::text("SUCCESS"); });
    QtRunLoop loop;
    QtHttpClient http(loop);
    FakePictureCache pictures(loop);
    MatchService service(http, pictures, server.url("/").toString(QUrl::StripTrailingSlash));

    QTemporaryDir documents;
    const QString id = PicturePipeline::newUUID();
    const auto prepared = PicturePipeline::prepare(cameraPicture(), id, documents.path());
    ASSERT_TRUE(prepared);
    // The local copy: the shrunk picture at the lower quality, smaller than what is uploaded.
    EXPECT_EQ(QImage(prepared->path).size(), QSize(1142, 857));
    EXPECT_LT(QFile(prepared->path).size(), prepared->uploadJpeg.size());

    std::optional<HttpResponse> answer;
    service.send(
        Endpoint::UploadPhoto,
        Gallery::uploadCall(*prepared, QStringLiteral("42"), QStringLiteral("gallery"), 3),
        [&](const HttpResponse &r) { answer = r; }, [](const HttpError &) {});
    ASSERT_TRUE(waitFor([&] { return answer.has_value(); }));

    ASSERT_EQ(server.requests().size(), 1);
    const LocalHttpRequest &request = server.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/php/uploadPhoto.php?tag=3");
    EXPECT_TRUE(request.header("Content-Type").startsWith("multipart/form-data; boundary="));
    const auto parts = request.multipartParts();
    ASSERT_EQ(parts.size(), 5);
    const struct
    {
        QByteArray name;
        QByteArray data;
    } texts[] = { { "userfile", id.toLatin1() }, { "userid", "42" }, { "imageid", id.toLatin1() },
        { "picmode", "gallery" } };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(parts[i].name, texts[i].name);
        EXPECT_EQ(parts[i].data, texts[i].data);
        EXPECT_FALSE(parts[i].hasFileName);
    }
    const auto &file = parts[4];
    EXPECT_EQ(file.name, "userfile");
    EXPECT_EQ(file.fileName, "image" + id.toLatin1() + ".jpg");
    EXPECT_EQ(file.contentType, "image/jpeg");
    EXPECT_EQ(file.data, prepared->uploadJpeg);
    QImage arrived;
    ASSERT_TRUE(arrived.loadFromData(file.data, "JPEG"));
    EXPECT_EQ(arrived.size(), QSize(1142, 857));
}

TEST(PictureUpload, ALocalCopyThatCannotBeWrittenGivesNothing)
{
    QTemporaryDir documents;
    QFile blocker(documents.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The documents "directory" is a file: nothing can be written below it.
    EXPECT_FALSE(PicturePipeline::prepare(
        QImage(100, 100, QImage::Format_RGB32), PicturePipeline::newUUID(), blocker.fileName()));
}

} // namespace
} // namespace vk
