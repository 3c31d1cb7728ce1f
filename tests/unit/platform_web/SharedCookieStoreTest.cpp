// The shared cookie store between the HTTP client and a real WebEngine profile, against a loopback server.
#include "support/LocalHttpServer.h"
#include "support/WaitFor.h"

#include "platform/core/QtRunLoop.h"
#include "platform/net/QtHttpClient.h"
#include "platform/net/SharedCookieStore.h"
#include "platform/webengine/WebEngineCookies.h"

#include <QSet>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <gtest/gtest.h>
#include <memory>

namespace vk {
namespace {

class SharedCookieStoreTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Chromium refuses to run its sandbox as root; the tests only load loopback pages.
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
    }

    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        server.route("/php/login", [](const LocalHttpRequest &) {
            LocalHttpResponse answer = LocalHttpResponse::text("ok");
            answer.headers.append(
                qMakePair(QByteArray("Set-Cookie"), QByteArray("sid=app123; Path=/; HttpOnly")));
            return answer;
        });
        server.route("/web/login", [](const LocalHttpRequest &) {
            LocalHttpResponse answer
                = LocalHttpResponse::text("<html><body>signed in</body></html>", "text/html");
            answer.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("websession=w456; Path=/")));
            return answer;
        });
        profile = std::make_unique<QWebEngineProfile>();
        // What a web view shows of the store: the cookies its profile reports.
        QObject::connect(profile->cookieStore(), &QWebEngineCookieStore::cookieAdded,
            [this](const QNetworkCookie &c) { webCookies.insert(c.name() + '=' + c.value()); });
        QObject::connect(profile->cookieStore(), &QWebEngineCookieStore::cookieRemoved,
            [this](const QNetworkCookie &c) { webCookies.remove(c.name() + '=' + c.value()); });
        store = std::make_unique<SharedCookieStore>();
        client = std::make_unique<QtHttpClient>(loop, store->jar());
        page = std::make_unique<QWebEnginePage>(profile.get());
        if (attachAtOnce)
            attachProfile();
    }

    void attachProfile() { store->attachWeb(std::make_unique<WebEngineCookies>(profile->cookieStore())); }

    void TearDown() override
    {
        page.reset();
        client.reset();
        store.reset();
        profile.reset();
    }

    void get(const QByteArray &path)
    {
        bool done = false;
        client->start(
            HttpRequest::get(server.url(path)), [&](const HttpResponse &) { done = true; },
            [&](const HttpError &) { done = true; });
        ASSERT_TRUE(waitFor([&] { return done; }));
    }

    // A synchronous request (as the site-token and recruits requests go): the handler has run on return.
    void getSynchronously(const QByteArray &path)
    {
        bool done = false;
        client->startSynchronous(
            HttpRequest::get(server.url(path)), [&](const HttpResponse &) { done = true; },
            [&](const HttpError &) { done = true; });
        ASSERT_TRUE(done);
    }

    void loadInWebView(const QByteArray &path)
    {
        bool loaded = false;
        const auto connection
            = QObject::connect(page.get(), &QWebEnginePage::loadFinished, [&](bool) { loaded = true; });
        page->load(server.url(path));
        ASSERT_TRUE(waitFor([&] { return loaded; }, 30));
        QObject::disconnect(connection);
    }

    LocalHttpServer server;
    QtRunLoop loop;
    std::unique_ptr<QWebEngineProfile> profile;
    std::unique_ptr<SharedCookieStore> store;
    std::unique_ptr<QtHttpClient> client;
    std::unique_ptr<QWebEnginePage> page;
    QSet<QByteArray> webCookies;
    bool attachAtOnce = true;
};

// The app's profile joins the store when its first page loads, after requests may have set cookies.
class LateProfileTest : public SharedCookieStoreTest
{
protected:
    LateProfileTest() { attachAtOnce = false; }
};

TEST_F(SharedCookieStoreTest, CookiesFlowBothWaysBetweenRequestsAndWebViewsAndDeleteAllEmptiesBoth)
{
    loadInWebView("/web/blank");

    // A response to the HTTP client sets a cookie: the next request carries it and the web view sees it.
    get("/php/login");
    get("/php/next");
    EXPECT_EQ(server.requests().last().header("Cookie"), "sid=app123");
    getSynchronously("/php/next-synchronous");
    EXPECT_EQ(server.requests().last().header("Cookie"), "sid=app123");
    EXPECT_EQ(store->cookieHeaderFor(server.url("/anything")), "sid=app123");
    EXPECT_TRUE(waitFor([&] { return webCookies.contains("sid=app123"); }, 10));
    loadInWebView("/web/page");
    EXPECT_TRUE(server.requests().last().header("Cookie").contains("sid=app123"));

    // A page in the web view sets a cookie: later HTTP requests to that site carry it.
    loadInWebView("/web/login");
    ASSERT_TRUE(
        waitFor([&] { return store->cookieHeaderFor(server.url("/")).contains("websession=w456"); }, 10));
    get("/php/after-web");
    const QByteArray cookie = server.requests().last().header("Cookie");
    EXPECT_TRUE(cookie.contains("sid=app123")) << cookie.toStdString();
    EXPECT_TRUE(cookie.contains("websession=w456")) << cookie.toStdString();

    // An overwrite keeps the new value on both sides.
    server.route("/php/relogin", [](const LocalHttpRequest &) {
        LocalHttpResponse answer = LocalHttpResponse::text("ok");
        answer.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("sid=app789; Path=/")));
        return answer;
    });
    get("/php/relogin");
    EXPECT_TRUE(
        waitFor([&] { return webCookies.contains("sid=app789") && !webCookies.contains("sid=app123"); }, 10));
    spinFor(0.3);
    EXPECT_TRUE(store->cookieHeaderFor(server.url("/")).contains("sid=app789"));

    store->deleteAll();
    EXPECT_TRUE(store->cookiesFor(server.url("/")).isEmpty());
    EXPECT_TRUE(waitFor([&] { return webCookies.isEmpty(); }, 10));
    get("/php/after-delete");
    EXPECT_FALSE(server.requests().last().hasHeader("Cookie"));
    getSynchronously("/php/after-delete-synchronous");
    EXPECT_FALSE(server.requests().last().hasHeader("Cookie"));
    loadInWebView("/web/after-delete");
    EXPECT_FALSE(server.requests().last().hasHeader("Cookie"));
}

TEST_F(SharedCookieStoreTest, CookieSetByTheAppReachesBothSides)
{
    loadInWebView("/web/blank");
    QNetworkCookie cookie("lang", "nb");
    cookie.setPath("/");
    store->setCookie(cookie, server.url("/"));
    EXPECT_EQ(store->cookieHeaderFor(server.url("/x")), "lang=nb");
    EXPECT_TRUE(waitFor([&] { return webCookies.contains("lang=nb"); }, 10));
    EXPECT_TRUE(store->cookieHeaderFor(QUrl("http://elsewhere.example/")).isEmpty());
}

TEST_F(LateProfileTest, ThePagesGetWhatTheJarHeldAndLoseWhatWasDeletedBefore)
{
    // The profile holds a cookie of its own from before (a page it showed), then the store is emptied
    // while the two are apart: the cookie must not come back when they join.
    loadInWebView("/web/login");
    ASSERT_TRUE(waitFor([&] { return webCookies.contains("websession=w456"); }, 10));
    store->deleteAll();
    get("/php/login");
    ASSERT_EQ(store->cookieHeaderFor(server.url("/")), "sid=app123");

    attachProfile();
    EXPECT_TRUE(waitFor([&] { return webCookies.contains("sid=app123"); }, 10));
    EXPECT_TRUE(waitFor([&] { return !webCookies.contains("websession=w456"); }, 10));
    spinFor(0.3);
    EXPECT_EQ(store->cookieHeaderFor(server.url("/")), "sid=app123");
    loadInWebView("/web/page");
    const QByteArray sent = server.requests().last().header("Cookie");
    EXPECT_EQ(sent, "sid=app123");
}

} // namespace
} // namespace vk
