// The accessible tree: elements are the views a member could see and reach now, nested under the nearest
// element above them, each list in reading order.
#include "platform/ui/AccessibleTree.h"

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TouchRouter.h"
#include "platform/ui/WebView.h"

#include <algorithm>
#include <functional>

namespace vk {

namespace {

// Views whose parts are theirs alone: a button's title and icon, a field's text, a web page's content.
bool isLeaf(const View &view)
{
    // Returning true stops collect from going further down, so nothing inside any Control, Label,
    // ActivityIndicator or WebView becomes an element, even when the view itself is not one.
    return dynamic_cast<const Control *>(&view) || dynamic_cast<const Label *>(&view)
        || dynamic_cast<const ActivityIndicator *>(&view) || dynamic_cast<const WebView *>(&view);
}

// Whether the view hides everything behind it: fully opaque, with a solid fill, a pattern or a picture.
bool paintsOpaque(const View &view, double alpha)
{
    // `alpha` is the product of the view's alpha and all its ancestors' alphas, built up in the
    // constructor's walk; the 0.99 margin lets a chain of full alphas count as opaque despite
    // rounding.
    if (alpha < 0.99)
        return false;
    // Only a background colour with full alpha counts, while any non-empty pattern counts whatever
    // it contains.
    if (view.backgroundColor().alpha() == 255 || !view.backgroundPattern().isEmpty())
        return true;
    // An image view counts as opaque as soon as it has an image; the transparency of the picture
    // itself is not examined.
    const auto *image = dynamic_cast<const ImageView *>(&view);
    return image && !image->image().isNull();
}

// What the parts shown within a view say: the labels' texts, and the labels of labelled parts (a badge's
// "3 uleste meldinger"). Controls inside speak for themselves, and what is marked as saying nothing is left
// out.
void collectTexts(const View &view, QStringList &texts, QStringList &labels)
{
    // Hidden, nearly transparent, Control and None children are skipped together with everything
    // below them.
    for (const Ref<View> &child : view.subviews()) {
        if (child->isHidden() || child->alpha() < 0.01 || dynamic_cast<const Control *>(child.get())
            || child->accessibilityRole() == AccessibleRole::None)
            continue;
        // A labelled child gives its label, and its own subviews are not searched, so their texts
        // are not repeated.
        if (!child->accessibilityLabel().isEmpty()) {
            labels << child->accessibilityLabel();
            continue;
        }
        // A label with only whitespace adds nothing, but its subviews are still searched on the
        // next line.
        if (const auto *label = dynamic_cast<const Label *>(child.get())) {
            if (!label->text().trimmed().isEmpty())
                texts << label->text().simplified();
        }
        collectTexts(*child, texts, labels);
    }
}

// A name from the contents, texts first ("Ola Nordmann, mobil: 912 34 567"; "Navn7, 3 uleste meldinger").
QString joinedTexts(const View &view)
{
    QStringList texts;
    QStringList labels;
    // All texts come before all labels, wherever they sit: a cell with a name label, a number
    // label and a labelled badge reads "name, number, badge label".
    collectTexts(view, texts, labels);
    return (texts + labels).join(QStringLiteral(", "));
}

// A shared empty list, so children() can return a reference for parents that have no entry.
const std::vector<View *> kNoChildren;

} // namespace

// Three passes: the walk records drawing order, clipped areas and opacity; the front-most modal
// view is found; collect builds the tree from that record; then every child list is sorted.
AccessibleTree::AccessibleTree(const Screen &screen)
{
    // Drawing order with what each view shows on screen: a view before its subviews, a subview before its
    // later siblings.
    const QRectF screenArea = screen.bounds();
    // `clip` is the intersection of the rectangles of the clipping ancestors above the view. A
    // skipped view never gets a draw index, and collect reads that as hidden.
    std::function<void(View &, const QRectF &, double)> walk
        = [&](View &view, const QRectF &clip, double alpha) {
              if (view.isHidden() || view.alpha() < 0.01)
                  return;
              // Alphas multiply: a view at 0.5 inside a parent at 0.5 ends up at 0.25, which
              // paintsOpaque rejects.
              alpha *= view.alpha();
              const QRectF onScreen = view.rectInRoot();
              // The index is taken before the push, so it equals the view's position in m_drawn.
              m_drawIndex[&view] = m_drawn.size();
              m_drawn.push_back({ &view, onScreen & clip, paintsOpaque(view, alpha) });
              // The view's own rectangle narrows what its subviews show only when it clips.
              const QRectF inner = view.clipsToBounds() ? (clip & onScreen) : clip;
              for (const Ref<View> &child : view.subviews())
                  walk(*child, inner, alpha);
          };
    walk(*screen.window(), screenArea, 1);
    // A later modal view overwrites an earlier one, so the front-most modal view wins.
    for (const Drawn &drawn : m_drawn) {
        if (drawn.view->isAccessibilityModal())
            m_modal = drawn.view;
    }
    // collect runs after the walk because isReachable needs the whole drawing order and the modal
    // view.
    collect(*screen.window(), nullptr, false);
    // This also sorts the window-level list, which is stored under the null parent.
    for (auto &[parent, children] : m_children)
        sortReadingOrder(children);
}

bool AccessibleTree::isReachable(size_t drawIndex) const
{
    const Drawn &drawn = m_drawn[drawIndex];
    // Empty means zero size or clipped away entirely by an ancestor or the screen.
    if (drawn.area.isEmpty())
        return false;
    // While a modal view is up, only it and its descendants can be reached.
    if (m_modal && !drawn.view->isDescendantOf(m_modal))
        return false;
    // Covered when an opaque view drawn later, not part of it, lies over the middle of what it shows.
    const QPointF middle = drawn.area.center();
    // Only views drawn later can cover this one, and its own descendants never count, so a
    // button's opaque background does not hide the button. Only the middle point is tested: a view
    // half covered but with a free middle stays reachable.
    for (size_t later = drawIndex + 1; later < m_drawn.size(); ++later) {
        const Drawn &other = m_drawn[later];
        if (other.opaque && other.area.contains(middle) && !other.view->isDescendantOf(drawn.view))
            return false;
    }
    return true;
}

void AccessibleTree::collect(View &view, View *parentElement, bool insideCell)
{
    const auto index = m_drawIndex.find(&view);
    // The walk skipped this view, so neither it nor its subviews are collected.
    if (index == m_drawIndex.end())
        return; // hidden, with all below it
    const AccessibleRole kind = role(view);
    // Texts inside a cell are not elements of their own, because the cell's name already joins
    // them; a button inside a cell still is one.
    const bool element = kind != AccessibleRole::None && !(insideCell && kind == AccessibleRole::StaticText)
        && isReachable(index->second);
    if (element) {
        m_parents[&view] = parentElement;
        m_children[parentElement].push_back(&view);
        // A view that is not an element passes its parent element down unchanged, so its
        // descendants hang under the nearest element above.
        parentElement = &view;
    }
    if (isLeaf(view))
        return;
    // Stays true for everything below a Cell, however deep.
    insideCell = insideCell || kind == AccessibleRole::Cell;
    for (const Ref<View> &child : view.subviews())
        collect(*child, parentElement, insideCell);
}

void AccessibleTree::sortReadingOrder(std::vector<View *> &views) const
{
    auto area = [this](const View *v) { return m_drawn[m_drawIndex.at(v)].area; };
    // A stable sort on vertical middles, so views with equal middles keep their tree order.
    std::stable_sort(views.begin(), views.end(),
        [&](const View *a, const View *b) { return area(a).center().y() < area(b).center().y(); });
    // A row: the views whose middles lie within the height of the row's first view, read left to right.
    for (auto row = views.begin(); row != views.end();) {
        const QRectF first = area(*row);
        auto end = std::find_if(row, views.end(), [&](const View *v) {
            const double y = area(v).center().y();
            return y < first.top() || y > first.bottom();
        });
        std::stable_sort(row, end,
            [&](const View *a, const View *b) { return area(a).center().x() < area(b).center().x(); });
        row = end;
    }
}

const std::vector<View *> &AccessibleTree::children(const View *parent) const
{
    auto it = m_children.find(parent);
    // Any view with no entry gets the empty list, including views that are not elements.
    return it == m_children.end() ? kNoChildren : it->second;
}

View *AccessibleTree::parentOf(const View &element) const
{
    auto it = m_parents.find(&element);
    // Null both for window-level elements and for views outside the tree; contains() tells the two
    // apart.
    return it == m_parents.end() ? nullptr : it->second;
}

std::vector<View *> AccessibleTree::elements() const
{
    std::vector<View *> all;
    // Pre-order: each element is followed by its whole subtree, starting from the window-level
    // list.
    std::function<void(const View *)> add = [&](const View *parent) {
        for (View *child : children(parent)) {
            all.push_back(child);
            add(child);
        }
    };
    add(nullptr);
    return all;
}

std::vector<View *> AccessibleTree::focusChain() const
{
    std::vector<View *> chain = elements();
    // Only the flattened list is filtered, so focusable elements under non-focusable containers
    // are kept, still in reading order.
    std::erase_if(chain, [](const View *v) { return !state(*v).focusable; });
    return chain;
}

View *AccessibleTree::cancelButton() const
{
    // The front-most one: drawn last.
    for (auto it = m_drawn.rbegin(); it != m_drawn.rend(); ++it) {
        const auto *button = dynamic_cast<const Button *>(it->view);
        if (button && button->isCancel() && button->isEnabled() && contains(*button))
            return it->view;
    }
    return nullptr;
}

AccessibleRole AccessibleTree::role(const View &view)
{
    // An explicit role always wins. Otherwise the first cast that matches decides, so the order of
    // these checks matters for views that derive from more than one of these types.
    if (view.accessibilityRole() != AccessibleRole::Automatic)
        return view.accessibilityRole();
    const bool labelled = !view.accessibilityLabel().isEmpty();
    if (dynamic_cast<const Button *>(&view))
        return AccessibleRole::Button;
    if (dynamic_cast<const TextField *>(&view))
        return AccessibleRole::TextField;
    if (const auto *textView = dynamic_cast<const TextView *>(&view)) {
        if (textView->isEditable())
            return AccessibleRole::TextField;
        // An empty, unlabelled, read-only text view gets no role and never becomes an element.
        return textView->text().trimmed().isEmpty() && !labelled ? AccessibleRole::None
                                                                 : AccessibleRole::StaticText;
    }
    if (dynamic_cast<const Slider *>(&view))
        return AccessibleRole::Slider;
    if (const auto *label = dynamic_cast<const Label *>(&view))
        return label->text().trimmed().isEmpty() && !labelled ? AccessibleRole::None
                                                              : AccessibleRole::StaticText;
    if (dynamic_cast<const ImageView *>(&view))
        return labelled ? AccessibleRole::Picture : AccessibleRole::None;
    if (dynamic_cast<const TableViewCell *>(&view))
        return AccessibleRole::Cell;
    if (dynamic_cast<const TableView *>(&view))
        return AccessibleRole::List;
    if (const auto *spinner = dynamic_cast<const ActivityIndicator *>(&view))
        return spinner->isAnimating() ? AccessibleRole::Busy : AccessibleRole::None;
    if (dynamic_cast<const WebView *>(&view))
        return AccessibleRole::Web;
    // A plain container becomes a Group only when it is labelled.
    return labelled ? AccessibleRole::Group : AccessibleRole::None;
}

QString AccessibleTree::name(const View &view)
{
    if (!view.accessibilityLabel().isEmpty())
        return view.accessibilityLabel();
    if (const auto *button = dynamic_cast<const Button *>(&view)) {
        const QString title = button->currentTitle().simplified();
        // A button without a title, such as one with only an icon, takes the texts and labels
        // inside it; for a labelled image inside, that is the image's label.
        return title.isEmpty() ? joinedTexts(view) : title;
    }
    if (const auto *field = dynamic_cast<const TextField *>(&view))
        return field->placeholder();
    if (const auto *label = dynamic_cast<const Label *>(&view))
        return label->text().simplified();
    if (const auto *textView = dynamic_cast<const TextView *>(&view); textView && !textView->isEditable())
        return textView->text().simplified();
    if (dynamic_cast<const TableViewCell *>(&view))
        return joinedTexts(view);
    if (dynamic_cast<const ActivityIndicator *>(&view))
        return QStringLiteral("Laster");
    return {};
}

QString AccessibleTree::value(const View &view)
{
    if (const auto *field = dynamic_cast<const TextField *>(&view))
        return field->isSecureTextEntry() ? QString(field->text().size(), QChar(0x2022)) : field->text();
    if (const auto *textView = dynamic_cast<const TextView *>(&view); textView && textView->isEditable())
        return textView->text();
    if (const auto *slider = dynamic_cast<const Slider *>(&view))
        return QString::number(slider->value(), 'g', 4);
    return {};
}

AccessibleTree::State AccessibleTree::state(const View &view)
{
    State state;
    const AccessibleRole kind = role(view);
    if (const auto *control = dynamic_cast<const Control *>(&view)) {
        state.disabled = !control->isEnabled();
        state.selected = control->isSelected();
    }
    if (const auto *cell = dynamic_cast<const TableViewCell *>(&view))
        state.selected = cell->accessoryType() == TableViewCell::Accessory::Checkmark;
    if (const auto *input = dynamic_cast<const TextInput *>(&view))
        state.editable = input->isEditable();
    if (const auto *field = dynamic_cast<const TextField *>(&view))
        state.secret = field->isSecureTextEntry();
    // Focusability follows the role, so a plain view given the Button role explicitly becomes
    // focusable. Only Controls can be disabled, so a cell that is not a Control is focusable
    // whenever it is an element.
    switch (kind) {
    case AccessibleRole::Button:
    case AccessibleRole::Tab:
    case AccessibleRole::Slider:
    case AccessibleRole::Cell:
        state.focusable = !state.disabled;
        break;
    case AccessibleRole::TextField:
        state.focusable = !state.disabled && state.editable;
        break;
    default:
        break;
    }
    return state;
}

// Reads the live geometry, unlike the tree's snapshot, and does not check whether later views
// cover the view.
QRectF AccessibleTree::visibleArea(const View &view)
{
    if (!view.isVisibleOnScreen())
        return {};
    QRectF area = view.rectInRoot();
    for (const View *ancestor = view.superview(); ancestor; ancestor = ancestor->superview()) {
        if (ancestor->clipsToBounds())
            area &= ancestor->rectInRoot();
    }
    return area & view.screen()->bounds();
}

bool AccessibleTree::press(View &view)
{
    Screen *screen = view.screen();
    auto *control = dynamic_cast<Control *>(&view);
    // A view on no screen, or a disabled control, cannot be pressed.
    if (!screen || (control && !control->isEnabled()))
        return false;
    if (auto *input = dynamic_cast<TextInput *>(&view))
        return input->becomeFirstResponder();
    // A finger where it would land, when nothing lies on top there, so the press does all a tap does.
    const QRectF area = visibleArea(view);
    if (!area.isEmpty()) {
        const QPointF point = area.center();
        const View *hit = screen->window()->hitTest(point);
        // The touch is sent only when the hit test at that point lands on the view or inside it.
        // The touch router then handles it like a real finger, with gestures and control events.
        if (hit && hit->isDescendantOf(&view)) {
            screen->touches().touchBegan(point);
            screen->touches().touchEnded(point);
            return true;
        }
    }
    // A view that is not a control has no other way to be pressed.
    if (!control)
        return false;
    // The fallback drives the control's tracking at the middle of its own bounds and skips hit
    // testing, so a covered or clipped control still responds.
    const QPointF middle = control->bounds().center();
    control->beginTracking(middle);
    control->endTracking(middle);
    return true;
}

} // namespace vk
