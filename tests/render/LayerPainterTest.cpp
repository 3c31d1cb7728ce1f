// Text layout of the painter: line breaks count once, trailing ones draw nothing.
#include "platform/render/LayerPainter.h"
#include "platform/text/FontBook.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

using namespace vk;

// "a\n\nb" is a, empty, b: 3 lines; "\na\n\nb\nc\n\n" is empty, a, empty, b, c: 5 lines, as the
// two trailing breaks add nothing.
TEST(LayerPainter, EmptyLinesCountOnceAndTrailingBreaksAreIgnored)
{
    const Font font = Font::named(QStringLiteral("Lato-Regular"), 16);
    const double line = QFontMetricsF(FontBook::qfont(font)).lineSpacing();
    const struct
    {
        QString text;
        int lines;
    } cases[] = {
        { QStringLiteral("a\n\nb"), 3 },
        { QStringLiteral("\na\n\nb\nc\n\n"), 5 },
        { QStringLiteral("a"), 1 },
    };
    for (const auto &c : cases) {
        LayerPainter::Text content { c.text, FontBook::qfont(font), Qt::black, TextAlignment::Left, 0,
            false };
        QRectF rect;
        (void)LayerPainter::text(content, QRectF(0, 0, 300, 400), 1, &rect);
        // The laid-out height must equal lines × line spacing, within half a pixel.
        EXPECT_NEAR(rect.height(), c.lines * line, 0.5) << c.text.toStdString();
    }
}
