// The member's own VakoMatch profile screen.
#pragma once

namespace vk {

class ViewController;

class OwnProfile final
{
public:
    explicit OwnProfile(ViewController &vc)
        : m_vc(vc)
    {
    }

    // Opens the own profile screen.
    void gotoProfile();
    // Shows the member's current profile picture in the match-profile screen's header, when it is shown.
    void refreshProfilePicture();

private:
    [[maybe_unused]] ViewController &m_vc;
};

} // namespace vk
