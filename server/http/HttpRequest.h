// One request as the server's handlers see it: method, target, headers, body and where it came from.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vk::server {

struct HttpRequest
{
    std::string method;
    // As sent: the path with its query.
    std::string target;
    // The target's path with its escapes decoded (a '+' stays a '+').
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string remoteAddress;
    int remotePort = 0;
    int localPort = 0;
    // When its head had been read.
    std::chrono::steady_clock::time_point arrivedAt {};
    // What the route's pattern captured: the whole path first, then each group.
    std::vector<std::string> captures;
    // Where each capture stands in the path (position, length).
    std::vector<std::pair<std::size_t, std::size_t>> captureSpans;

    // The index-th value of the header (names compare without case), or empty.
    [[nodiscard]] std::string header(std::string_view name, std::size_t index = 0) const;
    [[nodiscard]] bool hasHeader(std::string_view name) const;
    [[nodiscard]] std::size_t headerCount(std::string_view name) const;
    // Whether the body is multipart/form-data.
    [[nodiscard]] bool isMultipartForm() const;

    // The path of a target with its escapes decoded into path; false when an escape is malformed.
    [[nodiscard]] static bool decodePath(std::string_view target, std::string &path);
    // Whether two names (of headers, codings, parameters) are the same but for letter case.
    [[nodiscard]] static bool sameName(std::string_view a, std::string_view b);
    // A header value without the spaces and tabs around it.
    [[nodiscard]] static std::string_view trimmed(std::string_view text);
};

} // namespace vk::server
