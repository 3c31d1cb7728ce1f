// The member's own VakoMatch profile screen.
#pragma once

namespace vk {

class ViewController;

class OwnProfile final {
public:
    explicit OwnProfile(ViewController &vc) : m_vc(vc) { }

    // Opens the own profile screen.
    void gotoProfile();

private:
    [[maybe_unused]] ViewController &m_vc;
};

} // namespace vk
