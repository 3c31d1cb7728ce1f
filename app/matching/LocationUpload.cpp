// The member's position.
#include "app/matching/LocationUpload.h"

#include "app/ViewController.h"
#include "platform/devices/LocationManager.h"

namespace vk {

void LocationUpload::createLocationManager()
{
    m_vc.platform().location.setDesiredAccuracy(0);
}

void LocationUpload::accessLocation()
{
    // Comes with the feature's own screens; until then the entry does nothing.
}

void LocationUpload::stopUpdatingLocation()
{
    m_vc.platform().location.stopUpdatingLocation();
}

} // namespace vk
