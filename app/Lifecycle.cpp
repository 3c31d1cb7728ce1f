// Lifecycle operations.
#include "app/Lifecycle.h"

#include "app/account/SignIn.h"
#include "app/account/SiteToken.h"
#include "app/model/Persistence.h"
#include "app/model/PreferenceKeys.h"
#include "app/model/ScreenState.h"
#include "app/model/Session.h"
#include "app/service/Settings.h"
#include "app/shell/Alerts.h"
#include "app/shell/MainViews.h"
#include "platform/Platform.h"
#include "platform/core/RunLoop.h"
#include "platform/devices/ProcessControl.h"
#include "platform/services/Reachability.h"
#include "platform/storage/Preferences.h"
#include "platform/ui/AlertCenter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLife, "vk.lifecycle")

namespace vk {

void Lifecycle::checkHasBeenInBackground()
{
    Session &s = m_session;
    Preferences &prefs = m_platform.preferences;
    s.hasBeenInBackground = prefs.boolValue(keys::hasBeenInBackground);
    m_platform.runLoop.cancelNamed(QStringLiteral("checkHasBeenInBackground"));
    m_platform.runLoop.afterNamed(
        QStringLiteral("checkHasBeenInBackground"), 0.1, [this] { checkHasBeenInBackground(); });
    if (s.hasBeenInBackground) {
        m_persistence.setBool(keys::hasBeenInBackground, false);
        m_siteToken.gotoAppLogin();
        s.hasBeenInBackground = false;
    }
}

void Lifecycle::watchReachability()
{
    m_session.isReachable = true;
    m_platform.reachability.changed.connect([this](bool) { reachabilityChanged(); });
    m_platform.runLoop.afterNamed(
        QStringLiteral("setReachabilityNotification"), 5.0, [this] { setReachabilityNotification(); });
}

void Lifecycle::setReachabilityNotification()
{
    m_platform.reachability.startNotifier();
}

void Lifecycle::reachabilityChanged()
{
    m_session.isReachable = m_platform.reachability.isReachable();
    qCInfo(lcLife) << "reachable:" << m_session.isReachable;
}

void Lifecycle::watchStatusBar()
{
    m_platform.screen.statusBarFrameChanged.connect([this](QRectF frame) { compensateForPhoneCall(frame); });
}

void Lifecycle::compensateForPhoneCall(const QRectF &statusBarFrame)
{
    const ScreenState &s = m_screen;
    const bool tall = statusBarFrame.height() > 20;
    const double contentY = tall ? -20 : 0;
    if (m_mainViews.mainScroll)
        m_mainViews.mainScroll->setY(contentY);
    if (const auto &login = m_signIn.loginView())
        login->setY(contentY);
    if (const auto &bar = m_mainViews.mainMenuView)
        bar->setY(s.screenHeight - (tall ? 20 : 0) - 57);
}

void Lifecycle::startSetTestMode()
{
    const QString mode = m_session.testMode ? QStringLiteral("Testmodus") : QStringLiteral("Livemodus");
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
    m_platform.alerts.show(std::move(content));
}

void Lifecycle::checkTestModeCode(const QString &typed)
{
    if (typed != m_settings.testModeCode || m_settings.testModeCode.isEmpty()) {
        m_alerts.show(QStringLiteral("Feil passord"), QString(), QStringLiteral("Lukk"));
        return;
    }
    setIsTestMode();
}

void Lifecycle::setIsTestMode()
{
    Session &s = m_session;
    s.testMode = !s.testMode;
    m_persistence.setBool(keys::testMode, s.testMode);
    modeSwitched();
    m_platform.runLoop.afterNamed(QStringLiteral("exitApp"), 3.0, [this] { exitApp(); });
    m_alerts.show(QStringLiteral("Restarter app"), QStringLiteral("Restarter opp om 3 sekund..."), QString());
}

void Lifecycle::exitApp()
{
    qCInfo(lcLife) << "ending the process";
    m_platform.preferences.flush();
    m_platform.process.exit(0);
}

} // namespace vk
