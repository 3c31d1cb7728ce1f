// A view whose content is larger than its frame and is moved by dragging or by the program.
#pragma once

#include "platform/ui/View.h"

namespace vk {

class ScrollView : public View
{
public:
    static Ref<ScrollView> create(const QRectF &frame = {});

    [[nodiscard]] const char *typeName() const override { return "ScrollView"; }

    [[nodiscard]] QSizeF contentSize() const { return m_contentSize; }
    void setContentSize(const QSizeF &size);
    // The content offset is the bounds origin: the point of the content at the view's top-left corner.
    [[nodiscard]] QPointF contentOffset() const { return boundsOrigin(); }
    void setContentOffset(const QPointF &offset, bool animated = false);
    [[nodiscard]] const EdgeInsets &contentInset() const { return m_contentInset; }
    void setContentInset(const EdgeInsets &inset);

    [[nodiscard]] bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }
    [[nodiscard]] bool isPagingEnabled() const { return m_paging; }
    void setPagingEnabled(bool paging) { m_paging = paging; }
    [[nodiscard]] bool bounces() const { return m_bounces; }
    void setBounces(bool bounces) { m_bounces = bounces; }
    // Lets the content be pulled down even when it fits (pull to refresh).
    void setAlwaysBounceVertical(bool bounce) { m_alwaysBounceVertical = bounce; }
    [[nodiscard]] bool showsVerticalScrollIndicator() const { return m_vIndicator; }
    void setShowsVerticalScrollIndicator(bool shows) { m_vIndicator = shows; }
    [[nodiscard]] bool showsHorizontalScrollIndicator() const { return m_hIndicator; }
    void setShowsHorizontalScrollIndicator(bool shows) { m_hIndicator = shows; }

    // The offsets the content may rest at (the drag may overshoot them while bouncing).
    [[nodiscard]] QPointF minimumOffset() const;
    [[nodiscard]] QPointF maximumOffset() const;
    [[nodiscard]] bool canScrollHorizontally() const;
    [[nodiscard]] bool canScrollVertically() const;
    [[nodiscard]] bool isDragging() const { return m_dragging; }

    // Dragging, driven by the touch router (points in root coordinates).
    virtual void beginDrag(const QPointF &rootPoint, double time);
    virtual void continueDrag(const QPointF &rootPoint, double time);
    virtual void endDrag(const QPointF &rootPoint, double time);

    std::function<void(ScrollView &)> onDidScroll;
    std::function<void(ScrollView &)> onDidEndDragging;
    std::function<void(ScrollView &)> onDidEndScrolling;

protected:
    ScrollView();
    virtual void contentOffsetChanged();
    [[nodiscard]] QPointF clampedOffset(QPointF offset) const;

private:
    QSizeF m_contentSize;
    EdgeInsets m_contentInset;
    bool m_scrollEnabled = true;
    bool m_paging = false;
    bool m_bounces = true;
    bool m_alwaysBounceVertical = false;
    bool m_vIndicator = true;
    bool m_hIndicator = true;
    bool m_dragging = false;
    QPointF m_dragStart;
    QPointF m_offsetAtStart;
    QPointF m_lastPoint;
    double m_lastTime = 0;
    QPointF m_velocity;
};

} // namespace vk
