// The window's interface: its children are the top elements of the accessible tree.
#include "platform/render/AccessibleWindow.h"

#include "platform/render/AccessibilityBridge.h"

#include <QGuiApplication>
#include <QQuickWindow>

namespace vk {

namespace {

QList<QAccessibleInterface *> topElements(AccessibilityBridge &bridge)
{
    QList<QAccessibleInterface *> list;
    for (const View *view : bridge.tree().children(nullptr)) {
        if (QAccessibleInterface *iface = bridge.interfaceFor(*view))
            list << iface;
    }
    return list;
}

} // namespace

AccessibleWindow::AccessibleWindow(AccessibilityBridge &bridge, QQuickWindow &window)
    : m_bridge(&bridge)
    , m_window(&window)
{
}

bool AccessibleWindow::isValid() const
{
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
    return QAccessible::queryAccessibleInterface(qApp);
}

QAccessibleInterface *AccessibleWindow::child(int index) const
{
    if (!isValid())
        return nullptr;
    const auto list = topElements(*m_bridge);
    return index >= 0 && index < list.size() ? list[index] : nullptr;
}

int AccessibleWindow::childCount() const
{
    return isValid() ? int(topElements(*m_bridge).size()) : 0;
}

int AccessibleWindow::indexOfChild(const QAccessibleInterface *child) const
{
    return isValid() ? int(topElements(*m_bridge).indexOf(const_cast<QAccessibleInterface *>(child))) : -1;
}

QAccessibleInterface *AccessibleWindow::childAt(int x, int y) const
{
    if (!isValid())
        return nullptr;
    const auto list = topElements(*m_bridge);
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if ((*it)->rect().contains(x, y))
            return *it;
    }
    return nullptr;
}

QAccessibleInterface *AccessibleWindow::focusChild() const
{
    if (!isValid())
        return nullptr;
    const View *focused = m_bridge->focused();
    return focused ? m_bridge->interfaceFor(*focused) : nullptr;
}

QString AccessibleWindow::text(QAccessible::Text t) const
{
    return t == QAccessible::Name && m_window ? m_window->title() : QString();
}

QRect AccessibleWindow::rect() const
{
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
