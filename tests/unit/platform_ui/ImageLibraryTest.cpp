// Named pictures: one decoded ahead on another thread is the same picture a plain look-up decodes, and a
// name without a picture stays empty either way.
#include "platform/ui/ImageLibrary.h"

#include <gtest/gtest.h>

namespace vk {
namespace {

TEST(ImageLibrary, APictureDecodedAheadIsTheOneALookUpDecodes)
{
    struct Case
    {
        const char *name;
        bool exists;
    };
    const Case cases[]
        = { { "welcomeback.png", true }, { "vakologo", true }, { "noSuchPicture.png", false } };
    ImageLibrary ahead;
    QStringList names;
    for (const Case &c : cases)
        names << QString::fromLatin1(c.name);
    ahead.prefetch(names);
    ahead.prefetch(names); // asked again while they decode: each decodes once
    ImageLibrary plain;
    for (const Case &c : cases) {
        const QString name = QString::fromLatin1(c.name);
        const Image decoded = ahead.named(name);
        const Image reference = plain.named(name);
        EXPECT_EQ(decoded.isNull(), !c.exists) << c.name;
        EXPECT_EQ(decoded.name(), name) << c.name;
        EXPECT_EQ(decoded.qimage(), reference.qimage()) << c.name;
        if (c.exists) {
            EXPECT_EQ(decoded.qimage().format(), QImage::Format_ARGB32_Premultiplied) << c.name;
        }
        // Kept: a second look-up is the same picture, not another decoding.
        EXPECT_EQ(ahead.named(name).qimage().cacheKey(), decoded.qimage().cacheKey()) << c.name;
    }
}

} // namespace
} // namespace vk
