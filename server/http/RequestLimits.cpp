// What a listener lets a request send before any handler runs: headers, body encodings and body sizes.
#include "server/http/RequestLimits.h"

#include "server/http/HttpReply.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>

namespace vk::server {

namespace {

std::string lowerTrimmed(std::string text)
{
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    text = first == std::string::npos ? std::string {} : text.substr(first, last - first + 1);
    std::transform(text.begin(), text.end(), text.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool headersTooLarge(const httplib::Request &request)
{
    if (request.headers.size() > RequestLimits::maxHeaderCount)
        return true;
    std::size_t bytes = 0;
    for (const auto &[name, value] : request.headers)
        bytes += name.size() + value.size() + 4;
    return bytes > RequestLimits::maxHeaderBytes;
}

// Refuses and closes the connection: the unread body must not be taken for the next request.
httplib::Server::HandlerResponse refuse(httplib::Response &response, const std::string &reason, int status)
{
    HttpReply::refuse(response, reason, status);
    response.set_header("Connection", "close");
    return httplib::Server::HandlerResponse::Handled;
}

} // namespace

void RequestLimits::installOn(httplib::Server &server, Policy policy, HeadHook onHead)
{
    server.set_payload_max_length(policy.maxBodyBytes);
    server.set_pre_routing_handler(
        [policy, onHead = std::move(onHead)](const httplib::Request &request, httplib::Response &response) {
            if (onHead)
                onHead(request);
            if (headersTooLarge(request))
                return refuse(response, "forespørselen har for mange eller for store hoder", 431);
            if (request.has_header("Content-Encoding")
                && lowerTrimmed(request.get_header_value("Content-Encoding")) != "identity")
                return refuse(response, "komprimerte forespørsler tas ikke imot", 415);
            if (request.has_header("Transfer-Encoding")) {
                const bool chunked = lowerTrimmed(request.get_header_value("Transfer-Encoding")) == "chunked";
                if (!chunked || !policy.capsWhileReading || request.method != "POST")
                    return refuse(response, "forespørselen må oppgi lengden sin (Content-Length)", 411);
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });
}

} // namespace vk::server
