// Where a request ends, decided from its head before anything is handed to the HTTP library: the head's
// length, the body's length or coding, or why the request is refused and its connection closed. Strict where
// the library is lenient, so that no two readers of the same bytes can see different requests in them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vk::server {

class RequestFraming final
{
public:
    enum class Outcome { Incomplete, Ready, Refused };

    struct Verdict
    {
        Outcome outcome = Outcome::Incomplete;
        // Ready: the head's bytes, its blank line included.
        std::size_t headBytes = 0;
        // Ready: the body's length as Content-Length declares it (0 without one), or a chunked body.
        std::uint64_t contentLength = 0;
        bool chunked = false;
        // Ready: the client waits for "100 Continue" before it sends the body.
        bool expectsContinue = false;
        // Refused: the status to answer with before the connection is closed, and a short reason.
        int status = 0;
        const char *reason = "";
    };

    // A head must end within this many bytes.
    static constexpr std::size_t maxHeadBytes = 64 * 1024;

    // The verdict on the bytes that have arrived since the connection's previous request ended. The verdict
    // on more of the same bytes never contradicts one that is not Incomplete.
    [[nodiscard]] static Verdict read(std::string_view arrived, std::uint64_t maxBodyBytes);
};

} // namespace vk::server
