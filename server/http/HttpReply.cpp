// Filling responses: text and JSON in UTF-8, HTML pages, and short refusals for bad input.
#include "server/http/HttpReply.h"

#include "server/http/HttpRouter.h"

#include <nlohmann/json.hpp>

namespace vk::server {

void HttpReply::text(HttpResponse &response, const std::string &body, int status)
{
    response.status = status;
    response.setContent(body, "text/plain; charset=utf-8");
}

void HttpReply::json(HttpResponse &response, const nlohmann::json &body, int status)
{
    // The JSON is dumped with no indentation, and ensure_ascii is false, so non-ASCII characters
    // stay as UTF-8 bytes.
    response.status = status;
    // Replace rather than throw on text that is not UTF-8, so an answer is always written.
    response.setContent(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
        "application/json; charset=utf-8");
}

void HttpReply::jsonText(HttpResponse &response, std::string body, int status)
{
    response.status = status;
    response.setContent(std::move(body), "application/json; charset=utf-8");
}

void HttpReply::html(HttpResponse &response, const std::string &body, int status)
{
    response.status = status;
    response.setContent(body, "text/html; charset=utf-8");
}

void HttpReply::refuse(HttpResponse &response, const std::string &reason, int status)
{
    // The reason is sent as plain text after the same "Feil: " prefix that the listener uses for
    // its own refusals.
    text(response, "Feil: " + reason, status);
}

bool HttpReply::etagMatches(const std::string &header, const std::string &etag)
{
    // A bare "*" matches any tag.
    if (header == "*")
        return true;
    std::size_t start = 0;
    // Each comma-separated piece is trimmed of spaces only, and a leading W/ is dropped before the
    // comparison; for example W/"a", "b" with etag "b" yields "a", then "b", which matches.
    while (start < header.size()) {
        auto end = header.find(',', start);
        if (end == std::string::npos)
            end = header.size();
        auto candidate = header.substr(start, end - start);
        // A piece of spaces alone ends up empty, because erase(0, npos) clears it and the
        // following erase then removes nothing.
        candidate.erase(0, candidate.find_first_not_of(' '));
        candidate.erase(candidate.find_last_not_of(' ') + 1);
        if (candidate.rfind("W/", 0) == 0)
            candidate.erase(0, 2);
        if (candidate == etag)
            return true;
        // After the last piece, end equals the header's size, so start passes it and the loop
        // ends.
        start = end + 1;
    }
    return false;
}

} // namespace vk::server
