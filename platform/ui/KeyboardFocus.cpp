// Keyboard focus over the accessible tree's focus chain.
#include "platform/ui/KeyboardFocus.h"

#include "platform/ui/AccessibleTree.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextInput.h"

#include <algorithm>

namespace vk {

KeyboardFocus::KeyboardFocus(Screen &screen)
    : m_screen(screen)
{
    // Any new first responder, such as a tapped text input, also becomes the keyboard focus. A
    // null responder leaves the last focus in place.
    m_responderConnection = screen.firstResponderChanged.connect([this](View *responder) {
        if (responder)
            setFocused(responder);
    });
}

KeyboardFocus::~KeyboardFocus()
{
    // The lambda captures this, so it is disconnected before the object goes away.
    m_screen.firstResponderChanged.disconnect(m_responderConnection);
}

View *KeyboardFocus::focused() const
{
    // The editing responder wins. Otherwise the remembered view counts only while it still exists,
    // belongs to this screen and is visible.
    if (View *responder = m_screen.firstResponder())
        return responder;
    const Ref<View> view = m_focused.lock();
    return view && view->screen() == &m_screen && view->isVisibleOnScreen() ? view.get() : nullptr;
}

void KeyboardFocus::setFocused(View *view)
{
    const Ref<View> before = m_focused.lock();
    // The view is held weakly so that a removed view is not kept alive; focusChanged fires only
    // when the view differs.
    m_focused = view ? view->ref() : Ref<View>();
    if (before.get() != view)
        focusChanged(view);
}

bool KeyboardFocus::move(int step)
{
    const std::vector<View *> chain = AccessibleTree(m_screen).focusChain();
    if (chain.empty())
        return false;
    const auto current = std::find(chain.begin(), chain.end(), focused());
    const int count = int(chain.size());
    // When nothing in the chain has focus, forward starts at the first entry and backward at the
    // last. Otherwise the index wraps: with 4 entries, index 0 and step -1 give (0 - 1 + 4) % 4 =
    // 3.
    int index = step > 0 ? 0 : count - 1;
    if (current != chain.end())
        index = (int(current - chain.begin()) + step + count) % count;
    View *target = chain[size_t(index)];
    // A text input target starts editing; any other target ends the window's editing.
    if (auto *input = dynamic_cast<TextInput *>(target))
        input->becomeFirstResponder();
    else
        m_screen.window()->endEditing();
    setFocused(target);
    return true;
}

bool KeyboardFocus::pressFocused()
{
    View *view = focused();
    // A text input keeps Enter and Space for itself, so false is returned for it.
    if (!view || dynamic_cast<TextInput *>(view))
        return false;
    return AccessibleTree::press(*view);
}

bool KeyboardFocus::escape()
{
    // The cancel button comes before ending editing; false means there was nothing to do.
    if (View *cancel = AccessibleTree(m_screen).cancelButton())
        return AccessibleTree::press(*cancel);
    if (!m_screen.firstResponder())
        return false;
    m_screen.window()->endEditing();
    return true;
}

} // namespace vk
