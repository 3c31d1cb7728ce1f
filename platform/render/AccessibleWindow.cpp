// The window's interface: its children are the top elements of the accessible tree.
#include "platform/render/AccessibleWindow.h"

#include "platform/render/AccessibilityBridge.h"

#include <QGuiApplication>
#include <QQuickWindow>

namespace vk {

AccessibleWindow::AccessibleWindow(AccessibilityBridge &bridge, QQuickWindow &window)
    : m_bridge(&bridge)
    , m_window(&window)
{
}

bool AccessibleWindow::isValid() const
{
    // Valid while both the bridge and the window live; QPointer reads null once either is
    // destroyed, and children and focus child are then empty.
    return m_bridge && m_window;
}

QObject *AccessibleWindow::object() const
{
    return m_window;
}

QWindow *AccessibleWindow::window() const
{
    return m_window;
}

QAccessibleInterface *AccessibleWindow::parent() const
{
    // The window hangs under the application's interface.
    return QAccessible::queryAccessibleInterface(qApp);
}

QList<QAccessibleInterface *> AccessibleWindow::children() const
{
    // A null parent asks the bridge for the tree's top elements.
    return isValid() ? m_bridge->childInterfaces(nullptr) : QList<QAccessibleInterface *>();
}

QAccessibleInterface *AccessibleWindow::focusChild() const
{
    if (!isValid())
        return nullptr;
    const View *focused = m_bridge->focused();
    // Returns the focused view's interface at any depth, not only a direct child; null when
    // nothing is focused or the view has no item.
    return focused ? m_bridge->interfaceFor(*focused) : nullptr;
}

QString AccessibleWindow::text(QAccessible::Text t) const
{
    return t == QAccessible::Name && m_window ? m_window->title() : QString();
}

QRect AccessibleWindow::rect() const
{
    // The window's origin in global coordinates, with its size.
    return m_window ? QRect(m_window->mapToGlobal(QPoint()), m_window->size()) : QRect();
}

QAccessible::State AccessibleWindow::state() const
{
    QAccessible::State state;
    if (m_window) {
        state.active = m_window->isActive();
        state.invisible = !m_window->isVisible();
    }
    return state;
}

} // namespace vk
