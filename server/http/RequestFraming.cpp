// Where a request ends, decided from its head: the head's and the body's lengths, or a refusal.
#include "server/http/RequestFraming.h"

#include "server/http/HttpRequest.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace vk::server {

namespace {

using Verdict = RequestFraming::Verdict;
using Outcome = RequestFraming::Outcome;

Verdict refused(int status, const char *reason)
{
    Verdict verdict;
    verdict.outcome = Outcome::Refused;
    verdict.status = status;
    verdict.reason = reason;
    return verdict;
}

// A field name's characters (RFC 9110 "tchar").
bool isNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c))
        || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// A control character other than the tab; a lone CR and NUL among them.
bool isControl(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\t') || byte == 0x7f;
}

// Digits only, as a number that stops growing at the largest value.
bool readLength(std::string_view text, std::uint64_t &length)
{
    if (text.empty())
        return false;
    length = 0;
    constexpr auto most = std::numeric_limits<std::uint64_t>::max();
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        length = length > (most - digit) / 10 ? most : length * 10 + digit;
    }
    return true;
}

// What the head's fields say about the body, gathered line by line.
struct Fields
{
    bool hasLength = false;
    std::uint64_t length = 0;
    int codings = 0;
    std::string_view coding;
    bool expectsContinue = false;
};

// Takes one field line in; false with the refusal when the line must end the request.
bool takeField(std::string_view line, Fields &fields, Verdict &refusal)
{
    // A line folded onto the previous one, a name with a space before its colon, or no colon at all: the
    // library would read these otherwise than a proxy in front of it might.
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0
        || !std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(colon), isNameChar)) {
        refusal = refused(400, "ugyldig hode i forespørselen");
        return false;
    }
    const auto name = line.substr(0, colon);
    const auto value = HttpRequest::trimmed(line.substr(colon + 1));
    if (HttpRequest::sameName(name, "Content-Length")) {
        std::uint64_t length = 0;
        if (!readLength(value, length) || (fields.hasLength && length != fields.length)) {
            refusal = refused(400, "ugyldig eller tvetydig Content-Length");
            return false;
        }
        fields.hasLength = true;
        fields.length = length;
    } else if (HttpRequest::sameName(name, "Transfer-Encoding")) {
        if (++fields.codings > 1) {
            refusal = refused(400, "mer enn ett Transfer-Encoding-hode");
            return false;
        }
        fields.coding = value;
    } else if (HttpRequest::sameName(name, "Expect")) {
        fields.expectsContinue = fields.expectsContinue || HttpRequest::sameName(value, "100-continue");
    }
    return true;
}

Verdict judge(const Fields &fields, std::size_t headBytes, std::uint64_t maxBodyBytes)
{
    if (fields.codings > 0 && fields.hasLength)
        return refused(400, "både Transfer-Encoding og Content-Length");
    if (fields.codings > 0 && !HttpRequest::sameName(fields.coding, "chunked"))
        return refused(501, "bare Transfer-Encoding: chunked støttes");
    if (fields.hasLength && fields.length > maxBodyBytes)
        return refused(413, "forespørselen er for stor");
    Verdict verdict;
    verdict.outcome = Outcome::Ready;
    verdict.headBytes = headBytes;
    verdict.contentLength = fields.length;
    verdict.chunked = fields.codings > 0;
    verdict.expectsContinue = fields.expectsContinue;
    return verdict;
}

} // namespace

RequestFraming::Verdict RequestFraming::read(std::string_view arrived, std::uint64_t maxBodyBytes)
{
    const auto looked = arrived.substr(0, maxHeadBytes);
    Fields fields;
    Verdict refusal;
    for (std::size_t begin = 0, index = 0;; ++index) {
        const auto newline = looked.find('\n', begin);
        if (newline == std::string_view::npos)
            return arrived.size() >= maxHeadBytes ? refused(431, "hodet er for stort") : Verdict {};
        // Every line ends in CR LF; a bare LF or CR, or any other control character, refuses the request.
        if (newline == begin || looked[newline - 1] != '\r')
            return refused(400, "linjeskift uten CR i hodet");
        const auto line = looked.substr(begin, newline - 1 - begin);
        if (std::any_of(line.begin(), line.end(), isControl))
            return refused(400, "kontrolltegn i hodet");
        begin = newline + 1;
        if (index == 0) {
            if (line.empty())
                return refused(400, "tom forespørselslinje");
        } else if (line.empty()) {
            return judge(fields, begin, maxBodyBytes);
        } else if (!takeField(line, fields, refusal)) {
            return refusal;
        }
    }
}

} // namespace vk::server
