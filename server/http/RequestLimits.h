// What a listener lets a request send before any handler runs: headers, body encodings and body sizes.
#pragma once

#include <cstddef>
#include <functional>

namespace httplib {
class Server;
struct Request;
} // namespace httplib

namespace vk::server {

class RequestLimits final
{
public:
    static constexpr std::size_t maxHeaderCount = 64;
    static constexpr std::size_t maxHeaderBytes = 16 * 1024;

    struct Policy
    {
        // The largest body any endpoint of the listener takes.
        std::size_t maxBodyBytes = 64 * 1024;
        // True when every POST endpoint reads its body through a reader that stops at its own limit, so a
        // chunked body can be taken; elsewhere the library would read a chunked body without any limit.
        bool capsWhileReading = false;
    };

    // Refuses, before the body is read: too many or too large headers (431), a Content-Encoding (415: no
    // client of ours compresses, and a compressed body could expand far past every limit), a chunked body
    // where it is not capped while read (411). A declared length over the limit never gets here: the
    // listener answers 413 and reads the body away unkept, so the client still sees the answer.
    // onHead, when given, is told of every request whose head has been read, before it is checked.
    using HeadHook = std::function<void(const httplib::Request &request)>;
    static void installOn(httplib::Server &server, Policy policy, HeadHook onHead = {});
};

} // namespace vk::server
