// Filling responses: text and JSON in UTF-8, HTML pages, and short refusals for bad input.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace vk::server {

struct HttpResponse;
class HttpReply final
{
public:
    static void text(HttpResponse &response, const std::string &body, int status = 200);
    static void json(HttpResponse &response, const nlohmann::json &body, int status = 200);
    // JSON written as text already (JsonText), taken over without a copy.
    static void jsonText(HttpResponse &response, std::string body, int status = 200);
    static void html(HttpResponse &response, const std::string &body, int status = 200);
    // A short, readable refusal; nothing was changed.
    static void refuse(HttpResponse &response, const std::string &reason, int status = 400);
    // Whether an If-None-Match header names this entity tag (weak tags compare as strong ones, "*" any).
    [[nodiscard]] static bool etagMatches(const std::string &header, const std::string &etag);
};

} // namespace vk::server
