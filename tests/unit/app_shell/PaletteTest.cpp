// Text stays readable on what it is drawn on: every pair of text and fill the screens use for titles, lists
// and chosen states meets WCAG AA for its size (4.5:1, or 3:1 for large text), the button pictures included.
#include "app/shell/Palette.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace vk;

namespace {

double channel(int value)
{
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &color)
{
    return 0.2126 * channel(color.red()) + 0.7152 * channel(color.green()) + 0.0722 * channel(color.blue());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour in the middle of a button's background picture.
QColor artwork(const char *name)
{
    const QImage image(QStringLiteral(":/images/%1.png").arg(QLatin1String(name)));
    if (image.isNull()) {
        ADD_FAILURE() << "no picture " << name;
        return Qt::white;
    }
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

TEST(Palette, TheContrastMeasureGivesTheKnownValues)
{
    EXPECT_NEAR(contrast(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(contrast(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
    EXPECT_NEAR(contrast(QColor(0x42, 0xc4, 0x76), Qt::white), 2.24, 0.01) << "the green as it was";
}

TEST(Palette, TextOnItsFillMeetsTheBoundForItsSize)
{
    const QColor white(Qt::white);
    const QColor lightBackground(0xec, 0xec, 0xec); // the darker end of the screens' background picture
    const QColor recruitmentGrey(0xf0, 0xf0, 0xf0); // the recruitment screen's fill
    struct Pair
    {
        const char *what;
        QColor text;
        QColor fill;
        bool large; // at least 18 points, or 14 points bold
    };
    const Pair pairs[] = {
        { "titles on blue buttons and the chosen choice", white, palette::buttonBlue(), false },
        { "tab labels on the tab bar", white, palette::buttonBlue(), false },
        { "titles on the search and confirm buttons", white, palette::buttonGreen(), false },
        { "the member's own chat bubbles", white, palette::ownBubble(), false },
        { "a choice not taken", palette::unchosenTitle(), palette::unchosenFill(), false },
        { "list rows on the screens' background", palette::darkGrey(), lightBackground, false },
        { "recruits' names", palette::buttonGreen(), white, false },
        { "the chat's bold \"Send\" on the input row", palette::buttonGreen(), lightBackground, true },
        { "the recruits' heading on its grey", palette::buttonGreen(), QColor(0xf0, 0xf0, 0xf0), true },
        { "the side menu's captions", palette::captionGrey(), lightBackground, false },
        { "\"Lukk\" on the sign-in form", white, palette::greyButton(), false },
        { "\"Glemt passord?\" on the sign-in form", palette::captionGrey(), white, false },
        { "contacts' mobile numbers on the recruitment screen", palette::captionGrey(), recruitmentGrey,
            false },
        { "the campaign's heading", palette::headingBlue(), recruitmentGrey, false },
        { "grey texts on white: the match screen, the banner, the chat field", palette::darkGrey(), white,
            false },
        { "the not-sent line", palette::warningRed(), white, false },
        { "the not-sent mark", white, palette::warningRed(), false },
        { "titles on the full-width button picture", white, artwork("fullengthbuttonback"), false },
        { "titles on the green button picture", white, artwork("greenbuttonback"), false },
    };
    for (const Pair &pair : pairs) {
        const double bound = pair.large ? 3.0 : 4.5;
        EXPECT_GE(contrast(pair.text, pair.fill), bound)
            << pair.what << ": " << pair.text.name().toStdString() << " on "
            << pair.fill.name().toStdString();
    }
}
