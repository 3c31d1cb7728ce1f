// A listener whose connections are served by a loop of our own: requests are read through one buffer that
// lives as long as the connection, an answer leaves in one write (head and body together) where the library
// writes each part after a readiness poll, and a kept-alive connection waits for its next request in the
// kernel instead of waking every few milliseconds to look. stop() wakes the waiting connections.
#pragma once

#include <httplib.h>

#include <functional>
#include <mutex>
#include <set>

namespace vk::server {

class HttpListener final : public httplib::Server
{
public:
    // Stops accepting, and ends the connections that wait for a next request; requests being answered
    // are answered first.
    void stop();

    // Shuts down the connection on sock when it is open on this listener and isIt() still holds. A
    // connection leaves the open ones under the same lock before it closes, so its number cannot name
    // another socket while this looks and acts.
    bool shutDownOpen(socket_t sock, const std::function<bool()> &isIt);

    // An answer shorter than this leaves in one write; a longer one is sent on as its pieces come.
    static constexpr std::size_t writeChunk = 64 * 1024;

private:
    bool process_and_close_socket(socket_t sock) override;

    // Whether the connection may go on; a connection that may is counted as open until forget().
    bool enter(socket_t sock);
    void forget(socket_t sock);

    std::mutex m_mutex;
    bool m_stopping = false;
    std::set<socket_t> m_open;
};

} // namespace vk::server
