// ISO-8859-1 percent-encoding.
#include "app/service/PercentEncoding.h"

namespace vk {

namespace {
// The unreserved characters of RFC 3986; everything else is written as %XX.
bool isUnreserved(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-'
        || c == u'_' || c == u'.' || c == u'~';
}
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}
} // namespace

QString PercentEncoding::encodeLatin1(const QString &value)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(value.size() * 3);
    for (qsizetype i = 0; i < value.size(); ++i) {
        char16_t c = value.at(i).unicode();
        if (isUnreserved(c)) {
            out.append(QChar(c));
            continue;
        }
        // Characters above 0xff have no single ISO-8859-1 byte, so each one becomes "?", written
        // "%3F". A surrogate pair such as an emoji consumes both halves and gives one "%3F".
        if (c > 0xff) {
            // A surrogate pair is one character: one replacement for both halves.
            if (QChar::isHighSurrogate(c) && i + 1 < value.size() && value.at(i + 1).isLowSurrogate())
                ++i;
            c = u'?';
        }
        out.append(QLatin1Char('%'));
        // Two uppercase hex digits of the byte: 'é' (0xE9) gives "%E9" and a space gives "%20".
        out.append(QLatin1Char(hex[(c >> 4) & 0xf]));
        out.append(QLatin1Char(hex[c & 0xf]));
    }
    return out;
}

QString PercentEncoding::decodeLatin1(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        // Only a '%' followed by two hex digits is decoded. Anything else, such as "%zz" or a '%'
        // near the end, is kept literally, and '+' is not turned into a space.
        if (value.at(i) == QLatin1Char('%') && i + 2 < value.size()) {
            const int hi = hexValue(value.at(i + 1));
            const int lo = hexValue(value.at(i + 2));
            if (hi >= 0 && lo >= 0) {
                // The byte becomes the character with the same code, which is how ISO-8859-1 maps
                // bytes to characters: "%E9" gives 'é'.
                out.append(QChar(char16_t(hi * 16 + lo)));
                i += 2;
                continue;
            }
        }
        out.append(value.at(i));
    }
    return out;
}

} // namespace vk
