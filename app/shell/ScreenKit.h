// What a screen is built with: the visual toolkit, the screen's size, and the controller's view that the
// screens lie in.
#pragma once

#include "platform/ui/Geometry.h"

namespace vk {

class Toolkit;
class View;
struct ScreenState;

struct ScreenKit
{
    Toolkit &kit;
    const ScreenState &screen;
    const Ref<View> &root;
};

} // namespace vk
