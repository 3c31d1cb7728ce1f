// A listener whose connections are served by a loop of our own: a waiting room watched by one thread until a
// request has arrived, a worker while it is answered, one read buffer per connection and one write per
// answer.
#include "server/http/HttpListener.h"

#include "server/http/InputBuffer.h"
#include "server/http/RequestFraming.h"

#include <netdb.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

const char *statusText(int status)
{
    switch (status) {
    case 400:
        return "Bad Request";
    case 413:
        return "Payload Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 501:
        return "Not Implemented";
    }
    return "Error";
}

} // namespace

// One connection: reads through a buffer kept across its requests, and holds what is written until the
// answer is complete (or a chunk is full), or until the connection reads again.
class HttpListener::Connection final : public httplib::Stream
{
public:
    enum class Arrival { Some, None, Ended };

    explicit Connection(socket_t sock)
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

    [[nodiscard]] const std::string &remoteIp() const { return m_remoteIp; }
    [[nodiscard]] InputBuffer &input() { return m_input; }
    [[nodiscard]] const InputBuffer &input() const { return m_input; }

    // Reads what has arrived without waiting, while fewer than limit bytes are held.
    Arrival readArrived(std::size_t limit)
    {
        Arrival arrival = Arrival::None;
        while (m_input.arrived().size() < limit) {
            constexpr std::size_t piece = 16 * 1024;
            const auto n = ::recv(m_sock, m_input.room(piece), piece, MSG_DONTWAIT);
            if (n > 0) {
                m_input.added(static_cast<std::size_t>(n));
                arrival = Arrival::Some;
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                break;
            } else {
                // A client that has said all it will may still wait for the answer to what it said.
                peerEnded = true;
                break;
            }
        }
        if (arrival == Arrival::Some)
            lastArrival = std::chrono::steady_clock::now();
        return peerEnded && arrival == Arrival::None ? Arrival::Ended : arrival;
    }

    // Sends what is held; false when the connection failed.
    bool flush()
    {
        const bool sent = send(m_out.data(), m_out.size());
        m_out.clear();
        return sent;
    }

    // Sends a short answer without waiting for room; what does not fit is dropped with the connection.
    void sendNow(const std::string &bytes)
    {
        (void)::send(m_sock, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }

    bool is_readable() const override
    {
        if (!m_input.isEmpty())
            return true;
        pollfd ready { m_sock, POLLIN, 0 };
        return ::poll(&ready, 1, 0) > 0;
    }
    // Writes wait in the kernel up to the write time-out.
    bool is_writable() const override { return !m_failed; }

    ssize_t read(char *ptr, size_t size) override
    {
        if (m_input.isEmpty()) {
            // What was written must be out before the connection waits for more (e.g. "100 Continue").
            if (!flush())
                return -1;
            // Waits up to the read time-out.
            ssize_t n = 0;
            constexpr std::size_t piece = 16 * 1024;
            while ((n = ::recv(m_sock, m_input.room(piece), piece, 0)) < 0 && errno == EINTR) { }
            if (n <= 0)
                return n < 0 ? -1 : 0;
            m_input.added(static_cast<std::size_t>(n));
        }
        return static_cast<ssize_t>(m_input.take(ptr, size));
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

    // The listener's bookkeeping, each part touched by one thread at a time (the waiting room's, then a
    // worker's).
    std::chrono::steady_clock::time_point lastArrival = std::chrono::steady_clock::now();
    // Where the request being answered ends in the stream, and whether a chunked body makes that unknown.
    std::uint64_t requestEnd = 0;
    bool chunked = false;
    std::size_t requests = 0;
    bool peerEnded = false;
    // Set under the listener's lock when the socket is closed, so that it is closed once.
    bool closed = false;
    // A refused connection reads its client's remaining bytes away until then, and closes.
    std::optional<std::chrono::steady_clock::time_point> drainUntil;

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

    socket_t m_sock;
    InputBuffer m_input;
    std::string m_out;
    bool m_failed = false;
    std::string m_remoteIp;
    int m_remotePort = -1;
    std::string m_localIp;
    int m_localPort = -1;
};

namespace {

// The accept loop's queue: each accepted socket is admitted at once, on the accept loop's thread; admitting
// never waits.
class AdmitAtOnce final : public httplib::TaskQueue
{
public:
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override { }
};

} // namespace

HttpListener::HttpListener(std::size_t workers, std::size_t connectionsPerAddress)
    : m_connectionsPerAddress(connectionsPerAddress)
    , m_workers(std::make_unique<httplib::ThreadPool>(workers))
    , m_epoll(::epoll_create1(EPOLL_CLOEXEC))
    , m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    new_task_queue = [] { return new AdmitAtOnce; };
    epoll_event event {};
    event.events = EPOLLIN;
    event.data.fd = m_wake;
    ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &event);
    m_watcher = std::thread([this] { watch(); });
}

HttpListener::~HttpListener()
{
    stop();
    ::close(m_wake);
    ::close(m_epoll);
}

bool HttpListener::bindTo(const std::string &host, int port)
{
    return bind_to_port(host, port) && ::listen(svr_sock_, SOMAXCONN) == 0;
}

std::size_t HttpListener::openConnections()
{
    std::lock_guard lock(m_mutex);
    return m_open.size();
}

void HttpListener::stop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        // A connection leaves the set before it closes, so each number here is still its socket.
        for (const auto &[sock, stage] : m_open)
            ::shutdown(sock, SHUT_RD);
    }
    const std::uint64_t one = 1;
    (void)::write(m_wake, &one, sizeof one);
    if (m_watcher.joinable())
        m_watcher.join();
    // What still waits has no request to answer.
    std::map<socket_t, std::shared_ptr<Connection>> waiting;
    {
        const std::lock_guard lock(m_mutex);
        waiting.swap(m_waiting);
    }
    for (const auto &[sock, connection] : waiting)
        close(*connection);
    httplib::Server::stop();
    bool stopWorkers = false;
    {
        const std::lock_guard lock(m_mutex);
        stopWorkers = !std::exchange(m_workersStopped, true);
    }
    // Requests already handed to workers are answered first.
    if (stopWorkers)
        m_workers->shutdown();
}

bool HttpListener::shutDownOpen(socket_t sock, const std::function<bool()> &isIt)
{
    const std::lock_guard lock(m_mutex);
    const auto open = m_open.find(sock);
    // A request waiting for a worker waits for the server, not for its client.
    if (open == m_open.end() || open->second == Stage::Queued || !isIt())
        return false;
    ::shutdown(sock, SHUT_RDWR);
    return true;
}

bool HttpListener::process_and_close_socket(socket_t sock)
{
    auto connection = std::make_shared<Connection>(sock);
    {
        const std::lock_guard lock(m_mutex);
        auto &held = m_perAddress[connection->remoteIp()];
        if (m_stopping || held >= m_connectionsPerAddress) {
            if (held == 0)
                m_perAddress.erase(connection->remoteIp());
            ::close(sock);
            return false;
        }
        ++held;
        m_open[sock] = Stage::Waiting;
    }
    const auto readTimeout = interval(read_timeout_sec_, read_timeout_usec_);
    const auto writeTimeout = interval(write_timeout_sec_, write_timeout_usec_);
    ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &readTimeout, sizeof readTimeout);
    ::setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &writeTimeout, sizeof writeTimeout);
    toWaitingRoom(connection);
    return true;
}

void HttpListener::toWaitingRoom(const std::shared_ptr<Connection> &connection)
{
    const socket_t sock = connection->socket();
    {
        const std::lock_guard lock(m_mutex);
        if (!m_stopping) {
            m_open[sock] = Stage::Waiting;
            m_waiting[sock] = connection;
            // One report at a time: the connection is out of the room's hands until it is armed again.
            epoll_event event {};
            event.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
            event.data.fd = sock;
            if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, sock, &event) == 0
                || (errno == EEXIST && ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, sock, &event) == 0))
                return;
            m_waiting.erase(sock);
        }
    }
    close(*connection);
}

void HttpListener::watch()
{
    std::vector<epoll_event> events(64);
    auto lastLook = std::chrono::steady_clock::now();
    for (;;) {
        const int count = ::epoll_wait(m_epoll, events.data(), static_cast<int>(events.size()), 250);
        for (int i = 0; i < count; ++i) {
            if (events[std::size_t(i)].data.fd == m_wake)
                return;
            std::shared_ptr<Connection> connection;
            {
                const std::lock_guard lock(m_mutex);
                const auto waiting = m_waiting.find(events[std::size_t(i)].data.fd);
                if (waiting != m_waiting.end())
                    connection = waiting->second;
            }
            if (connection)
                readArrived(connection);
        }
        const auto now = std::chrono::steady_clock::now();
        if (now - lastLook >= std::chrono::milliseconds(250)) {
            lastLook = now;
            closeOverdue();
        }
    }
}

void HttpListener::readArrived(const std::shared_ptr<Connection> &connection)
{
    const bool draining = connection->drainUntil.has_value();
    const auto arrival = connection->readArrived(RequestFraming::maxHeadBytes + awaitedBodyBytes);
    if (arrival == Connection::Arrival::Ended) {
        {
            const std::lock_guard lock(m_mutex);
            m_waiting.erase(connection->socket());
        }
        close(*connection);
        return;
    }
    if (draining) {
        connection->input().drop(connection->input().arrived().size());
        toWaitingRoom(connection);
        return;
    }
    const auto next = this->next(*connection);
    if (next == Next::Serve)
        return toWorker(connection);
    if (!connection->peerEnded)
        return toWaitingRoom(connection);
    {
        const std::lock_guard lock(m_mutex);
        m_waiting.erase(connection->socket());
    }
    close(*connection);
}

void HttpListener::closeOverdue()
{
    const auto now = std::chrono::steady_clock::now();
    // A connection that owes its next request waits as long as a kept-alive one may; one that has begun
    // sending a request's head, as long as a read may.
    const auto idle = std::chrono::seconds(keep_alive_timeout_sec_);
    const auto reading
        = std::chrono::seconds(read_timeout_sec_) + std::chrono::microseconds(read_timeout_usec_);
    std::vector<std::shared_ptr<Connection>> overdue;
    {
        const std::lock_guard lock(m_mutex);
        for (auto at = m_waiting.begin(); at != m_waiting.end();) {
            const auto &connection = *at->second;
            const bool over = connection.drainUntil
                ? now >= *connection.drainUntil
                : now - connection.lastArrival > (connection.input().isEmpty() ? idle : reading);
            if (over) {
                overdue.push_back(at->second);
                at = m_waiting.erase(at);
            } else {
                ++at;
            }
        }
    }
    for (const auto &connection : overdue)
        close(*connection);
}

HttpListener::Next HttpListener::next(Connection &connection)
{
    auto &input = connection.input();
    const auto verdict = RequestFraming::read(input.arrived(), payload_max_length_);
    switch (verdict.outcome) {
    case RequestFraming::Outcome::Incomplete:
        return Next::Wait;
    case RequestFraming::Outcome::Refused:
        // Waits for its client to finish, reading away what comes.
        refuse(connection, verdict.status, verdict.reason);
        return Next::Wait;
    case RequestFraming::Outcome::Ready:
        break;
    }
    const bool bodyAwaited
        = !verdict.chunked && !verdict.expectsContinue && verdict.contentLength <= awaitedBodyBytes;
    if (bodyAwaited && input.arrived().size() < verdict.headBytes + verdict.contentLength)
        return Next::Wait;
    connection.requestEnd = input.consumed() + verdict.headBytes + verdict.contentLength;
    connection.chunked = verdict.chunked;
    return Next::Serve;
}

void HttpListener::refuse(Connection &connection, int status, const char *reason)
{
    const std::string body = std::string("Feil: ") + reason;
    connection.sendNow("HTTP/1.1 " + std::to_string(status) + " " + statusText(status)
        + "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + std::to_string(body.size())
        + "\r\nConnection: close\r\n\r\n" + body);
    // The end of the answer, and of all the connection says; its client may still be sending a body, which
    // is read away for a while so that the close does not reset the answer away before it is read.
    ::shutdown(connection.socket(), SHUT_WR);
    connection.input().drop(connection.input().arrived().size());
    connection.drainUntil = std::chrono::steady_clock::now() + drainTime;
}

void HttpListener::toWorker(const std::shared_ptr<Connection> &connection)
{
    {
        const std::lock_guard lock(m_mutex);
        m_waiting.erase(connection->socket());
        m_open[connection->socket()] = Stage::Queued;
    }
    m_workers->enqueue([this, connection] { serve(connection); });
}

void HttpListener::setStage(socket_t sock, Stage stage)
{
    const std::lock_guard lock(m_mutex);
    m_open[sock] = stage;
}

void HttpListener::serve(const std::shared_ptr<Connection> &connection)
{
    setStage(connection->socket(), Stage::Serving);
    for (;;) {
        bool closed = false;
        const bool last = ++connection->requests >= keep_alive_max_count_;
        bool served = process_request(*connection, last, closed, nullptr);
        served = connection->flush() && served;
        // A chunked body's end, or that of a declared body its handler left unread, cannot be told apart
        // from a next request's start: such a connection ends with its answer.
        const bool wholeRequestRead
            = !connection->chunked && connection->input().consumed() == connection->requestEnd;
        bool stopping = false;
        {
            const std::lock_guard lock(m_mutex);
            stopping = m_stopping;
        }
        if (!served || closed || last || !wholeRequestRead || stopping)
            break;
        if (next(*connection) == Next::Serve
            || (awaitBriefly(*connection) && next(*connection) == Next::Serve))
            continue;
        // It owes its next request from now on.
        connection->lastArrival = std::chrono::steady_clock::now();
        return toWaitingRoom(connection);
    }
    close(*connection);
}

bool HttpListener::awaitBriefly(Connection &connection)
{
    pollfd ready { connection.socket(), POLLIN, 0 };
    if (::poll(&ready, 1, static_cast<int>(nextRequestLinger.count())) <= 0)
        return false;
    return connection.readArrived(RequestFraming::maxHeadBytes + awaitedBodyBytes)
        == Connection::Arrival::Some;
}

void HttpListener::close(Connection &connection)
{
    const socket_t sock = connection.socket();
    {
        const std::lock_guard lock(m_mutex);
        if (std::exchange(connection.closed, true))
            return;
        m_open.erase(sock);
        const auto held = m_perAddress.find(connection.remoteIp());
        if (held != m_perAddress.end() && --held->second == 0)
            m_perAddress.erase(held);
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
}

} // namespace vk::server
