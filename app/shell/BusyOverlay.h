// The busy overlay: a dark cover over the whole screen with a caption and a spinner while work goes on.
#pragma once

#include "platform/ui/Geometry.h"

#include <QString>

namespace vk {

class View;
class ViewController;

class BusyOverlay final
{
public:
    explicit BusyOverlay(ViewController &vc)
        : m_vc(vc)
    {
    }

    // The overlay while it exists (`bigAIView`); none otherwise.
    [[nodiscard]] const Ref<View> &bigAIView() const { return m_bigAIView; }
    [[nodiscard]] bool isShown() const { return bool(m_bigAIView); }

    // Covers the screen; the caption is "Sjekker kode", "Henter skoleliste" or else "Laster opp".
    void showBigAI(const QString &caption);
    // Shrinks the spinner and fades the cover out, then removes it.
    void hideBigAI();

    // The caption shown for a requested text.
    [[nodiscard]] static QString captionFor(const QString &text);

private:
    void clearBigAI();

    ViewController &m_vc;
    Ref<View> m_bigAIView;
};

} // namespace vk
