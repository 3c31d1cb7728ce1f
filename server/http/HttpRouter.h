// The routes of one site: which handler answers a request, by method and path, and what fills the body of
// an answer that refuses.
#pragma once

#include "server/http/HttpRequest.h"
#include "server/http/HttpResponse.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <unordered_map>
#include <vector>

namespace vk::server {

class HttpRouter final
{
public:
    using Handler = std::function<void(const HttpRequest &request, HttpResponse &response)>;

    // A pattern is a regular expression that must match the whole decoded path; one with no special
    // characters but escaped dots is looked up as it stands. Patterns are tried in the order they were added.
    void get(const std::string &pattern, Handler handler);
    void post(const std::string &pattern, Handler handler);
    void put(const std::string &pattern, Handler handler);
    // Fills an answer of status 400 or above once its handler ran, or when no route matched (404).
    void setErrorHandler(Handler handler) { m_errorHandler = std::move(handler); }

    // The largest body any route of the site reads.
    [[nodiscard]] std::size_t maxBodyBytes() const { return m_maxBodyBytes; }
    void setMaxBodyBytes(std::size_t bytes) { m_maxBodyBytes = bytes; }

    // Runs the route that matches the request (a HEAD runs its GET), with the pattern's captures in
    // request.captures; answers 404 when none matches.
    void answer(HttpRequest &request, HttpResponse &response) const;

private:
    static constexpr std::size_t maxPatternPath = 2048;
    struct Route
    {
        std::string method;
        std::optional<std::regex> pattern; // none: any path
        Handler handler;
    };
    void add(const std::string &method, const std::string &pattern, Handler handler);
    [[nodiscard]] const Handler *find(HttpRequest &request) const;

    std::unordered_map<std::string, Handler> m_exact; // by "METHOD path"
    std::vector<Route> m_patterns;
    Handler m_errorHandler;
    std::size_t m_maxBodyBytes = 64 * 1024;
};

} // namespace vk::server
