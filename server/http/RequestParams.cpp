// Named values of a request, read from its query (ISO-8859-1 escapes) or from a form body (UTF-8 escapes).
#include "server/http/RequestParams.h"

#include "server/common/Encoding.h"

namespace vk::server {

std::optional<RequestParams> RequestParams::fromQuery(std::string_view target)
{
    const auto mark = target.find('?');
    // A target without '?' has no query and gives an empty set, not none.
    if (mark == std::string_view::npos)
        return RequestParams {};
    auto query = target.substr(mark + 1);
    // Everything after '#' is not part of the query and is dropped before parsing.
    if (const auto fragment = query.find('#'); fragment != std::string_view::npos)
        query = query.substr(0, fragment);
    return parse(query, Charset::Latin1);
}

std::optional<RequestParams> RequestParams::fromForm(std::string_view body)
{
    return parse(body, Charset::Utf8);
}

std::optional<std::string> RequestParams::value(std::string_view key) const
{
    // Keys are searched in the order they arrived, so for a key given twice the first value is
    // returned.
    for (const auto &[name, value] : m_values) {
        if (name == key)
            return value;
    }
    return std::nullopt;
}

std::optional<RequestParams> RequestParams::parse(std::string_view text, Charset charset)
{
    RequestParams params;
    while (!text.empty()) {
        const auto end = text.find('&');
        const auto pair = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view {} : text.substr(end + 1);
        // Empty pieces, as in "a=1&&b=2" or after a trailing '&', are skipped. A piece without '='
        // gets an empty value.
        if (pair.empty())
            continue;
        const auto equals = pair.find('=');
        auto name = Encoding::percentDecode(pair.substr(0, equals), true);
        auto value = Encoding::percentDecode(
            equals == std::string_view::npos ? std::string_view {} : pair.substr(equals + 1), true);
        if (!name || !value)
            return std::nullopt;
        // Latin-1 bytes always convert to UTF-8, so only a form can fail on its charset. One bad
        // name or value voids the whole set.
        if (charset == Charset::Latin1) {
            *name = Encoding::latin1ToUtf8(*name);
            *value = Encoding::latin1ToUtf8(*value);
        } else if (!Encoding::isValidUtf8(*name) || !Encoding::isValidUtf8(*value)) {
            return std::nullopt;
        }
        params.m_values.emplace_back(std::move(*name), std::move(*value));
    }
    return params;
}

} // namespace vk::server
