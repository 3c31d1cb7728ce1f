// Terms of use.
#include "app/account/Terms.h"

#include "app/model/Persistence.h"
#include "app/model/PreferenceKeys.h"
#include "app/model/Session.h"
#include "app/shell/Alerts.h"
#include "platform/devices/ExternalBrowser.h"

#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcTerms, "vk.terms")

namespace vk {

void Terms::showEULA()
{
    m_alerts.show(QStringLiteral("Bruksvilkår"),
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
    m_session.hasAgreed = true;
    m_persistence.setBool(keys::hasAgreed, true);
}

void Terms::rejectEULA()
{
    rejected();
}

void Terms::readEULA()
{
    const QUrl rules(m_memberSiteBase + QStringLiteral("/info/rules"));
    if (!m_browser.open(rules))
        qCWarning(lcTerms) << "the external browser did not open the rules";
    m_alerts.show(QStringLiteral("EULA"),
        QStringLiteral("Du må godta bruksbetingelsene til Vakonett for å fortsette"), reject(),
        { accept(), read() });
}

} // namespace vk
