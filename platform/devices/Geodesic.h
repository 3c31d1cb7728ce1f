// Distances along the earth's surface (WGS-84), shared by the app and the reference server.
#pragma once

namespace vk {

class Geodesic final
{
public:
    // Metres between two positions along the WGS-84 ellipsoid.
    [[nodiscard]] static double distanceMeters(
        double latitude1, double longitude1, double latitude2, double longitude2);
};

} // namespace vk
