// The colours that carry text or a chosen state, chosen so text on them reads (WCAG AA: 4.5:1 for body
// text, 3:1 for large text). The app's blue and green are darkened only as far as white body text needs.
#pragma once

#include <QColor>

namespace vk::palette {

// Under white titles: buttons, the chosen choice, the tab bar (the app's blue 1797BA darkened).
[[nodiscard]] QColor buttonBlue();
// Under white titles of the search and confirm buttons (the app's green 42C476 darkened).
[[nodiscard]] QColor buttonGreen();
// The member's own chat bubbles, under white text (0080FF darkened).
[[nodiscard]] QColor ownBubble();
// A choice that is not chosen: its fill and its title.
[[nodiscard]] QColor unchosenFill();
[[nodiscard]] QColor unchosenTitle();
// Text on white and on the light grey background: lists, and (lighter) the captions over them.
[[nodiscard]] QColor darkGrey();
[[nodiscard]] QColor captionGrey();
// A placeholder's text, not yet the member's own.
[[nodiscard]] QColor lightGrey();
// Under the white title of a grey button that backs out ("Lukk" on the sign-in form).
[[nodiscard]] QColor greyButton();
// Headings in the app's blue on the light grey screens (1797BA darkened for text on F0F0F0).
[[nodiscard]] QColor headingBlue();
// What went wrong (a message not sent): text on white, and white text on it.
[[nodiscard]] QColor warningRed();

} // namespace vk::palette
