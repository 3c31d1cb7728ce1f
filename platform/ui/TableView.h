// A vertically scrolling list of rows in sections, with headers, a section index and pull to refresh.
#pragma once

#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"

#include <QHash>
#include <QStringList>
#include <optional>

namespace vk {

class ActivityIndicator;

// Sections and rows are zero-based. Equality compares both members.
struct IndexPath
{
    int section = 0;
    int row = 0;
    bool operator==(const IndexPath &) const = default;
};

// The layout comes from the data source callbacks only when reloadData runs. Offset changes then
// keep the visible cells in step.
class TableView final : public ScrollView
{
public:
    enum class Style { Plain, Grouped };

    static Ref<TableView> create(const QRectF &frame = {}, Style style = Style::Plain);

    [[nodiscard]] const char *typeName() const override { return "TableView"; }
    [[nodiscard]] Style style() const { return m_style; }

    // Data source and delegate.
    std::function<int()> numberOfSections;
    // Negative counts are treated as 0.
    std::function<int(int section)> numberOfRows;
    // A null result leaves that row without a cell. Cells may come from dequeueReusableCell.
    std::function<Ref<TableViewCell>(TableView &, const IndexPath &)> cellForRow;
    // When set, this replaces rowHeight for each row at the next reloadData.
    std::function<double(const IndexPath &)> heightForRow;
    std::function<QString(int section)> titleForHeader;
    std::function<QStringList()> sectionIndexTitles;
    std::function<int(const QString &title, int index)> sectionForIndexTitle;
    // This is called when the finger lifts over the same row it pressed.
    std::function<void(TableView &, const IndexPath &)> didSelectRow;

    [[nodiscard]] double rowHeight() const { return m_rowHeight; }
    // The new height takes effect at the next reloadData.
    void setRowHeight(double height) { m_rowHeight = height; }
    // The index colors are applied when the index strip is rebuilt.
    void setSectionIndexColor(const QColor &color) { m_indexColor = color; }
    void setSectionIndexBackgroundColor(const QColor &color) { m_indexBackground = color; }
    void setSeparatorColor(const QColor &color) { m_separatorColor = color; }

    // Asks the data source again and redraws the visible rows.
    void reloadData();
    // Returns null when no pooled cell has that identifier.
    [[nodiscard]] Ref<TableViewCell> dequeueReusableCell(const QString &identifier);
    [[nodiscard]] Ref<TableViewCell> visibleCell(const IndexPath &path) const;
    [[nodiscard]] std::vector<Ref<TableViewCell>> visibleCells() const;
    // The rect is in content coordinates. It is null for an invalid path.
    [[nodiscard]] QRectF rectForRow(const IndexPath &path) const;
    // Returns nullopt for headers and for points past the last row.
    [[nodiscard]] std::optional<IndexPath> indexPathForRowAt(const QPointF &contentPoint) const;
    void scrollToRow(const IndexPath &path, bool animated);
    void scrollToSection(int section, bool animated);
    void selectRow(const IndexPath &path);
    void deselectRow(const IndexPath &path);
    // Counts come from the last layout, so they are 0 before reloadData.
    [[nodiscard]] int sectionCount() const { return int(m_sections.size()); }
    [[nodiscard]] int rowCount(int section) const;

    // Pull to refresh: pulling the list down past the spinner starts a refresh.
    void setRefreshAction(std::function<void()> onRefresh);
    // This undoes the extra inset added when the refresh began.
    void endRefreshing();
    [[nodiscard]] bool isRefreshing() const { return m_refreshing; }

    // This checks for a refresh pull before running the base drag end.
    void endDrag(const QPointF &rootPoint, double time) override;

protected:
    void contentOffsetChanged() override;
    void layoutSubviews() override;

private:
    explicit TableView(Style style);

    // rowY holds ascending content y values, and rowHeights runs parallel to it.
    struct SectionLayout
    {
        double headerY = 0;
        double headerHeight = 0;
        QString title;
        std::vector<double> rowY;
        std::vector<double> rowHeights;
    };
    void computeLayout();
    void layoutVisibleRows();
    void layoutIndex();
    void handleTap(const QPointF &contentPoint);
    void jumpToIndexAt(const QPointF &indexPoint);

    Style m_style;
    double m_rowHeight = 44;
    std::vector<SectionLayout> m_sections;
    QHash<quint64, IndexPath> m_cellPaths; // visible cell id → row
    // Each path appears at most once, paired with the cell shown for it.
    std::vector<std::pair<IndexPath, Ref<TableViewCell>>> m_visible;
    // Off-screen cells are kept here under their reuse identifier until they are dequeued.
    QHash<QString, std::vector<Ref<TableViewCell>>> m_reusePool;
    std::vector<Ref<Label>> m_headers;
    QStringList m_indexTitles;
    // Null while there are no index titles.
    Ref<View> m_indexView;
    QColor m_indexColor = QColor(0x00, 0x7a, 0xff);
    QColor m_indexBackground = Qt::transparent;
    QColor m_separatorColor = QColor(0xc8, 0xc7, 0xcc);
    std::function<void()> m_onRefresh;
    // Null until setRefreshAction is called.
    Ref<ActivityIndicator> m_refreshSpinner;
    bool m_refreshing = false;
    // Set when a touch begins on a row, and cleared when it ends or is cancelled.
    std::optional<IndexPath> m_pressed;
};

} // namespace vk
