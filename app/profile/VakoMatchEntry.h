// Entering VakoMatch, switching the match profile on and off, and sending it to the match service.
#pragma once

#include "app/model/Records.h"
#include "platform/ui/Geometry.h"

#include <QString>
#include <memory>
#include <optional>

namespace vk {

class ImageView;
class ProfileWizard;
class View;
class ViewController;

class VakoMatchEntry final
{
public:
    explicit VakoMatchEntry(ViewController &vc);
    ~VakoMatchEntry();

    // The set-up wizard that creates and edits the profile.
    [[nodiscard]] ProfileWizard &wizard() const { return *m_wizard; }

    // The own-picture check: false when the address is absent, the member site's placeholder (its live base
    // address, with or without one trailing "/"), or names no picture file within its first 1000 characters.
    [[nodiscard]] static bool hasOwnPicture(const QString &profilePic, const QString &liveBase);

    // Opens the VakoMatch section: offers activation, leads a member without a picture into editing, or
    // searches.
    void gotoHeart();
    // Switches the profile on with default search preferences and sends it.
    void setHasProfile();
    // Archives the member record and sends the profile to the match service. `previous` is the profile the
    // service had before this change: when the service refuses the change, the member is told and the
    // previous nickname, age and info text are put back.
    void updateProfile(const std::optional<MyUser> &previous = std::nullopt);
    // Asks whether to edit the profile.
    void startEditProfile();
    // Opens the profile for editing at the wizard's step 2.
    void doEditProfile();
    // Deactivates the member's VakoMatch profile.
    void doDeactivateAccount();

    // The picture inside the profile-picture circle of the wizard's step 2; none while step 2 does not exist.
    [[nodiscard]] ImageView *setUpProfilePicHolder() const;

private:
    void showSectionSelected();
    void restoreRefusedProfile(const MyUser &previous);

    ViewController &m_vc;
    std::unique_ptr<ProfileWizard> m_wizard;
};

} // namespace vk
