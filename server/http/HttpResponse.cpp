// The answer a handler fills: status, headers and body, or a promise to answer later (a parked reply).
#include "server/http/HttpResponse.h"

#include "server/http/HttpRequest.h"
#include "server/http/ParkedReply.h"

#include <algorithm>

namespace vk::server {

void HttpResponse::setHeader(std::string name, std::string value)
{
    // Every existing header of that name is removed, in any letter case, before the new one is
    // appended. The new header therefore comes last, spelled as the caller gave it.
    std::erase_if(headers, [&name](const auto &pair) { return HttpRequest::sameName(pair.first, name); });
    headers.emplace_back(std::move(name), std::move(value));
}

std::string HttpResponse::header(std::string_view name) const
{
    // Only the first header of that name is returned; an absent one gives an empty string.
    for (const auto &[key, value] : headers) {
        if (HttpRequest::sameName(key, name))
            return value;
    }
    return {};
}

bool HttpResponse::hasHeader(std::string_view name) const
{
    return std::any_of(headers.begin(), headers.end(),
        [name](const auto &pair) { return HttpRequest::sameName(pair.first, name); });
}

void HttpResponse::setContent(std::string content, std::string contentType)
{
    body = std::move(content);
    // bodySize and bodyView prefer sharedBody, so a leftover shared body would be sent instead of
    // this content.
    sharedBody.reset();
    setHeader("Content-Type", std::move(contentType));
}

void HttpResponse::setSharedContent(std::shared_ptr<const std::string> content, std::string contentType)
{
    // The owned body is cleared so it holds no memory while the shared string is sent in its
    // place.
    body.clear();
    sharedBody = std::move(content);
    setHeader("Content-Type", std::move(contentType));
}

void HttpResponse::setRedirect(std::string location, int redirectStatus)
{
    // Only status and Location change; any body already set is kept.
    status = redirectStatus;
    setHeader("Location", std::move(location));
}

std::shared_ptr<ParkedReply> HttpResponse::park(
    std::chrono::milliseconds wait, std::function<void(HttpResponse &response)> finish)
{
    // The connection checks parked after the handler returns. A second call replaces the first
    // reply, and that first reply is no longer held here.
    parked = std::make_shared<ParkedReply>(wait, std::move(finish));
    return parked;
}

} // namespace vk::server
