// The match list: the match poll, new-match notices, unread badges and deleting a match.
#pragma once

namespace vk {

class ViewController;

class MatchList final
{
public:
    explicit MatchList(ViewController &vc)
        : m_vc(vc)
    {
    }

    // Fetches the member's matches.
    void getMyMatches();
    // Opens the match list.
    void gotoMyMatches();
    // Deletes the match at `index` of the match list.
    void doDeleteMatch(int index);

private:
    [[maybe_unused]] ViewController &m_vc;
};

} // namespace vk
