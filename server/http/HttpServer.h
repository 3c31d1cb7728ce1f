// The server's edge: every connection of every site is read and written by an event loop, so that a parked
// long poll, an idle keep-alive connection or a slow reader costs a buffer and no thread. A request is handed
// to a small pool of workers once it has arrived whole; nothing on that pool ever waits for a client.
#pragma once

#include "server/http/RequestLimits.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace vk::server {

class HttpRouter;
struct HttpRequest;
struct HttpResponse;

class HttpServer final
{
public:
    struct Limits
    {
        // From a connection's opening, or the previous answer on it, to the end of a request's head.
        std::chrono::milliseconds headDeadline { 10'000 };
        // From the end of the head to the end of the body.
        std::chrono::milliseconds bodyDeadline { 30'000 };
        // For writing a whole answer, and beyond it one second for every minimumAnswerRate bytes it has.
        std::chrono::milliseconds answerDeadline { 30'000 };
        std::size_t minimumAnswerRate = 64 * 1024;
        // Open connections of the whole process; when all are taken, the one idle longest is closed.
        std::size_t maxConnections = 20'000;
        // Open connections of one client network (IPv4 /24, IPv6 /64), except the trusted proxy's.
        std::size_t connectionsPerNetwork = 256;
        std::string trustedProxy;
        // Requests in progress (from arrival until the answer is written) under one session cookie.
        std::string sessionCookie;
        std::size_t requestsPerSession = 8;
        // Requests one connection may carry before it is closed.
        std::size_t requestsPerConnection = 1000;
        // The kernel's send buffer of each connection; 0 leaves it to the kernel, which grows it for fast
        // readers (tests make it small to find the slow ones sooner).
        int sendBufferBytes = 0;
        std::size_t workers = 6;
        std::size_t eventThreads = 1;
    };

    // One listening port: its name (for logs), its routes and what it lets a request send.
    struct Site
    {
        std::string name;
        const HttpRouter *router = nullptr;
        RequestLimits::Policy policy;
    };

    struct Hooks
    {
        // A request's head has been read.
        std::function<void()> headRead;
        // An answer has been written (or its client has gone while it was written).
        std::function<void(const std::string &site, const HttpRequest &request, const HttpResponse &response)>
            answered;
        // A handler threw; the client is answered 500.
        std::function<void(const std::string &site, const std::string &what)> failed;
    };

    HttpServer(Limits limits, Hooks hooks);
    ~HttpServer();
    HttpServer(const HttpServer &) = delete;
    HttpServer &operator=(const HttpServer &) = delete;

    // Binds a site to host and port (before start()); false with error when it cannot.
    bool listen(const std::string &host, int port, Site site, std::string &error);
    // Runs the event loop and the workers until stop().
    void start();
    // Stops accepting, answers parked replies at once, lets answers under way leave for up to stopGrace, then
    // closes every connection and waits for the workers' requests to end.
    void stop();

    // Connections open on the port (0: on every port) right now.
    [[nodiscard]] std::size_t openConnections(int port = 0) const;
    // Answers parked right now, waiting to be woken.
    [[nodiscard]] std::size_t parkedReplies() const;

    // How long a refused connection's further bytes are read away before it closes, so that its client,
    // still sending, reads the refusal instead of a reset.
    static constexpr std::chrono::seconds drainTime { 5 };
    static constexpr std::chrono::seconds stopGrace { 3 };

private:
    class Connection;
    class Listener;
    struct Loop;

    std::unique_ptr<Loop> m_loop;
};

} // namespace vk::server
