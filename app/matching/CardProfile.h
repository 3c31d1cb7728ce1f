// A card's full profile, opened in place on the card: the candidate's info text, a blurred copy of the
// picture behind it, the buttons' row moved under the picture, and the picture strip.
#pragma once

#include "app/profile/PictureStrip.h"
#include "platform/ui/Geometry.h"

namespace vk {

class Button;
class CandidateCards;
class Navigator;
class PictureCache;
class RunLoop;
class TextView;
class Toolkit;
class View;
struct Card;
struct ScreenState;

class CardProfile final
{
public:
    CardProfile(CandidateCards &cards, Toolkit &kit, Navigator &navigator, const ScreenState &screen,
        RunLoop &loop, PictureCache &pictures)
        : m_cards(cards)
        , m_kit(kit)
        , m_navigator(navigator)
        , m_screen(screen)
        , m_loop(loop)
        , m_strip(kit, pictures, loop, screen)
    {
    }

    // The card's profile button: opens the card's profile while the cards are in view, closes an open one.
    void toggle(Card &card);
    // Closes the open profile; `card` is the one whose buttons go back to their places.
    void close(const Card &card);
    [[nodiscard]] PictureStrip &strip() { return m_strip; }

private:
    void open(Card &card);
    // Removes the blurred copies behind a card's full profile.
    void clearBlurredCopies();

    CandidateCards &m_cards;
    Toolkit &m_kit;
    Navigator &m_navigator;
    const ScreenState &m_screen;
    RunLoop &m_loop;
    PictureStrip m_strip;
    Ref<TextView> m_infoText1;
    Ref<TextView> m_infoText2;
    Ref<View> m_bgPic1;
    Ref<View> m_bgPic2;
    Ref<Button> m_closeProfileButton;
};

} // namespace vk
