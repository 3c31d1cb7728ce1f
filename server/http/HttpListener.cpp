// A listener whose connections are served by a loop of our own: one read buffer per connection, one write
// per answer, and a kept-alive connection that waits in the kernel.
#include "server/http/HttpListener.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace vk::server {

namespace {

timeval interval(time_t seconds, time_t microseconds)
{
    timeval value {};
    value.tv_sec = seconds;
    value.tv_usec = static_cast<suseconds_t>(microseconds);
    return value;
}

// The numeric address and port of a socket's end, as the library reports them.
void describe(const sockaddr_storage &address, socklen_t length, std::string &ip, int &port)
{
    char host[NI_MAXHOST];
    if (::getnameinfo(reinterpret_cast<const sockaddr *>(&address), length, host, sizeof host, nullptr, 0,
            NI_NUMERICHOST)
        != 0)
        return;
    ip = host;
    if (address.ss_family == AF_INET)
        port = ntohs(reinterpret_cast<const sockaddr_in &>(address).sin_port);
    else if (address.ss_family == AF_INET6)
        port = ntohs(reinterpret_cast<const sockaddr_in6 &>(address).sin6_port);
}

// One connection: reads through a buffer kept across its requests, and holds what is written until the
// answer is complete (or a chunk is full), or until the connection reads again.
class BufferedConnection final : public httplib::Stream
{
public:
    explicit BufferedConnection(socket_t sock)
        : m_sock(sock)
    {
        sockaddr_storage address {};
        socklen_t length = sizeof address;
        if (::getpeername(sock, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            describe(address, length, m_remoteIp, m_remotePort);
        length = sizeof address;
        if (::getsockname(sock, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            describe(address, length, m_localIp, m_localPort);
    }

    // Whether a next request begins to arrive within the wait; the bytes read are kept for it.
    bool awaitRequest(int waitMs)
    {
        if (m_begin < m_end)
            return true;
        if (waitMs >= 0) {
            pollfd ready { m_sock, POLLIN, 0 };
            int polled = 0;
            while ((polled = ::poll(&ready, 1, waitMs)) < 0 && errno == EINTR) { }
            if (polled <= 0)
                return false;
        }
        return fill() > 0;
    }

    // Sends what is held; false when the connection failed.
    bool flush()
    {
        const bool sent = send(m_out.data(), m_out.size());
        m_out.clear();
        return sent;
    }

    bool is_readable() const override
    {
        if (m_begin < m_end)
            return true;
        pollfd ready { m_sock, POLLIN, 0 };
        return ::poll(&ready, 1, 0) > 0;
    }
    // Writes wait in the kernel up to the write time-out.
    bool is_writable() const override { return !m_failed; }

    ssize_t read(char *ptr, size_t size) override
    {
        if (m_begin == m_end) {
            // What was written must be out before the connection waits for more (e.g. "100 Continue").
            if (!flush())
                return -1;
            const auto n = fill();
            if (n <= 0)
                return n;
        }
        const auto count = std::min(size, m_end - m_begin);
        std::memcpy(ptr, m_in + m_begin, count);
        m_begin += count;
        return static_cast<ssize_t>(count);
    }

    ssize_t write(const char *ptr, size_t size) override
    {
        if (m_failed)
            return -1;
        if (m_out.size() + size < HttpListener::writeChunk) {
            m_out.append(ptr, size);
            return static_cast<ssize_t>(size);
        }
        // A long piece goes out from where it is, after what was held.
        if (!flush() || !send(ptr, size))
            return -1;
        return static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override
    {
        ip = m_remoteIp;
        port = m_remotePort;
    }
    void get_local_ip_and_port(std::string &ip, int &port) const override
    {
        ip = m_localIp;
        port = m_localPort;
    }
    socket_t socket() const override { return m_sock; }

private:
    // Sends all of it, waiting up to the write time-out for room; false when the connection failed.
    bool send(const char *data, std::size_t size)
    {
        std::size_t sent = 0;
        while (sent < size && !m_failed) {
            const auto n = ::send(m_sock, data + sent, size - sent, MSG_NOSIGNAL);
            if (n > 0)
                sent += static_cast<std::size_t>(n);
            else if (n < 0 && errno == EINTR)
                continue;
            else
                m_failed = true;
        }
        return !m_failed;
    }

    // Reads what has arrived into the empty buffer, waiting up to the read time-out: the count, 0 at the end
    // of the stream, -1 on a failure or time-out.
    ssize_t fill()
    {
        m_begin = m_end = 0;
        ssize_t n = 0;
        while ((n = ::recv(m_sock, m_in, sizeof m_in, 0)) < 0 && errno == EINTR) { }
        if (n > 0)
            m_end = static_cast<std::size_t>(n);
        return n < 0 ? -1 : n;
    }

    socket_t m_sock;
    char m_in[16 * 1024];
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    std::string m_out;
    bool m_failed = false;
    std::string m_remoteIp;
    int m_remotePort = -1;
    std::string m_localIp;
    int m_localPort = -1;
};

} // namespace

void HttpListener::stop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        // A connection leaves the set before it closes, so each number here is still its socket.
        for (const socket_t sock : m_open)
            ::shutdown(sock, SHUT_RD);
    }
    httplib::Server::stop();
}

bool HttpListener::shutDownOpen(socket_t sock, const std::function<bool()> &isIt)
{
    const std::lock_guard lock(m_mutex);
    if (!m_open.contains(sock) || !isIt())
        return false;
    ::shutdown(sock, SHUT_RDWR);
    return true;
}

bool HttpListener::enter(socket_t sock)
{
    const std::lock_guard lock(m_mutex);
    if (m_stopping)
        return false;
    m_open.insert(sock);
    return true;
}

void HttpListener::forget(socket_t sock)
{
    const std::lock_guard lock(m_mutex);
    m_open.erase(sock);
}

bool HttpListener::process_and_close_socket(socket_t sock)
{
    bool served = false;
    if (enter(sock)) {
        const auto readTimeout = interval(read_timeout_sec_, read_timeout_usec_);
        const auto writeTimeout = interval(write_timeout_sec_, write_timeout_usec_);
        ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &readTimeout, sizeof readTimeout);
        ::setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &writeTimeout, sizeof writeTimeout);
        // The wait for a next request is the read time-out's own when the two agree (no poll needed).
        const bool sameWait = keep_alive_timeout_sec_ == read_timeout_sec_ && read_timeout_usec_ == 0;
        const int keepAliveMs = sameWait ? -1 : static_cast<int>(keep_alive_timeout_sec_ * 1000);
        BufferedConnection connection(sock);
        for (std::size_t left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
            if (!connection.awaitRequest(keepAliveMs))
                break;
            bool closed = false;
            served = process_request(connection, left == 1, closed, nullptr);
            served = connection.flush() && served;
            if (!served || closed)
                break;
        }
        forget(sock);
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return served;
}

} // namespace vk::server
