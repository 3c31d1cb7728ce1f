// Filling responses: text and JSON in UTF-8, HTML pages, and short refusals for bad input.
#include "server/http/HttpReply.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace vk::server {

void HttpReply::text(httplib::Response &response, const std::string &body, int status)
{
    response.status = status;
    response.set_content(body, "text/plain; charset=utf-8");
}

void HttpReply::json(httplib::Response &response, const nlohmann::json &body, int status)
{
    response.status = status;
    // Replace rather than throw on text that is not UTF-8, so an answer is always written.
    response.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
        "application/json; charset=utf-8");
}

void HttpReply::jsonText(httplib::Response &response, std::string body, int status)
{
    response.status = status;
    response.body = std::move(body);
    const auto [first, last] = response.headers.equal_range("Content-Type");
    response.headers.erase(first, last);
    response.set_header("Content-Type", "application/json; charset=utf-8");
}

void HttpReply::html(httplib::Response &response, const std::string &body, int status)
{
    response.status = status;
    response.set_content(body, "text/html; charset=utf-8");
}

void HttpReply::refuse(httplib::Response &response, const std::string &reason, int status)
{
    text(response, "Feil: " + reason, status);
}

} // namespace vk::server
