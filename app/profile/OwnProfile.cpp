// The member's own VakoMatch profile screen.
#include "app/profile/OwnProfile.h"

#include "app/core/ViewController.h"

namespace vk {

void OwnProfile::gotoProfile()
{
    // Comes with the feature's own screens; until then the entry does nothing.
}

} // namespace vk
