// A plain TCP connection to a test server, for requests no HTTP client would send: slow, chunked, oversized.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace vk::server::test {

class RawConnection final
{
public:
    // From source, a loopback address such as "127.0.0.2", when given; with receiveBufferBytes, a kernel
    // receive buffer that small (a slow reader's).
    explicit RawConnection(int port, const char *source = nullptr, int receiveBufferBytes = 0);
    ~RawConnection();
    RawConnection(const RawConnection &) = delete;
    RawConnection &operator=(const RawConnection &) = delete;

    [[nodiscard]] bool isOpen() const { return m_socket >= 0; }
    // False once the server no longer takes bytes (it closed the connection).
    bool send(std::string_view bytes);
    // True when the server has sent something (an answer) or closed, within the time.
    [[nodiscard]] bool hasAnswer(std::chrono::milliseconds wait = std::chrono::milliseconds(0)) const;
    // What the server sends until one whole answer is there, it closes the connection or the time runs out.
    [[nodiscard]] std::string readAnswer(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // True when the server has closed the connection (all it sent read away) within the time.
    [[nodiscard]] bool isClosed(std::chrono::milliseconds wait = std::chrono::seconds(5));
    // Reads what has arrived, up to most bytes, waiting up to wait for the first; how many came, 0 for none
    // yet and -1 once the server has closed the connection.
    long readSome(std::size_t most, std::chrono::milliseconds wait);
    // The status code of an answer's first line, 0 when there is none.
    [[nodiscard]] static int status(const std::string &answer);

    // Sends a request's head, then its body in chunks: `start` and then filler chunks of chunkBytes until
    // totalBytes; stops sending as soon as the server answers, and gives the answer.
    std::string sendChunked(const std::string &head, const std::string &start, std::size_t totalBytes,
        std::size_t chunkBytes = 64 * 1024);

private:
    // True when answer holds a whole answer with a Content-Length (after an interim "100 Continue").
    [[nodiscard]] static bool isComplete(const std::string &answer);

    int m_socket = -1;
};

} // namespace vk::server::test
