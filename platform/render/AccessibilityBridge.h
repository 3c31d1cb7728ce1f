// Shows the screen's accessible tree to Qt's accessibility (and through it the desktop's bus): one interface
// for the window and one per element's item, and the events assistive technology follows: focus, elements
// appearing and going, alerts announced.
#pragma once

#include "platform/core/Signal.h"
#include "platform/ui/AccessibleTree.h"

#include <QObject>
#include <memory>
#include <unordered_set>

class QAccessibleInterface;
class QQuickWindow;

namespace vk {

class KeyboardFocus;
class QuickRenderer;
class Screen;

class AccessibilityBridge final : public QObject
{
    Q_OBJECT
public:
    AccessibilityBridge(QuickRenderer &renderer, Screen &screen, KeyboardFocus &focus);
    ~AccessibilityBridge() override;

    // The tree as the views are now (the renderer brings its items in step first).
    [[nodiscard]] const AccessibleTree &tree();
    // The interface of an element; none for a view without an item.
    [[nodiscard]] QAccessibleInterface *interfaceFor(const View &view) const;
    [[nodiscard]] QAccessibleInterface *windowInterface() const;
    // The interfaces of the elements under `parent` (none: the window), in reading order.
    [[nodiscard]] QList<QAccessibleInterface *> childInterfaces(const View *parent);
    [[nodiscard]] QQuickWindow &window() const;
    [[nodiscard]] View *focused() const;
    // The renderer's items drawing the view and what hangs in it (a web page).
    [[nodiscard]] QuickRenderer &renderer() const { return m_renderer; }

    // The views changed: the tree is read anew, and listeners hear what appeared and went.
    void treeChanged();

    // An alert-like element appeared (an alert, the match banner): told to listeners as an alert event too.
    Signal<View &> announced;

private:
    static QAccessibleInterface *factory(const QString &className, QObject *object);
    void announceChanges();

    QuickRenderer &m_renderer;
    Screen &m_screen;
    KeyboardFocus &m_focus;
    std::unique_ptr<AccessibleTree> m_tree;
    std::unordered_set<quint64> m_announced; // elements listeners know of, by view id
    int m_focusConnection = 0;
};

} // namespace vk
