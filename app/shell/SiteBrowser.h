// The in-app site browser: the news, shop and music web views, member-site pages with the member's
// cookies, the pop-up browser, the navigation controls, the loading indicator and the happening.
#pragma once

#include "app/shell/Navigator.h"
#include "app/shell/ScreenKit.h"
#include "platform/core/Signal.h"
#include "platform/net/HttpError.h"
#include "platform/net/HttpResponse.h"
#include "platform/ui/Geometry.h"

#include <vector>

namespace vk {

enum class SitePage;

class ActivityIndicator;
class Alerts;
class Button;
class MatchService;
class View;
class WebView;
struct MainViews;
struct MemberLists;
struct Platform;
struct Session;
struct Settings;

class SiteBrowser final
{
public:
    SiteBrowser(Platform &platform, const Settings &settings, ScreenKit screen, const Session &session,
        MemberLists &member, Navigator &navigator, MatchService &service, Alerts &alerts,
        MainViews &mainViews)
        : m_platform(platform)
        , m_settings(settings)
        , m_screen(screen)
        , m_session(session)
        , m_member(member)
        , m_navigator(navigator)
        , m_service(service)
        , m_alerts(alerts)
        , m_mainViews(mainViews)
    {
    }

    // A web tab's page took the content area's place.
    Signal<> webTabShown;

    [[nodiscard]] const Ref<WebView> &mainNewsView() const { return m_mainNewsView; }
    [[nodiscard]] const Ref<WebView> &vsWebView() const { return m_vsWebView; }
    [[nodiscard]] const Ref<WebView> &vdWebView() const { return m_vdWebView; }
    [[nodiscard]] const Ref<View> &genericMobView() const { return m_genericMobView; }
    [[nodiscard]] const Ref<WebView> &genericWebView() const { return m_genericWebView; }
    [[nodiscard]] const Ref<Button> &webNavButton() const { return m_webNavButton; }
    [[nodiscard]] const Ref<Button> &forwardButton() const { return m_forwardButton; }
    [[nodiscard]] const Ref<Button> &backwardsButton() const { return m_backwardsButton; }
    [[nodiscard]] const Ref<Button> &reloadButton() const { return m_reloadButton; }
    [[nodiscard]] std::vector<Ref<View>> navButtons() const;
    [[nodiscard]] bool isNavExpanded() const;

    // A web view on the shared profile whose loads show the browser's loading indicator.
    [[nodiscard]] Ref<WebView> makeWebView(const QRectF &frame, const QString &name);
    // Building (called by the main screen).
    void createWebViews(const Ref<View> &mainView);
    void addWebNavControls();
    void setNavButtonsHidden(bool hidden);
    // Shows one of the three section web views and hides the other two.
    void showOnly(const Ref<WebView> &shown);

    // Tabs and pages.
    void showVSWebView();
    void showVDWebView();
    void showMusicWebView();
    void loadVakonett();
    void gotoVakoProfile();
    // A page of the side menu, in the news view.
    void showSitePage(SitePage page);
    void gotoMobWeb(const QString &title, const QString &address);
    void loadWebReq(const QString &address);

    // The pop-up browser.
    void openPopUpPage(const QString &title, const QString &address);
    void loadPopUpPage(const QString &address);
    void goBackWebView();
    void closeMobWeb(Button *sender);
    void removeMobWeb();

    // Navigation and the loading indicator.
    void showHideWebNav();
    void reloadWeb();
    void goFwd();
    void goBck();
    void showLoadingWeb();
    void hideLoadingWeb();

    void getCurrHappening();

private:
    // Completions of its own requests, loads and timers.
    void clearMobWeb();
    void webViewDidStartLoad(WebView &view);
    void webViewDidFinishLoad(WebView &view);
    void happeningSuccess(const HttpResponse &response);
    void happeningFailed(const HttpError &error);

    // Loads `address` into `view` with the cookies the shared store holds for `cookieBase`.
    void loadWithCookies(const Ref<WebView> &view, const QString &address, const QString &cookieBase);
    void showTab(
        Section section, StoredSection stored, const Ref<WebView> &shown, Tab tab, const QString &address);
    [[nodiscard]] Ref<WebView> firstVisibleWebView() const;

    Platform &m_platform;
    const Settings &m_settings;
    ScreenKit m_screen;
    const Session &m_session;
    MemberLists &m_member;
    Navigator &m_navigator;
    MatchService &m_service;
    Alerts &m_alerts;
    MainViews &m_mainViews;
    Ref<WebView> m_mainNewsView;
    Ref<WebView> m_vsWebView;
    Ref<WebView> m_vdWebView;
    Ref<View> m_genericMobView;
    Ref<WebView> m_genericWebView;
    Ref<Button> m_webNavButton;
    Ref<Button> m_forwardButton;
    Ref<Button> m_backwardsButton;
    Ref<Button> m_reloadButton;
    Ref<View> m_loadingWebView;
    Ref<ActivityIndicator> m_webAI;
};

} // namespace vk
