// Fuzz target: the edge's connection loop without its sockets: bytes arrive in pieces of the sizes the
// input's first bytes choose, the framing is judged on what has arrived after every piece, and each request
// found ready is taken (head and declared body) as the loop takes it, the next one following in the same
// buffer. A verdict that is not "incomplete" must hold once more bytes have come, and a head the framing lets
// through must be read by the HTTP parser behind it with the same body length and coding.
#include "server/http/InputBuffer.h"
#include "server/http/RequestFraming.h"

#include <boost/asio/buffer.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using vk::server::RequestFraming;
namespace http = boost::beast::http;

// The parser's own reading of a head that the framing let through: a head it refuses (its own stricter rules)
// cannot be misread; one it reads must end where the framing says and declare the same body.
void checkParserReading(std::string_view head, const RequestFraming::Verdict &verdict)
{
    http::request_parser<http::empty_body> parser;
    parser.header_limit(static_cast<std::uint32_t>(RequestFraming::maxHeadBytes));
    parser.body_limit(std::uint64_t(-1));
    parser.eager(false);
    boost::system::error_code error;
    const auto used = parser.put(boost::asio::buffer(head.data(), head.size()), error);
    if (error || !parser.is_header_done())
        return;
    if (used != head.size() || parser.chunked() != verdict.chunked)
        std::abort();
    if (!verdict.chunked && parser.content_length().value_or(0) != verdict.contentLength)
        std::abort();
}

bool sameVerdict(const RequestFraming::Verdict &a, const RequestFraming::Verdict &b)
{
    return a.outcome == b.outcome && a.headBytes == b.headBytes && a.contentLength == b.contentLength
        && a.chunked == b.chunked && a.expectsContinue == b.expectsContinue && a.status == b.status;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The first byte: the body limit; the second: the pieces' size.
    const std::uint64_t maxBodyBytes = std::uint64_t(data[0]) * 97;
    const std::size_t piece = 1 + data[1] % 64;
    const std::string_view input(reinterpret_cast<const char *>(data) + 2, size - 2);

    vk::server::InputBuffer buffer;
    RequestFraming::Verdict pending; // the verdict on the request at the front, once it is not incomplete
    std::size_t fed = 0;
    while (fed < input.size()) {
        const auto count = std::min(piece, input.size() - fed);
        std::memcpy(buffer.room(count), input.data() + fed, count);
        buffer.added(count);
        fed += count;
        for (;;) {
            const auto verdict = RequestFraming::read(buffer.arrived(), maxBodyBytes);
            if (pending.outcome != RequestFraming::Outcome::Incomplete && !sameVerdict(pending, verdict))
                std::abort();
            pending = verdict;
            if (verdict.outcome == RequestFraming::Outcome::Refused)
                return 0; // the loop answers and closes
            if (verdict.outcome == RequestFraming::Outcome::Incomplete)
                break;
            if (verdict.headBytes > buffer.arrived().size()
                || buffer.arrived().substr(0, verdict.headBytes).substr(verdict.headBytes - 4) != "\r\n\r\n"
                || (verdict.chunked && verdict.contentLength != 0) || verdict.contentLength > maxBodyBytes)
                std::abort();
            checkParserReading(buffer.arrived().substr(0, verdict.headBytes), verdict);
            // A chunked body ends the connection after its answer; a declared one is taken once it is there.
            if (verdict.chunked)
                return 0;
            if (buffer.arrived().size() - verdict.headBytes < verdict.contentLength)
                break;
            const auto before = buffer.consumed();
            buffer.drop(verdict.headBytes + verdict.contentLength);
            if (buffer.consumed() != before + verdict.headBytes + verdict.contentLength)
                std::abort();
            pending = {};
        }
    }
    return 0;
}
