// Entering VakoMatch, the profile wizard, editing and deactivation.
#include "app/profile/VakoMatchEntry.h"

#include "app/core/ViewController.h"

namespace vk {

void VakoMatchEntry::setHasProfile()
{
    // Comes with the feature's own screens; until then the entry does nothing.
}

void VakoMatchEntry::gotoHeart()
{
    // Comes with the feature's own screens; until then the entry does nothing.
}

void VakoMatchEntry::doEditProfile()
{
    // Comes with the feature's own screens; until then the entry does nothing.
}

ImageView *VakoMatchEntry::setUpProfilePicHolder() const
{
    return nullptr;
}

void VakoMatchEntry::doDeactivateAccount()
{
    // Comes with the feature's own screens; until then the entry does nothing.
}

} // namespace vk
