// The member's position: consent, the acceptance rule for fixes, and the upload of an accepted one.
#pragma once

#include "platform/devices/LocationFix.h"

#include <QList>
#include <optional>

namespace vk {

class ViewController;

class LocationUpload final
{
public:
    explicit LocationUpload(ViewController &vc)
        : m_vc(vc)
    {
    }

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

    ViewController &m_vc;
    std::optional<LocationFix> m_currLocation;
    bool m_shouldUpdateLocation = false;
};

} // namespace vk
