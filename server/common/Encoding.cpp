// Text encodings the match service meets on the wire: percent escapes over ISO-8859-1, UTF-8, base64.
#include "server/common/Encoding.h"

#include <sodium.h>

namespace vk::server {

namespace {

// Returns -1 for any character that is not a hex digit, which percentDecode treats as a malformed
// escape.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The RFC 3986 unreserved set, the only bytes percentEncodeLatin1 writes unescaped.
bool isUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
        || c == '.' || c == '~';
}

std::string toBase64(std::string_view bytes, int variant)
{
    // sodium_base64_encoded_len counts the NUL that sodium_bin2base64 writes, which is why one
    // byte is dropped afterwards.
    std::string out(sodium_base64_encoded_len(bytes.size(), variant), '\0');
    sodium_bin2base64(
        out.data(), out.size(), reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), variant);
    out.resize(out.size() - 1); // the terminating NUL
    return out;
}

} // namespace

// Precondition: i < text.size(). Overlong forms, values above U+10FFFF, surrogates, truncated
// sequences and bad continuation bytes all give 0. For example, C0 80 decodes to 0, below the
// minimum 0x80, and ED A0 80 decodes to U+D800, a surrogate.
std::size_t Encoding::sequenceLength(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    char32_t minimum = 0;
    char32_t value = 0;
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, minimum = 0x80, value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, value = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return length;
}

std::optional<std::string> Encoding::percentDecode(std::string_view text, bool plusIsSpace)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // A '%' needs two more characters: "%4" at the end is refused, while "%41" at the
            // start of a three-character text passes (2 < 3).
            if (i + 2 >= text.size())
                return std::nullopt;
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            // The decoded byte may be anything, including NUL or bytes that are not UTF-8; callers
            // check the result themselves.
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string Encoding::latin1ToUtf8(std::string_view bytes)
{
    std::string out;
    // Each byte of 0x80 or more grows to two bytes; the reserve allows for a quarter of them.
    out.reserve(bytes.size() + bytes.size() / 4);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out.push_back(c);
        } else {
            // Example: 0xE9 becomes C3 A9.
            out.push_back(static_cast<char>(0xC0 | (b >> 6)));
            out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    return out;
}

std::string Encoding::percentEncodeLatin1(std::string_view utf8)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    // Example: "é" (C3 A9) decodes to 0xE9 and becomes "%E9"; a space becomes "%20"; "€" (three
    // bytes) is copied unchanged; a stray 0xFF is taken as one byte and becomes "%FF".
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        std::size_t length = sequenceLength(utf8, i);
        if (length == 0)
            length = 1; // a stray byte is escaped as it stands
        unsigned int value = lead;
        // Only two-byte sequences can hold a value up to 0xFF; longer ones fall to the copy
        // branch.
        if (length == 2)
            value = ((lead & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F);
        if (length == 1 && isUnreserved(lead)) {
            out.push_back(static_cast<char>(lead));
        } else if (length <= 2 && value <= 0xFF) {
            out.push_back('%');
            out.push_back(digits[value >> 4]);
            out.push_back(digits[value & 0x0F]);
        } else {
            out.append(utf8.substr(i, length));
        }
        i += length;
    }
    return out;
}

bool Encoding::isValidUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = sequenceLength(text, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

// Counts bytes that are not 10xxxxxx continuation bytes, so the count is meaningful only for valid
// UTF-8.
std::size_t Encoding::characterCount(std::string_view utf8)
{
    std::size_t count = 0;
    for (const char c : utf8) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

std::string Encoding::base64(std::string_view bytes)
{
    return toBase64(bytes, sodium_base64_VARIANT_ORIGINAL);
}

std::string Encoding::base64Url(std::string_view bytes)
{
    return toBase64(bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
}

std::optional<std::string> Encoding::fromBase64Url(std::string_view text)
{
    // Decoded bytes are always fewer than the input characters, so text.size() is room enough; the
    // string is then cut to the length written.
    std::string out(text.size(), '\0');
    std::size_t length = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char *>(out.data()), out.size(), text.data(), text.size(),
            nullptr, &length, nullptr, sodium_base64_VARIANT_URLSAFE_NO_PADDING)
        != 0)
        return std::nullopt;
    out.resize(length);
    return out;
}

std::string Encoding::hex(std::string_view bytes)
{
    std::string out(bytes.size() * 2 + 1, '\0');
    // sodium_bin2hex writes lower-case digits plus a terminating NUL, which pop_back removes.
    sodium_bin2hex(
        out.data(), out.size(), reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
    out.pop_back();
    return out;
}

} // namespace vk::server
