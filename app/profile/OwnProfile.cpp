// The member's own VakoMatch profile screen.
#include "app/profile/OwnProfile.h"

#include "app/core/ViewController.h"

namespace vk {

void OwnProfile::gotoProfile()
{
    // Comes with the feature's own screens; until then the entry does nothing.
}

void OwnProfile::refreshProfilePicture()
{
    // Comes with the match-profile screen; until then there is nothing to refresh.
}

} // namespace vk
