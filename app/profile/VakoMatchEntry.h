// Entering VakoMatch, the profile wizard, editing and deactivation.
#pragma once

#include "platform/ui/Geometry.h"

namespace vk {

class ImageView;
class View;
class ViewController;

class VakoMatchEntry final
{
public:
    explicit VakoMatchEntry(ViewController &vc)
        : m_vc(vc)
    {
    }

    // The VakoMatch section's view; none until the section is built.
    [[nodiscard]] const Ref<View> &heartView() const { return m_heartView; }

    // Marks that the member has a VakoMatch profile.
    void setHasProfile();
    // Opens the VakoMatch section.
    void gotoHeart();
    // Opens the profile for editing.
    void doEditProfile();
    // Deactivates the member's VakoMatch profile.
    void doDeactivateAccount();

    // The picture inside the profile-picture circle of the wizard's step 2; none while step 2 does not exist.
    [[nodiscard]] ImageView *setUpProfilePicHolder() const;

private:
    [[maybe_unused]] ViewController &m_vc;
    Ref<View> m_heartView;
};

} // namespace vk
