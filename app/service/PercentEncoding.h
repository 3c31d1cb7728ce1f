// Percent-encoding of query values as ISO-8859-1 bytes, and decoding it back.
#pragma once

#include <QString>

namespace vk {

class PercentEncoding final
{
public:
    // Letters, digits and - _ . ~ stay; every other character becomes %XX of its ISO-8859-1 byte.
    // A character with no ISO-8859-1 form (an emoji, say) is sent as "?" rather than dropping the request.
    [[nodiscard]] static QString encodeLatin1(const QString &value);
    // %XX escapes read as ISO-8859-1 bytes; anything else is kept as it is.
    [[nodiscard]] static QString decodeLatin1(const QString &value);
};

} // namespace vk
