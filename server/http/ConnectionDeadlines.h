// Total deadlines for what a client sends: a connection that has not delivered a request's head within the
// head deadline (from its opening, or from the previous answer on it), or a request with a body that is not
// done within the body deadline, is shut down. The library only limits each single read, so a client that
// dribbles a byte every few seconds would otherwise hold a worker for as long as it likes.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <sys/types.h>

namespace httplib {
struct Request;
}

namespace vk::server {

class HttpListener;

class ConnectionDeadlines final
{
public:
    // head: from the opening of a connection, or the previous answer on it, to the end of a request's head;
    // body: from there until the answer (the body and the short work on it).
    ConnectionDeadlines(std::chrono::milliseconds head, std::chrono::milliseconds body);
    ~ConnectionDeadlines();
    ConnectionDeadlines(const ConnectionDeadlines &) = delete;
    ConnectionDeadlines &operator=(const ConnectionDeadlines &) = delete;

    // Watches the connections the listener accepts on this local port. Before start(); the listener
    // must outlive stop().
    void watch(int port, HttpListener &listener);
    // The listener's hooks: a request's head has been read, and its answer written.
    void headRead(const httplib::Request &request);
    void answered(const httplib::Request &request);

    // Looks over the watched connections about every sweepInterval on a thread of its own, until stop().
    void start();
    void stop();

    static constexpr std::chrono::milliseconds sweepInterval { 500 };

private:
    // A connection by its peer's address and port and the local port, as the library reports them.
    using Key = std::tuple<std::string, int, int>;
    enum class Phase { Head, Body, Answering };
    struct Connection
    {
        Phase phase = Phase::Head;
        std::chrono::steady_clock::time_point since;
    };

    void run();
    void sweep();
    struct TableEntry;
    // This process's connections on the watched ports, from the kernel's connection table.
    [[nodiscard]] std::vector<TableEntry> ownConnections() const;
    // Whether a connection is past its deadline; starts the clock of one not seen before.
    bool overdue(const TableEntry &entry, std::chrono::steady_clock::time_point now);
    static void shutDown(const TableEntry &entry);
    void mark(const httplib::Request &request, Phase phase);

    std::chrono::milliseconds m_head;
    std::chrono::milliseconds m_body;
    std::map<int, HttpListener *> m_listeners; // by local port
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::map<Key, Connection> m_connections;
    std::thread m_thread;
};

} // namespace vk::server
