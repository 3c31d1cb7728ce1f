// The escaped 7-bit form of chat texts: ASCII, \ooo for U+0080..U+00FF, \uxxxx for other UTF-16 units.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vk::server {

class EscapedText final
{
public:
    // UTF-8 text to its escaped form. A backslash is written as \134 so that any reader of the octal
    // escapes gets it back.
    [[nodiscard]] static std::string encode(std::string_view utf8);

    // The escaped form back to UTF-8; none when an escape is broken (a cut \u escape, a lone surrogate)
    // or the text holds bytes that are not UTF-8. A backslash that starts no escape stands for itself.
    [[nodiscard]] static std::optional<std::string> decode(std::string_view escaped);
};

} // namespace vk::server
