// The renderer's window as Qt's accessibility sees it: the top of the screen's accessible tree.
#pragma once

#include "platform/render/AccessibleNode.h"

#include <QPointer>

class QQuickWindow;

namespace vk {

class AccessibilityBridge;

class AccessibleWindow final : public AccessibleNode
{
public:
    AccessibleWindow(AccessibilityBridge &bridge, QQuickWindow &window);

    [[nodiscard]] bool isValid() const override;
    [[nodiscard]] QObject *object() const override;
    [[nodiscard]] QWindow *window() const override;
    [[nodiscard]] QAccessibleInterface *parent() const override;
    [[nodiscard]] QAccessibleInterface *focusChild() const override;
    [[nodiscard]] QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString &) override { }
    [[nodiscard]] QRect rect() const override;
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::Window; }
    [[nodiscard]] QAccessible::State state() const override;

protected:
    // The top elements of the tree.
    [[nodiscard]] QList<QAccessibleInterface *> children() const override;

private:
    QPointer<AccessibilityBridge> m_bridge;
    QPointer<QQuickWindow> m_window;
};

} // namespace vk
