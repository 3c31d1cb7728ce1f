// What a site lets a request send before any handler runs: headers, body encodings and body sizes.
#include "server/http/RequestLimits.h"

#include "server/http/HttpRequest.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace vk::server {

namespace {

std::string lowerTrimmed(std::string text)
{
    // Spaces and tabs are cut from both ends and letters are lowered, so "  Chunked " becomes
    // "chunked" and a value of only blanks becomes empty.
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    text = first == std::string::npos ? std::string {} : text.substr(first, last - first + 1);
    std::transform(text.begin(), text.end(), text.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool headersTooLarge(const HttpRequest &request)
{
    if (request.headers.size() > RequestLimits::maxHeaderCount)
        return true;
    std::size_t bytes = 0;
    // Each header counts its name, its value and four bytes more, so a header named "Host" with
    // the value "a.b" counts 4 + 3 + 4 = 11.
    for (const auto &[name, value] : request.headers)
        bytes += name.size() + value.size() + 4;
    return bytes > RequestLimits::maxHeaderBytes;
}

} // namespace

std::optional<RequestLimits::Refusal> RequestLimits::check(const HttpRequest &request, Policy policy)
{
    if (headersTooLarge(request))
        return Refusal { 431, "forespørselen har for mange eller for store hoder" };
    // A Content-Encoding of identity, in any case and with blanks around it, is let through. Any
    // other coding is refused.
    if (request.hasHeader("Content-Encoding")
        && lowerTrimmed(request.header("Content-Encoding")) != "identity")
        return Refusal { 415, "komprimerte forespørsler tas ikke imot" };
    if (request.hasHeader("Transfer-Encoding")) {
        const bool chunked = lowerTrimmed(request.header("Transfer-Encoding")) == "chunked";
        // A Transfer-Encoding passes only when it is chunked, the policy takes chunked bodies and
        // the method is POST. Otherwise the client is asked for a length.
        if (!chunked || !policy.takesChunkedBodies || request.method != "POST")
            return Refusal { 411, "forespørselen må oppgi lengden sin (Content-Length)" };
    }
    return std::nullopt;
}

} // namespace vk::server
