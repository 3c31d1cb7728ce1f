// Total deadlines for what a client sends: a connection that has not delivered a request's head within the
// head deadline, or a request's body within the body deadline, is shut down.
#include "server/http/ConnectionDeadlines.h"

#include <httplib.h>

#include <dirent.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace vk::server {

namespace {

// The numeric host and the port of a socket address, as the library writes a request's remote address.
std::optional<std::pair<std::string, int>> hostAndPort(const sockaddr_storage &address, socklen_t length)
{
    char host[NI_MAXHOST];
    char port[NI_MAXSERV];
    if (::getnameinfo(reinterpret_cast<const sockaddr *>(&address), length, host, sizeof host, port,
            sizeof port, NI_NUMERICHOST | NI_NUMERICSERV)
        != 0)
        return std::nullopt;
    return std::pair { std::string(host), std::atoi(port) };
}

// The descriptors open in this process; the listener's accepted connections are among them.
std::vector<int> openDescriptors()
{
    std::vector<int> fds;
    DIR *dir = ::opendir("/proc/self/fd");
    if (!dir)
        return fds;
    const int own = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0' && fd != own)
            fds.push_back(static_cast<int>(fd));
    }
    ::closedir(dir);
    return fds;
}

// The inode of the socket behind the descriptor, read from its link without touching the descriptor itself:
// a copy of it, once closed, would drop the process's locks on a file that the number had come to name.
std::optional<ino_t> socketInode(int fd)
{
    char link[64];
    const auto length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link - 1);
    if (length <= 0)
        return std::nullopt;
    link[length] = '\0';
    unsigned long inode = 0;
    if (std::sscanf(link, "socket:[%lu]", &inode) != 1)
        return std::nullopt;
    return static_cast<ino_t>(inode);
}

// Whether a whole request head waits unread in the socket: a client that sent it at once is only queued
// behind busy workers, not slow.
bool headWaiting(int fd)
{
    char buffer[16 * 1024];
    const auto n = ::recv(fd, buffer, sizeof buffer, MSG_PEEK | MSG_DONTWAIT);
    return n > 0
        && std::string_view(buffer, static_cast<std::size_t>(n)).find("\r\n\r\n") != std::string_view::npos;
}

bool hasBody(const httplib::Request &request)
{
    return request.has_header("Transfer-Encoding")
        || (request.has_header("Content-Length") && request.get_header_value("Content-Length") != "0");
}

} // namespace

ConnectionDeadlines::ConnectionDeadlines(std::chrono::milliseconds head, std::chrono::milliseconds body)
    : m_head(head)
    , m_body(body)
{
}

ConnectionDeadlines::~ConnectionDeadlines()
{
    stop();
}

void ConnectionDeadlines::watch(int port)
{
    m_ports.insert(port);
}

void ConnectionDeadlines::headRead(const httplib::Request &request)
{
    mark(request, hasBody(request) ? Phase::Body : Phase::Answering);
}

void ConnectionDeadlines::answered(const httplib::Request &request)
{
    // A kept-alive connection owes the next head from now on.
    mark(request, Phase::Head);
}

void ConnectionDeadlines::mark(const httplib::Request &request, Phase phase)
{
    const std::lock_guard lock(m_mutex);
    m_connections[Key { request.remote_addr, request.remote_port, request.local_port }]
        = { phase, std::chrono::steady_clock::now() };
}

void ConnectionDeadlines::start()
{
    m_thread = std::thread([this] { run(); });
}

void ConnectionDeadlines::stop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void ConnectionDeadlines::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_wake.wait_for(lock, sweepInterval, [this] { return m_stopping; })) {
        lock.unlock();
        sweep();
        lock.lock();
    }
}

void ConnectionDeadlines::sweep()
{
    const auto now = std::chrono::steady_clock::now();
    std::set<Key> seen;
    for (const int fd : openDescriptors()) {
        if (const auto inode = socketInode(fd))
            check(fd, *inode, now, seen);
    }
    // Connections no longer open are forgotten.
    const std::lock_guard lock(m_mutex);
    std::erase_if(m_connections, [&](const auto &entry) { return !seen.contains(entry.first); });
}

void ConnectionDeadlines::check(
    int fd, ino_t inode, std::chrono::steady_clock::time_point now, std::set<Key> &seen)
{
    sockaddr_storage local {};
    socklen_t localLength = sizeof local;
    sockaddr_storage peer {};
    socklen_t peerLength = sizeof peer;
    if (::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &localLength) != 0
        || ::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerLength) != 0)
        return; // a listener, a closed connection, or no longer a socket
    const auto localAddress = hostAndPort(local, localLength);
    const auto peerAddress = hostAndPort(peer, peerLength);
    if (!localAddress || !peerAddress || !m_ports.contains(localAddress->second))
        return;
    const Key key { peerAddress->first, peerAddress->second, localAddress->second };
    seen.insert(key);
    Connection connection;
    {
        const std::lock_guard lock(m_mutex);
        connection = m_connections.try_emplace(key, Connection { Phase::Head, now }).first->second;
    }
    const bool overdue
        = (connection.phase == Phase::Head && now - connection.since > m_head && !headWaiting(fd))
        || (connection.phase == Phase::Body && now - connection.since > m_body);
    // Only while the number still names the same socket. The worker reading from it sees the end of the
    // stream and closes it.
    struct stat info
    {
    };
    if (overdue && ::fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode) && info.st_ino == inode)
        ::shutdown(fd, SHUT_RDWR);
}

} // namespace vk::server
