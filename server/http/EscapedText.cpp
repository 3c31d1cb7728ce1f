// The escaped 7-bit form of chat texts: ASCII, \ooo for U+0080..U+00FF, \uxxxx for other UTF-16 units.
#include "server/http/EscapedText.h"

#include "server/common/Encoding.h"

#include <cstdio>

namespace vk::server {

namespace {

void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Reads four hexadecimal digits at text[i]; -1 when they are not there.
long readHex4(std::string_view text, std::size_t i)
{
    if (i + 4 > text.size())
        return -1;
    long value = 0;
    for (std::size_t k = i; k < i + 4; ++k) {
        const char c = text[k];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

bool isOctal(char c)
{
    return c >= '0' && c <= '7';
}

} // namespace

std::string EscapedText::encode(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size() * 2);
    char buffer[16];
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        char32_t c = lead;
        std::size_t length = 1;
        if (lead >= 0xF0 && i + 3 < utf8.size()) {
            length = 4;
            c = lead & 0x07;
        } else if (lead >= 0xE0 && i + 2 < utf8.size()) {
            length = 3;
            c = lead & 0x0F;
        } else if (lead >= 0xC0 && i + 1 < utf8.size()) {
            length = 2;
            c = lead & 0x1F;
        }
        for (std::size_t k = 1; k < length; ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += length;

        if (c == '\\') {
            out += "\\134";
        } else if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c <= 0xFF) {
            std::snprintf(buffer, sizeof buffer, "\\%03o", static_cast<unsigned>(c));
            out += buffer;
        } else if (c < 0x10000) {
            std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(c));
            out += buffer;
        } else {
            const char32_t v = c - 0x10000;
            std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(0xD800 + (v >> 10)));
            out += buffer;
            std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
            out += buffer;
        }
    }
    return out;
}

std::optional<std::string> EscapedText::decode(std::string_view escaped)
{
    if (!Encoding::isValidUtf8(escaped))
        return std::nullopt;
    std::string out;
    out.reserve(escaped.size());
    for (std::size_t i = 0; i < escaped.size();) {
        const char c = escaped[i];
        if (c != '\\' || i + 1 >= escaped.size()) {
            out.push_back(c);
            ++i;
            continue;
        }
        const char next = escaped[i + 1];
        if (next == 'u' || next == 'U') {
            const long unit = readHex4(escaped, i + 2);
            if (unit < 0)
                return std::nullopt;
            i += 6;
            if (unit >= 0xDC00 && unit <= 0xDFFF)
                return std::nullopt;
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                if (i + 1 >= escaped.size() || escaped[i] != '\\'
                    || (escaped[i + 1] != 'u' && escaped[i + 1] != 'U'))
                    return std::nullopt;
                const long low = readHex4(escaped, i + 2);
                if (low < 0xDC00 || low > 0xDFFF)
                    return std::nullopt;
                i += 6;
                appendUtf8(out,
                    0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10)
                        + (static_cast<char32_t>(low) - 0xDC00));
            } else {
                appendUtf8(out, static_cast<char32_t>(unit));
            }
        } else if (i + 3 < escaped.size() && isOctal(next) && isOctal(escaped[i + 2])
            && isOctal(escaped[i + 3]) && next <= '3') {
            appendUtf8(out,
                static_cast<char32_t>(
                    (next - '0') * 64 + (escaped[i + 2] - '0') * 8 + (escaped[i + 3] - '0')));
            i += 4;
        } else if (next == '\\') {
            out.push_back('\\');
            i += 2;
        } else {
            out.push_back('\\');
            ++i;
        }
    }
    return out;
}

} // namespace vk::server
