// A listener whose connections are served by a loop of our own. A connection waits for its request in a
// waiting room that one thread watches for all of them, and takes a worker only once the request's head (and
// a short body) has arrived, so clients that send slowly or keep idle connections open hold no worker. The
// head's framing is checked there before the library reads it; a request that could be read two ways is
// refused and its connection closed. Each connection reads through one buffer that lives as long as it, and
// an answer leaves in one write (head and body together) where the library writes each part after a poll.
#pragma once

#include <httplib.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace vk::server {

class HttpListener final : public httplib::Server
{
public:
    // workers: requests answered at once; connectionsPerAddress: connections one client address may hold
    // open, a further one is closed as soon as it is accepted.
    HttpListener(std::size_t workers, std::size_t connectionsPerAddress);
    ~HttpListener() override;
    HttpListener(const HttpListener &) = delete;
    HttpListener &operator=(const HttpListener &) = delete;

    // Binds to host and port, with room for a burst of connections the accept loop has yet to take (the
    // library's own backlog of five drops the rest, which their clients send again only a second later).
    bool bindTo(const std::string &host, int port);

    // Connections open on this listener right now (waiting for a request, or being answered).
    [[nodiscard]] std::size_t openConnections();

    // Stops accepting, and ends the connections that wait for a next request; requests being answered
    // are answered first.
    void stop();

    // Shuts down the connection on sock when it is open on this listener, is not waiting for a worker, and
    // isIt() still holds. A connection leaves the open ones under the same lock before it closes, so its
    // number cannot name another socket while this looks and acts.
    bool shutDownOpen(socket_t sock, const std::function<bool()> &isIt);

    // An answer shorter than this leaves in one write; a longer one is sent on as its pieces come.
    static constexpr std::size_t writeChunk = 64 * 1024;
    // A body declared up to this length is awaited in the waiting room; a longer or chunked one, or one
    // whose client waits for "100 Continue", is read by the worker.
    static constexpr std::size_t awaitedBodyBytes = 64 * 1024;
    // How long a refused connection's further bytes are read away before it closes, so that its client,
    // still sending, reads the refusal instead of a reset.
    static constexpr std::chrono::seconds drainTime { 5 };
    // How long the worker that answered a kept-alive connection waits for its next request before the
    // connection goes back to the waiting room: a client that sends again at once (a busy app, a benchmark)
    // saves the round trip through the room.
    static constexpr std::chrono::milliseconds nextRequestLinger { 2 };

private:
    class Connection;
    enum class Stage { Waiting, Queued, Serving };
    enum class Next { Wait, Serve };

    // Called by the library's accept loop for each accepted socket, on that loop's own thread.
    bool process_and_close_socket(socket_t sock) override;

    void watch();
    void readArrived(const std::shared_ptr<Connection> &connection);
    void closeOverdue();
    // What becomes of a connection after bytes arrived or an answer left.
    [[nodiscard]] Next next(Connection &connection);
    void refuse(Connection &connection, int status, const char *reason);
    void serve(const std::shared_ptr<Connection> &connection);
    // Whether more of the connection's next request arrived within nextRequestLinger.
    bool awaitBriefly(Connection &connection);
    void toWaitingRoom(const std::shared_ptr<Connection> &connection);
    void toWorker(const std::shared_ptr<Connection> &connection);
    void close(Connection &connection);
    void setStage(socket_t sock, Stage stage);

    std::size_t m_connectionsPerAddress;
    std::unique_ptr<httplib::ThreadPool> m_workers;
    int m_epoll = -1;
    int m_wake = -1;
    std::thread m_watcher;

    std::mutex m_mutex;
    bool m_stopping = false;
    bool m_workersStopped = false;
    std::map<socket_t, Stage> m_open;
    std::map<std::string, std::size_t> m_perAddress;
    std::map<socket_t, std::shared_ptr<Connection>> m_waiting;
};

} // namespace vk::server
