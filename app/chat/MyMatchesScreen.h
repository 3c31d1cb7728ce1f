// The "Mine Matcher" screen: the member's matches as a grid of round pictures with unread badges.
#pragma once

#include "platform/ui/Geometry.h"

#include <QList>
#include <QString>

namespace vk {

class Button;
class ScrollView;
class View;
class ViewController;

class MyMatchesScreen final
{
public:
    // The unread badge of a cell.
    static constexpr int kBadgeTag = 100001;

    explicit MyMatchesScreen(ViewController &vc)
        : m_vc(vc)
    {
    }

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

    ViewController &m_vc;
    Ref<View> m_myMatchesView;
    Ref<ScrollView> m_matchesView;
    QList<Cell> m_cells;
};

} // namespace vk
