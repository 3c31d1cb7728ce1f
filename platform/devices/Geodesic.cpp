// Distances along the earth's surface, free of Qt so that the reference server measures as the app does.
#include "platform/devices/Geodesic.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vk {

namespace {
constexpr double kRadians = std::numbers::pi / 180.0;

double sphericalDistance(double lat1, double lon1, double lat2, double lon2)
{
    constexpr double meanRadius = 6371008.8;
    const double dLat = (lat2 - lat1) * kRadians;
    const double dLon = (lon2 - lon1) * kRadians;
    const double h = std::pow(std::sin(dLat / 2), 2)
        + std::cos(lat1 * kRadians) * std::cos(lat2 * kRadians) * std::pow(std::sin(dLon / 2), 2);
    return 2 * meanRadius * std::asin(std::min(1.0, std::sqrt(h)));
}
} // namespace

// Written by hand: Qt's QGeoCoordinate::distanceTo works on a sphere (about 0.4 % off between Oslo and
// Bergen); Vincenty's inverse formula on WGS-84 is exact to the millimetre and falls back to the sphere
// for the nearly antipodal pairs where it does not converge.
double Geodesic::distanceMeters(double latitude1, double longitude1, double latitude2, double longitude2)
{
    constexpr double a = 6378137.0;
    constexpr double f = 1 / 298.257223563;
    constexpr double b = (1 - f) * a;

    const double L = (longitude2 - longitude1) * kRadians;
    const double U1 = std::atan((1 - f) * std::tan(latitude1 * kRadians));
    const double U2 = std::atan((1 - f) * std::tan(latitude2 * kRadians));
    const double sinU1 = std::sin(U1), cosU1 = std::cos(U1), sinU2 = std::sin(U2), cosU2 = std::cos(U2);

    double lambda = L;
    double sinSigma = 0, cosSigma = 0, sigma = 0, cos2Alpha = 0, cos2SigmaM = 0;
    for (int iteration = 0; iteration < 200; ++iteration) {
        const double sinLambda = std::sin(lambda), cosLambda = std::cos(lambda);
        sinSigma = std::hypot(cosU2 * sinLambda, cosU1 * sinU2 - sinU1 * cosU2 * cosLambda);
        if (sinSigma == 0)
            return 0; // the same point
        cosSigma = sinU1 * sinU2 + cosU1 * cosU2 * cosLambda;
        sigma = std::atan2(sinSigma, cosSigma);
        const double sinAlpha = cosU1 * cosU2 * sinLambda / sinSigma;
        cos2Alpha = 1 - sinAlpha * sinAlpha;
        cos2SigmaM = cos2Alpha != 0 ? cosSigma - 2 * sinU1 * sinU2 / cos2Alpha : 0;
        const double C = f / 16 * cos2Alpha * (4 + f * (4 - 3 * cos2Alpha));
        const double previous = lambda;
        lambda = L
            + (1 - C) * f * sinAlpha
                * (sigma + C * sinSigma * (cos2SigmaM + C * cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM)));
        if (std::abs(lambda - previous) < 1e-12) {
            const double u2 = cos2Alpha * (a * a - b * b) / (b * b);
            const double A = 1 + u2 / 16384 * (4096 + u2 * (-768 + u2 * (320 - 175 * u2)));
            const double B = u2 / 1024 * (256 + u2 * (-128 + u2 * (74 - 47 * u2)));
            const double deltaSigma = B * sinSigma
                * (cos2SigmaM
                    + B / 4
                        * (cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM)
                            - B / 6 * cos2SigmaM * (-3 + 4 * sinSigma * sinSigma)
                                * (-3 + 4 * cos2SigmaM * cos2SigmaM)));
            return b * A * (sigma - deltaSigma);
        }
    }
    return sphericalDistance(latitude1, longitude1, latitude2, longitude2);
}

} // namespace vk
