// The screen's size and what it shows: the current section and the matching section's view mode.
#pragma once

#include <QString>

namespace vk {

struct ScreenState
{
    double screenWidth = 0;
    double screenHeight = 0;
    QString currSection;
    QString viewMode; // "match" while the matching section shows candidates
};

} // namespace vk
