// The main screen: tab bar and side menu by screen height, sections, the site browser and its indicator.
#include "app/shell/MainScreen.h"
#include "AppHarness.h"
#include "app/account/SiteToken.h"
#include "app/model/PreferenceKeys.h"
#include "app/model/RecordArchive.h"
#include "app/push/DeviceRegistration.h"
#include "app/shell/SideMenu.h"
#include "app/shell/SiteBrowser.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

#include <gtest/gtest.h>

using namespace vk;

namespace {
std::unique_ptr<AppHarness> signedInApp(QSizeF screen = { 375, 667 }, const QString &lastSection = {})
{
    // The harness is built unlaunched so the stored last section can be written before launch
    // reads it. A null lastSection writes nothing. An empty but non-null string would still be
    // written.
    auto app = std::make_unique<AppHarness>(
        AppHarness::Options { .screen = screen, .launch = false, .signedInAs = AppHarness::SignedIn {} });
    if (!lastSection.isNull())
        app->prefs().setText(keys::lastSection, lastSection);
    app->launch();
    app->advance(1);
    return app;
}

const WebRequest &lastLoad(const WebView &view)
{
    // This is the most recent load the fake engine recorded for the view's page.
    return FakeWebEngine::pageOf(view).loads().back();
}
} // namespace

TEST(MainScreen, ScreenHeightDecidesTheMusicTabAndTheExtraMenuEntry)
{
    const struct
    {
        QSizeF screen;
        bool small;
    } cases[] = { { { 320, 568 }, true }, { { 375, 667 }, false } };
    for (const auto &c : cases) {
        auto app = signedInApp(c.screen);
        EXPECT_EQ(bool(app->find(QStringLiteral("musicButton"))), !c.small);
        const auto entries = app->findAll(QStringLiteral("sideMenuEntry"));
        // Every view tagged sideMenuEntry is cast to Button. A title that matches nothing gives
        // null, which the check on "Vakodressnett" relies on.
        auto entryAt = [&](const QString &title) -> Ref<Button> {
            for (const auto &e : entries) {
                auto b = std::static_pointer_cast<Button>(e);
                if (b->currentTitle() == title)
                    return b;
            }
            return nullptr;
        };
        EXPECT_EQ(bool(entryAt(QStringLiteral("  Vakodressnett"))), c.small);
        const double d = c.small ? 66 : 0;
        EXPECT_EQ(entryAt(QStringLiteral("  Buss/van"))->frame().y(), d + 299);
        EXPECT_EQ(entryAt(QStringLiteral("  Logg ut"))->frame().y(), d + 666);
        EXPECT_EQ(
            app->find<ScrollView>(QStringLiteral("sideMenuScroll")).contentSize().height(), d + 666 + 70);
        // The main menu holds one view fewer on the small screen, where the music tab is left out.
        EXPECT_EQ(app->find(QStringLiteral("mainMenuView"))->subviews().size(), c.small ? 5u : 6u);
    }
}

TEST(MainScreen, TheMenuOpensBesideAStripThatClosesIt)
{
    auto app = signedInApp();
    const double W = app->screen().width();
    ASSERT_TRUE(app->tap(QStringLiteral("sideMenuButton")));
    app->advance(0.4);
    // On a 375-wide screen the main scroll slides to x = 330, leaving a 45-wide strip covered by
    // bigSideMenuButton. Opening the menu brings the count of CurrentHappening requests to 2.
    EXPECT_EQ(app->find<ScrollView>(QStringLiteral("mainScroll")).frame().x(), W - 45);
    EXPECT_EQ(app->find<Button>(QStringLiteral("webNavButton")).alpha(), 0);
    EXPECT_EQ(app->requestCount(Endpoint::CurrentHappening), 2);
    ASSERT_TRUE(app->find(QStringLiteral("bigSideMenuButton")));
    ASSERT_TRUE(app->tap(QStringLiteral("bigSideMenuButton")));
    app->advance(0.4);
    EXPECT_EQ(app->find<ScrollView>(QStringLiteral("mainScroll")).frame().x(), 0);
    EXPECT_FALSE(app->find(QStringLiteral("bigSideMenuButton")));
    EXPECT_EQ(app->find<Button>(QStringLiteral("webNavButton")).alpha(), 1);
    // The controls were collapsed before, so they stay hidden.
    EXPECT_EQ(app->find<Button>(QStringLiteral("reloadButton")).alpha(), 0);
    EXPECT_TRUE(app->find<ScrollView>(QStringLiteral("mainScroll")).clipsToBounds());
}

TEST(MainScreen, ExpandedNavigationComesBackAfterTheMenu)
{
    auto app = signedInApp();
    // With navigation expanded on a 667-high screen, the reload button sits at 667 − 127 − 150 =
    // 390. After the menu opens and closes, reload and forward are fully visible again.
    app->tap(QStringLiteral("webNavButton"));
    app->advance(0.4);
    const double H = app->screen().height();
    EXPECT_EQ(app->find<Button>(QStringLiteral("reloadButton")).frame().y(), H - 127 - 150);
    app->tap(QStringLiteral("sideMenuButton"));
    app->advance(0.4);
    app->tap(QStringLiteral("bigSideMenuButton"));
    app->advance(0.4);
    EXPECT_EQ(app->find<Button>(QStringLiteral("reloadButton")).alpha(), 1);
    EXPECT_EQ(app->find<Button>(QStringLiteral("forwardButton")).alpha(), 1);
}

TEST(MainScreen, TheLastSectionReopensHalfASecondLater)
{
    {
        // Launching with "vakoservice" stored keeps the shop view hidden for half a second. It is
        // still hidden at 0.49 s, shown by 0.51 s, and the profile tab is selected.
        auto app = std::make_unique<AppHarness>(AppHarness::Options {
            .launch = false, .signedInAs = AppHarness::SignedIn { .token = {}, .recruited = false } });
        app->prefs().setText(keys::lastSection, QStringLiteral("vakoservice"));
        app->launch();
        EXPECT_TRUE(app->find<WebView>(QStringLiteral("vsWebView")).isHidden());
        app->advance(0.49);
        EXPECT_TRUE(app->find<WebView>(QStringLiteral("vsWebView")).isHidden());
        app->advance(0.02);
        EXPECT_FALSE(app->find<WebView>(QStringLiteral("vsWebView")).isHidden());
        EXPECT_EQ(app->section(), QStringLiteral("vakoservice"));
        EXPECT_EQ(lastLoad(app->find<WebView>(QStringLiteral("vsWebView"))).url,
            QUrl(QStringLiteral("http://service.shop.test/")));
        EXPECT_TRUE(app->find<Button>(QStringLiteral("profileButton")).isSelected());
    }
    // "home" and an unknown value both fall back to the news view, which loads the public page.
    for (const QString &stored : { QStringLiteral("home"), QStringLiteral("nonsense") }) {
        auto app = signedInApp({ 375, 667 }, stored);
        EXPECT_FALSE(app->find<WebView>(QStringLiteral("mainNewsView")).isHidden()) << stored.toStdString();
        EXPECT_TRUE(app->find<WebView>(QStringLiteral("vsWebView")).isHidden());
        EXPECT_EQ(lastLoad(app->find<WebView>(QStringLiteral("mainNewsView"))).url,
            QUrl(QStringLiteral("http://public.test/")));
    }
}

TEST(MainScreen, EveryTabLabelIsOpaqueAndOnlyTheChosenTabsIsSetHeavier)
{
    // The stored "vakoservice" selects the profile tab once 0.6 s more has passed. Each tab's
    // label is found by the tab name plus "Label". Only the selected tab's label uses "Ubuntu";
    // all others use "Ubuntu-Light".
    auto app = signedInApp({ 375, 667 }, QStringLiteral("vakoservice"));
    app->advance(0.6);
    ASSERT_TRUE(app->find<Button>(QStringLiteral("profileButton")).isSelected());
    for (const char *tab :
        { "homeButton", "heartButton", "profileButton", "eventButton", "musicButton", "mainVerveButton" }) {
        SCOPED_TRACE(tab);
        const auto label
            = std::dynamic_pointer_cast<Label>(app->find(QString::fromLatin1(tab) + QStringLiteral("Label")));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->alpha(), 1) << "white on the bar reads only at full strength";
        EXPECT_EQ(label->font().name,
            QLatin1String(tab) == QLatin1String("profileButton") ? QStringLiteral("Ubuntu")
                                                                 : QStringLiteral("Ubuntu-Light"));
    }
}

TEST(SiteBrowser, TabsLoadTheirHomePageEveryTimeAndNavigationActsOnTheShownView)
{
    auto app = signedInApp();
    SiteBrowser &browser = app->siteBrowser();
    // Tapping the profile tab twice loads the shop's home page twice, with no extra headers. goBck
    // and goFwd act on the shop view because it is the one shown.
    app->tap(QStringLiteral("profileButton"));
    app->tap(QStringLiteral("profileButton"));
    auto &shop = FakeWebEngine::pageOf(app->find<WebView>(QStringLiteral("vsWebView")));
    EXPECT_EQ(shop.loads().size(), 2u);
    EXPECT_TRUE(shop.loads().back().headers.isEmpty());
    EXPECT_EQ(app->prefs().textValue(keys::lastSection), QStringLiteral("vakoservice"));
    shop.load({ QUrl(QStringLiteral("http://service.shop.test/item")), {} });
    browser.goBck();
    EXPECT_EQ(shop.url(), QUrl(QStringLiteral("http://service.shop.test/")));
    browser.goFwd();
    EXPECT_EQ(shop.url(), QUrl(QStringLiteral("http://service.shop.test/item")));

    app->tap(QStringLiteral("musicButton"));
    EXPECT_EQ(lastLoad(app->find<WebView>(QStringLiteral("vdWebView"))).url,
        QUrl(QStringLiteral("http://www.vakonett.test/tunes/index")));
    EXPECT_EQ(app->section(), QStringLiteral("musikk"));

    // With the home tab shown and navigation expanded, reload reaches only the news view. The
    // shop, though loaded earlier, gets no reload.
    app->tap(QStringLiteral("homeButton"));
    app->tap(QStringLiteral("webNavButton"));
    app->advance(0.4);
    app->tap(QStringLiteral("reloadButton"));
    EXPECT_EQ(FakeWebEngine::pageOf(*browser.mainNewsView()).reloads(), 1);
    EXPECT_EQ(shop.reloads(), 0);
}

TEST(SiteBrowser, MemberPagesCarryTheMemberSiteCookies)
{
    auto app = signedInApp();
    // A cookie set for the member site is sent as the first header when a member page loads in the
    // news view. Choosing a menu entry also slides the main scroll back to 0.
    app->cookies().setCookie(
        QNetworkCookie("vksession", "s3cret"), QUrl(QStringLiteral("http://www.vakonett.test/")));
    app->tap(QStringLiteral("sideMenuButton"));
    app->advance(0.4);
    ASSERT_TRUE(app->tapText(QStringLiteral("  Meldinger")));
    app->advance(0.6);
    const WebRequest &request = lastLoad(app->find<WebView>(QStringLiteral("mainNewsView")));
    EXPECT_EQ(request.url, QUrl(QStringLiteral("http://www.vakonett.test/message/view")));
    EXPECT_EQ(request.headers.value(0), qMakePair(QByteArray("Cookie"), QByteArray("vksession=s3cret")));
    EXPECT_EQ(app->find<ScrollView>(QStringLiteral("mainScroll")).frame().x(), 0);

    // The member profile button loads the members page in the news view, while the music tab stays
    // selected.
    app->tap(QStringLiteral("vakoProfileButton"));
    EXPECT_EQ(lastLoad(app->find<WebView>(QStringLiteral("mainNewsView"))).url,
        QUrl(QStringLiteral("http://www.vakonett.test/members/index")));
    EXPECT_TRUE(app->find<Button>(QStringLiteral("musicButton")).isSelected());
    EXPECT_EQ(app->find<Button>(QStringLiteral("vakoProfileButton")).alpha(), 1);
}

TEST(SiteBrowser, OfflineThePagesSaySoAndLoadNothing)
{
    auto app = signedInApp();
    // Offline, both a menu entry and a tab raise an alert, each matched by its exact title. The
    // news view's load count does not change even after a second.
    app->reachability().setReachable(false);
    const auto loads
        = FakeWebEngine::pageOf(app->find<WebView>(QStringLiteral("mainNewsView"))).loads().size();
    app->tap(QStringLiteral("sideMenuButton"));
    app->advance(0.4);
    app->tapText(QStringLiteral("  Venner"));
    EXPECT_TRUE(app->alert(QStringLiteral("Ingen internetttilkobling")));
    app->pressAlertButton(QStringLiteral("OK"));
    app->tap(QStringLiteral("profileButton"));
    EXPECT_TRUE(app->alert(QStringLiteral("Ingen internettilkobling")));
    app->advance(1);
    EXPECT_EQ(
        FakeWebEngine::pageOf(app->find<WebView>(QStringLiteral("mainNewsView"))).loads().size(), loads);
}

TEST(SiteBrowser, TheLoadingIndicatorFollowsTheWebViews)
{
    auto app = signedInApp();
    const auto &indicator = app->find(QStringLiteral("loadingWebView"));
    auto &news = FakeWebEngine::pageOf(app->find<WebView>(QStringLiteral("mainNewsView")));
    // alpha is the value set, and presentedAlpha is the value currently shown by the animation.
    // After the news page finishes, the indicator fades to 0 within 0.3 s. A load in the login
    // view raises it again, and 0.15 s later it shows above 0.2.
    EXPECT_EQ(indicator->alpha(), 1); // the news page is loading
    news.finishLoad(QStringLiteral("Nyheter"));
    app->advance(0.3);
    EXPECT_EQ(indicator->presentedAlpha(), 0);
    app->webPage(QStringLiteral("loginWebView"))
        .load({ QUrl(QStringLiteral("http://www.vakonett.test/")), {} });
    EXPECT_EQ(indicator->alpha(), 1);
    app->advance(0.15);
    EXPECT_GT(indicator->presentedAlpha(), 0.2);
    app->webPage(QStringLiteral("loginWebView")).finishLoad();
    app->advance(0.3);
    EXPECT_EQ(indicator->presentedAlpha(), 0);
}

TEST(SiteBrowser, TheHappeningIsFetchedAndKept)
{
    auto app = signedInApp();
    // The answer body is taken as plain text and stored as the member's happening URL.
    app->answer(Endpoint::CurrentHappening, QByteArrayLiteral("http://public.test/treff"));
    EXPECT_EQ(app->member().currHappeningUrl, QStringLiteral("http://public.test/treff"));
}

TEST(Push, TheDeviceTokenIsStoredWithTheInstallationIdAndRegistered)
{
    AppHarness app;
    // The token bytes are stored as the hex text "a1b2", together with the installation id, in one
    // background save. Registration after sign-in sends the installation id, not the hex token, as
    // "devicetoken".
    app.push().deviceTokenReceived(QByteArray::fromHex("a1b2"));
    EXPECT_EQ(app.prefs().textValue(keys::devToken), QStringLiteral("a1b2"));
    EXPECT_EQ(app.prefs().textValue(keys::installationID), app.push().installationId());
    EXPECT_EQ(app.push().backgroundSaves(), 1);
    app.signInAndAgree();
    const auto registration = app.http().requestsTo(QStringLiteral("/php/updateDeviceToken.php")).last();
    EXPECT_EQ(registration.queryValue(QStringLiteral("devicetoken")), app.push().installationId());
    app.deviceRegistration().sendPush(
        QStringLiteral("Kari"), QStringLiteral("7"), QStringLiteral("Ny match!"), QStringLiteral("Hei"));
    const auto push = app.pending(Endpoint::SendPush);
    ASSERT_TRUE(push);
    // sendPush is expected to send pushMode "debug" along with the title it was given.
    EXPECT_EQ(push->queryValue(QStringLiteral("pushMode")), QStringLiteral("debug"));
    EXPECT_EQ(push->queryValue(QStringLiteral("title")), QStringLiteral("Ny match!"));
}

TEST(Push, BecomingActiveClearsTheBadge)
{
    AppHarness app;
    // Becoming active sets the badge from 3 to 0 and makes one eventual save.
    app.push().setBadge(3);
    app.delegate().applicationDidBecomeActive();
    EXPECT_EQ(app.push().badge(), 0);
    EXPECT_EQ(app.push().eventualSaves(), 1);
}
