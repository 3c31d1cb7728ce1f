// The member's position.
#include "app/matching/LocationUpload.h"

#include "app/model/MemberLists.h"
#include "app/model/Persistence.h"
#include "app/model/PreferenceKeys.h"
#include "app/service/MatchService.h"
#include "app/shell/Alerts.h"
#include "platform/devices/LocationManager.h"
#include "platform/storage/Preferences.h"

#include <QLoggingCategory>
#include <cmath>

Q_LOGGING_CATEGORY(lcPosition, "vk.position")

namespace vk {

namespace {
// An accepted fix must be more accurate than the member's threshold. Each rejected fix loosens the
// threshold by 500. Acceptance and giving up both reset it to 500. The search gives up at 15000:
// starting from 500, the 29th rejected fix raises it to 15000.
constexpr int kLoosenStep = 500;
constexpr int kAfterAcceptOrGiveUp = 500;
constexpr int kGiveUpThreshold = 15000;
} // namespace

void LocationUpload::createLocationManager()
{
    LocationManager &manager = m_manager;
    manager.setDesiredAccuracy(0);
    // The manager reports one fix at a time; it is wrapped as a one-element list.
    manager.locationUpdated.connect([this](const LocationFix &fix) { didUpdateLocations({ fix }); });
}

void LocationUpload::accessLocation()
{
    LocationManager &manager = m_manager;
    manager.requestAlwaysAuthorization();
    manager.startUpdatingLocation();
    // Once this key is stored, permissionGate() skips the pre-permission alert.
    m_persistence.setBool(keys::canAccessLocation, true);
    m_shouldUpdateLocation = true;
}

void LocationUpload::didUpdateLocations(const QList<LocationFix> &fixes)
{
    if (fixes.isEmpty())
        return;
    // The newest fix is kept even when no fresh position is wanted.
    m_currLocation = fixes.last();
    if (!m_shouldUpdateLocation)
        return;
    int &threshold = m_member.minimumAccuracy;
    const double accuracy = m_currLocation->horizontalAccuracy;
    // Strictly below: with threshold 500, accuracy 499 is accepted and 500 is rejected.
    if (accuracy < double(threshold)) { // false for NaN: an unknown accuracy is rejected
        threshold = kAfterAcceptOrGiveUp;
        // Cleared before the upload and stop, so any fix that still arrives is stored but not
        // judged.
        m_shouldUpdateLocation = false;
        uploadLocation();
        stopUpdatingLocation();
        return;
    }
    threshold += kLoosenStep;
    qCDebug(lcPosition) << "fix rejected, accuracy" << accuracy << "threshold now" << threshold;
    if (threshold >= kGiveUpThreshold)
        giveUp();
}

void LocationUpload::giveUp()
{
    m_alerts.show(QStringLiteral("For dårlig GPS-signal"),
        QStringLiteral("Du har for dårlig GPS-signal så vi kunne ikke lokalisere deg presist nok for "
                       "VakoMatch. Vennligst prøv igjen senere"),
        QStringLiteral("Lukk"));
    m_member.minimumAccuracy = kAfterAcceptOrGiveUp;
    gaveUp();
}

void LocationUpload::uploadLocation()
{
    // Without any fix yet, 0, 0 is sent.
    const double lat = m_currLocation ? m_currLocation->latitude : 0.0;
    const double lon = m_currLocation ? m_currLocation->longitude : 0.0;
    m_service.send(
        Endpoint::UpdateLocation, { m_member.myUser.userID, lat, lon },
        [](const HttpResponse &r) { qCDebug(lcPosition).noquote() << "location stored:" << r.text(); },
        [](const HttpError &) { qCDebug(lcPosition) << "location upload failed"; });
}

void LocationUpload::permissionGate()
{
    // With no consent stored yet, the alert shows Avbryt first, and location access starts only
    // from its " Tillat " button.
    if (!m_preferences.contains(keys::canAccessLocation)) {
        showPrePermissionAlert(false);
        return;
    }
    // With anything other than always-on permission, the alert shows and refused fires. The code
    // then still goes on to accessLocation().
    if (m_manager.authorizationStatus() != AuthorizationStatus::AuthorizedAlways) {
        m_alerts.show(QStringLiteral("Stedstjenester avslått"),
            QStringLiteral("VakoMatch trenger tillatelse til å bruke GPS-posisjonen din, men det kan se "
                           "ut til at stedstjenester er avslått. Gå til Innstillinger på telefonen din og "
                           "slå på stedstjenester for Vakonett-appen"),
            QStringLiteral("OK"));
        refused();
    }
    accessLocation();
}

void LocationUpload::showPrePermissionAlert(bool allowFirst)
{
    const AlertButton allow(QStringLiteral(" Tillat "), [this] { accessLocation(); });
    const AlertButton cancel(QStringLiteral("Avbryt"));
    m_alerts.show(QStringLiteral("Posisjonering"),
        QStringLiteral("For at VakoMatch skal fungere trenger appen tilgang på din GPS-posisjon. Trykk "
                       "\"Tillat\" og godta deretter neste dialogboks ang. bruk av din posisjon"),
        allowFirst ? allow : cancel, { allowFirst ? cancel : allow });
}

void LocationUpload::stopUpdatingLocation()
{
    m_manager.stopUpdatingLocation();
}

} // namespace vk
