// Web pages on real WebEngine against a loopback server: the load request's header fields and basic-auth
// credentials arrive, a view outside the window loads all the same, a load asked for before the window's
// first frame waits for WebEngine to start after it, and loads and navigation are reported.
#include "LocalHttpServer.h"
#include "WaitFor.h"

#include "platform/automation/AutomationServer.h"
#include "platform/core/QtRunLoop.h"
#include "platform/render/QuickRenderer.h"
#include "platform/render/QuickWebEngine.h"
#include "platform/ui/AlertCenter.h"
#include "platform/ui/ImageLibrary.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WebView.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace vk {
namespace {

// Builds an HTML page whose title and body are both the given text, so a test can tell which route
// answered from the view's title alone.
LocalHttpResponse page(const QByteArray &title)
{
    return LocalHttpResponse::text(
        "<html><head><title>" + title + "</title></head><body>" + title + "</body></html>",
        "text/html; charset=utf-8");
}

class QuickWebEngineTest : public ::testing::Test
{
protected:
    // The order is needed: the server must listen before routes or urls are used, the automation
    // driver takes the renderer by reference, and the view is made from the renderer's web engine.
    // The view is not added to any window here, so each test decides that itself.
    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        server.route("/appapi/app_login/", [](const LocalHttpRequest &) { return page("Logget inn"); });
        server.route("/news", [](const LocalHttpRequest &) { return page("Nyheter"); });
        renderer = std::make_unique<QuickRenderer>(screen, images);
        renderer->show();
        driver = std::make_unique<AutomationServer>(screen, alerts, *renderer);
        view = WebView::create(renderer->webEngine(), QRectF(0, 0, 320, 400));
        view->setName(QStringLiteral("loginWebView"));
        // The three callbacks append to events in arrival order, and the tests compare that list
        // exactly, for example start then finish.
        view->onDidStartLoad = [this](WebView &) { events << QStringLiteral("start"); };
        view->onDidFinishLoad = [this](WebView &) { events << QStringLiteral("finish"); };
        view->onDidFailLoad = [this](WebView &, const QString &) { events << QStringLiteral("fail"); };
    }

    // Drops the view while the renderer whose web engine it was made from still exists.
    void TearDown() override { view.reset(); }

    // Clears events first so an earlier load's finish cannot end this wait. It returns true on
    // fail as well as on finish, so callers check events to tell the two apart.
    bool loadAndWait(const WebRequest &request)
    {
        events.clear();
        view->loadRequest(request);
        // waitFor returns false if neither event arrives within its limit.
        return waitFor(
            [this] {
                return events.contains(QStringLiteral("finish")) || events.contains(QStringLiteral("fail"));
            },
            30);
    }

    // Asks the automation driver for its "web" report and returns the entry named loginWebView. If
    // none matches, or the reply callback has not run when handle returns, it returns an empty
    // object.
    QJsonObject webEntry()
    {
        QJsonObject answer;
        driver->handle(
            { { QStringLiteral("cmd"), QStringLiteral("web") } }, [&](const QJsonObject &a) { answer = a; });
        for (const QJsonValue &entry : answer.value(QStringLiteral("webViews")).toArray()) {
            if (entry.toObject().value(QStringLiteral("name")).toString() == QStringLiteral("loginWebView"))
                return entry.toObject();
        }
        return {};
    }

    LocalHttpServer server;
    QtRunLoop loop;
    // The screen is built from loop and alerts from screen, so these members must stay declared in
    // this order.
    Screen screen { loop, QSizeF(320, 480) };
    ImageLibrary images;
    AlertCenter alerts { screen };
    std::unique_ptr<QuickRenderer> renderer;
    std::unique_ptr<AutomationServer> driver;
    Ref<WebView> view;
    QStringList events;
};

TEST_F(QuickWebEngineTest, HiddenViewSendsHeadersAndCredentialsAndReportsItsPage)
{
    // Never added to the window, as the app's sign-in web view.
    QUrl address = server.url("/appapi/app_login/?token=t0k3n");
    address.setUserName(QStringLiteral("appuser"));
    address.setPassword(QStringLiteral("s3cret:pass"));
    // The header pairs travel with the request, and the user and password travel in the URL.
    const WebRequest request { address, { { "Cookie", "websession=w456" }, { "X-Vakonett", "app" } } };
    ASSERT_TRUE(loadAndWait(request));
    EXPECT_EQ(events, QStringList({ QStringLiteral("start"), QStringLiteral("finish") }));

    const QList<LocalHttpRequest> arrived = server.requestsTo("/appapi/app_login/");
    ASSERT_FALSE(arrived.isEmpty());
    const LocalHttpRequest &first = arrived.first();
    EXPECT_TRUE(first.header("Cookie").contains("websession=w456"));
    EXPECT_EQ(first.header("X-Vakonett"), QByteArray("app"));
    // The credentials arrive as Basic auth: the base64 of user, colon, password, which here is
    // "appuser:s3cret:pass", with the password's own colon kept.
    EXPECT_EQ(first.header("Authorization"), "Basic " + QByteArray("appuser:s3cret:pass").toBase64());
    // The target is the path and query only, so the credentials do not appear in it.
    EXPECT_EQ(first.target, QByteArray("/appapi/app_login/?token=t0k3n"));

    const QJsonObject entry = webEntry();
    EXPECT_EQ(entry.value(QStringLiteral("title")).toString(), QStringLiteral("Logget inn"));
    // toBool(true) makes a missing key count as true and fail, so the report must state the value.
    EXPECT_FALSE(entry.value(QStringLiteral("loading")).toBool(true));
    EXPECT_FALSE(entry.value(QStringLiteral("inWindow")).toBool(true));
    const QString url = entry.value(QStringLiteral("url")).toString();
    EXPECT_TRUE(url.contains(QStringLiteral("/appapi/app_login/"))) << url.toStdString();
    EXPECT_FALSE(url.contains(QStringLiteral("s3cret"))) << "credentials never leave the page";
    EXPECT_FALSE(url.contains(QStringLiteral("t0k3n"))) << "nor does the token";
    EXPECT_FALSE(view->url().toString().contains(QStringLiteral("s3cret")));
}

TEST_F(QuickWebEngineTest, APageWaitsForTheFirstFrameAndWebEngineStartsAfterIt)
{
    // The window is shown but has not drawn yet, as at a start: a page asked to load waits for WebEngine.
    screen.window()->addSubview(view);
    // Only the show from SetUp has happened, so no frame has been drawn yet.
    ASSERT_FALSE(renderer->hasDrawnFirstFrame());
    view->loadRequest({ server.url("/news"), {} });
    // Asking for a load before the first frame neither starts the engine nor contacts the server,
    // but the view already reports the address.
    EXPECT_FALSE(renderer->webEngine().isStarted());
    EXPECT_EQ(view->url().path(), QStringLiteral("/news")) << "the address is known while the load waits";
    EXPECT_TRUE(server.requestsTo("/news").isEmpty());

    // After this wait the first frame has been drawn, the engine has started and the queued load
    // has run, with one request only.
    ASSERT_TRUE(waitFor(
        [this] {
            return events.contains(QStringLiteral("finish")) || events.contains(QStringLiteral("fail"));
        },
        30));
    EXPECT_TRUE(renderer->hasDrawnFirstFrame());
    EXPECT_TRUE(renderer->webEngine().isStarted());
    EXPECT_EQ(events, QStringList({ QStringLiteral("start"), QStringLiteral("finish") }));
    EXPECT_EQ(view->title(), QStringLiteral("Nyheter"));
    EXPECT_EQ(server.requestsTo("/news").size(), 1);
}

TEST_F(QuickWebEngineTest, NavigatesBackAndForwardAndReportsFailures)
{
    screen.window()->addSubview(view);
    ASSERT_TRUE(loadAndWait({ server.url("/news"), {} }));
    ASSERT_TRUE(loadAndWait({ server.url("/appapi/app_login/"), {} }));
    EXPECT_EQ(view->title(), QStringLiteral("Logget inn"));
    // Waited on rather than checked at once, so the test still passes if the history updates after
    // the finish event.
    EXPECT_TRUE(waitFor([this] { return view->canGoBack(); }));
    events.clear();
    view->goBack();
    // goBack is followed by polling the title and loading state. No start or finish events are
    // required.
    ASSERT_TRUE(
        waitFor([this] { return view->title() == QStringLiteral("Nyheter") && !view->isLoading(); }, 30));
    EXPECT_EQ(view->url().path(), QStringLiteral("/news"));
    EXPECT_TRUE(view->canGoForward());

    // Loading the address already shown asks the server again, as the app's "reload this section" expects.
    const qsizetype asked = server.requestsTo("/news").size();
    ASSERT_TRUE(loadAndWait({ server.url("/news"), {} }));
    EXPECT_GT(server.requestsTo("/news").size(), asked);

    // Nothing listens on the closed server's port any more: the load fails and says so.
    const QUrl gone = server.url("/news");
    server.close();
    // resolved keeps the scheme, host and port of gone and replaces the path with /missing.
    ASSERT_TRUE(loadAndWait({ gone.resolved(QUrl(QStringLiteral("/missing"))), {} }));
    // loadAndWait returns true for a fail too, so the last event is what shows that the load
    // failed.
    EXPECT_EQ(events.last(), QStringLiteral("fail"));
    EXPECT_FALSE(view->isLoading());
}

} // namespace
} // namespace vk
