// The routes of one site: which handler answers a request, by method and path.
#include "server/http/HttpRouter.h"

#include <string_view>

namespace vk::server {

namespace {

// The path a pattern stands for when it has no special characters but escaped dots; none otherwise.
std::optional<std::string> plainPath(std::string_view pattern)
{
    std::string path;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // An escaped dot becomes a plain dot, so "/robots\\.txt" maps to the path "/robots.txt". A
        // backslash before anything else falls through to the check below and makes the pattern a
        // regex.
        if (c == '\\' && i + 1 < pattern.size() && pattern[i + 1] == '.') {
            path.push_back('.');
            ++i;
        } else if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) {
            return std::nullopt;
        } else {
            path.push_back(c);
        }
    }
    return path;
}

} // namespace

// get, post and put differ only in the method name they pass to add.
void HttpRouter::get(const std::string &pattern, Handler handler)
{
    add("GET", pattern, std::move(handler));
}

void HttpRouter::post(const std::string &pattern, Handler handler)
{
    add("POST", pattern, std::move(handler));
}

void HttpRouter::put(const std::string &pattern, Handler handler)
{
    add("PUT", pattern, std::move(handler));
}

void HttpRouter::add(const std::string &method, const std::string &pattern, Handler handler)
{
    // Plain patterns go into a hash map keyed "METHOD path". They are found in one lookup and win
    // over every regex route whatever order they were added in. emplace keeps the first handler
    // when the same plain path is added twice.
    if (const auto path = plainPath(pattern))
        m_exact.emplace(method + " " + *path, std::move(handler));
    else if (pattern == ".*")
        m_patterns.push_back({ method, std::nullopt, std::move(handler) });
    else
        m_patterns.push_back({ method, std::regex(pattern), std::move(handler) });
}

const HttpRouter::Handler *HttpRouter::find(HttpRequest &request) const
{
    // A HEAD request is routed to its GET handler; write() later leaves out the body.
    const std::string method = request.method == "HEAD" ? "GET" : request.method;
    if (const auto exact = m_exact.find(method + " " + request.path); exact != m_exact.end()) {
        // An exact route captures only the whole path, spanning all of it.
        request.captures = { request.path };
        request.captureSpans = { { 0, request.path.size() } };
        return &exact->second;
    }
    for (const Route &route : m_patterns) {
        if (route.method != method)
            continue;
        if (!route.pattern) {
            request.captures = { request.path };
            request.captureSpans = { { 0, request.path.size() } };
            return &route.handler;
        }
        // The library's matcher recurses once a character: a path far longer than any route's is no match.
        if (request.path.size() > maxPatternPath)
            continue;
        std::smatch match;
        if (std::regex_match(request.path, match, *route.pattern)) {
            request.captures.assign(match.begin(), match.end());
            request.captureSpans.clear();
            // An optional group that took no part in the match gets an empty capture and the span
            // (0, 0).
            for (std::size_t i = 0; i < match.size(); ++i)
                request.captureSpans.emplace_back(match[i].matched ? std::size_t(match.position(i)) : 0,
                    match[i].matched ? std::size_t(match.length(i)) : 0);
            return &route.handler;
        }
    }
    return nullptr;
}

void HttpRouter::answer(HttpRequest &request, HttpResponse &response) const
{
    // An exception thrown by a handler leaves this method and never reaches the error handler.
    if (const Handler *handler = find(request))
        (*handler)(request, response);
    else
        response.status = 404;
    // The error handler also runs when the handler itself set a status of 400 or more, and may
    // replace its body. It is skipped for a parked answer, whose status is only known after finish
    // runs.
    if (response.status >= 400 && !response.parked && m_errorHandler)
        m_errorHandler(request, response);
}

} // namespace vk::server
