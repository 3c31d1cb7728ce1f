// The visual toolkit's rules: colours from text and the shake's key frames.
#include "app/shell/Toolkit.h"

#include <gtest/gtest.h>

using namespace vk;

TEST(Toolkit, ColourFromHexText)
{
    const QColor blue(0x17, 0x97, 0xBA);
    const struct
    {
        QString text;
        QColor colour;
    } cases[] = {
        { QStringLiteral("1797ba"), blue },
        { QStringLiteral("  1797BA  "), blue },
        { QStringLiteral("1797BA\n"), blue },
        { QStringLiteral("0x1797BA"), blue },
        { QStringLiteral("1797B"), Qt::black },
        { QStringLiteral("#1797BA"), Qt::black },
        { QStringLiteral("GG0000"), QColor(0, 0, 0) },
        { QStringLiteral("GGFF00"), QColor(0, 255, 0) },
        { QString(), Qt::black },
    };
    for (const auto &c : cases)
        EXPECT_EQ(Toolkit::colorWithHexString(c.text), c.colour) << c.text.toStdString();
}

TEST(Toolkit, ShakeStartsAtTheCentreAndStaysUnderTenPoints)
{
    const QPointF centre(160, 284);
    const auto frames = Toolkit::shakeCentres(centre);
    ASSERT_EQ(frames.size(), 300u);
    EXPECT_EQ(frames.front(), centre);
    double largest = 0;
    for (const QPointF &p : frames) {
        EXPECT_EQ(p.y(), centre.y());
        largest = std::max(largest, std::abs(p.x() - centre.x()));
    }
    EXPECT_LT(largest, 10);
    EXPECT_GT(largest, 5);
    EXPECT_LT(std::abs(frames.back().x() - centre.x()), 0.02);
}
