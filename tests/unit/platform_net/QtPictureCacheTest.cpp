// QtPictureCache against a real server: revalidation, fallback to the cached copy, persistence, lifetime.
#include "support/LocalHttpServer.h"
#include "support/WaitFor.h"

#include "platform/core/QtRunLoop.h"
#include "platform/net/QtHttpClient.h"
#include "platform/net/QtPictureCache.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

namespace vk {
namespace {

QByteArray pngOf(QColor colour)
{
    // A solid 8 × 6 picture encoded as PNG; pictures of different colours give different bodies.
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class QtPictureCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(server.listen());
        // The picture server of the match service: ETag validation, 304 without a body.
        server.route("/php/images/imageA.jpg", [this](const LocalHttpRequest &request) {
            // A request carrying the current ETag gets 304 with an empty body, so the cache's own
            // copy must supply the picture.
            if (request.header("If-None-Match") == etag)
                return LocalHttpResponse::text({}, {}, 304);
            LocalHttpResponse answer = LocalHttpResponse::text(picture, "image/png");
            // Every full answer carries both validators, which the cache must send back on the
            // next fetch.
            answer.headers.append(qMakePair(QByteArray("ETag"), etag));
            answer.headers.append(
                qMakePair(QByteArray("Last-Modified"), QByteArray("Tue, 10 Jun 2025 10:00:00 GMT")));
            return answer;
        });
        url = server.url("/php/images/imageA.jpg");
        restartCache();
    }

    void restartCache(double lifetime = QtPictureCache::defaultLifetime)
    {
        // The old cache is destroyed before a new one opens the same directory, so anything
        // carried over must come from disk.
        cache.reset();
        cache = std::make_unique<QtPictureCache>(client, loop, dir.path(), lifetime);
    }

    std::optional<QImage> fetch()
    {
        // done tells a delivered empty result apart from no result yet.
        bool done = false;
        std::optional<QImage> result;
        cache->fetch(url, [&](std::optional<QImage> picture) {
            result = std::move(picture);
            done = true;
        });
        // EXPECT rather than ASSERT lets the helper still return; on a time-out the result stays
        // empty.
        EXPECT_TRUE(waitFor([&] { return done; }));
        return result;
    }

    QTemporaryDir dir;
    LocalHttpServer server;
    QtRunLoop loop;
    QtHttpClient client { loop };
    std::unique_ptr<QtPictureCache> cache;
    QUrl url;
    QByteArray picture = pngOf(Qt::red);
    QByteArray etag = "\"v1\"";
};

TEST_F(QtPictureCacheTest, SecondFetchIsRevalidatedAndGivesTheSamePicture)
{
    const auto first = fetch();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->pixelColor(0, 0), QColor(Qt::red));

    const auto second = fetch();
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, *first);

    const auto seen = server.requestsTo("/php/images/imageA.jpg");
    ASSERT_EQ(seen.size(), 2);
    EXPECT_FALSE(seen[0].hasHeader("If-None-Match"));
    EXPECT_EQ(seen[1].header("If-None-Match"), etag);
    // The first request has no validators, and the second sends back both the ETag and the
    // Last-Modified value.
    EXPECT_EQ(seen[1].header("If-Modified-Since"), "Tue, 10 Jun 2025 10:00:00 GMT");
}

TEST_F(QtPictureCacheTest, ChangedPictureReplacesTheCachedCopy)
{
    ASSERT_TRUE(fetch());
    picture = pngOf(Qt::blue);
    // The new ETag no longer matches the stored one, so the server sends the full blue picture.
    etag = "\"v2\"";
    const auto changed = fetch();
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->pixelColor(0, 0), QColor(Qt::blue));
}

TEST_F(QtPictureCacheTest, CachedCopyStandsInWhenTheServerIsGoneOrAnswersWithAnError)
{
    const auto original = fetch();
    ASSERT_TRUE(original);

    // Replacing the route turns every later request into a 500 HTML page.
    server.route("/php/images/imageA.jpg", [](const LocalHttpRequest &) {
        return LocalHttpResponse::text("<html>oops</html>", "text/html", 500);
    });
    const auto duringError = fetch();
    ASSERT_TRUE(duringError);
    EXPECT_EQ(*duringError, *original);

    server.close();
    const auto offline = fetch();
    ASSERT_TRUE(offline);
    EXPECT_EQ(*offline, *original);
}

TEST_F(QtPictureCacheTest, CacheSurvivesARestartOfTheClient)
{
    const auto original = fetch();
    ASSERT_TRUE(original);

    // The new instance finds the copy and its ETag on disk and revalidates with them.
    restartCache();
    const auto revalidated = fetch();
    ASSERT_TRUE(revalidated);
    EXPECT_EQ(*revalidated, *original);
    EXPECT_EQ(server.requests().last().header("If-None-Match"), etag);

    restartCache();
    server.close();
    const auto offline = fetch();
    ASSERT_TRUE(offline);
    EXPECT_EQ(*offline, *original);
}

TEST_F(QtPictureCacheTest, ExpiredCopyIsNotServedWhenTheLoadFails)
{
    // The lifetime is 0.2 s; after 0.4 s of spinning the copy is stale and must not be served once
    // the server is gone.
    restartCache(0.2);
    ASSERT_TRUE(fetch());
    spinFor(0.4);
    server.close();
    EXPECT_FALSE(fetch());
}

TEST_F(QtPictureCacheTest, NoPictureAnywhereGivesNone)
{
    url = server.url("/php/images/missing.jpg");
    // Every path now gives 404, and with nothing cached the result is empty.
    server.setHandler(
        [](const LocalHttpRequest &) { return LocalHttpResponse::text("Not found", "text/html", 404); });
    EXPECT_FALSE(fetch());
}

TEST_F(QtPictureCacheTest, DownloadFromABackgroundThreadBypassesTheCacheAndAnswersOnTheMainThread)
{
    ASSERT_TRUE(fetch()); // a cached copy that the plain download must not use

    std::optional<QByteArray> bytes;
    QThread *answeredOn = nullptr;
    // download is called from a worker thread; its callback must still run on the main thread.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        cache->download(url, [&](std::optional<QByteArray> data) {
            bytes = std::move(data);
            answeredOn = QThread::currentThread();
        });
    }));
    worker->start();
    worker->wait();
    // The worker has finished, and the main loop must now run to deliver the answer.
    ASSERT_TRUE(waitFor([&] { return answeredOn != nullptr; }));
    EXPECT_EQ(answeredOn, QThread::currentThread());
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, picture);
    // download sends no validators, even though a cached copy exists, and it returns the full
    // bytes.
    EXPECT_FALSE(server.requests().last().hasHeader("If-None-Match"));
}

} // namespace
} // namespace vk
