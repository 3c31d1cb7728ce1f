// The app's life with the platform: the background check, reachability, the status bar, the test/live
// switch and ending the process.
#pragma once

#include "platform/core/Signal.h"

#include <QRectF>

namespace vk {

class Alerts;
class Persistence;
class SignIn;
class SiteToken;
struct MainViews;
struct Platform;
struct ScreenState;
struct Session;
struct Settings;

class Lifecycle final
{
public:
    Lifecycle(Platform &platform, const Settings &settings, Session &session, const ScreenState &screen,
        Persistence &persistence, Alerts &alerts, MainViews &mainViews, SiteToken &siteToken, SignIn &signIn)
        : m_platform(platform)
        , m_settings(settings)
        , m_session(session)
        , m_screen(screen)
        , m_persistence(persistence)
        , m_alerts(alerts)
        , m_mainViews(mainViews)
        , m_siteToken(siteToken)
        , m_signIn(signIn)
    {
    }

    // The mode flipped between test and live: the member is signed out before the app restarts.
    Signal<> modeSwitched;

    // Runs every 0.1 s for as long as the process lives; a stored background flag runs the web sign-in.
    void checkHasBeenInBackground();
    // Follows the network's reachability; its notifications are switched on 5 s later.
    void watchReachability();
    void setReachabilityNotification();
    void reachabilityChanged();
    // Follows the status bar: one taller than 20 points moves the content up by 20 points.
    void watchStatusBar();
    void compensateForPhoneCall(const QRectF &statusBarFrame);
    // The hidden test/live dialogue behind its access code.
    void startSetTestMode();
    // Checks the code typed into the dialogue: a match flips the mode, anything else says so.
    void checkTestModeCode(const QString &typed);
    void setIsTestMode();
    void exitApp();

private:
    Platform &m_platform;
    const Settings &m_settings;
    Session &m_session;
    const ScreenState &m_screen;
    Persistence &m_persistence;
    Alerts &m_alerts;
    MainViews &m_mainViews;
    SiteToken &m_siteToken;
    SignIn &m_signIn;
};

} // namespace vk
