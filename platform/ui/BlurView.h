// A view that blurs and tints what lies behind it.
#pragma once

#include "platform/ui/View.h"

namespace vk {

class BlurView final : public View
{
public:
    enum class Style { ExtraLight, Light, Dark };

    static Ref<BlurView> create(Style style, const QRectF &frame = {})
    {
        Ref<BlurView> view(new BlurView(style));
        view->setFrame(frame);
        return view;
    }

    [[nodiscard]] const char *typeName() const override { return "BlurView"; }
    [[nodiscard]] Style style() const { return m_style; }
    // The tint laid over the blurred background.
    [[nodiscard]] QColor tint() const
    {
        switch (m_style) {
        case Style::ExtraLight:
            return QColor(255, 255, 255, 200);
        case Style::Light:
            return QColor(248, 248, 248, 153);
        case Style::Dark:
            return QColor(28, 28, 28, 166);
        }
        return Qt::transparent;
    }

private:
    explicit BlurView(Style style)
        : m_style(style)
    {
    }

    Style m_style;
};

} // namespace vk
