// Sign-out, step by step, and the deactivation question.
#include "app/account/SignOut.h"

#include "app/Lifecycle.h"
#include "app/account/SiteToken.h"
#include "app/model/Persistence.h"
#include "app/model/PreferenceKeys.h"
#include "app/model/Session.h"
#include "app/model/SessionEvents.h"
#include "app/shell/Alerts.h"
#include "app/shell/SiteBrowser.h"
#include "app/shell/Toolkit.h"
#include "platform/Platform.h"
#include "platform/core/RunLoop.h"
#include "platform/net/CookieStore.h"
#include "platform/storage/Preferences.h"
#include "platform/ui/Control.h"

namespace vk {

void SignOut::startLogOut(Control *sender)
{
    if (sender)
        m_toolkit.buttonReleaseAnim(sender->ref());
    m_alerts.show(QStringLiteral("Logg ut"),
        QStringLiteral("Er du sikker på at du vil logge ut? Appen vil også lukke seg."),
        QStringLiteral("Avbryt"), { { QStringLiteral("Logg ut"), [this] { doLogOut(); } } });
}

void SignOut::doLogOut()
{
    wipeStore();
    m_session.isLoggedIn = false;
    m_persistence.setBool(keys::isLoggedIn, false);
    // The features stop their work, the welcome screen comes back and the main screen goes.
    m_sessionEvents.signedOut();
    forgetSessionAndWebPages();
    exitShortly();
}

void SignOut::forgetSessionAndWebPages()
{
    m_platform.cookies.deleteAll();
    m_platform.preferences.flush();
    m_browser.removeMobWeb();
}

void SignOut::exitShortly()
{
    m_platform.runLoop.afterNamed(QStringLiteral("exitApp"), 0.8, [this] { m_lifecycle.exitApp(); });
    m_alerts.show(QStringLiteral("Avslutter app..."), QString(), QString());
}

void SignOut::signOutAtStart()
{
    wipeStore();
    m_platform.cookies.deleteAll();
}

void SignOut::wipeStore()
{
    Preferences &prefs = m_platform.preferences;
    const bool testMode = prefs.boolValue(keys::testMode);
    const std::optional<QString> username = prefs.textValue(keys::username);
    prefs.removeAll();
    prefs.remove(keys::updateDate);
    prefs.setBool(keys::isLoggedIn, false);
    prefs.flush();
    // The password stays in the keychain, which is not part of the store; the site token goes.
    m_siteToken.forgetToken();
    prefs.setBool(keys::testMode, testMode);
    if (username)
        prefs.setText(keys::username, *username);
    prefs.flush();
}

void SignOut::startDeleteAccount(Control *sender)
{
    if (sender)
        m_toolkit.buttonReleaseAnim(sender->ref());
    m_alerts.show(QStringLiteral("Deaktivere VakoMatch-konto"),
        QStringLiteral("Er du sikker på at du vil deaktivere VakoMatch-kontoen din? "),
        QStringLiteral("Avbryt"),
        { { QStringLiteral("Deaktiver konto"), [this] { deactivationConfirmed(); } } });
}

} // namespace vk
