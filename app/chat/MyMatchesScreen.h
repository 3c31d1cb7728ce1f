// The "Mine Matcher" screen: the member's matches as a grid of round pictures with unread badges.
#pragma once

#include "app/chat/MatchPicture.h"
#include "app/shell/ScreenKit.h"
#include "platform/core/Signal.h"
#include "platform/ui/Geometry.h"

#include <QList>
#include <QString>

namespace vk {

class Button;
class Navigator;
class OwnProfile;
class RunLoop;
class ScrollView;
class View;
struct MemberLists;

class MyMatchesScreen final
{
public:
    // The unread badge of a cell.
    static constexpr int kBadgeTag = 100001;

    MyMatchesScreen(ScreenKit screen, RunLoop &loop, Navigator &navigator, const MemberLists &member,
        MatchPicture pictures)
        : m_screen(screen)
        , m_loop(loop)
        , m_navigator(navigator)
        , m_member(member)
        , m_pictures(std::move(pictures))
    {
    }
    // The member's own profile, which closing the screen returns to while it is open. It is made after
    // the match list, so the composition root hands it in once it exists.
    void setOwnProfile(const OwnProfile &profile) { m_ownProfile = &profile; }

    // The member tapped the cell of a match.
    Signal<const QString &> matchChosen;
    // The member long-pressed the cell of a match (its index in myMatches).
    Signal<const QString &, int> deleteAsked;
    // The grid shows a match with unread messages.
    Signal<> showsUnread;

    [[nodiscard]] const Ref<View> &myMatchesView() const { return m_myMatchesView; }
    // The cell of a match in the grid, or none.
    [[nodiscard]] Ref<Button> cell(const QString &matchID) const;

    // The grid's left margin and cells per row for a screen height.
    struct Columns
    {
        double margin;
        int perRow;
    };
    [[nodiscard]] static Columns columnsFor(double screenWidth, double screenHeight);

    // Slides the screen up (nothing when it is up already).
    void gotoMyMatches();
    void populateMatches();
    // Shows a cell's unread badge with a spring pop.
    void popBadge(const QString &matchID);
    // Hides a cell's unread badge.
    void hideBadge(const QString &matchID);
    void closeMyMatchesView();
    // A chat slides in over the grid: the grid slides out to the left, and back when the chat goes.
    void slideAside();
    void slideBack();

private:
    // Completions of its own requests, loads and timers.
    void clearMyMatchesView();

    struct Cell
    {
        QString matchID;
        Ref<Button> button;
    };
    void buildScreen();
    [[nodiscard]] Ref<Button> makeCell(int index, const QRectF &frame);

    ScreenKit m_screen;
    RunLoop &m_loop;
    Navigator &m_navigator;
    const MemberLists &m_member;
    MatchPicture m_pictures;
    const OwnProfile *m_ownProfile = nullptr;
    Ref<View> m_myMatchesView;
    Ref<ScrollView> m_matchesView;
    QList<Cell> m_cells;
};

} // namespace vk
