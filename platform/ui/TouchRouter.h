// Turns finger (or mouse) positions into touches on views: controls, raw touch handlers, gesture
// recognisers and scroll views, with the phone's rules for who gets the touch.
#pragma once

#include "platform/ui/View.h"

#include <vector>

namespace vk {

class Control;
class GestureRecognizer;
class Screen;
class ScrollView;

class TouchRouter final
{
public:
    explicit TouchRouter(Screen &screen);

    // Points are in screen (window) coordinates.
    void touchBegan(const QPointF &point);
    void touchMoved(const QPointF &point);
    void touchEnded(const QPointF &point);
    void touchCancelled();

    [[nodiscard]] bool isTouching() const { return m_touching; }
    [[nodiscard]] View *touchedView() const { return m_hit.get(); }
    // Distance the finger must travel before a scroll view takes the touch over.
    static constexpr double kPanThreshold = 10;

private:
    void cancelContent();
    void gestureRecognized(GestureRecognizer &recognizer);
    [[nodiscard]] ScrollView *scrollViewFor(const QPointF &delta) const;

    Screen &m_screen;
    bool m_touching = false;
    Ref<View> m_hit;
    Ref<Control> m_control;
    Ref<View> m_handler;
    std::vector<Ref<GestureRecognizer>> m_recognizers;
    std::vector<Ref<ScrollView>> m_scrollViews;
    Ref<ScrollView> m_panning;
    QPointF m_start;
    QPointF m_last;
    bool m_contentCancelled = false;
};

} // namespace vk
