// Sign-out, step by step, and the deactivation question.
#include "app/account/SignOut.h"

#include "app/Lifecycle.h"
#include "app/ViewController.h"
#include "app/account/SignIn.h"
#include "app/account/SiteToken.h"
#include "app/matching/LocationUpload.h"
#include "app/model/Persistence.h"
#include "app/model/PreferenceKeys.h"
#include "app/profile/VakoMatchEntry.h"
#include "app/shell/MainScreen.h"
#include "app/shell/SideMenu.h"
#include "app/shell/SiteBrowser.h"
#include "app/shell/Toolkit.h"
#include "platform/net/CookieStore.h"
#include "platform/storage/Preferences.h"
#include "platform/ui/Control.h"
#include "platform/ui/ScrollView.h"

namespace vk {

void SignOut::startLogOut(Control *sender)
{
    if (sender)
        m_vc.toolkit().buttonReleaseAnim(sender->ref());
    m_vc.showAlert(QStringLiteral("Logg ut"),
        QStringLiteral("Er du sikker på at du vil logge ut? Appen vil også lukke seg."),
        QStringLiteral("Avbryt"), { { QStringLiteral("Logg ut"), [this] { doLogOut(); } } });
}

void SignOut::doLogOut()
{
    wipeStore();
    m_vc.sessionEvents().signedOut();
    showWelcomeScreen();
    forgetSessionAndWebPages();
    exitShortly();
}

void SignOut::showWelcomeScreen()
{
    Session &s = m_vc.session();
    m_vc.signIn().resetForSignOut();
    s.isLoggedIn = false;
    m_vc.persistence().setBool(keys::isLoggedIn, false);
    m_vc.signIn().setUpMainScreen();
    if (m_vc.mainScreen().mainScroll())
        m_vc.mainScreen().mainScroll()->setX(m_vc.screenState().screenWidth);
    m_vc.sideMenu().removeSideMenu();
    m_vc.mainScreen().removeTabBar();
}

void SignOut::forgetSessionAndWebPages()
{
    m_vc.platform().cookies.deleteAll();
    m_vc.platform().preferences.flush();
    m_vc.browser().removeMobWeb();
}

void SignOut::exitShortly()
{
    m_vc.performAfter(QStringLiteral("exitApp"), 0.8, [this] { m_vc.lifecycle().exitApp(); });
    m_vc.showAlert(QStringLiteral("Avslutter app..."), QString(), QString());
}

void SignOut::signOutAtStart()
{
    wipeStore();
    m_vc.platform().cookies.deleteAll();
}

void SignOut::wipeStore()
{
    Preferences &prefs = m_vc.platform().preferences;
    const bool testMode = prefs.boolValue(keys::testMode);
    const std::optional<QString> username = prefs.textValue(keys::username);
    prefs.removeAll();
    prefs.remove(keys::updateDate);
    prefs.setBool(keys::isLoggedIn, false);
    prefs.flush();
    // The password stays in the keychain, which is not part of the store; the site token goes.
    m_vc.siteToken().forgetToken();
    prefs.setBool(keys::testMode, testMode);
    if (username)
        prefs.setText(keys::username, *username);
    prefs.flush();
}

void SignOut::startDeleteAccount(Control *sender)
{
    if (sender)
        m_vc.toolkit().buttonReleaseAnim(sender->ref());
    m_vc.showAlert(QStringLiteral("Deaktivere VakoMatch-konto"),
        QStringLiteral("Er du sikker på at du vil deaktivere VakoMatch-kontoen din? "),
        QStringLiteral("Avbryt"),
        { { QStringLiteral("Deaktiver konto"), [this] { m_vc.vakoMatch().doDeactivateAccount(); } } });
}

} // namespace vk
