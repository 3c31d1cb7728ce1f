// The forms that input values must have before the service acts on them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vk::server {

class InputRules final
{
public:
    // A member, match or recruit id: a positive decimal number.
    [[nodiscard]] static std::optional<std::int64_t> id(std::string_view text);
    // A whole number such as an age or a slot tag, with an optional sign.
    [[nodiscard]] static std::optional<int> integer(std::string_view text);
    // A decimal number in [minimum, maximum].
    [[nodiscard]] static std::optional<double> number(std::string_view text, double minimum, double maximum);
    // A phone number as the app sends it: digits only, 3 to 15 of them.
    [[nodiscard]] static bool isPhoneNumber(std::string_view text);
    // The items of a comma-separated list, trimmed of spaces; empty items dropped.
    [[nodiscard]] static std::vector<std::string> commaList(std::string_view text);
    // A plausible e-mail address: one @ with text on both sides and no spaces.
    [[nodiscard]] static bool isEmailAddress(std::string_view text);
    // Whether UTF-8 text holds a control character other than a line break or a tab (U+0000..U+001F,
    // U+007F..U+009F): nothing a member writes for others needs one, and a NUL or an escape sequence can
    // cut or colour what another program shows of it.
    [[nodiscard]] static bool hasControlCharacters(std::string_view utf8);
};

} // namespace vk::server
