// QtHttpClient against a real HTTP server on loopback: answers, failures, time-outs, encodings, multipart.
#include "support/LocalHttpServer.h"
#include "support/SecretLogCheck.h"
#include "support/WaitFor.h"

#include "platform/core/QtRunLoop.h"
#include "platform/net/QtHttpClient.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <optional>

namespace vk {
namespace {

class QtHttpClientTest : public ::testing::Test
{
protected:
    // Each test gets its own loopback server, and server.url builds addresses from it.
    void SetUp() override { ASSERT_TRUE(server.listen()); }

    // Starts the request and waits for whichever handler runs.
    void run(const HttpRequest &request)
    {
        // Both results are cleared so that a value from an earlier call cannot satisfy the wait.
        response.reset();
        error.reset();
        client.start(
            request, [this](const HttpResponse &r) { response = r; },
            [this](const HttpError &e) { error = e; });
        // waitFor spins the run loop until a handler has run. A failed ASSERT only ends this
        // helper, so callers still check response or error themselves.
        ASSERT_TRUE(waitFor([this] { return response || error; }));
    }

    LocalHttpServer server;
    QtRunLoop loop;
    QtHttpClient client { loop };
    std::optional<HttpResponse> response;
    std::optional<HttpError> error;
};

TEST_F(QtHttpClientTest, ErrorStatusWithHtmlIsAnAnswerAndReadsAsEmptyJson)
{
    server.setHandler([](const LocalHttpRequest &) {
        return LocalHttpResponse::text("<html><body>Internal error</body></html>", "text/html", 500);
    });
    run(HttpRequest::get(server.url("/php/getMyMatches.php?userid=7")));

    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 500);
    // An HTML body parses as no JSON. The undefined value still answers lookups and conversions
    // with empty results.
    const QJsonValue json = response->json();
    EXPECT_TRUE(json.isUndefined());
    EXPECT_TRUE(json[QStringLiteral("matches")].isUndefined());
    EXPECT_TRUE(json[QStringLiteral("matches")].toArray().isEmpty());
    EXPECT_TRUE(json.toObject().keys().isEmpty());
}

TEST_F(QtHttpClientTest, EveryErrorStatusIsAnAnswer)
{
    // Client and server error statuses alike must reach the success handler with the body intact.
    for (int status : { 400, 401, 403, 404, 409, 413, 502, 503 }) {
        server.setHandler([status](const LocalHttpRequest &) {
            return LocalHttpResponse::text("Feil", "text/plain", status);
        });
        response.reset();
        error.reset();
        run(HttpRequest::get(server.url("/php/updateDeviceToken.php?userid=")));
        ASSERT_TRUE(response) << status;
        EXPECT_EQ(response->status, status);
        EXPECT_EQ(response->text(), QStringLiteral("Feil"));
    }
}

TEST_F(QtHttpClientTest, RefusedConnectionReachesTheFailureHandler)
{
    const QUrl url = server.url("/php/getAllUsers.php");
    // Closing the server after taking its URL leaves nothing listening on that port, so the
    // connection is refused.
    server.close();
    run(HttpRequest::get(url));

    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, HttpError::Kind::Refused);
}

TEST_F(QtHttpClientTest, AnswerCutShortIsAFailureNotAPartialSuccess)
{
    server.setHandler(
        [](const LocalHttpRequest &) { return LocalHttpResponse::cutShort(QByteArray(4000, 'x')); });
    run(HttpRequest::get(server.url("/php/getAllUsers.php")));

    EXPECT_FALSE(response);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, HttpError::Kind::Reset);
}

TEST_F(QtHttpClientTest, SynchronousRequestToASilentServerReturnsAfterItsTimeOutHavingFailed)
{
    server.setHandler([](const LocalHttpRequest &) { return LocalHttpResponse::held(); });
    bool timerFired = false;
    // A run-loop timer is due in 50 ms, to check that no app timer runs while the synchronous call
    // blocks.
    loop.after(0.05, [&] { timerFired = true; });

    HttpRequest request = HttpRequest::get(server.url("/php/getToken.php"));
    // The server never answers, so the 0.4 s time-out decides when startSynchronous returns.
    request.timeout = 0.4;
    std::optional<HttpError> failure;
    bool succeeded = false;
    client.startSynchronous(
        request, [&](const HttpResponse &) { succeeded = true; }, [&](const HttpError &e) { failure = e; });

    ASSERT_TRUE(failure) << "the failure handler has run when the call returns";
    EXPECT_FALSE(succeeded);
    EXPECT_EQ(failure->kind, HttpError::Kind::TimedOut);
    EXPECT_FALSE(timerFired) << "no app timer fires while a synchronous request holds the main thread";
    // Once the call has returned, the ordinary loop runs again and the overdue timer fires.
    EXPECT_TRUE(waitFor([&] { return timerFired; }));
}

TEST_F(QtHttpClientTest, AsynchronousAnswersWaitUntilASynchronousRequestHasReturned)
{
    QStringList order;
    // Only /slow is held, so /fast can be answered while the synchronous call is still waiting.
    server.route("/slow", [](const LocalHttpRequest &) { return LocalHttpResponse::held(); });
    client.start(
        HttpRequest::get(server.url("/fast")), [&](const HttpResponse &) { order << "async"; },
        [&](const HttpError &) { order << "async failed"; });
    HttpRequest slow = HttpRequest::get(server.url("/slow"));
    slow.timeout = 0.5;
    client.startSynchronous(
        slow, [&](const HttpResponse &) { order << "sync"; }, [&](const HttpError &) { order << "sync"; });
    order << "returned";

    ASSERT_TRUE(waitFor([&] { return order.size() == 3; }));
    // The asynchronous handler runs only after startSynchronous has returned, even though it was
    // started first.
    EXPECT_EQ(order, QStringList({ "sync", "returned", "async" }));
}

TEST_F(QtHttpClientTest, CancelRunsTheFailureHandlerAsCancelled)
{
    server.setHandler([](const LocalHttpRequest &) { return LocalHttpResponse::held(); });
    std::optional<HttpError> failure;
    const RequestId id = client.start(
        HttpRequest::get(server.url("/held")), [](const HttpResponse &) {},
        [&](const HttpError &e) { failure = e; });
    // Waiting until the server has the request means cancel hits a request in flight.
    ASSERT_TRUE(server.waitForRequests(1));
    client.cancel(id);
    // The cancelled failure may arrive on a later turn, hence the wait.
    ASSERT_TRUE(waitFor([&] { return failure.has_value(); }));
    EXPECT_EQ(failure->kind, HttpError::Kind::Cancelled);
}

TEST_F(QtHttpClientTest, NoRequestOffersGzipAndACompressedBodyIsNotUnpacked)
{
    // The body only looks compressed; even with a gzip Content-Encoding it must come back byte for
    // byte.
    const QByteArray packed = QByteArrayLiteral("\x1f\x8b\x08\x00 not really gzip");
    server.setHandler([&](const LocalHttpRequest &) {
        LocalHttpResponse answer = LocalHttpResponse::text(packed, "application/octet-stream");
        answer.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
        return answer;
    });
    HttpRequest multipart = HttpRequest::post(server.url("/php/uploadPhoto.php?tag=1"), { { "a", "1" } });
    multipart.file = HttpFilePart { "file", "x.jpg", "image/jpeg", "jpegdata" };

    // A GET, a form POST and a multipart POST each go through run against the same handler.
    for (const HttpRequest &request : { HttpRequest::get(server.url("/get")),
             HttpRequest::post(server.url("/post"), { { "a", "1" } }), multipart }) {
        run(request);
        ASSERT_TRUE(response) << request.url.toString().toStdString();
        EXPECT_EQ(response->body, packed);
    }
    ASSERT_EQ(server.requests().size(), 3);
    for (const LocalHttpRequest &seen : server.requests())
        EXPECT_FALSE(seen.header("Accept-Encoding").toLower().contains("gzip")) << seen.target.toStdString();
}

TEST_F(QtHttpClientTest, TextIsDecodedByTheResponseCharsetOrAsLatin1)
{
    struct Case
    {
        QByteArray contentType;
        QByteArray body;
    };
    const QString expected = QStringLiteral("Blåbærsyltetøy på Ås");
    // With no charset the body is read as Latin-1. An explicit charset wins, whether it is quoted
    // or not and in either letter case.
    const Case cases[] = {
        { "text/html", expected.toLatin1() },
        { "text/plain", expected.toLatin1() },
        { "text/html; charset=ISO-8859-1", expected.toLatin1() },
        { "text/html; charset=utf-8", expected.toUtf8() },
        { "application/json; charset=\"UTF-8\"", expected.toUtf8() },
    };
    for (const Case &c : cases) {
        server.setHandler(
            [&](const LocalHttpRequest &) { return LocalHttpResponse::text(c.body, c.contentType); });
        run(HttpRequest::get(server.url("/text")));
        ASSERT_TRUE(response);
        EXPECT_EQ(response->text(), expected) << c.contentType.toStdString();
    }
}

TEST_F(QtHttpClientTest, PercentEncodedAddressGoesOutByteForByte)
{
    // Escapes for reserved characters such as &, +, = and % must reach the server exactly as
    // given, neither decoded nor encoded again.
    const QByteArray target = "/php/updateProfile.php?userid=7&school=%C5s%20%26%20Ski&info=a%2Bb%3Dc%25";
    // Tolerant mode keeps the encoded form, and the host is given as a loopback address with the
    // server's port.
    run(HttpRequest::get(QUrl::fromEncoded(
        "http://127.0.0.1:" + QByteArray::number(server.port()) + target, QUrl::TolerantMode)));
    ASSERT_TRUE(response);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().target, target);
}

TEST_F(QtHttpClientTest, FormPostSendsUtf8FieldsInOrder)
{
    run(HttpRequest::post(server.url("/php/sendMessage.php"),
        { { "fromid", "7" }, { "toid", "9" }, { "message", QStringLiteral("Hei på deg & god tur") } }));
    ASSERT_TRUE(response);
    const LocalHttpRequest &seen = server.requests().first();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_TRUE(seen.header("Content-Type").startsWith("application/x-www-form-urlencoded"));
    // Fields are joined in the given order and encoded from UTF-8, with spaces sent as %20 rather
    // than +.
    EXPECT_EQ(seen.body, "fromid=7&toid=9&message=Hei%20p%C3%A5%20deg%20%26%20god%20tur");
}

TEST_F(QtHttpClientTest, MultipartPartsArriveInOrderWithTheFilePartIntact)
{
    HttpRequest request = HttpRequest::post(server.url("/php/uploadPhoto.php?tag=2"),
        { { "userid", "7" }, { "caption", QStringLiteral("Sommer på Ås") }, { "imageid", "abc" } });
    // The 3010-byte file data contains CR LF followed by two dashes, which look like the start of
    // a boundary, and it must arrive unchanged.
    const QByteArray jpeg
        = QByteArray("\xff\xd8\xff\xe0", 4) + QByteArray(3000, 'x') + QByteArray("\r\n--\xff\xd9", 6);
    request.file = HttpFilePart { "uploadedfile", "imageabc.jpg", "image/jpeg", jpeg };
    run(request);
    ASSERT_TRUE(response);

    const LocalHttpRequest &seen = server.requests().first();
    EXPECT_TRUE(seen.header("Content-Type").startsWith("multipart/form-data"));
    const auto parts = seen.multipartParts();
    // The three fields come first, in order, and the file part comes last.
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0].name, "userid");
    EXPECT_EQ(parts[0].data, "7");
    EXPECT_EQ(parts[1].name, "caption");
    EXPECT_EQ(parts[1].data, QStringLiteral("Sommer på Ås").toUtf8());
    EXPECT_EQ(parts[2].name, "imageid");
    // A plain field carries no filename parameter.
    EXPECT_FALSE(parts[2].hasFileName);
    EXPECT_EQ(parts[3].name, "uploadedfile");
    EXPECT_EQ(parts[3].fileName, "imageabc.jpg");
    EXPECT_EQ(parts[3].contentType, "image/jpeg");
    EXPECT_EQ(parts[3].data, jpeg);
}

TEST_F(QtHttpClientTest, SecretsInAddressesAndFieldsStayOutOfTheLog)
{
    // The secrets go out percent-encoded in a query, as a form field, and as the URL's user name
    // and password.
    const QByteArray query = "/php/tarvik_login.php?email=" + QUrl::toPercentEncoding(secrets::email)
        + "&password=" + QUrl::toPercentEncoding(secrets::password);
    run(HttpRequest::get(server.url(query)));
    EXPECT_TRUE(response);
    run(HttpRequest::post(server.url("/appapi/eval_login/"), { { "token", secrets::token } }));
    EXPECT_TRUE(response);

    QUrl withCredentials = server.url("/appapi/app_login/?token=" + secrets::token.toLatin1());
    withCredentials.setUserName(secrets::credentialUser);
    withCredentials.setPassword(secrets::credentialPassword);
    // This copy is requested after the server is gone, so the secrets also pass through the
    // failure path.
    const QUrl refused = withCredentials;
    server.close();
    run(HttpRequest::get(refused));
    EXPECT_TRUE(error);
    // SecretLogCheck fails the program if any of these reached the log.
}

} // namespace
} // namespace vk
