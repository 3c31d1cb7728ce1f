// The location service: authorisation, start and stop of updates, fixes, and distances on the earth.
#pragma once

#include "platform/core/Signal.h"
#include "platform/devices/LocationFix.h"

#include <QString>

namespace vk {

enum class AuthorizationStatus { NotDetermined, Restricted, Denied, AuthorizedAlways, AuthorizedWhenInUse };

class LocationManager
{
public:
    virtual ~LocationManager() = default;

    [[nodiscard]] virtual AuthorizationStatus authorizationStatus() const = 0;
    // Asks once; the answer arrives through authorizationChanged.
    virtual void requestAlwaysAuthorization() = 0;
    // Fixes flow through locationUpdated while updating and authorised.
    virtual void startUpdatingLocation() = 0;
    virtual void stopUpdatingLocation() = 0;
    [[nodiscard]] virtual bool isUpdating() const = 0;
    // Metres; 0 asks for the best the source can do.
    [[nodiscard]] virtual double desiredAccuracy() const = 0;
    virtual void setDesiredAccuracy(double metres) = 0;

    // The automation driver's setLocation: from now on this fix is where the device is.
    virtual void setOverride(const LocationFix &fix) = 0;
    // The automation driver's authorize: the status as if the member had answered so.
    virtual void setAuthorizationOverride(AuthorizationStatus status) = 0;

    // Metres between two positions along the earth's surface (WGS-84 ellipsoid).
    [[nodiscard]] static double distanceMeters(
        double latitude1, double longitude1, double latitude2, double longitude2);

    Signal<LocationFix> locationUpdated;
    Signal<AuthorizationStatus> authorizationChanged;
    Signal<QString> failed;
};

} // namespace vk
