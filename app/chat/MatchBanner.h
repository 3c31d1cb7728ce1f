// The new-match banner: announces the matches the poll found, one banner at a time.
#pragma once

#include "platform/ui/Geometry.h"

namespace vk {

class View;
class ViewController;

class MatchBanner final
{
public:
    explicit MatchBanner(ViewController &vc)
        : m_vc(vc)
    {
    }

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

    ViewController &m_vc;
    Ref<View> m_newMatchesView;
    int m_newMatchesCounter = 0;
};

} // namespace vk
