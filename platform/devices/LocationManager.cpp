// Geodesic distance for the location manager.
#include "platform/devices/LocationManager.h"

#include "platform/devices/Geodesic.h"

namespace vk {

double LocationManager::distanceMeters(
    double latitude1, double longitude1, double latitude2, double longitude2)
{
    return Geodesic::distanceMeters(latitude1, longitude1, latitude2, longitude2);
}

} // namespace vk
