// Tables: row layout from the data source, cell reuse for the visible range, taps, index and refresh.
#include "platform/ui/TableView.h"

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Touch.h"

#include <algorithm>

namespace vk {

namespace {
// These are the width of the index strip, the pull distance that triggers a refresh, and the
// height of a titled header.
constexpr double kIndexWidth = 16;
constexpr double kRefreshHeight = 60;
constexpr double kPlainHeaderHeight = 22;
} // namespace

TableView::TableView(Style style)
    : m_style(style)
{
    // Always bouncing lets a short list still be pulled down for refresh.
    setBackgroundColor(style == Style::Grouped ? QColor(0xef, 0xef, 0xf4) : QColor(Qt::white));
    setAlwaysBounceVertical(true);
    // Taps on rows: a row is chosen when the finger lifts without having scrolled the list.
    onTouchesBegan = [this](const Touch &touch) {
        // The table's local coordinates are content coordinates because the bounds origin is the
        // offset. A press on a visible row highlights its cell.
        m_pressed = indexPathForRowAt(touch.location(*this));
        if (m_pressed) {
            if (auto cell = visibleCell(*m_pressed))
                cell->setHighlighted(true);
        }
    };
    // A cancel removes the highlight and forgets the press, so no selection follows.
    onTouchesCancelled = [this](const Touch &) {
        if (m_pressed) {
            if (auto cell = visibleCell(*m_pressed))
                cell->setHighlighted(false);
        }
        m_pressed.reset();
    };
    onTouchesEnded = [this](const Touch &touch) { handleTap(touch.location(*this)); };
}

Ref<TableView> TableView::create(const QRectF &frame, Style style)
{
    Ref<TableView> table(new TableView(style));
    table->setFrame(frame);
    return table;
}

int TableView::rowCount(int section) const
{
    // The count comes from the last layout, not the data source, and is 0 before any layout or for
    // a bad section.
    return section >= 0 && section < int(m_sections.size()) ? int(m_sections[size_t(section)].rowY.size())
                                                            : 0;
}

void TableView::computeLayout()
{
    m_sections.clear();
    // Without numberOfSections there is one section. Without numberOfRows every section is empty.
    const int sections = numberOfSections ? numberOfSections() : 1;
    double y = 0;
    for (int s = 0; s < sections; ++s) {
        SectionLayout layout;
        layout.title = titleForHeader ? titleForHeader(s) : QString();
        layout.headerY = y;
        // A titled header is 22 high, an untitled one 18 in grouped style or 0 in plain. Example:
        // a plain titled section with 3 rows of 44 has its rows at 22, 66 and 110, and the next
        // section starts at 154.
        layout.headerHeight
            = layout.title.isEmpty() ? (m_style == Style::Grouped ? 18 : 0) : kPlainHeaderHeight;
        y += layout.headerHeight;
        const int rows = numberOfRows ? std::max(0, numberOfRows(s)) : 0;
        for (int r = 0; r < rows; ++r) {
            const double h = heightForRow ? heightForRow({ s, r }) : m_rowHeight;
            layout.rowY.push_back(y);
            layout.rowHeights.push_back(h);
            y += h;
        }
        m_sections.push_back(std::move(layout));
    }
    // The content is as wide as the frame and as tall as all headers and rows together.
    setContentSize(QSizeF(frame().width(), y));
}

void TableView::reloadData()
{
    // Every visible cell returns to the pool under its reuse identifier, so cellForRow can dequeue
    // it again.
    for (auto &[path, cell] : m_visible) {
        cell->removeFromSuperview();
        m_reusePool[cell->reuseIdentifier()].push_back(cell);
    }
    m_visible.clear();
    for (auto &header : m_headers)
        header->removeFromSuperview();
    m_headers.clear();
    computeLayout();
    // A shorter layout can leave the offset out of range. It is pulled back unless a drag is in
    // progress, so an overscroll under the finger is not disturbed.
    const QPointF clamped = clampedOffset(contentOffset());
    if (clamped != contentOffset() && !isDragging())
        setBoundsOrigin(clamped);

    for (int s = 0; s < int(m_sections.size()); ++s) {
        const auto &section = m_sections[size_t(s)];
        if (section.title.isEmpty())
            continue;
        // Only titled sections get a header label. The leading spaces indent its text.
        auto header = Label::create(QRectF(0, section.headerY, frame().width(), section.headerHeight),
            QStringLiteral("  ") + section.title);
        header->setBackgroundColor(QColor(0xf7, 0xf7, 0xf7));
        header->setFont(Font::boldSystem(14));
        header->setTextColor(QColor(0x33, 0x33, 0x33));
        addSubview(header);
        m_headers.push_back(header);
    }
    m_indexTitles = sectionIndexTitles ? sectionIndexTitles() : QStringList();
    layoutVisibleRows();
    layoutIndex();
}

Ref<TableViewCell> TableView::dequeueReusableCell(const QString &identifier)
{
    auto it = m_reusePool.find(identifier);
    // A missing or empty pool returns null. A reused cell gets prepareForReuse before it is handed
    // out.
    if (it == m_reusePool.end() || it->empty())
        return nullptr;
    Ref<TableViewCell> cell = it->back();
    it->pop_back();
    cell->prepareForReuse();
    return cell;
}

QRectF TableView::rectForRow(const IndexPath &path) const
{
    // Out-of-range paths give a null rect, which the callers here test with isNull.
    if (path.section < 0 || path.section >= int(m_sections.size()))
        return {};
    const auto &section = m_sections[size_t(path.section)];
    if (path.row < 0 || path.row >= int(section.rowY.size()))
        return {};
    return { 0, section.rowY[size_t(path.row)], frame().width(), section.rowHeights[size_t(path.row)] };
}

std::optional<IndexPath> TableView::indexPathForRowAt(const QPointF &contentPoint) const
{
    for (int s = 0; s < int(m_sections.size()); ++s) {
        const auto &section = m_sections[size_t(s)];
        // rowY is ascending, so the row before upper_bound is the only candidate. The height check
        // rejects points in the following header area. Example: rows at 22 and 66 with height 44:
        // y = 70 gives row 1.
        auto it = std::upper_bound(section.rowY.begin(), section.rowY.end(), contentPoint.y());
        if (it == section.rowY.begin())
            continue;
        const int row = int(it - section.rowY.begin()) - 1;
        if (contentPoint.y() < section.rowY[size_t(row)] + section.rowHeights[size_t(row)])
            return IndexPath { s, row };
    }
    return std::nullopt;
}

Ref<TableViewCell> TableView::visibleCell(const IndexPath &path) const
{
    // This is a linear search. A path appears at most once because layout skips rows that already
    // have a cell.
    for (const auto &[p, cell] : m_visible) {
        if (p == path)
            return cell;
    }
    return nullptr;
}

std::vector<Ref<TableViewCell>> TableView::visibleCells() const
{
    std::vector<Ref<TableViewCell>> cells;
    for (const auto &entry : m_visible)
        cells.push_back(entry.second);
    return cells;
}

void TableView::layoutVisibleRows()
{
    if (!cellForRow)
        return;
    // Cells are kept for half a frame above and half below the view. Example: offset 100 and
    // height 600 give the span −200 to 1000.
    const double top = contentOffset().y() - frame().height() * 0.5;
    const double bottom = contentOffset().y() + frame().height() * 1.5;
    // Rows that scrolled away go back to the pool.
    std::erase_if(m_visible, [&](auto &entry) {
        const QRectF r = rectForRow(entry.first);
        if (r.isNull() || r.bottom() < top || r.top() > bottom) {
            entry.second->removeFromSuperview();
            m_reusePool[entry.second->reuseIdentifier()].push_back(entry.second);
            return true;
        }
        return false;
    });
    for (int s = 0; s < int(m_sections.size()); ++s) {
        const auto &section = m_sections[size_t(s)];
        for (int r = 0; r < int(section.rowY.size()); ++r) {
            const double y = section.rowY[size_t(r)];
            const double h = section.rowHeights[size_t(r)];
            // Rows that already have a cell are skipped. A null result from cellForRow leaves the
            // row empty.
            if (y + h < top || y > bottom || visibleCell({ s, r }))
                continue;
            Ref<TableViewCell> cell = cellForRow(*this, { s, r });
            if (!cell)
                continue;
            // The cell width leaves room for the index strip when there are titles.
            cell->setFrame(QRectF(0, y, frame().width() - (m_indexTitles.isEmpty() ? 0 : kIndexWidth), h));
            // Index 0 puts cells beneath the headers, the spinner and the index.
            insertSubview(cell, 0);
            m_visible.emplace_back(IndexPath { s, r }, cell);
        }
    }
    if (m_indexView)
        bringSubviewToFront(m_indexView.get());
}

void TableView::layoutIndex()
{
    // With no titles the index strip is removed and released.
    if (m_indexTitles.isEmpty()) {
        if (m_indexView)
            m_indexView->removeFromSuperview();
        m_indexView.reset();
        return;
    }
    if (!m_indexView) {
        m_indexView = View::create();
        m_indexView->setName(QStringLiteral("sectionIndex"));
        m_indexView->onTouchesBegan = [this](const Touch &t) { jumpToIndexAt(t.location(*m_indexView)); };
        m_indexView->onTouchesMoved = [this](const Touch &t) { jumpToIndexAt(t.location(*m_indexView)); };
        m_indexView->onTouchesEnded = [](const Touch &) {};
    }
    // A copy is iterated because removing a child changes the subview list.
    for (const auto &child : std::vector(m_indexView->subviews()))
        child->removeFromSuperview();
    const double height = frame().height();
    // Placing the strip at the content offset keeps it still on screen. contentOffsetChanged keeps
    // it there as the list scrolls.
    m_indexView->setFrame(QRectF(frame().width() - kIndexWidth, contentOffset().y(), kIndexWidth, height));
    m_indexView->setBackgroundColor(m_indexBackground);
    // Each title gets at most 14 points, less if they don't fit, and the titles are centred
    // vertically. Example: height 600 with 26 titles gives step 14 and start (600 − 364) / 2 =
    // 118.
    const double step = std::min(14.0, height / std::max<qsizetype>(1, m_indexTitles.size()));
    const double startY = (height - step * double(m_indexTitles.size())) / 2;
    for (int i = 0; i < m_indexTitles.size(); ++i) {
        auto label = Label::create(QRectF(0, startY + i * step, kIndexWidth, step), m_indexTitles[i]);
        label->setFont(Font::boldSystem(11));
        label->setTextColor(m_indexColor);
        label->setAlignment(TextAlignment::Center);
        m_indexView->addSubview(label);
    }
    addSubview(m_indexView);
}

void TableView::jumpToIndexAt(const QPointF &indexPoint)
{
    if (m_indexTitles.isEmpty())
        return;
    const double height = frame().height();
    const double step = std::min(14.0, height / double(m_indexTitles.size()));
    const double startY = (height - step * double(m_indexTitles.size())) / 2;
    // The same geometry as layoutIndex maps the point to a title. Clamping makes a touch above or
    // below pick the first or last. Example: y = 150 gives (150 − 118) / 14 ≈ 2.3, so index 2.
    const int i = std::clamp(int((indexPoint.y() - startY) / step), 0, int(m_indexTitles.size()) - 1);
    // Without sectionForIndexTitle, title i jumps to section i.
    const int section = sectionForIndexTitle ? sectionForIndexTitle(m_indexTitles[i], i) : i;
    scrollToSection(section, false);
}

void TableView::scrollToSection(int section, bool animated)
{
    if (section < 0 || section >= int(m_sections.size()))
        return;
    // The header top goes to the top of the view. Clamping stops the last sections from scrolling
    // past the end.
    setContentOffset(clampedOffset({ 0, m_sections[size_t(section)].headerY }), animated);
}

void TableView::scrollToRow(const IndexPath &path, bool animated)
{
    const QRectF r = rectForRow(path);
    if (!r.isNull())
        setContentOffset(clampedOffset({ 0, r.top() }), animated);
}

void TableView::selectRow(const IndexPath &path)
{
    if (auto cell = visibleCell(path))
        cell->setHighlighted(true);
}

void TableView::deselectRow(const IndexPath &path)
{
    if (auto cell = visibleCell(path))
        cell->setHighlighted(false);
}

void TableView::handleTap(const QPointF &contentPoint)
{
    // The press is cleared first. Its cell loses the highlight either way, and selection happens
    // only if the finger lifts over the pressed row.
    const auto pressed = m_pressed;
    m_pressed.reset();
    if (!pressed)
        return;
    const auto released = indexPathForRowAt(contentPoint);
    if (auto cell = visibleCell(*pressed))
        cell->setHighlighted(false);
    if (released && *released == *pressed && didSelectRow)
        didSelectRow(*this, *pressed);
}

void TableView::contentOffsetChanged()
{
    // The rows are laid out again on every offset change.
    layoutVisibleRows();
    if (m_indexView)
        m_indexView->setY(contentOffset().y());
    // The spinner fades in as the list is pulled: 30 points gives alpha 0.5, and 60 or more gives
    // 1. It is left alone while refreshing so it stays fully shown.
    if (m_refreshSpinner && !m_refreshing)
        m_refreshSpinner->setAlpha(
            std::clamp(-(contentOffset().y() + contentInset().top) / kRefreshHeight, 0.0, 1.0));
    // The base call comes last, so onDidScroll sees the new cells.
    ScrollView::contentOffsetChanged();
}

void TableView::layoutSubviews()
{
    // This is skipped while there are no sections, so a table with no loaded layout does not query
    // the data source here.
    if (!m_sections.empty())
        reloadData();
}

void TableView::setRefreshAction(std::function<void()> onRefresh)
{
    m_onRefresh = std::move(onRefresh);
    // The spinner is created once, invisible at alpha 0, and placed above the content's top so it
    // shows only when the list is pulled down.
    if (!m_refreshSpinner) {
        m_refreshSpinner = ActivityIndicator::create(ActivityIndicator::Style::Gray);
        m_refreshSpinner->setName(QStringLiteral("refreshControl"));
        m_refreshSpinner->setHidesWhenStopped(false);
        m_refreshSpinner->setAlpha(0);
        addSubview(m_refreshSpinner);
    }
    m_refreshSpinner->setCenter(QPointF(frame().width() / 2, -kRefreshHeight / 2));
}

void TableView::endDrag(const QPointF &rootPoint, double time)
{
    // The pull is checked before the base endDrag, which animates the offset back. It counts only
    // when the content's top is more than 60 below its resting place.
    const bool pulled
        = m_onRefresh && !m_refreshing && contentOffset().y() + contentInset().top < -kRefreshHeight;
    if (pulled) {
        m_refreshing = true;
        m_refreshSpinner->setAlpha(1);
        m_refreshSpinner->startAnimating();
        EdgeInsets inset = contentInset();
        inset.top += kRefreshHeight;
        // The extra top inset makes the base clamp settle with the spinner still visible.
        setContentInset(inset);
    }
    ScrollView::endDrag(rootPoint, time);
    // The refresh callback runs after the drag has ended and settling has begun.
    if (pulled)
        m_onRefresh();
}

void TableView::endRefreshing()
{
    // Calls made while not refreshing are ignored, so the inset is never reduced twice.
    if (!m_refreshing)
        return;
    m_refreshing = false;
    m_refreshSpinner->stopAnimating();
    m_refreshSpinner->setAlpha(0);
    EdgeInsets inset = contentInset();
    inset.top -= kRefreshHeight;
    setContentInset(inset);
    // With the inset reduced, the offset animates back into the new range, hiding the spinner.
    setContentOffset(clampedOffset(contentOffset()), true);
}

} // namespace vk
