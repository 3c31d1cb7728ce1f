// Lifecycle operations.
#include "app/Lifecycle.h"

#include "app/ViewController.h"
#include "app/account/SignIn.h"
#include "app/account/SignOut.h"
#include "app/account/SiteToken.h"
#include "app/model/Persistence.h"
#include "app/model/PreferenceKeys.h"
#include "app/shell/MainScreen.h"
#include "platform/devices/ProcessControl.h"
#include "platform/services/Reachability.h"
#include "platform/storage/Preferences.h"
#include "platform/ui/AlertCenter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLife, "vk.lifecycle")

namespace vk {

void Lifecycle::checkHasBeenInBackground()
{
    Session &s = m_vc.session();
    Preferences &prefs = m_vc.platform().preferences;
    s.hasBeenInBackground = prefs.boolValue(keys::hasBeenInBackground);
    m_vc.cancelPerform(QStringLiteral("checkHasBeenInBackground"));
    m_vc.performAfter(
        QStringLiteral("checkHasBeenInBackground"), 0.1, [this] { checkHasBeenInBackground(); });
    if (s.hasBeenInBackground) {
        m_vc.persistence().setBool(keys::hasBeenInBackground, false);
        m_vc.siteToken().gotoAppLogin();
        s.hasBeenInBackground = false;
    }
}

void Lifecycle::setReachabilityNotification()
{
    m_vc.platform().reachability.startNotifier();
}

void Lifecycle::reachabilityChanged()
{
    m_vc.session().isReachable = m_vc.platform().reachability.isReachable();
    qCInfo(lcLife) << "reachable:" << m_vc.session().isReachable;
}

void Lifecycle::compensateForPhoneCall(const QRectF &statusBarFrame)
{
    const ScreenState &s = m_vc.screenState();
    const bool tall = statusBarFrame.height() > 20;
    const double contentY = tall ? -20 : 0;
    if (m_vc.mainScreen().mainScroll())
        m_vc.mainScreen().mainScroll()->setY(contentY);
    if (const auto &login = m_vc.signIn().loginView())
        login->setY(contentY);
    if (const auto &bar = m_vc.mainScreen().mainMenuView())
        bar->setY(s.screenHeight - (tall ? 20 : 0) - 57);
}

void Lifecycle::startSetTestMode()
{
    const QString mode = m_vc.session().testMode ? QStringLiteral("Testmodus") : QStringLiteral("Livemodus");
    AlertContent content;
    content.title = QStringLiteral("Test/Live");
    content.message
        = QStringLiteral("Skriv inn passord for å skifte mellom test og live. Du er nå i %1").arg(mode);
    content.cancelButton = QStringLiteral("Avbryt");
    content.otherButtons = { QStringLiteral("Switch now!") };
    content.secureTextEntry = true;
    content.onButton = [this](AlertView &alert, int index) {
        if (index == 1)
            checkTestModeCode(alert.textFieldText());
    };
    m_vc.platform().alerts.show(std::move(content));
}

void Lifecycle::checkTestModeCode(const QString &typed)
{
    if (typed != m_vc.settings().testModeCode || m_vc.settings().testModeCode.isEmpty()) {
        m_vc.showAlert(QStringLiteral("Feil passord"), QString(), QStringLiteral("Lukk"));
        return;
    }
    setIsTestMode();
}

void Lifecycle::setIsTestMode()
{
    Session &s = m_vc.session();
    s.testMode = !s.testMode;
    m_vc.persistence().setBool(keys::testMode, s.testMode);
    m_vc.signOut().doLogOut();
    m_vc.performAfter(QStringLiteral("exitApp"), 3.0, [this] { exitApp(); });
    m_vc.showAlert(
        QStringLiteral("Restarter app"), QStringLiteral("Restarter opp om 3 sekund..."), QString());
}

void Lifecycle::exitApp()
{
    qCInfo(lcLife) << "ending the process";
    m_vc.platform().preferences.flush();
    m_vc.platform().process.exit(0);
}

} // namespace vk
