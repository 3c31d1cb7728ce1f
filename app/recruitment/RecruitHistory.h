// The recruits' history and rewards.
#pragma once

namespace vk {

class ViewController;

class RecruitHistory final {
public:
    explicit RecruitHistory(ViewController &vc) : m_vc(vc) { }

    // Checks for new recruits.
    void getRecruitments();
    // Opens the recruitment history.
    void gotoVerveOversikt();

private:
    [[maybe_unused]] ViewController &m_vc;
};

} // namespace vk
