// The fakes that scenario tests stand on: the HTTP client's recording and answering rules, and the others'
// basics.
#include "support/fakes/FakeAddressBook.h"
#include "support/fakes/FakeAnalytics.h"
#include "support/fakes/FakeCookieStore.h"
#include "support/fakes/FakeExternalBrowser.h"
#include "support/fakes/FakeHttpClient.h"
#include "support/fakes/FakeLocationManager.h"
#include "support/fakes/FakePhotoAlbum.h"
#include "support/fakes/FakePictureCache.h"
#include "support/fakes/FakePicturePicker.h"
#include "support/fakes/FakeProcessControl.h"
#include "support/fakes/FakePushClient.h"
#include "support/fakes/FakeReachability.h"
#include "support/fakes/MemoryKeychain.h"

#include "platform/core/ManualClock.h"

#include <gtest/gtest.h>

namespace vk {
namespace {

TEST(FakeHttpClientTest, RecordsRequestsAndLetsTheTestAnswerFailOrHoldThem)
{
    FakeHttpClient http;
    QStringList seen;
    // Each handler appends one line to seen, so the order of the calls can be compared as a single
    // list.
    auto onSuccess
        = [&](const HttpResponse &r) { seen << QStringLiteral("ok %1 %2").arg(r.status).arg(r.text()); };
    auto onFailure
        = [&](const HttpError &e) { seen << QStringLiteral("failed ") + HttpError::kindName(e.kind); };

    // The address is built from its encoded form, so queryValue must percent-decode the query
    // values the test later reads.
    http.start(
        HttpRequest::get(QUrl::fromEncoded("http://m/php/tarvik_login.php?email=a%40b.no&password=%C5s")),
        onSuccess, onFailure);
    HttpRequest post
        = HttpRequest::post(QUrl("http://m/php/recruitment1.php?userid=7"), { { "numbers", "91234567" } });
    post.timeout = 120;
    http.start(post, onSuccess, onFailure);
    // The third request is left unanswered so that cancel can be tested later.
    const RequestId held
        = http.start(HttpRequest::get(QUrl("http://m/php/getMyMatches.php")), onSuccess, onFailure);

    // pending finds a request by its path alone, ignoring host and query.
    const auto login = http.pending(QStringLiteral("/php/tarvik_login.php"));
    ASSERT_TRUE(login);
    EXPECT_EQ(login->queryValue(QStringLiteral("email")), QStringLiteral("a@b.no"));
    EXPECT_EQ(login->queryValue(QStringLiteral("password")), QStringLiteral("Ås"));
    EXPECT_FALSE(login->synchronous);
    const auto recruit = http.pending(QStringLiteral("/php/recruitment1.php"));
    ASSERT_TRUE(recruit);
    EXPECT_EQ(recruit->field(QStringLiteral("numbers")), QStringLiteral("91234567"));
    EXPECT_EQ(recruit->request.timeout, 120);

    // A 500 status with an HTML body still reaches the success handler.
    EXPECT_TRUE(http.answer(QStringLiteral("/php/tarvik_login.php"), "<html>", 500));
    EXPECT_TRUE(http.fail(QStringLiteral("/php/recruitment1.php"), HttpError::Kind::TimedOut));
    // Once answered, a request leaves the pending list, so a second answer to the same path finds
    // nothing and returns false.
    EXPECT_FALSE(http.answer(QStringLiteral("/php/tarvik_login.php"), "again")) << "answered only once";
    EXPECT_EQ(seen, QStringList({ "ok 500 <html>", "failed timed out" }));
    ASSERT_EQ(http.pendingRequests().size(), 1);
    EXPECT_EQ(http.pendingRequests().first().id, held);

    // Cancelling runs the failure handler with the cancelled kind and clears pending, while
    // requests() still keeps all three.
    http.cancel(held);
    EXPECT_EQ(seen.last(), QStringLiteral("failed cancelled"));
    EXPECT_TRUE(http.pendingRequests().isEmpty());
    EXPECT_EQ(http.requests().size(), 3);
}

TEST(FakeHttpClientTest, SynchronousRequestsUseRegisteredAnswersOnceAndOtherwiseTimeOut)
{
    FakeHttpClient http;
    // Outcomes registered for a path are used in order, first the answer and then the failure,
    // each only once.
    http.respondTo(QStringLiteral("/php/getToken.php"), "token-1");
    http.failNext(QStringLiteral("/php/getToken.php"), HttpError::Kind::Refused);
    QStringList seen;
    auto run = [&] {
        http.startSynchronous(
            HttpRequest::get(QUrl("http://m/php/getToken.php?email=x")),
            [&](const HttpResponse &r) { seen << r.text(); },
            [&](const HttpError &e) { seen << HttpError::kindName(e.kind); });
    };
    // Three identical calls use up the answer, then the failure; the third finds nothing
    // registered and times out.
    run();
    run();
    run();
    EXPECT_EQ(seen, QStringList({ "token-1", "refused", "timed out" }));
    ASSERT_EQ(http.requests().size(), 3);
    EXPECT_TRUE(http.requests().first().synchronous);
    // Synchronous requests finish inside the call, so none is left pending.
    EXPECT_TRUE(http.pendingRequests().isEmpty());
}

TEST(FakeHttpClientTest, AHandlerMayStartTheNextRequest)
{
    FakeHttpClient http;
    // The success handler starts a second request while the fake is still delivering the first
    // answer; the second must end up pending.
    http.start(HttpRequest::get(QUrl("http://m/first")),
        [&](const HttpResponse &) { http.start(HttpRequest::get(QUrl("http://m/second")), {}, {}); }, {});
    EXPECT_TRUE(http.answer(QStringLiteral("/first"), "ok"));
    EXPECT_TRUE(http.pending(QStringLiteral("/second")));
}

TEST(FakesTest, PictureCacheAnswersSetPicturesOnTheNextTurnAndHoldsTheRest)
{
    ManualClock clock;
    FakePictureCache cache(clock);
    QImage red(2, 2, QImage::Format_RGB32);
    red.fill(Qt::red);
    cache.setPicture(QUrl("http://m/a.jpg"), red);
    int answered = 0;
    // The weights 1 and 100 for the first URL, and 1000 and 10 for the second, make every
    // combination of picture and no picture visible in one sum.
    cache.fetch(QUrl("http://m/a.jpg"), [&](std::optional<QImage> p) { answered += p ? 1 : 100; });
    cache.fetch(QUrl("http://m/b.jpg"), [&](std::optional<QImage> p) { answered += p ? 1000 : 10; });
    // Nothing is answered inside fetch itself.
    EXPECT_EQ(answered, 0);
    clock.runPending();
    // Only the URL with a set picture is answered on the next turn; the other fetch is held.
    EXPECT_EQ(answered, 1);
    // answer returns the number of held fetches it completed, here one, and the missing picture
    // adds 10, giving 11.
    EXPECT_EQ(cache.answer(QUrl("http://m/b.jpg"), std::nullopt), 1);
    EXPECT_EQ(answered, 11);
    // fetched keeps both URLs that were asked for.
    EXPECT_EQ(cache.fetched().size(), 2);
}

TEST(FakesTest, CookieStoreMatchesHostAndPath)
{
    FakeCookieStore cookies;
    QNetworkCookie session("PHPSESSID", "s1");
    session.setPath("/");
    cookies.setCookie(session, QUrl("http://site.example/appapi/app_login/"));
    QNetworkCookie scoped("pref", "x");
    scoped.setPath("/member");
    cookies.setCookie(scoped, QUrl("http://site.example/member/"));
    // PHPSESSID with path / goes to every page on the host, while pref with path /member is sent
    // only under that prefix.
    EXPECT_EQ(cookies.cookieHeaderFor(QUrl("http://site.example/member/profile")), "PHPSESSID=s1; pref=x");
    EXPECT_EQ(cookies.cookieHeaderFor(QUrl("http://site.example/news")), "PHPSESSID=s1");
    // A different host receives no cookies, so the header is empty.
    EXPECT_EQ(cookies.cookieHeaderFor(QUrl("http://other.example/")), "");
    cookies.deleteAll();
    EXPECT_TRUE(cookies.all().isEmpty());
}

TEST(FakesTest, DevicesAndServicesRecordWhatTheAppDid)
{
    FakeLocationManager location;
    QList<AuthorizationStatus> statuses;
    location.authorizationChanged.connect([&](AuthorizationStatus s) { statuses << s; });
    location.requestAlwaysAuthorization();
    // The second request changes nothing and signals nothing, yet requestCount counts both calls.
    location.requestAlwaysAuthorization();
    EXPECT_EQ(statuses, QList<AuthorizationStatus> { AuthorizationStatus::AuthorizedAlways });
    EXPECT_EQ(location.requestCount(), 2);

    FakeAddressBook book;
    // This fake answers within requestAccess, as the next assertion shows, with no clock to run.
    book.setAccessAnswer(false);
    std::optional<bool> granted;
    book.requestAccess([&](bool g) { granted = g; });
    EXPECT_EQ(granted, false);
    EXPECT_FALSE(book.people());

    FakePicturePicker picker;
    // The outer optional tells whether the callback ran at all; the inner one tells whether a
    // picture came back.
    std::optional<std::optional<QImage>> picked;
    picker.pickFromLibrary([&](std::optional<QImage> p) { picked = std::move(p); });
    EXPECT_EQ(picker.openSource(), FakePicturePicker::Source::Library);
    EXPECT_TRUE(picker.answer(std::nullopt));
    EXPECT_TRUE(picked && !*picked);

    FakeProcessControl process;
    process.exit(0);
    EXPECT_EQ(process.exitStatus(), 0);

    FakeReachability reach;
    QList<bool> changes;
    reach.changed.connect([&](bool r) { changes << r; });
    reach.setReachable(false);
    // Setting the same value twice reports only the first change.
    reach.setReachable(false);
    EXPECT_EQ(changes, QList<bool> { false });

    FakePushClient push;
    // The token bytes are written as lower-case hex, two digits per byte.
    push.setDeviceTokenFromData(QByteArray("\x01\xab", 2));
    EXPECT_EQ(push.deviceToken(), QStringLiteral("01ab"));

    MemoryKeychain keychain;
    keychain.setPassword(QStringLiteral("password001"), QStringLiteral("x"));
    EXPECT_EQ(keychain.password(QStringLiteral("password001")), QStringLiteral("x"));

    FakeAnalytics analytics;
    analytics.track(QStringLiteral("Match"));
    EXPECT_EQ(analytics.events(), QStringList { QStringLiteral("Match") });
    FakePhotoAlbum album;
    FakeExternalBrowser browser;
    EXPECT_TRUE(album.save(QImage(1, 1, QImage::Format_RGB32)));
    EXPECT_TRUE(browser.open(QUrl("http://site.example/info/rules")));
}

} // namespace
} // namespace vk
