// The answer a handler fills: status, headers and body, or a promise to answer later (a parked reply).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vk::server {

class ParkedReply;

struct HttpResponse
{
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // A body shared between answers (a large list), written without a copy; takes the place of body.
    std::shared_ptr<const std::string> sharedBody;
    // What the request counts under in the server's figures, where its path would not do (a site's page
    // that takes any path names the page, or notFound); empty for its path.
    std::string countAs;
    static constexpr std::string_view notFound = "not_found";
    // Set by park(): the connection waits for it instead of answering now.
    std::shared_ptr<ParkedReply> parked;

    // Replaces every header of that name.
    void setHeader(std::string name, std::string value);
    [[nodiscard]] std::string header(std::string_view name) const;
    [[nodiscard]] bool hasHeader(std::string_view name) const;
    void setContent(std::string content, std::string contentType);
    void setSharedContent(std::shared_ptr<const std::string> content, std::string contentType);
    void setRedirect(std::string location, int redirectStatus = 302);
    [[nodiscard]] std::size_t bodySize() const { return sharedBody ? sharedBody->size() : body.size(); }
    [[nodiscard]] std::string_view bodyView() const { return sharedBody ? *sharedBody : body; }

    // Answers later: the connection holds no worker until wake() is called on the returned reply (from any
    // thread, by whoever has what the client waits for) or `wait` runs out; then `finish` fills this
    // response on a worker. A client that leaves meanwhile is never answered, and finish never runs.
    std::shared_ptr<ParkedReply> park(
        std::chrono::milliseconds wait, std::function<void(HttpResponse &response)> finish);
};

} // namespace vk::server
