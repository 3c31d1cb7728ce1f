// The target values collected by a block animation ("animate these changes over 0.3 s").
#pragma once

#include "platform/ui/View.h"

#include <vector>

namespace vk {

class AnimationChanges final
{
public:
    struct Change
    {
        WeakRef<View> view;
        AnimProperty property;
        AnimValue to;
    };

    void setFrame(const Ref<View> &view, const QRectF &frame);
    void setOrigin(const Ref<View> &view, const QPointF &origin);
    void setCenter(const Ref<View> &view, const QPointF &center);
    void setX(const Ref<View> &view, double x);
    void setY(const Ref<View> &view, double y);
    void setAlpha(const Ref<View> &view, double alpha);
    void setScale(const Ref<View> &view, double sx, double sy);
    void setScale(const Ref<View> &view, double s) { setScale(view, s, s); }
    void setTranslation(const Ref<View> &view, double tx, double ty);
    void setTransform(const Ref<View> &view, const Transform &transform);
    void setBackgroundColor(const Ref<View> &view, const QColor &color);
    void setShadowOpacity(const Ref<View> &view, double opacity);
    void setBoundsOrigin(const Ref<View> &view, const QPointF &origin);

    [[nodiscard]] const std::vector<Change> &changes() const { return m_changes; }

private:
    // Later changes of the same property of the same view win, as with plain assignments.
    void add(const Ref<View> &view, AnimProperty property, const AnimValue &to);
    [[nodiscard]] QRectF pendingFrame(const Ref<View> &view) const;

    std::vector<Change> m_changes;
};

} // namespace vk
