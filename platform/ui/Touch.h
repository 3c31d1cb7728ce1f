// One finger on the screen, as the touched view and its handlers see it.
#pragma once

#include "platform/ui/View.h"

namespace vk {

class Touch final
{
public:
    enum class Phase { Began, Moved, Ended, Cancelled };

    Touch(Phase phase, QPointF rootPoint, QPointF previousRootPoint, double timestamp, View *view)
        : m_phase(phase)
        , m_point(rootPoint)
        , m_previous(previousRootPoint)
        , m_timestamp(timestamp)
        , m_view(view)
    {
    }

    [[nodiscard]] Phase phase() const { return m_phase; }
    [[nodiscard]] QPointF locationInRoot() const { return m_point; }
    [[nodiscard]] QPointF previousLocationInRoot() const { return m_previous; }
    [[nodiscard]] QPointF location(const View &in) const { return in.convertFromRoot(m_point); }
    [[nodiscard]] QPointF previousLocation(const View &in) const { return in.convertFromRoot(m_previous); }
    [[nodiscard]] double timestamp() const { return m_timestamp; }
    // The view the finger first touched.
    [[nodiscard]] View *view() const { return m_view; }

private:
    Phase m_phase;
    QPointF m_point;
    QPointF m_previous;
    double m_timestamp;
    View *m_view;
};

} // namespace vk
