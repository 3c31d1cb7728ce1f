// Table rows.
#include "platform/ui/TableViewCell.h"

namespace vk {

// Builds a fixed tree of subviews. The content view holds the two labels and sits beside the
// accessory label, and both are direct subviews of the cell. layoutSubviews returns early until
// m_contentView exists.
TableViewCell::TableViewCell(const QString &reuseIdentifier)
    : m_reuseIdentifier(reuseIdentifier)
{
    setBackgroundColor(Qt::white);
    m_contentView = View::create();
    m_textLabel = Label::create();
    m_textLabel->setFont(Font::system(17));
    m_detailLabel = Label::create();
    m_detailLabel->setFont(Font::system(12));
    m_detailLabel->setTextColor(QColor(0x8e, 0x8e, 0x93));
    m_accessoryView = Label::create();
    m_accessoryView->setAlignment(TextAlignment::Center);
    m_accessoryView->setFont(Font::boldSystem(18));
    m_accessoryView->setTextColor(QColor(0x00, 0x7a, 0xff));
    // The tick is the row's selected state; a disclosure arrow says nothing.
    m_accessoryView->setAccessibilityRole(AccessibleRole::None);
    addSubview(m_contentView);
    m_contentView->addSubview(m_textLabel);
    m_contentView->addSubview(m_detailLabel);
    addSubview(m_accessoryView);
}

Ref<TableViewCell> TableViewCell::create(const QString &reuseIdentifier)
{
    Ref<TableViewCell> cell(new TableViewCell(reuseIdentifier));
    // Gives each new cell a default row size. setFrame runs layoutSubviews when the size changes,
    // which gives the labels and the accessory their first frames.
    cell->setFrame(QRectF(0, 0, 320, 44));
    return cell;
}

void TableViewCell::setAccessoryType(Accessory accessory)
{
    // The stored type drives layoutSubviews: any accessory reserves a 38-point column on the
    // right, and None reserves none.
    m_accessory = accessory;
    switch (accessory) {
    case Accessory::None:
        m_accessoryView->setText({});
        break;
    case Accessory::Checkmark:
        m_accessoryView->setText(QStringLiteral("\u2713"));
        break;
    case Accessory::DisclosureIndicator:
        m_accessoryView->setText(QStringLiteral("\u203a"));
        break;
    }
    // Only the checkmark keeps the tint set in the constructor; every other type, None included,
    // switches to the grey.
    m_accessoryView->setTextColor(
        accessory == Accessory::Checkmark ? QColor(0x00, 0x7a, 0xff) : QColor(0xc7, 0xc7, 0xcc));
    // The row is laid out again because the width of the accessory column depends on the type just
    // stored.
    layoutSubviews();
}

void TableViewCell::setHighlighted(bool highlighted)
{
    // With SelectionStyle::None the row never shows the highlight, and isHighlighted reports false
    // as well.
    if (m_selectionStyle == SelectionStyle::None)
        highlighted = false;
    m_highlighted = highlighted;
    m_contentView->setBackgroundColor(highlighted ? QColor(0xd9, 0xd9, 0xd9) : QColor(Qt::transparent));
}

void TableViewCell::prepareForReuse()
{
    // The loop runs over a copy of the list, because removeFromSuperview edits the content view's
    // subviews during the loop.
    const auto children = m_contentView->subviews();
    for (const auto &child : children) {
        // Only views added by the row's user are dropped; the two built-in labels stay and are
        // just emptied.
        if (child != m_textLabel && child != m_detailLabel)
            child->removeFromSuperview();
    }
    m_textLabel->setText({});
    m_detailLabel->setText({});
    setAccessoryType(Accessory::None);
    setHighlighted(false);
}

void TableViewCell::layoutSubviews()
{
    if (!m_contentView)
        return;
    const double accessoryWidth = m_accessory == Accessory::None ? 0 : 38;
    const QRectF b = bounds();
    m_contentView->setFrame(QRectF(0, 0, b.width() - accessoryWidth, b.height()));
    m_accessoryView->setFrame(QRectF(b.width() - accessoryWidth, 0, accessoryWidth, b.height()));
    // A detail line splits the row. The title moves 4 points down and takes 55% of the height, and
    // the detail takes the band from 55% to 95%. For a 44-point row with an accessory, the title
    // is 24.2 high, and the detail starts at y 24.2 and is 17.6 high; both are 267 wide. Without
    // detail the title fills the row and the empty detail label keeps its frame.
    const bool detail = !m_detailLabel->text().isEmpty();
    m_textLabel->setFrame(
        QRectF(15, detail ? 4 : 0, b.width() - accessoryWidth - 15, detail ? b.height() * 0.55 : b.height()));
    m_detailLabel->setFrame(QRectF(15, b.height() * 0.55, b.width() - accessoryWidth - 15, b.height() * 0.4));
}

} // namespace vk
