// Total deadlines for what a client sends: a connection that has not delivered a request's head within the
// head deadline, or a request's body within the body deadline, is shut down.
#include "server/http/ConnectionDeadlines.h"

#include "server/http/HttpListener.h"

#include <httplib.h>

#include <dirent.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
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

// The inode of the socket a descriptor names, read from its link in /proc: neither this nor anything else
// the sweep does touches a worker's descriptor, which the worker may be closing at the same moment.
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

// The sockets open in this process, by inode; the listener's accepted connections are among them.
std::map<ino_t, int> openSockets()
{
    std::map<ino_t, int> sockets;
    DIR *dir = ::opendir("/proc/self/fd");
    if (!dir)
        return sockets;
    const int own = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == own)
            continue;
        if (const auto inode = socketInode(static_cast<int>(fd)))
            sockets.emplace(*inode, static_cast<int>(fd));
    }
    ::closedir(dir);
    return sockets;
}

// "0100007F:1F90" in the kernel's table: the address as the kernel keeps it in memory, in 32-bit words.
std::optional<std::pair<std::string, int>> tableAddress(std::string_view text, bool v6)
{
    const auto colon = text.find(':');
    const std::size_t words = v6 ? 4 : 1;
    if (colon != words * 8)
        return std::nullopt;
    std::uint32_t word[4] {};
    for (std::size_t i = 0; i < words; ++i) {
        const auto part = text.substr(i * 8, 8);
        if (std::from_chars(part.data(), part.data() + part.size(), word[i], 16).ec != std::errc {})
            return std::nullopt;
    }
    int port = 0;
    const auto portText = text.substr(colon + 1);
    if (std::from_chars(portText.data(), portText.data() + portText.size(), port, 16).ec != std::errc {})
        return std::nullopt;
    sockaddr_storage address {};
    socklen_t length = 0;
    if (v6) {
        auto &in6 = reinterpret_cast<sockaddr_in6 &>(address);
        in6.sin6_family = AF_INET6;
        std::memcpy(&in6.sin6_addr, word, sizeof in6.sin6_addr);
        in6.sin6_port = htons(static_cast<std::uint16_t>(port));
        length = sizeof in6;
    } else {
        auto &in4 = reinterpret_cast<sockaddr_in &>(address);
        in4.sin_family = AF_INET;
        in4.sin_addr.s_addr = word[0];
        in4.sin_port = htons(static_cast<std::uint16_t>(port));
        length = sizeof in4;
    }
    return hostAndPort(address, length);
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

void ConnectionDeadlines::watch(int port, HttpListener &listener)
{
    m_listeners[port] = &listener;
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

// One connection of the kernel's table (/proc/net/tcp or tcp6) that belongs to this process.
struct ConnectionDeadlines::TableEntry
{
    Key key;
    bool unreadBytes = false; // bytes wait in the socket that no worker has read yet
    int fd = -1;
    ino_t inode = 0;
    HttpListener *listener = nullptr;
};

std::vector<ConnectionDeadlines::TableEntry> ConnectionDeadlines::ownConnections() const
{
    std::vector<TableEntry> entries;
    const auto sockets = openSockets();
    if (sockets.empty())
        return entries;
    for (const bool v6 : { false, true }) {
        std::ifstream table(v6 ? "/proc/net/tcp6" : "/proc/net/tcp");
        std::string line;
        std::getline(table, line); // the column names
        while (std::getline(table, line)) {
            // sl local remote st tx:rx tr:when retrnsmt uid timeout inode ...
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout;
            unsigned long inode = 0;
            if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid
                    >> timeout >> inode))
                continue;
            const auto socket = sockets.find(static_cast<ino_t>(inode));
            if (socket == sockets.end() || state == "0A") // not ours, or a listener
                continue;
            const auto localAddress = tableAddress(local, v6);
            const auto peerAddress = tableAddress(remote, v6);
            const auto listener = localAddress ? m_listeners.find(localAddress->second) : m_listeners.end();
            if (!peerAddress || listener == m_listeners.end())
                continue;
            const auto colon = queues.find(':');
            const bool unread
                = colon != std::string::npos && queues.find_first_not_of('0', colon + 1) != std::string::npos;
            entries.push_back({ Key { peerAddress->first, peerAddress->second, localAddress->second }, unread,
                socket->second, socket->first, listener->second });
        }
    }
    return entries;
}

void ConnectionDeadlines::sweep()
{
    const auto now = std::chrono::steady_clock::now();
    std::set<Key> seen;
    for (const auto &entry : ownConnections()) {
        seen.insert(entry.key);
        if (overdue(entry, now))
            shutDown(entry);
    }
    // Connections no longer open are forgotten.
    const std::lock_guard lock(m_mutex);
    std::erase_if(m_connections, [&](const auto &entry) { return !seen.contains(entry.first); });
}

bool ConnectionDeadlines::overdue(const TableEntry &entry, std::chrono::steady_clock::time_point now)
{
    Connection connection;
    {
        const std::lock_guard lock(m_mutex);
        connection = m_connections.try_emplace(entry.key, Connection { Phase::Head, now }).first->second;
    }
    // Unread bytes in a connection still owing its head mean it waits for a worker, not for its client.
    return (connection.phase == Phase::Head && now - connection.since > m_head && !entry.unreadBytes)
        || (connection.phase == Phase::Body && now - connection.since > m_body);
}

void ConnectionDeadlines::shutDown(const TableEntry &entry)
{
    // Only while the connection is still open on its listener and its number still names the socket seen
    // in the table; the worker reading from it sees the end of the stream and closes it.
    entry.listener->shutDownOpen(entry.fd, [&] { return socketInode(entry.fd) == entry.inode; });
}

} // namespace vk::server
