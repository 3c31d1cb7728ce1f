// The parts of a multipart/form-data body. Written here because the HTTP library at the edge reads bodies
// but no forms; strict, since only our own app and test clients send them.
#include "server/http/MultipartForm.h"

#include "server/http/HttpRequest.h"

namespace vk::server {

namespace {

// The value of `key=` among a header's ;-separated parameters, unquoted; none when absent.
std::optional<std::string> parameter(std::string_view header, std::string_view key)
{
    std::size_t at = 0;
    while (at < header.size()) {
        auto end = at;
        bool quoted = false;
        while (end < header.size() && (quoted || header[end] != ';')) {
            if (header[end] == '"')
                quoted = !quoted;
            ++end;
        }
        const auto item = HttpRequest::trimmed(header.substr(at, end - at));
        const auto equals = item.find('=');
        if (equals != std::string_view::npos
            && HttpRequest::sameName(HttpRequest::trimmed(item.substr(0, equals)), key)) {
            auto value = HttpRequest::trimmed(item.substr(equals + 1));
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            return std::string(value);
        }
        at = end + 1;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> MultipartForm::boundaryOf(std::string_view contentType)
{
    const auto semicolon = contentType.find(';');
    if (semicolon == std::string_view::npos
        || !HttpRequest::sameName(
            HttpRequest::trimmed(contentType.substr(0, semicolon)), "multipart/form-data"))
        return std::nullopt;
    auto boundary = parameter(contentType.substr(semicolon + 1), "boundary");
    if (!boundary || boundary->empty() || boundary->size() > 70)
        return std::nullopt;
    return boundary;
}

bool MultipartForm::readHeaders(std::string_view headers, Part &part)
{
    while (!headers.empty()) {
        const auto end = headers.find("\r\n");
        const auto line = headers.substr(0, end);
        headers = end == std::string_view::npos ? std::string_view() : headers.substr(end + 2);
        const auto colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0)
            return false;
        const auto name = HttpRequest::trimmed(line.substr(0, colon));
        const auto value = HttpRequest::trimmed(line.substr(colon + 1));
        if (HttpRequest::sameName(name, "Content-Disposition")) {
            const auto semicolon = value.find(';');
            if (!HttpRequest::sameName(HttpRequest::trimmed(value.substr(0, semicolon)), "form-data"))
                return false;
            const auto parameters
                = semicolon == std::string_view::npos ? std::string_view() : value.substr(semicolon + 1);
            part.name = parameter(parameters, "name").value_or("");
            part.filename = parameter(parameters, "filename").value_or("");
        } else if (HttpRequest::sameName(name, "Content-Type")) {
            part.contentType = std::string(value);
        }
    }
    return true;
}

std::optional<std::vector<MultipartForm::Part>> MultipartForm::parse(
    std::string_view contentType, std::string_view body)
{
    const auto boundary = boundaryOf(contentType);
    if (!boundary)
        return std::nullopt;
    const std::string delimiter = "--" + *boundary;
    const std::string between = "\r\n" + delimiter;
    // A preamble before the first delimiter is allowed and ignored.
    auto at = body.substr(0, delimiter.size()) == delimiter ? 0 : body.find(between);
    if (at == std::string_view::npos)
        return std::nullopt;
    at += at == 0 ? delimiter.size() : between.size();
    std::vector<Part> parts;
    for (;;) {
        if (body.substr(at, 2) == "--")
            return parts;
        if (body.substr(at, 2) != "\r\n")
            return std::nullopt;
        at += 2;
        const auto headersEnd = body.find("\r\n\r\n", at);
        // A part with no header lines at all has its blank line at once.
        const bool noHeaders = body.substr(at, 2) == "\r\n";
        if (!noHeaders && headersEnd == std::string_view::npos)
            return std::nullopt;
        Part part;
        if (!noHeaders && !readHeaders(body.substr(at, headersEnd - at), part))
            return std::nullopt;
        const auto contentStart = noHeaders ? at + 2 : headersEnd + 4;
        const auto contentEnd = body.find(between, contentStart);
        if (contentEnd == std::string_view::npos)
            return std::nullopt;
        part.content = std::string(body.substr(contentStart, contentEnd - contentStart));
        parts.push_back(std::move(part));
        at = contentEnd + between.size();
    }
}

} // namespace vk::server
