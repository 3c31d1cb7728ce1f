// Counts of answered requests by site, endpoint and status, their latency, and refused uploads, written in
// Prometheus' text format.
#include "server/admin/RequestMetrics.h"

#include "server/common/Encoding.h"
#include "server/http/HttpRequest.h"
#include "server/http/HttpResponse.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>
#include <sstream>

namespace vk::server {

namespace {

constexpr std::string_view uploadPath = "/php/uploadPhoto.php";

constexpr std::size_t longestName = 64;
constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD";

// A path segment that names something of the site's rather than carrying a value: short, letters and
// punctuation of names only.
bool isName(std::string_view segment)
{
    return segment.size() <= longestName && std::all_of(segment.begin(), segment.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return std::isalnum(byte) || c == '.' || c == '-' || c == '_';
    });
}

// Whether the route's pattern captured any of path[begin, end).
bool captured(const HttpRequest &request, std::size_t begin, std::size_t end)
{
    for (std::size_t i = 1; i < request.captureSpans.size(); ++i) {
        const auto [from, length] = request.captureSpans[i];
        if (length > 0 && from < end && from + length > begin)
            return true;
    }
    return false;
}

// Why an upload was refused, by its answer's status (the endpoint gives each cause its own).
const char *uploadRefusalCause(int status)
{
    switch (status) {
    case 400:
        return "malformed";
    case 403:
        return "not_allowed";
    case 404:
        return "unknown_member";
    case 409:
        return "taken_id";
    case 411:
    case 413:
        return "too_large";
    case 415:
        return "wrong_type";
    case 422:
        return "too_many_scans";
    case 503:
        return "busy";
    default:
        return "other";
    }
}

} // namespace

std::string RequestMetrics::endpointOf(const HttpRequest &request)
{
    if (request.captures.empty())
        return "unmatched";
    std::string endpoint;
    std::size_t start = 0;
    const std::string &path = request.path;
    while (start < path.size()) {
        std::size_t end = path.find('/', start + 1);
        if (end == std::string::npos)
            end = path.size();
        const std::string_view segment(path.data() + start, end - start);
        const std::string_view name = segment.substr(1);
        const bool digits = std::any_of(
            name.begin(), name.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
        // The match service's endpoints carry digits in no name of theirs.
        const bool variable
            = !isName(name) || (digits && !name.ends_with(".php")) || captured(request, start + 1, end);
        endpoint += variable ? std::string_view("/:id") : segment;
        start = end;
    }
    return endpoint.empty() ? "/" : endpoint;
}

std::string RequestMetrics::label(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (std::size_t at = 0; at < value.size();) {
        const auto byte = static_cast<unsigned char>(value[at]);
        const std::size_t length = Encoding::sequenceLength(value, at);
        if (byte == '\\' || byte == '"')
            out += '\\', out += value[at];
        else if (byte == '\n')
            out += "\\n";
        else if (length == 0 || byte < 0x20 || byte == 0x7f)
            out += replacementCharacter;
        else
            out += value.substr(at, length);
        at += std::max<std::size_t>(length, 1);
    }
    return out;
}

void RequestMetrics::answered(std::string_view site, const HttpRequest &request, const HttpResponse &response)
{
    const int status = response.status;
    std::optional<double> seconds;
    if (request.arrivedAt != std::chrono::steady_clock::time_point {})
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - request.arrivedAt).count();
    std::string endpoint = response.countAs.empty() ? endpointOf(request) : response.countAs;
    const std::string siteName(site);
    const std::lock_guard lock(m_mutex);
    const bool known = m_latency.contains({ siteName, endpoint });
    if (!known) {
        auto &count = m_endpointsPerSite[siteName];
        if (count >= maxEndpointsPerSite)
            endpoint = "other";
        else
            ++count;
    }
    ++m_requests[{ siteName, endpoint, status }];
    auto &latency = m_latency[{ siteName, endpoint }];
    if (seconds) {
        for (std::size_t i = 0; i < latencyBuckets.size(); ++i) {
            if (*seconds <= latencyBuckets[i])
                ++latency.buckets[i];
        }
        ++latency.count;
        latency.sum += *seconds;
    }
    if (request.path == uploadPath && status >= 400)
        ++m_uploadRefusals[uploadRefusalCause(status)];
}

std::string RequestMetrics::text()
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    const std::lock_guard lock(m_mutex);
    out << "# HELP vakonett_requests_total Requests answered, by site, endpoint and status.\n"
           "# TYPE vakonett_requests_total counter\n";
    for (const auto &[key, count] : m_requests) {
        const auto &[site, endpoint, status] = key;
        out << "vakonett_requests_total{site=\"" << label(site) << "\",endpoint=\"" << label(endpoint)
            << "\",status=\"" << status << "\"} " << count << "\n";
    }
    out << "# HELP vakonett_request_duration_seconds Time from a request's head to its answer, by site and "
           "endpoint.\n"
           "# TYPE vakonett_request_duration_seconds histogram\n";
    for (const auto &[key, latency] : m_latency) {
        const std::string labels = "site=\"" + label(key.first) + "\",endpoint=\"" + label(key.second) + "\"";
        for (std::size_t i = 0; i < latencyBuckets.size(); ++i)
            out << "vakonett_request_duration_seconds_bucket{" << labels << ",le=\"" << latencyBuckets[i]
                << "\"} " << latency.buckets[i] << "\n";
        out << "vakonett_request_duration_seconds_bucket{" << labels << ",le=\"+Inf\"} " << latency.count
            << "\n"
            << "vakonett_request_duration_seconds_sum{" << labels << "} " << latency.sum << "\n"
            << "vakonett_request_duration_seconds_count{" << labels << "} " << latency.count << "\n";
    }
    out << "# HELP vakonett_upload_refusals_total Picture uploads refused, by cause.\n"
           "# TYPE vakonett_upload_refusals_total counter\n";
    for (const char *cause : { "malformed", "not_allowed", "unknown_member", "taken_id", "too_large",
             "wrong_type", "too_many_scans", "busy", "other" }) {
        const auto it = m_uploadRefusals.find(cause);
        out << "vakonett_upload_refusals_total{cause=\"" << cause << "\"} "
            << (it == m_uploadRefusals.end() ? 0 : it->second) << "\n";
    }
    return out.str();
}

} // namespace vk::server
