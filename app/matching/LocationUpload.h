// The member's position: consent, the acceptance rule for fixes, and the upload of an accepted one.
#pragma once

#include "platform/core/Signal.h"
#include "platform/devices/LocationFix.h"

#include <QList>
#include <optional>

namespace vk {

class Alerts;
class LocationManager;
class MatchService;
class Persistence;
class Preferences;
struct MemberLists;

class LocationUpload final
{
public:
    LocationUpload(LocationManager &manager, Preferences &preferences, Persistence &persistence,
        MemberLists &member, MatchService &service, Alerts &alerts)
        : m_manager(manager)
        , m_preferences(preferences)
        , m_persistence(persistence)
        , m_member(member)
        , m_service(service)
        , m_alerts(alerts)
    {
    }

    // No fix was precise enough: the search that waits for one gives up.
    Signal<> gaveUp;
    // The platform refuses the location: the searching screen goes and the member is back home.
    Signal<> refused;

    // The newest fix, whatever its accuracy; none until the first one.
    [[nodiscard]] const std::optional<LocationFix> &currLocation() const { return m_currLocation; }
    [[nodiscard]] bool shouldUpdateLocation() const { return m_shouldUpdateLocation; }
    void setShouldUpdateLocation(bool should) { m_shouldUpdateLocation = should; }

    // Prepares the location manager for the best accuracy and listens to its fixes.
    void createLocationManager();
    // The member agreed to location use: asks the platform, starts updates and wants a fresh fix.
    void accessLocation();
    // The location service's callback, newest fix last.
    void didUpdateLocations(const QList<LocationFix> &fixes);
    // Sends the position to the match service.
    void uploadLocation();
    // Run when the searching screen opens: consent first, then the platform's permission.
    void permissionGate();
    // "Posisjonering"; on the search gate " Tillat " takes the cancel place.
    void showPrePermissionAlert(bool allowFirst);
    void stopUpdatingLocation();

private:
    void giveUp();

    LocationManager &m_manager;
    Preferences &m_preferences;
    Persistence &m_persistence;
    MemberLists &m_member;
    MatchService &m_service;
    Alerts &m_alerts;
    std::optional<LocationFix> m_currLocation;
    bool m_shouldUpdateLocation = false;
};

} // namespace vk
