// The bridge between the accessible tree and Qt's accessibility: interfaces made on demand by a factory,
// events sent only while assistive technology listens.
#include "platform/render/AccessibilityBridge.h"

#include "platform/render/AccessibleView.h"
#include "platform/render/AccessibleWindow.h"
#include "platform/render/QuickRenderer.h"
#include "platform/render/ViewItem.h"
#include "platform/ui/KeyboardFocus.h"
#include "platform/ui/Screen.h"

#include <QAccessible>
#include <QQuickWindow>

namespace vk {

namespace {
// The window names its bridge, so the factory (a plain function) finds it from any of its items.
constexpr const char *kBridgeProperty = "vkAccessibilityBridge";

AccessibilityBridge *bridgeOf(QQuickWindow *window)
{
    return window ? qobject_cast<AccessibilityBridge *>(window->property(kBridgeProperty).value<QObject *>())
                  : nullptr;
}
} // namespace

AccessibilityBridge::AccessibilityBridge(QuickRenderer &renderer, Screen &screen, KeyboardFocus &focus)
    : m_renderer(renderer)
    , m_screen(screen)
    , m_focus(focus)
{
    renderer.window().setProperty(kBridgeProperty, QVariant::fromValue<QObject *>(this));
    // Ahead of Qt Quick's own factory, which would describe the items rather than the views.
    QAccessible::removeFactory(&AccessibilityBridge::factory);
    QAccessible::installFactory(&AccessibilityBridge::factory);
    m_focusConnection = focus.focusChanged.connect([this](View *view) {
        if (!QAccessible::isActive() || !view)
            return;
        if (QAccessibleInterface *iface = interfaceFor(*view)) {
            QAccessibleEvent event(iface, QAccessible::Focus);
            QAccessible::updateAccessibility(&event);
        }
    });
}

AccessibilityBridge::~AccessibilityBridge()
{
    m_focus.focusChanged.disconnect(m_focusConnection);
    m_renderer.window().setProperty(kBridgeProperty, QVariant());
}

QAccessibleInterface *AccessibilityBridge::factory(const QString &className, QObject *object)
{
    if (className == QLatin1String("QQuickWindow")) {
        auto *window = static_cast<QQuickWindow *>(object);
        if (AccessibilityBridge *bridge = bridgeOf(window))
            return new AccessibleWindow(*bridge, *window);
    } else if (className == QLatin1String("vk::ViewItem")) {
        auto *item = static_cast<ViewItem *>(object);
        if (AccessibilityBridge *bridge = bridgeOf(item->window()))
            return new AccessibleView(*bridge, *item);
    }
    return nullptr;
}

const AccessibleTree &AccessibilityBridge::tree()
{
    m_renderer.sync();
    if (!m_tree)
        m_tree = std::make_unique<AccessibleTree>(m_screen);
    return *m_tree;
}

QAccessibleInterface *AccessibilityBridge::interfaceFor(const View &view) const
{
    ViewItem *item = m_renderer.itemFor(view);
    return item ? QAccessible::queryAccessibleInterface(item) : nullptr;
}

QList<QAccessibleInterface *> AccessibilityBridge::childInterfaces(const View *parent)
{
    QList<QAccessibleInterface *> list;
    for (const View *child : tree().children(parent)) {
        if (QAccessibleInterface *iface = interfaceFor(*child))
            list << iface;
    }
    return list;
}

QAccessibleInterface *AccessibilityBridge::windowInterface() const
{
    return QAccessible::queryAccessibleInterface(&m_renderer.window());
}

QQuickWindow &AccessibilityBridge::window() const
{
    return m_renderer.window();
}

View *AccessibilityBridge::focused() const
{
    return m_focus.focused();
}

void AccessibilityBridge::treeChanged()
{
    m_tree.reset();
    // Reading the tree every frame costs; it is done only while someone listens.
    if (QAccessible::isActive() || !announced.isEmpty())
        announceChanges();
}

void AccessibilityBridge::announceChanges()
{
    const AccessibleTree &now = tree();
    std::unordered_set<quint64> present;
    for (View *view : now.elements()) {
        present.insert(view->id());
        if (m_announced.count(view->id()))
            continue;
        // An alert, a match banner: said aloud as it appears, with its label and hint.
        const bool alert = AccessibleTree::role(*view) == AccessibleRole::Alert;
        if (alert)
            announced(*view);
        QAccessibleInterface *iface = interfaceFor(*view);
        if (!iface || !QAccessible::isActive())
            continue;
        QAccessibleEvent created(iface, QAccessible::ObjectCreated);
        QAccessible::updateAccessibility(&created);
        if (alert) {
            QAccessibleEvent event(iface, QAccessible::Alert);
            QAccessible::updateAccessibility(&event);
        }
    }
    for (quint64 id : m_announced) {
        if (!present.count(id) && QAccessible::isActive()) {
            QAccessibleEvent reorder(windowInterface(), QAccessible::ObjectReorder);
            QAccessible::updateAccessibility(&reorder);
            break;
        }
    }
    m_announced = std::move(present);
}

} // namespace vk
