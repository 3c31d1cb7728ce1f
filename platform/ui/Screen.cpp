// The screen and its window.
#include "platform/ui/Screen.h"

#include "platform/animation/Animator.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TouchRouter.h"

namespace vk {

// The window is created to cover the whole given size, and the status bar starts as a 20-point
// strip across its top.
Screen::Screen(RunLoop &loop, QSizeF size)
    : m_loop(loop)
    , m_size(size)
    , m_window(View::create(QRectF(QPointF(), size)))
    , m_animator(std::make_unique<Animator>(loop))
    , m_touches(std::make_unique<TouchRouter>(*this))
    , m_statusBar(0, 0, size.width(), 20)
{
    m_window->setName(QStringLiteral("window"));
    m_window->setBackgroundColor(Qt::black);
    // This links the root view to this screen. The destructor undoes it with nullptr, so the
    // window is never left pointing at a destroyed screen.
    m_window->attachScreen(this);
}

Screen::~Screen()
{
    m_window->attachScreen(nullptr);
}

void Screen::setStatusBarFrame(const QRectF &frame)
{
    // An equal frame returns early, so statusBarFrameChanged fires only on a real change.
    if (frame == m_statusBar)
        return;
    m_statusBar = frame;
    statusBarFrameChanged(frame);
}

bool Screen::setFirstResponder(View *view)
{
    // Setting the focused view again reports success without sending end or begin editing or any
    // signal.
    if (view == m_firstResponder)
        return true;
    // Passing null clears the focus. A view that cannot take focus, or that belongs to another
    // screen, is refused and nothing changes.
    if (view && (!view->canBecomeFirstResponder() || view->screen() != this))
        return false;
    View *previous = m_firstResponder;
    // The new responder is stored before the editing callbacks run, so those callbacks already see
    // it through firstResponder().
    m_firstResponder = view;
    if (auto *input = dynamic_cast<TextInput *>(previous); input && input->onDidEndEditing)
        input->onDidEndEditing();
    if (auto *input = dynamic_cast<TextInput *>(view); input && input->onDidBeginEditing)
        input->onDidBeginEditing();
    firstResponderChanged(view);
    // The keyboard signals fire only when focus goes from none to some view or back. Moving focus
    // between two views keeps the keyboard up. Example: with a height of 260 on 375×667, the frame
    // is (0, 407, 375, 260).
    if (view && !previous)
        keyboardDidShow(QRectF(0, m_size.height() - m_keyboardHeight, m_size.width(), m_keyboardHeight));
    else if (!view && previous)
        keyboardDidHide();
    return true;
}

void Screen::viewWillLeaveWindow(View *view)
{
    // Focus is cleared when isDescendantOf places the focused view under the leaving view.
    if (m_firstResponder && m_firstResponder->isDescendantOf(view))
        setFirstResponder(nullptr);
}

} // namespace vk
