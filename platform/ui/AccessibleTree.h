// What assistive technology and the keyboard reach of a screen: which views are elements, their role, name,
// value and state, how they nest, the order they are read in, and the press a screen reader asks for.
#pragma once

#include "platform/ui/View.h"

#include <unordered_map>
#include <vector>

namespace vk {

class Screen;

class AccessibleTree final
{
public:
    struct State
    {
        bool disabled = false;
        bool selected = false; // a shown tab, a ticked row, a chosen button
        bool focusable = false;
        bool editable = false;
        bool secret = false;
    };

    // The screen's views as they are now; build a new tree after they change.
    explicit AccessibleTree(const Screen &screen);

    // The elements directly under `parent` (none: the window), in reading order.
    [[nodiscard]] const std::vector<View *> &children(const View *parent) const;
    // The element an element hangs under; none for the window's own.
    [[nodiscard]] View *parentOf(const View &element) const;
    [[nodiscard]] bool contains(const View &view) const { return m_parents.count(&view) != 0; }
    // Every element, depth first in reading order.
    [[nodiscard]] std::vector<View *> elements() const;
    // The enabled controls the keyboard visits, in reading order.
    [[nodiscard]] std::vector<View *> focusChain() const;
    // The button Escape presses: the front screen's or the alert's cancel button, if it shows one.
    [[nodiscard]] View *cancelButton() const;

    // Role, name, value and state of a view, whether or not it is an element now.
    [[nodiscard]] static AccessibleRole role(const View &view);
    [[nodiscard]] static QString name(const View &view);
    [[nodiscard]] static QString value(const View &view);
    [[nodiscard]] static State state(const View &view);
    // The part of the view on screen and inside its clipping ancestors, in screen points.
    [[nodiscard]] static QRectF visibleArea(const View &view);
    // What a tap on the view does (a text input takes the focus); false when it cannot be pressed.
    static bool press(View &view);

private:
    struct Drawn
    {
        View *view;
        QRectF area;
        bool opaque;
    };
    void collect(View &view, View *parentElement, bool insideCell);
    [[nodiscard]] bool isReachable(size_t drawIndex) const;
    void sortReadingOrder(std::vector<View *> &views) const;

    std::vector<Drawn> m_drawn;
    std::unordered_map<const View *, size_t> m_drawIndex;
    std::unordered_map<const View *, View *> m_parents;
    std::unordered_map<const View *, std::vector<View *>> m_children;
    const View *m_modal = nullptr;
};

} // namespace vk
