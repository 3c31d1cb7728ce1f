// The visual toolkit every screen is built from: hex colours, button springs, shrink, shake, top bars.
#pragma once

#include "platform/animation/AnimationChanges.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageLibrary.h"
#include "platform/ui/ImageView.h"

namespace vk {

class Animator;
class Screen;

class Toolkit final
{
public:
    Toolkit(Screen &screen, ImageLibrary &images);

    // "1797BA" → the app's blue. Trims white space, accepts a "0X" prefix, anything else gives black;
    // a pair that is not hexadecimal reads as 0.
    [[nodiscard]] static QColor colorWithHexString(const QString &text);

    // Touch-down: a spring of the scale to 0.93; release: back to 1 with a slight overshoot. Both use
    // the same key, so a release starts from wherever the press had got to.
    void buttonPressAnim(const Ref<View> &view);
    void buttonReleaseAnim(const Ref<View> &view);
    // Shrinks a view away to nothing over 0.4 s.
    void minimizeButton(const Ref<View> &view);
    // A damped horizontal shake of the view's position, 0.8 s, drawn only.
    void shake(const Ref<View> &view);
    // The 300 key frames of the shake around a centre (n = 0 is the centre itself).
    [[nodiscard]] static std::vector<QPointF> shakeCentres(const QPointF &centre);

    // The standard top bar: "topbarback.png", screen wide and 70 high, a centred white title and, when an
    // action is given, a back button at (−15, 5).
    [[nodiscard]] Ref<ImageView> generateTopBar(const QString &title, std::function<void()> action = {});

    [[nodiscard]] Image image(const QString &name) const { return m_images.named(name); }
    // A button showing a picture at half its natural size, at `origin`.
    [[nodiscard]] Ref<Button> halfSizeImageButton(const QString &imageName, const QPointF &origin) const;
    [[nodiscard]] QSizeF halfSize(const QString &imageName) const;
    // A picture at half its natural size, centred across the screen with its top at `top`.
    [[nodiscard]] Ref<ImageView> centredHalfSizeImage(const QString &imageName, double top) const;
    [[nodiscard]] Animator &animator() const;
    [[nodiscard]] Screen &screen() const { return m_screen; }

private:
    Screen &m_screen;
    ImageLibrary &m_images;
};

} // namespace vk
