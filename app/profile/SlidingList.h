// A full-screen list that slides up from below the screen, with a title bar and a close button:
// the shape the cohort and school pickers share.
#pragma once

#include "app/shell/ScreenKit.h"
#include "platform/ui/Geometry.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace vk {

class Button;
class TableView;
class View;

class SlidingList final
{
public:
    // `viewName` and `tableName` are the controller fields that hold the view and its list.
    SlidingList(ScreenKit screen, QString viewName, QString tableName);

    [[nodiscard]] const Ref<View> &view() const { return m_view; }
    [[nodiscard]] const Ref<TableView> &table() const { return m_table; }

    // Builds the view just below the screen, on top of the main view; the close button calls onClose.
    void build(const QString &title, std::function<void(Button *)> onClose);
    // Slides the view up and adds the list of `rows` below the bar, tagged `tag`, the row `current` marked
    // as the choice now (-1: none); a touched row calls onChoose with its index.
    void show(int tag, QStringList rows, int current, std::function<void(int row)> onChoose);
    // Slides the view below the screen and removes it when the slide ends.
    void close(Button *sender);
    // Removes the view at once.
    void clear();

private:
    ScreenKit m_screen;
    QString m_viewName;
    QString m_tableName;
    Ref<View> m_view;
    Ref<TableView> m_table;
    QStringList m_rows;
};

} // namespace vk
