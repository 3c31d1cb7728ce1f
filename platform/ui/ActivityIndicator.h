// A spinning activity indicator.
#pragma once

#include "platform/ui/View.h"

namespace vk {

class ActivityIndicator final : public View
{
public:
    enum class Style { White, WhiteLarge, Gray };

    // With no style given, the indicator is White.
    static Ref<ActivityIndicator> create(Style style = Style::White);

    [[nodiscard]] const char *typeName() const override { return "ActivityIndicator"; }

    [[nodiscard]] Style style() const { return m_style; }
    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor &color);
    void startAnimating();
    void stopAnimating();
    [[nodiscard]] bool isAnimating() const { return m_animating; }
    [[nodiscard]] bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool hides);
    // What the renderer should show: animating, or stopped but still visible.
    [[nodiscard]] bool isShown() const { return m_animating || !m_hidesWhenStopped; }

private:
    // Only create() builds one.
    explicit ActivityIndicator(Style style);

    Style m_style;
    QColor m_color;
    // A new indicator is stopped and hides when stopped, so it shows nothing until
    // startAnimating().
    bool m_animating = false;
    bool m_hidesWhenStopped = true;
};

} // namespace vk
