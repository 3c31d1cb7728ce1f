// A plain TCP connection to a test server, for requests no HTTP client would send: slow, chunked, oversized.
#include "RawConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

namespace vk::server::test {

RawConnection::RawConnection(int port, const char *source, int receiveBufferBytes)
{
    m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBufferBytes > 0)
        ::setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes, sizeof receiveBufferBytes);
    if (source) {
        sockaddr_in from {};
        from.sin_family = AF_INET;
        ::inet_pton(AF_INET, source, &from.sin_addr);
        if (::bind(m_socket, reinterpret_cast<sockaddr *>(&from), sizeof from) != 0) {
            ::close(m_socket);
            m_socket = -1;
            return;
        }
    }
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(m_socket);
        m_socket = -1;
    }
}

RawConnection::~RawConnection()
{
    if (m_socket >= 0)
        ::close(m_socket);
}

bool RawConnection::send(std::string_view bytes)
{
    while (!bytes.empty()) {
        const auto sent = ::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

long RawConnection::readSome(std::size_t most, std::chrono::milliseconds wait)
{
    if (!hasAnswer(wait))
        return 0;
    std::string bytes(most, '\0');
    const auto count = ::recv(m_socket, bytes.data(), most, 0);
    return count > 0 ? long(count) : -1;
}

bool RawConnection::hasAnswer(std::chrono::milliseconds wait) const
{
    pollfd ready { m_socket, POLLIN, 0 };
    return ::poll(&ready, 1, static_cast<int>(wait.count())) > 0;
}

std::string RawConnection::readAnswer(std::chrono::milliseconds timeout)
{
    std::string answer;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!hasAnswer(std::chrono::milliseconds(50)))
            continue;
        char buffer[4096];
        const auto n = ::recv(m_socket, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        answer.append(buffer, static_cast<std::size_t>(n));
        if (isComplete(answer))
            break;
    }
    return answer;
}

bool RawConnection::isComplete(const std::string &whole)
{
    // An interim "100 Continue" goes before the answer.
    const std::string_view interim = "HTTP/1.1 100 Continue\r\n\r\n";
    const std::string answer = whole.starts_with(interim) ? whole.substr(interim.size()) : whole;
    const auto headEnd = answer.find("\r\n\r\n");
    if (headEnd == std::string::npos)
        return false;
    std::size_t length = 0;
    const auto field = answer.find("Content-Length: ");
    if (field == std::string::npos || field > headEnd
        || std::sscanf(answer.c_str() + field, "Content-Length: %zu", &length) != 1)
        return false;
    return answer.size() >= headEnd + 4 + length;
}

bool RawConnection::isClosed(std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !hasAnswer(left))
            return false;
        char buffer[4096];
        if (::recv(m_socket, buffer, sizeof buffer, 0) <= 0)
            return true;
    }
}

int RawConnection::status(const std::string &answer)
{
    int code = 0;
    return std::sscanf(answer.c_str(), "HTTP/1.%*d %d", &code) == 1 ? code : 0;
}

std::string RawConnection::sendChunked(
    const std::string &head, const std::string &start, std::size_t totalBytes, std::size_t chunkBytes)
{
    const auto framed = [](const std::string &data) {
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", data.size());
        return size + data + "\r\n";
    };
    if (!send(head) || !send(framed(start)))
        return readAnswer();
    const std::string chunk = framed(std::string(chunkBytes, 'x'));
    for (std::size_t sent = start.size(); sent < totalBytes; sent += chunkBytes) {
        if (hasAnswer() || !send(chunk))
            return readAnswer();
    }
    send("0\r\n\r\n");
    return readAnswer();
}

} // namespace vk::server::test
