// Terms of use.
#include "app/account/Terms.h"

#include "app/Lifecycle.h"
#include "app/ViewController.h"
#include "app/model/Persistence.h"
#include "app/model/PreferenceKeys.h"
#include "platform/devices/ExternalBrowser.h"

#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcTerms, "vk.terms")

namespace vk {

void Terms::showEULA()
{
    m_vc.showAlert(QStringLiteral("Bruksvilkår"),
        QStringLiteral("Du må godta Vakonett's bruksvilkår for å fortsette."), accept(),
        { reject(), read() });
}

AlertButton Terms::accept()
{
    return { QStringLiteral("Godtar"), [this] { acceptEULA(); } };
}

AlertButton Terms::reject()
{
    return { QStringLiteral("Godtar ikke"), [this] { rejectEULA(); } };
}

AlertButton Terms::read()
{
    return { QStringLiteral("Les på nett"), [this] { readEULA(); } };
}

void Terms::acceptEULA()
{
    m_vc.session().hasAgreed = true;
    m_vc.persistence().setBool(keys::hasAgreed, true);
}

void Terms::rejectEULA()
{
    m_vc.lifecycle().exitApp();
}

void Terms::readEULA()
{
    const QUrl rules(m_vc.settings().memberSiteLiveBase + QStringLiteral("/info/rules"));
    if (!m_vc.platform().browser.open(rules))
        qCWarning(lcTerms) << "the external browser did not open the rules";
    m_vc.showAlert(QStringLiteral("EULA"),
        QStringLiteral("Du må godta bruksbetingelsene til Vakonett for å fortsette"), reject(),
        { accept(), read() });
}

} // namespace vk
