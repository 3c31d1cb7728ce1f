// Signing out (which wipes the stored state and ends the app) and the VakoMatch deactivation question.
#pragma once

#include "platform/core/Signal.h"

namespace vk {

class Alerts;
class Control;
class Lifecycle;
class Persistence;
class SessionEvents;
class SiteBrowser;
class SiteToken;
class Toolkit;
struct Platform;
struct Session;

class SignOut final
{
public:
    SignOut(Platform &platform, Session &session, SessionEvents &sessionEvents, Persistence &persistence,
        Toolkit &toolkit, Alerts &alerts, SiteToken &siteToken, SiteBrowser &browser, Lifecycle &lifecycle)
        : m_platform(platform)
        , m_session(session)
        , m_sessionEvents(sessionEvents)
        , m_persistence(persistence)
        , m_toolkit(toolkit)
        , m_alerts(alerts)
        , m_siteToken(siteToken)
        , m_browser(browser)
        , m_lifecycle(lifecycle)
    {
    }

    // "Deaktiver konto" was chosen in the deactivation question.
    Signal<> deactivationConfirmed;

    void startLogOut(Control *sender);
    void doLogOut();
    // Signs out before the app has shown anything: the stored state is wiped as by doLogOut, the app goes on.
    void signOutAtStart();
    void startDeleteAccount(Control *sender);

private:
    // The steps of doLogOut after the store is wiped and the session has ended, in its order.
    void forgetSessionAndWebPages();
    void exitShortly();

    // Empties the store but for the test mode and the e-mail, and stores the signed-out state.
    void wipeStore();

    Platform &m_platform;
    Session &m_session;
    SessionEvents &m_sessionEvents;
    Persistence &m_persistence;
    Toolkit &m_toolkit;
    Alerts &m_alerts;
    SiteToken &m_siteToken;
    SiteBrowser &m_browser;
    Lifecycle &m_lifecycle;
};

} // namespace vk
