// The forms that input values must have before the service acts on them.
#include "server/http/InputRules.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace vk::server {

std::optional<std::int64_t> InputRules::id(std::string_view text)
{
    if (text.empty() || text.size() > 18)
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc {} || end != text.data() + text.size() || value <= 0 || text.front() == '+')
        return std::nullopt;
    return value;
}

std::optional<int> InputRules::integer(std::string_view text)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc {} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<double> InputRules::number(std::string_view text, double minimum, double maximum)
{
    if (text.empty() || text.size() > 40)
        return std::nullopt;
    const std::string copy(text);
    char *end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || !std::isfinite(value) || value < minimum || value > maximum)
        return std::nullopt;
    return value;
}

bool InputRules::isPhoneNumber(std::string_view text)
{
    if (text.size() < 3 || text.size() > 15)
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

std::vector<std::string> InputRules::commaList(std::string_view text)
{
    std::vector<std::string> items;
    while (true) {
        const auto end = text.find(',');
        auto item = text.substr(0, end);
        while (!item.empty() && item.front() == ' ')
            item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ')
            item.remove_suffix(1);
        if (!item.empty())
            items.emplace_back(item);
        if (end == std::string_view::npos)
            break;
        text = text.substr(end + 1);
    }
    return items;
}

bool InputRules::isEmailAddress(std::string_view text)
{
    const auto at = text.find('@');
    return at != std::string_view::npos && at > 0 && at + 1 < text.size()
        && text.find('@', at + 1) == std::string_view::npos
        && text.find_first_of(" \t\r\n") == std::string_view::npos && text.size() <= 254;
}

bool InputRules::hasControlCharacters(std::string_view utf8)
{
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if ((byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7f)
            return true;
        // U+0080..U+009F, the C1 controls, are C2 80..C2 9F.
        if (byte == 0xc2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80
            && static_cast<unsigned char>(utf8[i + 1]) < 0xa0)
            return true;
    }
    return false;
}

} // namespace vk::server
