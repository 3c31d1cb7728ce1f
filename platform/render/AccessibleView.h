// One element of the accessible tree, as Qt's accessibility sees it: role, name, value, state, its place in
// the tree, the press action, and a slider's value.
#pragma once

#include "platform/render/AccessibleNode.h"

#include <QPointer>

namespace vk {

class AccessibilityBridge;
class View;
class ViewItem;

class AccessibleView final : public AccessibleNode,
                             public QAccessibleActionInterface,
                             public QAccessibleValueInterface
{
public:
    AccessibleView(AccessibilityBridge &bridge, ViewItem &item);

    [[nodiscard]] bool isValid() const override;
    [[nodiscard]] QObject *object() const override;
    [[nodiscard]] QWindow *window() const override;
    [[nodiscard]] QAccessibleInterface *parent() const override;
    [[nodiscard]] QAccessibleInterface *focusChild() const override;
    [[nodiscard]] QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString &text) override;
    [[nodiscard]] QRect rect() const override;
    [[nodiscard]] QAccessible::Role role() const override;
    [[nodiscard]] QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    [[nodiscard]] QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    [[nodiscard]] QStringList keyBindingsForAction(const QString &actionName) const override;

    [[nodiscard]] QVariant currentValue() const override;
    void setCurrentValue(const QVariant &value) override;
    [[nodiscard]] QVariant maximumValue() const override;
    [[nodiscard]] QVariant minimumValue() const override;
    [[nodiscard]] QVariant minimumStepSize() const override;

protected:
    // The elements under it, or what a web page's item shows.
    [[nodiscard]] QList<QAccessibleInterface *> children() const override;

private:
    // The view, while it is an element of the current tree.
    [[nodiscard]] View *element() const;

    QPointer<AccessibilityBridge> m_bridge;
    QPointer<ViewItem> m_item;
};

} // namespace vk
