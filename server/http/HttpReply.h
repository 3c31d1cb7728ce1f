// Filling responses: text and JSON in UTF-8, HTML pages, and short refusals for bad input.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace httplib {
struct Response;
}

namespace vk::server {

class HttpReply final
{
public:
    static void text(httplib::Response &response, const std::string &body, int status = 200);
    static void json(httplib::Response &response, const nlohmann::json &body, int status = 200);
    // JSON written as text already (JsonText), taken over without a copy.
    static void jsonText(httplib::Response &response, std::string body, int status = 200);
    static void html(httplib::Response &response, const std::string &body, int status = 200);
    // A short, readable refusal; nothing was changed.
    static void refuse(httplib::Response &response, const std::string &reason, int status = 400);
    // Whether an If-None-Match header names this entity tag (weak tags compare as strong ones, "*" any).
    [[nodiscard]] static bool etagMatches(const std::string &header, const std::string &etag);
};

} // namespace vk::server
