// The screen's size (the section it shows is the navigator's).
#pragma once

#include <QString>

namespace vk {

struct ScreenState
{
    double screenWidth = 0;
    double screenHeight = 0;
};

} // namespace vk
