// The candidate search: search preferences, the user list and the on-phone filter.
#pragma once

namespace vk {

class ViewController;

class CandidateSearch final {
public:
    explicit CandidateSearch(ViewController &vc) : m_vc(vc) { }

    // Downloads the full user list.
    void getAllUsersFromDB();
    // Loads the search preferences with their defaults.
    void getSearchPreferences();
    // Restores the liked and disliked members.
    void setUpLikesDislikes();

private:
    ViewController &m_vc;
};

} // namespace vk
