// What a site lets a request send before any handler runs: headers, body encodings and body sizes.
#pragma once

#include <cstddef>
#include <optional>

namespace vk::server {

struct HttpRequest;

class RequestLimits final
{
public:
    static constexpr std::size_t maxHeaderCount = 64;
    static constexpr std::size_t maxHeaderBytes = 16 * 1024;

    struct Policy
    {
        // The largest body any endpoint of the site takes.
        std::size_t maxBodyBytes = 64 * 1024;
        // True when every POST endpoint of the site checks its own, smaller limit on what it read, so a
        // chunked body can be taken (up to maxBodyBytes); elsewhere one is refused.
        bool takesChunkedBodies = false;
    };

    struct Refusal
    {
        int status = 400;
        const char *reason = "";
    };

    // The refusal of a request whose head has been read, before its body is: too many or too large headers
    // (431), a Content-Encoding (415: no client of ours compresses, and a compressed body could expand far
    // past every limit), a chunked body where the site takes none (411). None when it may go on. A declared
    // length over the limit never gets here: the framing refuses it first.
    [[nodiscard]] static std::optional<Refusal> check(const HttpRequest &request, Policy policy);
};

} // namespace vk::server
