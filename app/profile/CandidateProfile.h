// A candidate's full profile and reporting.
#pragma once

namespace vk {

class ViewController;

class CandidateProfile final {
public:
    explicit CandidateProfile(ViewController &vc) : m_vc(vc) { }

    // Reports the member whose profile is open.
    void reportUser();

private:
    [[maybe_unused]] ViewController &m_vc;
};

} // namespace vk
