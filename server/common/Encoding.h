// Text encodings the match service meets on the wire: percent escapes over ISO-8859-1, UTF-8, base64.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vk::server {

class Encoding final
{
public:
    // Decodes %XX escapes to raw bytes; a malformed escape is refused. '+' stays a plus sign.
    [[nodiscard]] static std::optional<std::string> percentDecode(
        std::string_view text, bool plusIsSpace = false);

    // Bytes read as ISO-8859-1, returned as UTF-8.
    [[nodiscard]] static std::string latin1ToUtf8(std::string_view bytes);

    // The escape form the app writes: unreserved ASCII kept, every other ISO-8859-1 character as %XX.
    // Characters beyond ISO-8859-1 have no escape in that form and are kept as UTF-8.
    [[nodiscard]] static std::string percentEncodeLatin1(std::string_view utf8);

    [[nodiscard]] static bool isValidUtf8(std::string_view text);
    // Length of the UTF-8 sequence that starts at text[at], or 0 when it is not well formed.
    [[nodiscard]] static std::size_t sequenceLength(std::string_view text, std::size_t at);

    // Number of Unicode characters in valid UTF-8.
    [[nodiscard]] static std::size_t characterCount(std::string_view utf8);

    [[nodiscard]] static std::string base64(std::string_view bytes);
    [[nodiscard]] static std::string base64Url(std::string_view bytes);
    [[nodiscard]] static std::optional<std::string> fromBase64Url(std::string_view text);

    [[nodiscard]] static std::string hex(std::string_view bytes);
};

} // namespace vk::server
