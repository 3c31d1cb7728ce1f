// One position fix: where, how precisely, and when.
#pragma once

#include <QDateTime>
#include <limits>

namespace vk {

struct LocationFix
{
    double latitude = 0; // degrees
    double longitude = 0; // degrees
    // Radius of uncertainty in metres; NaN when the source does not say.
    double horizontalAccuracy = std::numeric_limits<double>::quiet_NaN();
    QDateTime timestamp;
};

} // namespace vk
