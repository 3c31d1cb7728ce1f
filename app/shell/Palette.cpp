// The colours that carry text or a chosen state.
#include "app/shell/Palette.h"

namespace vk::palette {

// Each function builds a new QColor from fixed red, green and blue bytes, or returns another
// palette function's colour.
QColor buttonBlue()
{
    return QColor(0x14, 0x80, 0x9e);
}

QColor buttonGreen()
{
    return QColor(0x2d, 0x86, 0x51);
}

QColor ownBubble()
{
    return QColor(0x00, 0x73, 0xe6);
}

QColor unchosenFill()
{
    return QColor(0xcc, 0xcc, 0xcc);
}

QColor unchosenTitle()
{
    // Returns darkGrey's colour, so unchosen titles follow any change to list text.
    return darkGrey();
}

QColor darkGrey()
{
    return QColor(0x55, 0x55, 0x55);
}

QColor lightGrey()
{
    return QColor(0xaa, 0xaa, 0xaa);
}

QColor captionGrey()
{
    return QColor(0x66, 0x66, 0x66);
}

QColor greyButton()
{
    // Returns captionGrey's colour, so a change to captionGrey recolours grey buttons as well.
    return captionGrey();
}

QColor headingBlue()
{
    return QColor(0x0e, 0x6f, 0x8b);
}

QColor warningRed()
{
    return QColor(0xd0, 0x02, 0x1b);
}

} // namespace vk::palette
