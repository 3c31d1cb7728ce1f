// The welcome screen, the sign-in view, the sign-in request and the hand-over to the main screen.
#pragma once

#include "app/shell/ScreenKit.h"
#include "platform/core/Signal.h"
#include "platform/net/HttpError.h"
#include "platform/net/HttpResponse.h"
#include "platform/ui/Geometry.h"

namespace vk {

class ActivityIndicator;
class Alerts;
class Button;
class Control;
class ImageView;
class MainScreen;
class MatchService;
class Navigator;
class Persistence;
class SessionEvents;
class SiteBrowser;
class SiteToken;
class TextField;
class View;
struct MainViews;
struct MemberLists;
struct Platform;
struct Session;

class SignIn final
{
public:
    SignIn(Platform &platform, ScreenKit screen, Session &session, SessionEvents &sessionEvents,
        MemberLists &member, Navigator &navigator, Persistence &persistence, MatchService &service,
        Alerts &alerts, MainViews &mainViews, MainScreen &mainScreen, SiteToken &siteToken,
        SiteBrowser &browser)
        : m_platform(platform)
        , m_screen(screen)
        , m_session(session)
        , m_sessionEvents(sessionEvents)
        , m_member(member)
        , m_navigator(navigator)
        , m_persistence(persistence)
        , m_service(service)
        , m_alerts(alerts)
        , m_mainViews(mainViews)
        , m_mainScreen(mainScreen)
        , m_siteToken(siteToken)
        , m_browser(browser)
    {
    }

    // The sign-in form opened with the stored e-mail address and password filled in.
    Signal<> formFilled;

    [[nodiscard]] const Ref<View> &loginView() const { return m_loginView; }
    [[nodiscard]] const Ref<TextField> &passwordText() const { return m_passwordText; }

    // The welcome screen; also sets the current section to "home".
    void setUpMainScreen();
    void gotoLoginView(Control *sender);
    void closeLoginView(Control *sender);
    // Puts the keyboard focus into the e-mail field.
    void focusUsername();
    void startLogin(Control *sender);
    void animateLoginOut();
    void startForgotPassword(Control *sender);
    void startRegister(Control *sender);
    // Signing out: the welcome screen's scale back to normal and both fields emptied.
    void resetForSignOut();

    // An answer this long or longer is the member's data; shorter ones are refusals.
    static constexpr int kMinimumAnswerLength = 100;

private:
    // Completions of its own requests, loads and timers.
    void clearLoginView();
    void loginSuccess(const HttpResponse &response);
    void loginFailed(const HttpError &error);

    // True for a successful answer long enough to be the member's data, a JSON object with the member's id.
    [[nodiscard]] static bool isMemberAnswer(const HttpResponse &response);
    // The steps of gotoLoginView, in its order.
    void buildLoginPanel();
    void buildCredentialFields();
    void fillStoredCredentials();
    void buildLoginButtons();
    void slideInLoginView();

    void enableButtons(bool enabled);
    [[nodiscard]] Ref<TextField> makeField(double y, const QString &placeholder, const QString &icon);
    void fillRecords(const HttpResponse &response);

    Platform &m_platform;
    ScreenKit m_screen;
    Session &m_session;
    SessionEvents &m_sessionEvents;
    MemberLists &m_member;
    Navigator &m_navigator;
    Persistence &m_persistence;
    MatchService &m_service;
    Alerts &m_alerts;
    MainViews &m_mainViews;
    MainScreen &m_mainScreen;
    SiteToken &m_siteToken;
    SiteBrowser &m_browser;
    Ref<ImageView> m_loginBack;
    Ref<View> m_loginView;
    Ref<TextField> m_usernameText;
    Ref<TextField> m_passwordText;
    Ref<Button> m_loginButton;
    Ref<Button> m_forgotPasswordButton;
    Ref<Button> m_registerButton;
    Ref<ActivityIndicator> m_loginAI;
};

} // namespace vk
