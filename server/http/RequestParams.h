// Named values of a request, read from its query (ISO-8859-1 escapes) or from a form body (UTF-8 escapes).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vk::server {

class RequestParams final
{
public:
    // The query of a request target ("/path?a=b"). Its escapes stand for ISO-8859-1 bytes; values come back
    // as UTF-8. None when an escape is malformed.
    [[nodiscard]] static std::optional<RequestParams> fromQuery(std::string_view target);

    // An application/x-www-form-urlencoded body whose escapes stand for UTF-8 bytes. None when an escape
    // is malformed or a value is not UTF-8.
    [[nodiscard]] static std::optional<RequestParams> fromForm(std::string_view body);

    [[nodiscard]] std::optional<std::string> value(std::string_view key) const;
    [[nodiscard]] bool has(std::string_view key) const { return value(key).has_value(); }

private:
    enum class Charset { Latin1, Utf8 };
    [[nodiscard]] static std::optional<RequestParams> parse(std::string_view text, Charset charset);

    std::vector<std::pair<std::string, std::string>> m_values;
};

} // namespace vk::server
