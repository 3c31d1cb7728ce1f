// The busy overlay: a dark cover over the whole screen with a caption and a spinner while work goes on.
#pragma once

#include "app/shell/ScreenKit.h"
#include "platform/ui/Geometry.h"

#include <QString>

namespace vk {

class RunLoop;
class View;

class BusyOverlay final
{
public:
    BusyOverlay(ScreenKit screen, RunLoop &loop)
        : m_screen(screen)
        , m_loop(loop)
    {
    }

    // Covers the screen; the caption is "Sjekker kode", "Henter skoleliste" or else "Laster opp".
    void showBigAI(const QString &caption);
    // Shrinks the spinner and fades the cover out, then removes it.
    void hideBigAI();

    // The caption shown for a requested text.
    [[nodiscard]] static QString captionFor(const QString &text);

private:
    void clearBigAI();

    ScreenKit m_screen;
    RunLoop &m_loop;
    Ref<View> m_bigAIView;
};

} // namespace vk
