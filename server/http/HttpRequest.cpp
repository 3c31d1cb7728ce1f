// One request as the server's handlers see it: method, target, headers, body and where it came from.
#include "server/http/HttpRequest.h"

#include "server/common/Encoding.h"

#include <algorithm>
#include <cctype>

namespace vk::server {

// Lengths are compared first, so names of different length never reach std::equal. Each byte is
// cast to unsigned char before std::tolower, because a negative char such as a UTF-8 byte is
// undefined input to it. Folding follows the current C locale, so "Content-Type" and
// "content-type" compare equal.
bool HttpRequest::sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// The result is a view into the caller's text, so that text must outlive it. Only spaces and tabs
// are stripped; other whitespace stays.
std::string_view HttpRequest::trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

std::string HttpRequest::header(std::string_view name, std::size_t index) const
{
    // index counts down only on matching names. For index 1 with two Accept headers, the first
    // match takes index from 1 to 0 and is skipped, and the second is returned.
    for (const auto &[key, value] : headers) {
        if (sameName(key, name) && index-- == 0)
            return value;
    }
    // An absent header and an empty value both give an empty string; hasHeader tells them apart.
    return {};
}

bool HttpRequest::hasHeader(std::string_view name) const
{
    return headerCount(name) > 0;
}

std::size_t HttpRequest::headerCount(std::string_view name) const
{
    return static_cast<std::size_t>(std::count_if(
        headers.begin(), headers.end(), [name](const auto &pair) { return sameName(pair.first, name); }));
}

bool HttpRequest::isMultipartForm() const
{
    // Only the first Content-Type header is examined.
    const auto type = header("Content-Type");
    constexpr std::string_view multipart = "multipart/form-data";
    // Only the prefix is compared, without case, so "Multipart/Form-Data; boundary=x" counts and
    // its parameters are not checked.
    return type.size() >= multipart.size()
        && sameName(std::string_view(type).substr(0, multipart.size()), multipart);
}

bool HttpRequest::decodePath(std::string_view target, std::string &path)
{
    // The query is cut off before decoding, so an escaped %3F stays part of the path. With no '?',
    // find gives npos and substr takes the whole target.
    auto decoded = Encoding::percentDecode(target.substr(0, target.find('?')));
    // On failure path is left as it was.
    if (!decoded)
        return false;
    path = std::move(*decoded);
    return true;
}

} // namespace vk::server
