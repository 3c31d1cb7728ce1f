// An element's interface: everything is read from the accessible tree and the view when asked.
#include "platform/render/AccessibleView.h"

#include "platform/render/AccessibilityBridge.h"
#include "platform/render/ViewItem.h"
#include "platform/ui/AccessibleTree.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/WebView.h"

#include <QQuickWindow>

namespace vk {

namespace {

// Maps the tree's roles to Qt's; Group, Automatic, None and any role not listed here fall through
// to Grouping.
QAccessible::Role qtRole(AccessibleRole role)
{
    switch (role) {
    case AccessibleRole::Button:
        return QAccessible::Button;
    case AccessibleRole::Tab:
        return QAccessible::PageTab;
    case AccessibleRole::TextField:
        return QAccessible::EditableText;
    case AccessibleRole::StaticText:
        return QAccessible::StaticText;
    case AccessibleRole::Picture:
        return QAccessible::Graphic;
    case AccessibleRole::List:
        return QAccessible::List;
    case AccessibleRole::Cell:
        return QAccessible::ListItem;
    case AccessibleRole::Slider:
        return QAccessible::Slider;
    case AccessibleRole::Alert:
        return QAccessible::AlertMessage;
    case AccessibleRole::Busy:
        return QAccessible::Animation;
    case AccessibleRole::Web:
        return QAccessible::WebDocument;
    case AccessibleRole::Group:
    case AccessibleRole::Automatic:
    case AccessibleRole::None:
        break;
    }
    return QAccessible::Grouping;
}

} // namespace

AccessibleView::AccessibleView(AccessibilityBridge &bridge, ViewItem &item)
    : m_bridge(&bridge)
    , m_item(&item)
{
}

// An interface can outlive what it shows: the bridge or the item may be gone, since QPointer then
// reads null, or the view may have left the tree. Each case gives null, and the methods below then
// answer as for an invalid element. tree() syncs the renderer first, so this check reads the
// current views.
View *AccessibleView::element() const
{
    if (!m_bridge || !m_item)
        return nullptr;
    const Ref<View> view = m_item->view();
    return view && m_bridge->tree().contains(*view) ? view.get() : nullptr;
}

bool AccessibleView::isValid() const
{
    return element() != nullptr;
}

QObject *AccessibleView::object() const
{
    return m_item;
}

QWindow *AccessibleView::window() const
{
    return m_item ? m_item->window() : nullptr;
}

QAccessibleInterface *AccessibleView::parent() const
{
    View *view = element();
    if (!view)
        return nullptr;
    // A top element, with no parent view in the tree, hangs under the window's interface.
    View *above = m_bridge->tree().parentOf(*view);
    return above ? m_bridge->interfaceFor(*above) : m_bridge->windowInterface();
}

QList<QAccessibleInterface *> AccessibleView::children() const
{
    QList<QAccessibleInterface *> list;
    View *view = element();
    if (!view)
        return list;
    // A web view lists its item's own child items instead of tree elements, so the page's native
    // accessible content shows.
    if (dynamic_cast<WebView *>(view)) {
        // The page's own native item speaks for its content.
        for (QQuickItem *hosted : m_item->childItems()) {
            // The subview layer is passed over; only the other hosted items are listed.
            if (hosted == m_item->subviewLayer())
                continue;
            if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(hosted))
                list << iface;
        }
        return list;
    }
    return m_bridge->childInterfaces(view);
}

QAccessibleInterface *AccessibleView::focusChild() const
{
    View *view = element();
    View *focused = m_bridge ? m_bridge->focused() : nullptr;
    // Only a focused view strictly below this one counts; when this element is itself focused,
    // there is no focus child.
    if (!view || !focused || focused == view || !focused->isDescendantOf(view))
        return nullptr;
    return m_bridge->interfaceFor(*focused);
}

QString AccessibleView::text(QAccessible::Text t) const
{
    const View *view = element();
    if (!view)
        return {};
    switch (t) {
    case QAccessible::Name:
        return AccessibleTree::name(*view);
    case QAccessible::Description:
        return view->accessibilityHint();
    case QAccessible::Value:
        return AccessibleTree::value(*view);
    default:
        return {};
    }
}

void AccessibleView::setText(QAccessible::Text t, const QString &text)
{
    // A screen reader may fill a field as a keyboard would; the field's rules see the whole text.
    auto *input = dynamic_cast<TextInput *>(element());
    // Only the Value text of an editable TextInput can be set; other texts and other views ignore
    // the call.
    if (t == QAccessible::Value && input && input->isEditable())
        input->replaceText(text);
}

QRect AccessibleView::rect() const
{
    const View *view = element();
    QQuickWindow *win = m_item ? m_item->window() : nullptr;
    if (!view || !win)
        return {};
    // The visible area is taken in the window's coordinates, so its top-left is mapped to global
    // ones; point and size are rounded to whole pixels.
    const QRectF area = AccessibleTree::visibleArea(*view);
    return QRect(win->mapToGlobal(area.topLeft().toPoint()), area.size().toSize());
}

QAccessible::Role AccessibleView::role() const
{
    const View *view = element();
    return view ? qtRole(AccessibleTree::role(*view)) : QAccessible::NoRole;
}

QAccessible::State AccessibleView::state() const
{
    QAccessible::State state;
    const View *view = element();
    if (!view) {
        state.invalid = true;
        return state;
    }
    const AccessibleTree::State s = AccessibleTree::state(*view);
    const AccessibleRole kind = AccessibleTree::role(*view);
    state.disabled = s.disabled;
    state.focusable = s.focusable;
    // Focused needs both focusability and the bridge's focus on this very view.
    state.focused = s.focusable && m_bridge->focused() == view;
    state.editable = s.editable && kind == AccessibleRole::TextField;
    state.passwordEdit = s.secret;
    state.readOnly = kind == AccessibleRole::TextField && !s.editable;
    state.busy = kind == AccessibleRole::Busy;
    // A tab reports selectable and selected; a cell, or a button that is selected, reports
    // checkable and checked instead, so a toggled button reads as checked.
    if (kind == AccessibleRole::Tab) {
        state.selectable = true;
        state.selected = s.selected;
    } else if (kind == AccessibleRole::Cell || (kind == AccessibleRole::Button && s.selected)) {
        state.checkable = true;
        state.checked = s.selected;
    }
    return state;
}

void *AccessibleView::interface_cast(QAccessible::InterfaceType type)
{
    // The action interface is always offered, even when actionNames() is empty; the value
    // interface only while the element is a Slider.
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface *>(this);
    if (type == QAccessible::ValueInterface && dynamic_cast<Slider *>(element()))
        return static_cast<QAccessibleValueInterface *>(this);
    return nullptr;
}

QStringList AccessibleView::actionNames() const
{
    View *view = element();
    // A gone or unfocusable element offers no action; a text input offers set-focus, a slider
    // increase and decrease, and anything else press.
    if (!view || !AccessibleTree::state(*view).focusable)
        return {};
    if (dynamic_cast<TextInput *>(view))
        return { setFocusAction() };
    if (dynamic_cast<Slider *>(view))
        return { increaseAction(), decreaseAction() };
    return { pressAction() };
}

void AccessibleView::doAction(const QString &actionName)
{
    View *view = element();
    // Checking against actionNames() means an action not offered for this view, or any action on a
    // gone element, does nothing.
    if (!view || !actionNames().contains(actionName))
        return;
    if (auto *slider = dynamic_cast<Slider *>(view)) {
        // One step is a tenth of the range: for 0 to 50 it is 5, so increase from 20 asks
        // setCurrentValue for 25.
        const double step = (slider->maximumValue() - slider->minimumValue()) / 10;
        setCurrentValue(slider->value() + (actionName == increaseAction() ? step : -step));
        return;
    }
    // Press and a text input's set-focus both go through AccessibleTree::press.
    AccessibleTree::press(*view);
}

// No action has a key binding.
QStringList AccessibleView::keyBindingsForAction(const QString &) const
{
    return {};
}

QVariant AccessibleView::currentValue() const
{
    const auto *slider = dynamic_cast<const Slider *>(element());
    return slider ? QVariant(slider->value()) : QVariant();
}

void AccessibleView::setCurrentValue(const QVariant &value)
{
    auto *slider = dynamic_cast<Slider *>(element());
    // A disabled slider ignores the value; otherwise it is set and ValueChanged is sent, so the
    // slider's action targets hear of the change.
    if (!slider || !slider->isEnabled())
        return;
    slider->setValue(value.toDouble());
    slider->sendActions(ControlEvent::ValueChanged);
}

QVariant AccessibleView::maximumValue() const
{
    const auto *slider = dynamic_cast<const Slider *>(element());
    return slider ? QVariant(slider->maximumValue()) : QVariant();
}

QVariant AccessibleView::minimumValue() const
{
    const auto *slider = dynamic_cast<const Slider *>(element());
    return slider ? QVariant(slider->minimumValue()) : QVariant();
}

QVariant AccessibleView::minimumStepSize() const
{
    // Zero: no step size is reported, whatever the slider.
    return QVariant(0.0);
}

} // namespace vk
