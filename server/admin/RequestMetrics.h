// Counts of answered requests by site, endpoint and status, their latency, and refused uploads, written in
// Prometheus' text format.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>

namespace vk::server {

struct HttpRequest;
struct HttpResponse;

class RequestMetrics final
{
public:
    // Upper bounds of the latency histogram's buckets, in seconds (a long poll waits up to 30 s).
    static constexpr std::array latencyBuckets { 0.001, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1.0, 2.5,
        5.0, 10.0, 30.0 };
    // Distinct endpoints kept per site; requests to further ones count as "other" (scanners try many paths).
    static constexpr std::size_t maxEndpointsPerSite = 200;

    // The request has been answered; its latency counts from the end of its head. The handler of a route
    // that takes any path names what it counts under in response.countAs (the page's name, or
    // HttpResponse::notFound).
    void answered(std::string_view site, const HttpRequest &request, const HttpResponse &response);

    // The endpoint a request counts under: its path, with every segment that a route's pattern captured or
    // that holds a digit or anything but letters, '.', '-' and '_' (a picture, an installation, an address)
    // written ":id"; "unmatched" for a path that no route took.
    [[nodiscard]] static std::string endpointOf(const HttpRequest &request);
    // A label value in Prometheus' text format: escaped, in valid UTF-8, control characters replaced.
    [[nodiscard]] static std::string label(std::string_view value);

    // The counters as Prometheus text: requests, latency, refused uploads.
    [[nodiscard]] std::string text();

private:
    struct Latency
    {
        std::array<std::uint64_t, latencyBuckets.size()> buckets {};
        std::uint64_t count = 0;
        double sum = 0;
    };

    std::mutex m_mutex;
    std::map<std::tuple<std::string, std::string, int>, std::uint64_t> m_requests;
    std::map<std::pair<std::string, std::string>, Latency> m_latency;
    std::map<std::string, std::size_t> m_endpointsPerSite;
    std::map<std::string, std::uint64_t> m_uploadRefusals;
};

} // namespace vk::server
