// A full-screen list sliding up from below the screen.
#include "app/profile/SlidingList.h"

#include "app/model/ScreenState.h"
#include "app/shell/Fonts.h"
#include "app/shell/Palette.h"
#include "app/shell/Toolkit.h"
#include "platform/animation/Animator.h"
#include "platform/ui/TableView.h"

namespace vk {

namespace {
// The list starts this far down, below the title bar, and fills the rest of the screen: on a
// screen 568 high, the table is 568 − 70 = 498 high.
constexpr double kBarHeight = 70;
constexpr double kRowHeight = 40;
// Both the slide up in show() and the slide down in close() take this long.
constexpr double kSlideSeconds = 0.3;
const QColor kSeparator(0xc8, 0xc7, 0xcc);
} // namespace

SlidingList::SlidingList(ScreenKit screen, QString viewName, QString tableName)
    : m_screen(screen)
    , m_viewName(std::move(viewName))
    , m_tableName(std::move(tableName))
{
}

// The view is created one screen height down, at y = H, so it starts just below the screen; show()
// slides it up to y = 0 and close() slides it back to y = H.
void SlidingList::build(const QString &title, std::function<void(Button *)> onClose)
{
    // Clearing first means a second build never leaves the earlier view attached to the root.
    clear();
    Toolkit &kit = m_screen.kit;
    const double W = m_screen.screen.screenWidth;
    const double H = m_screen.screen.screenHeight;

    m_view = View::create(QRectF(0, H, W, H));
    m_view->setName(m_viewName);
    auto background = ImageView::create(kit.image(QStringLiteral("mainback.png")), QRectF(0, 0, W, H));
    m_view->addSubview(background);
    auto bar = kit.generateTopBar(title);
    m_view->addSubview(bar);
    const QSizeF closeSize = kit.halfSize(QStringLiteral("closebutton.png"));
    // The button's x is W − width + 10, so it runs 10 points past the right edge: with W = 320 and
    // a width of 44, x = 286 and the right edge is at 330.
    auto close
        = kit.halfSizeImageButton(QStringLiteral("closebutton.png"), QPointF(W - closeSize.width() + 10, 5));
    close->setName(m_viewName + QStringLiteral("CloseButton"));
    close->addTarget(ControlEvent::TouchDown, [&kit](Control &b) { kit.buttonReleaseAnim(b.ref()); });
    // onClose is moved into the handler, so build() must run again to change what the close button
    // does.
    close->addTarget(ControlEvent::TouchUpInside,
        [onClose = std::move(onClose)](Control &b) { onClose(static_cast<Button *>(&b)); });
    bar->addSubview(close);
    m_screen.root->addSubview(m_view);
}

// build() must have run first: without a view the call returns at once, and the rows and onChoose
// are dropped.
void SlidingList::show(int tag, QStringList rows, int current, std::function<void(int row)> onChoose)
{
    if (!m_view)
        return;
    m_rows = std::move(rows);
    m_screen.kit.animator().animate(kSlideSeconds, [&](AnimationChanges &c) { c.setY(m_view, 0); });

    const double W = m_screen.screen.screenWidth;
    const double H = m_screen.screen.screenHeight;
    // Each show() builds a new table, so the earlier one is taken out of the view before its
    // replacement goes in.
    if (m_table)
        m_table->removeFromSuperview();
    m_table = TableView::create(QRectF(0, kBarHeight, W, H - kBarHeight));
    m_table->setName(m_tableName);
    m_table->setTag(tag);
    m_table->setBackgroundColor(Qt::transparent);
    m_table->setRowHeight(kRowHeight);
    m_table->numberOfSections = [] { return 1; };
    // The count is read from m_rows each time it is asked for, so it follows the rows stored at
    // the top of show().
    m_table->numberOfRows = [this](int) { return int(m_rows.size()); };
    // current is captured by value, so only that row gets the tick and the heavier font; -1
    // matches no row.
    m_table->cellForRow = [this, current](TableView &table, const IndexPath &path) {
        Ref<TableViewCell> cell = table.dequeueReusableCell(QStringLiteral("entry"));
        if (!cell)
            cell = TableViewCell::create(QStringLiteral("entry"));
        cell->setBackgroundColor(Qt::transparent);
        const bool chosen = path.row == current;
        cell->textLabel()->setText(m_rows.value(path.row));
        cell->textLabel()->setFont(chosen ? fonts::ubuntu(14) : fonts::ubuntuLight(14));
        // The choice is marked by the tick and a heavier weight; the blue would not read at this size on the
        // screen's light grey.
        cell->textLabel()->setTextColor(palette::darkGrey());
        cell->setAccessoryType(chosen ? TableViewCell::Accessory::Checkmark : TableViewCell::Accessory::None);
        // A hairline under every row, so the rows read apart on the light background.
        auto line = View::create(QRectF(15, kRowHeight - 1, table.frame().width() - 15, 1));
        line->setBackgroundColor(kSeparator);
        line->setUserInteractionEnabled(false);
        cell->contentView()->addSubview(line);
        return cell;
    };
    m_table->didSelectRow
        = [onChoose = std::move(onChoose)](TableView &, const IndexPath &path) { onChoose(path.row); };
    m_view->addSubview(m_table);
    // The reload comes after the table joins the view, so cellForRow runs with the rows of this
    // call.
    m_table->reloadData();
}

// The sender gets its release animation even when there is no view left to close.
void SlidingList::close(Button *sender)
{
    if (sender)
        m_screen.kit.buttonReleaseAnim(sender->ref());
    if (!m_view)
        return;
    // The view is held in a local so the completion can check that m_view still points to this
    // same view.
    const Ref<View> view = m_view;
    m_screen.kit.animator().animate(
        kSlideSeconds, [&](AnimationChanges &c) { c.setY(view, m_screen.screen.screenHeight); },
        [this, weak = WeakRef<View>(view)](bool) {
            // A picker opened again meanwhile has replaced this one; only the closed one goes.
            if (weak.lock() && weak.lock() == m_view)
                clear();
        });
}

// Afterwards view() and table() return empty references, and show() does nothing until build()
// runs again.
void SlidingList::clear()
{
    if (!m_view)
        return;
    // A running slide is stopped before the view is detached.
    m_screen.kit.animator().removeAllAnimations(*m_view);
    m_view->removeFromSuperview();
    m_view.reset();
    m_table.reset();
}

} // namespace vk
