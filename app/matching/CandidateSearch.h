// The candidate search: search preferences, the user list and the on-phone filter.
#pragma once

namespace vk {

class Button;
class ViewController;

class CandidateSearch final
{
public:
    explicit CandidateSearch(ViewController &vc)
        : m_vc(vc)
    {
    }

    // Downloads the full user list.
    void getAllUsersFromDB();
    // Loads the search preferences with their defaults.
    void getSearchPreferences();
    // Restores the liked and disliked members.
    void setUpLikesDislikes();
    // "SØK" on the match-profile screen: the checks before a search.
    void startSearch(Button &sender);
    // Shows the searching screen and starts the search.
    void showLoadingScreen();

private:
    ViewController &m_vc;
};

} // namespace vk
