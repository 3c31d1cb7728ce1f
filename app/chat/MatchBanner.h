// The new-match banner: announces the matches the poll found, one banner at a time.
#pragma once

#include "app/chat/MatchPicture.h"
#include "app/shell/ScreenKit.h"
#include "platform/core/Signal.h"
#include "platform/ui/Geometry.h"

namespace vk {

class RunLoop;
class View;
struct MemberLists;

class MatchBanner final
{
public:
    MatchBanner(ScreenKit screen, MemberLists &member, RunLoop &loop, MatchPicture pictures)
        : m_screen(screen)
        , m_member(member)
        , m_loop(loop)
        , m_pictures(std::move(pictures))
    {
    }

    // The member tapped the banner: "Mine Matcher" should open.
    Signal<> tapped;

    // The index of the next match to announce; 0 when no run is going on.
    [[nodiscard]] int newMatchesCounter() const { return m_newMatchesCounter; }
    [[nodiscard]] bool isRunning() const { return m_newMatchesCounter != 0; }

    // Starts a run over newMatchesArray from its first match.
    void startRun();
    // Shows the banner of newMatchesArray[newMatchesCounter].
    void notifyOfNewMatches();

private:
    // Completions of its own requests, loads and timers.
    // Slides the banner away; then the next banner, or the end of the run.
    void animateNewMatchesViewOut();

    ScreenKit m_screen;
    MemberLists &m_member;
    RunLoop &m_loop;
    MatchPicture m_pictures;
    Ref<View> m_newMatchesView;
    int m_newMatchesCounter = 0;
};

} // namespace vk
