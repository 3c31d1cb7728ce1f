// The match screen of a mutual like, and recording the match at the match service.
#pragma once

#include "app/model/Records.h"
#include "platform/ui/Geometry.h"

namespace vk {

class View;
class ViewController;

class MatchScreen final
{
public:
    explicit MatchScreen(ViewController &vc)
        : m_vc(vc)
    {
    }

    // Builds the screen for the matched member, pushes "Ny match!" to them and slides the screen up.
    void showMatchScreen(const VSUser &candidate);
    // Records the match at the match service; its answer updates the match list.
    void updateMatches(const QString &userID);
    // Slides the screen away and removes it.
    void closeMatchView(const Ref<View> &button = {});
    void bringMatchViewToFront();
    // Removes the screen at once (the chat opened from it has slid over it).
    void clearIsMatchView();

private:
    // Completions of its own requests, loads and timers.
    // Reads an add-match answer: one field names an existing match, five or more a new one.
    void addMatchSuccess(const QString &answer);

    ViewController &m_vc;
    Ref<View> m_matchView;
};

} // namespace vk
