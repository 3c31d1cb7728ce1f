// One row of a table: a content view with a title, a detail line and an accessory.
#pragma once

#include "platform/ui/Label.h"

namespace vk {

class TableViewCell final : public View
{
public:
    enum class Accessory { None, Checkmark, DisclosureIndicator };
    enum class SelectionStyle { None, Default };

    static Ref<TableViewCell> create(const QString &reuseIdentifier);

    [[nodiscard]] const char *typeName() const override { return "TableViewCell"; }
    [[nodiscard]] const QString &reuseIdentifier() const { return m_reuseIdentifier; }

    // Add row content here; it is laid out beside the accessory.
    [[nodiscard]] const Ref<View> &contentView() const { return m_contentView; }
    [[nodiscard]] const Ref<Label> &textLabel() const { return m_textLabel; }
    [[nodiscard]] const Ref<Label> &detailTextLabel() const { return m_detailLabel; }

    [[nodiscard]] Accessory accessoryType() const { return m_accessory; }
    void setAccessoryType(Accessory accessory);
    [[nodiscard]] SelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(SelectionStyle style) { m_selectionStyle = style; }
    [[nodiscard]] bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

    // Rows are reused: the table clears a row's own subviews and labels before handing it out again.
    void prepareForReuse();

protected:
    void layoutSubviews() override;

private:
    explicit TableViewCell(const QString &reuseIdentifier);

    QString m_reuseIdentifier;
    Ref<View> m_contentView;
    Ref<Label> m_textLabel;
    Ref<Label> m_detailLabel;
    Ref<Label> m_accessoryView;
    Accessory m_accessory = Accessory::None;
    SelectionStyle m_selectionStyle = SelectionStyle::Default;
    bool m_highlighted = false;
};

} // namespace vk
