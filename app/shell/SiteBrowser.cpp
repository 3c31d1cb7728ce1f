// The in-app site browser.
#include "app/shell/SiteBrowser.h"

#include "app/model/MemberLists.h"
#include "app/model/ScreenState.h"
#include "app/model/Session.h"
#include "app/service/MatchService.h"
#include "app/service/Settings.h"
#include "app/shell/Alerts.h"
#include "app/shell/MainViews.h"
#include "app/shell/Palette.h"
#include "app/shell/SitePages.h"
#include "app/shell/Toolkit.h"
#include "platform/Platform.h"
#include "platform/animation/Animator.h"
#include "platform/core/Redact.h"
#include "platform/core/RunLoop.h"
#include "platform/net/CookieStore.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/WebView.h"

#include <QLoggingCategory>

// Debug output of the browser. Addresses pass through redactUrl before they are logged.
Q_LOGGING_CATEGORY(lcBrowser, "vk.browser")

namespace vk {

namespace {
constexpr double kNavSize = 70;
const QString kLoadingKey = QStringLiteral("loadingIndicator");

// What the web page's icon-only navigation buttons are called to a screen reader.
QString navLabel(const QString &name)
{
    // Only the three icon-only page controls get their own names. Any other name, webNavButton
    // included, falls through to the general label.
    if (name == QLatin1String("forwardButton"))
        return QStringLiteral("Frem");
    if (name == QLatin1String("backwardsButton"))
        return QStringLiteral("Tilbake");
    if (name == QLatin1String("reloadButton"))
        return QStringLiteral("Last inn på nytt");
    return QStringLiteral("Nettsidevalg");
}
} // namespace

Ref<WebView> SiteBrowser::makeWebView(const QRectF &frame, const QString &name)
{
    auto view = WebView::create(m_platform.web, frame);
    view->setName(name);
    // Both load hooks drive the shared loading indicator, so every view made here shows it while a
    // page loads.
    view->setScalesPageToFit(false);
    view->onDidStartLoad = [this](WebView &v) { webViewDidStartLoad(v); };
    view->onDidFinishLoad = [this](WebView &v) { webViewDidFinishLoad(v); };
    return view;
}

void SiteBrowser::createWebViews(const Ref<View> &mainView)
{
    const ScreenState &s = m_screen.screen;
    // Sits below a 70-high top bar and is 127 shorter than the screen. On a 667-high screen the
    // views span y 70 to 610, leaving 57 points below.
    const QRectF frame(0, 70, s.screenWidth, s.screenHeight - 127);
    m_vdWebView = makeWebView(frame, QStringLiteral("vdWebView"));
    m_vsWebView = makeWebView(frame, QStringLiteral("vsWebView"));
    m_mainNewsView = makeWebView(frame, QStringLiteral("mainNewsView"));
    // The news view is the only one left visible, and it is added last, so it lies above the two
    // shop views.
    m_vdWebView->setHidden(true);
    m_vsWebView->setHidden(true);
    mainView->addSubview(m_vdWebView);
    mainView->addSubview(m_vsWebView);
    mainView->addSubview(m_mainNewsView);
}

void SiteBrowser::addWebNavControls()
{
    const ScreenState &s = m_screen.screen;
    Toolkit &kit = m_screen.kit;
    // All four buttons start in this 70-square bottom-right frame. The three page controls sit
    // behind the nav button at alpha 0 until showHideWebNav lifts them.
    const QRectF collapsed(s.screenWidth - kNavSize, s.screenHeight - 127, kNavSize, kNavSize);
    auto make = [&](const QString &name, const QString &image, double alpha, std::function<void()> action) {
        auto button = Button::create(collapsed);
        button->setName(name);
        button->setAccessibilityLabel(navLabel(name));
        button->setImage(kit.image(image));
        button->setAlpha(alpha);
        // The press animation runs on TouchDown; the release animation and the action run on
        // TouchUpInside. A drag off the button therefore shows the press but never acts.
        button->addTarget(ControlEvent::TouchDown, [&kit](Control &b) { kit.buttonPressAnim(b.ref()); });
        button->addTarget(ControlEvent::TouchUpInside, [&kit, action](Control &b) {
            kit.buttonReleaseAnim(b.ref());
            action();
        });
        m_screen.root->addSubview(button);
        return button;
    };
    // Old buttons are removed first, so calling this again replaces the controls instead of adding
    // a second set.
    for (const auto &old : navButtons())
        old->removeFromSuperview();
    m_forwardButton
        = make(QStringLiteral("forwardButton"), QStringLiteral("fwdButton.png"), 0, [this] { goFwd(); });
    m_backwardsButton
        = make(QStringLiteral("backwardsButton"), QStringLiteral("bckButton.png"), 0, [this] { goBck(); });
    m_reloadButton
        = make(QStringLiteral("reloadButton"), QStringLiteral("reloadButton"), 0, [this] { reloadWeb(); });
    m_webNavButton = make(
        QStringLiteral("webNavButton"), QStringLiteral("webNavButton.png"), 1, [this] { showHideWebNav(); });

    if (m_loadingWebView)
        m_loadingWebView->removeFromSuperview();
    // A 100-square circle (corner radius 50) centred on the screen, with the 30-square spinner
    // centred in it at 35,35.
    m_loadingWebView = View::create(QRectF((s.screenWidth - 100) / 2, (s.screenHeight - 100) / 2, 100, 100));
    m_loadingWebView->setName(QStringLiteral("loadingWebView"));
    m_loadingWebView->setBackgroundColor(Toolkit::colorWithHexString(QStringLiteral("1797BA")));
    m_loadingWebView->setCornerRadius(50);
    // Invisible and not touchable until a load starts, so it does not take taps meant for the
    // page.
    m_loadingWebView->setAlpha(0);
    m_loadingWebView->setUserInteractionEnabled(false);
    m_loadingWebView->setShadow({ palette::darkGrey(), 0.5, QPointF(5, 5), 3 });
    m_webAI = ActivityIndicator::create(ActivityIndicator::Style::WhiteLarge);
    m_webAI->setName(QStringLiteral("webAI"));
    m_webAI->setFrame(QRectF(35, 35, 30, 30));
    m_webAI->startAnimating();
    m_loadingWebView->addSubview(m_webAI);
    m_screen.root->addSubview(m_loadingWebView);
}

std::vector<Ref<View>> SiteBrowser::navButtons() const
{
    std::vector<Ref<View>> buttons;
    // Order is nav button, forward, back, reload. Null members are skipped, so the list is empty
    // before addWebNavControls runs.
    for (const auto &b : { m_webNavButton, m_forwardButton, m_backwardsButton, m_reloadButton }) {
        if (b)
            buttons.push_back(b);
    }
    return buttons;
}

bool SiteBrowser::isNavExpanded() const
{
    // Expanded means reload has been lifted above the collapsed row at H minus 127. On a 667-high
    // screen the collapsed y is 540 and the expanded y is 390.
    return m_reloadButton && m_reloadButton->frame().y() < m_screen.screen.screenHeight - 127;
}

void SiteBrowser::showOnly(const Ref<WebView> &shown)
{
    // Views are compared by reference, so passing null hides all three.
    for (const auto &view : { m_mainNewsView, m_vsWebView, m_vdWebView }) {
        if (view)
            view->setHidden(view != shown);
    }
}

void SiteBrowser::setNavButtonsHidden(bool hidden)
{
    for (const auto &button : navButtons())
        button->setHidden(hidden);
}

void SiteBrowser::loadWithCookies(const Ref<WebView> &view, const QString &address, const QString &cookieBase)
{
    if (!view)
        return;
    // The Cookie header is added only when the store holds cookies for cookieBase, which may
    // differ from the page's own address.
    WebRequest request { QUrl(address), {} };
    const QByteArray cookies = m_platform.cookies.cookieHeaderFor(QUrl(cookieBase));
    if (!cookies.isEmpty())
        request.headers.append({ QByteArrayLiteral("Cookie"), cookies });
    qCDebug(lcBrowser).noquote() << "loading" << redactUrl(request.url) << "into" << view->name();
    view->loadRequest(request);
}

void SiteBrowser::showTab(
    Section section, StoredSection stored, const Ref<WebView> &shown, Tab tab, const QString &address)
{
    // When offline only the alert shows: section, stored section, selected tab and visible view
    // all stay as they were.
    if (!m_session.isReachable) {
        m_alerts.showOffline();
        return;
    }
    m_navigator.setSection(section);
    m_navigator.storeLastSection(stored);
    setNavButtonsHidden(false);
    if (m_mainViews.vakoProfileButton)
        m_mainViews.vakoProfileButton->setAlpha(0.5);
    showOnly(shown);
    webTabShown();
    m_navigator.selectTab(tab);
    // These tab loads carry no Cookie header, unlike loads through loadWithCookies.
    if (shown)
        shown->loadRequest({ QUrl(address), {} });
}

void SiteBrowser::showVSWebView()
{
    showTab(Section::VakoService, StoredSection::VakoService, m_vsWebView, Tab::VakoService,
        m_settings.serviceShopHome);
}

void SiteBrowser::showVDWebView()
{
    showTab(
        Section::VakoDress, StoredSection::VakoDress, m_vdWebView, Tab::VakoDress, m_settings.dressShopHome);
}

void SiteBrowser::showMusicWebView()
{
    showTab(Section::Music, StoredSection::Music, m_vdWebView, Tab::Music,
        m_settings.memberSiteLiveBase + QStringLiteral("/tunes/index"));
}

void SiteBrowser::loadVakonett()
{
    // The news view is shown even when offline, so the offline alert appears over it rather than
    // over a shop page.
    showOnly(m_mainNewsView);
    if (!m_session.isReachable) {
        m_alerts.showOffline();
        return;
    }
    loadWithCookies(m_mainNewsView, m_settings.publicSiteHome, m_settings.publicSiteBase);
}

void SiteBrowser::gotoVakoProfile()
{
    if (!m_session.isReachable) {
        m_alerts.showOffline();
        return;
    }
    setNavButtonsHidden(false);
    if (m_mainViews.vakoProfileButton)
        m_mainViews.vakoProfileButton->setAlpha(1);
    showOnly(m_mainNewsView);
    m_navigator.selectTab(Tab::Music);
    // Cookies are taken for the session's base address, the same host the members page is loaded
    // from.
    loadWithCookies(m_mainNewsView, m_session.baseURL + QStringLiteral("/members/index"), m_session.baseURL);
}

void SiteBrowser::showSitePage(SitePage page)
{
    // The address is built from the session's base, the member's user ID and the settings.
    gotoMobWeb(SitePages::title(page),
        SitePages::address(page, m_session.baseURL, m_member.myUser.userID, m_settings));
}

void SiteBrowser::gotoMobWeb(const QString &, const QString &address)
{
    if (m_session.isReachable) {
        if (m_mainViews.vakoProfileButton)
            m_mainViews.vakoProfileButton->setAlpha(0.5);
        m_navigator.selectTab(Tab::Home);
        showOnly(m_mainNewsView);
        // The page itself loads half a second later, after the tab and view have switched.
        m_platform.runLoop.afterNamed(
            QStringLiteral("loadWebReq"), 0.5, [this, address] { loadWebReq(address); });
    } else {
        m_alerts.showOffline(QStringLiteral("Ingen internetttilkobling"));
    }
}

void SiteBrowser::loadWebReq(const QString &address)
{
    loadWithCookies(m_mainNewsView, address, m_session.baseURL);
}

void SiteBrowser::openPopUpPage(const QString &title, const QString &address)
{
    const ScreenState &s = m_screen.screen;
    Toolkit &kit = m_screen.kit;
    const double W = s.screenWidth;
    const double H = s.screenHeight;
    if (const auto &profileButton = m_mainViews.vakoProfileButton)
        profileButton->setAlpha(0.5);
    // Any earlier pop-up is removed first, so only one pop-up browser exists at a time.
    removeMobWeb();

    // Built one screen height below the visible area and slid up to y 0 over 0.3 s. The page load
    // follows 0.5 s after opening.
    m_genericMobView = View::create(QRectF(0, H, W, H));
    m_genericMobView->setName(QStringLiteral("genericMobView"));
    m_genericMobView->setBackgroundColor(Qt::white);
    m_screen.root->addSubview(m_genericMobView);
    m_genericWebView = makeWebView(QRectF(0, 70, W, H - 70), QStringLiteral("genericWebView"));
    m_genericMobView->addSubview(m_genericWebView);
    // The bar's back action steps back in the pop-up's own history.
    auto bar = kit.generateTopBar(title, [this] { goBackWebView(); });
    const QSizeF closeSize = kit.halfSize(QStringLiteral("closebutton.png"));
    auto close
        = kit.halfSizeImageButton(QStringLiteral("closebutton.png"), QPointF(W - closeSize.width() + 10, 5));
    close->setName(QStringLiteral("closeMobWebButton"));
    close->addTarget(ControlEvent::TouchDown, [&kit](Control &b) { kit.buttonReleaseAnim(b.ref()); });
    close->addTarget(
        ControlEvent::TouchUpInside, [this](Control &b) { closeMobWeb(static_cast<Button *>(&b)); });
    bar->addSubview(close);
    m_genericMobView->addSubview(bar);

    m_platform.runLoop.afterNamed(
        QStringLiteral("loadPopUpPage"), 0.5, [this, address] { loadPopUpPage(address); });
    kit.animator().animate(0.3, [&](AnimationChanges &c) { c.setY(m_genericMobView, 0); });
}

void SiteBrowser::loadPopUpPage(const QString &address)
{
    loadWithCookies(m_genericWebView, address, m_session.baseURL);
}

void SiteBrowser::goBackWebView()
{
    // Does nothing when there is no pop-up or no earlier page.
    if (m_genericWebView && m_genericWebView->canGoBack())
        m_genericWebView->goBack();
}

void SiteBrowser::closeMobWeb(Button *sender)
{
    // sender may be null, in which case only the slide runs.
    if (sender)
        m_screen.kit.buttonReleaseAnim(sender->ref());
    if (!m_genericMobView)
        return;
    m_screen.kit.animator().animate(
        0.3, [&](AnimationChanges &c) { c.setY(m_genericMobView, m_screen.screen.screenHeight); });
    // Fires 0.31 s later, just after the 0.3 s slide ends. clearMobWeb only logs; the views are
    // detached by removeMobWeb, which openPopUpPage calls.
    m_platform.runLoop.afterNamed(QStringLiteral("clearMobWeb"), 0.31, [this] { clearMobWeb(); });
}

void SiteBrowser::clearMobWeb()
{
    qCDebug(lcBrowser) << "pop-up browser closed";
}

void SiteBrowser::removeMobWeb()
{
    if (m_genericWebView)
        m_genericWebView->removeFromSuperview();
    if (m_genericMobView)
        m_genericMobView->removeFromSuperview();
    // The references are cleared after detaching, so later checks see no pop-up.
    m_genericWebView.reset();
    m_genericMobView.reset();
}

void SiteBrowser::showHideWebNav()
{
    if (!m_webNavButton)
        return;
    const QRectF base = m_webNavButton->frame();
    // The direction comes from reload's current position before animating, so each call toggles
    // the controls.
    const bool expand = !isNavExpanded();
    m_screen.kit.animator().animate(0.3, [&](AnimationChanges &c) {
        const std::pair<Ref<Button>, double> controls[]
            = { { m_forwardButton, 50 }, { m_backwardsButton, 100 }, { m_reloadButton, 150 } };
        for (const auto &[button, lift] : controls) {
            c.setY(button, expand ? base.y() - lift : base.y());
            c.setAlpha(button, expand ? 1 : 0);
        }
    });
}

Ref<WebView> SiteBrowser::firstVisibleWebView() const
{
    // Checks news, then service, then dress. The pop-up's view is not included, so the navigation
    // controls act only on the section views.
    for (const auto &view : { m_mainNewsView, m_vsWebView, m_vdWebView }) {
        if (view && !view->isHidden())
            return view;
    }
    // With no visible section view, reload, forward and back do nothing.
    return nullptr;
}

void SiteBrowser::reloadWeb()
{
    if (auto view = firstVisibleWebView()) {
        // The indicator is shown before the reload starts; forward and back show it after
        // navigating.
        showLoadingWeb();
        view->reload();
    }
}

void SiteBrowser::goFwd()
{
    // Forward and back act only when the view has history in that direction; otherwise no
    // indicator appears.
    if (auto view = firstVisibleWebView(); view && view->canGoForward()) {
        view->goForward();
        showLoadingWeb();
    }
}

void SiteBrowser::goBck()
{
    if (auto view = firstVisibleWebView(); view && view->canGoBack()) {
        view->goBack();
        showLoadingWeb();
    }
}

void SiteBrowser::showLoadingWeb()
{
    if (m_loadingWebView)
        m_screen.kit.animator().animate(0.3, [&](AnimationChanges &c) { c.setAlpha(m_loadingWebView, 1); });
}

void SiteBrowser::hideLoadingWeb()
{
    if (m_loadingWebView)
        m_screen.kit.animator().animate(0.3, [&](AnimationChanges &c) { c.setAlpha(m_loadingWebView, 0); });
}

void SiteBrowser::webViewDidStartLoad(WebView &)
{
    // Any view built by makeWebView fades the indicator in when a load starts and out when it
    // finishes, each over 0.3 s.
    showLoadingWeb();
}

void SiteBrowser::webViewDidFinishLoad(WebView &)
{
    hideLoadingWeb();
}

void SiteBrowser::getCurrHappening()
{
    // Sent with no arguments; the reply's body text replaces the stored happening address.
    m_service.send(
        Endpoint::CurrentHappening, QList<EndpointArg>(),
        [this](const HttpResponse &r) { happeningSuccess(r); },
        [this](const HttpError &e) { happeningFailed(e); });
}

void SiteBrowser::happeningSuccess(const HttpResponse &response)
{
    // The whole response body is stored as it arrives, without trimming or checking.
    m_member.currHappeningUrl = response.text();
}

void SiteBrowser::happeningFailed(const HttpError &error)
{
    // A failure is only logged, and the previously stored address stays.
    qCDebug(lcBrowser) << "happening request failed:" << error.message;
}

} // namespace vk
