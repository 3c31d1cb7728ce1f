// The server's edge on Boost.Asio: sockets, timers and the event loop from Asio, a request's head and body
// parsed by Beast once our own framing has judged where it ends, handlers on a small pool of workers.
#include "server/http/HttpServer.h"

#include "server/http/ConnectionCaps.h"
#include "server/http/HttpRequest.h"
#include "server/http/HttpResponse.h"
#include "server/http/HttpRouter.h"
#include "server/http/InputBuffer.h"
#include "server/http/ParkedReply.h"
#include "server/http/RequestAuth.h"
#include "server/http/RequestFraming.h"

#include <boost/asio.hpp>
#include <boost/beast/http.hpp>

#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace vk::server {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

// Read a piece at a time; a connection between requests holds a small buffer, a parked one none at all.
constexpr std::size_t readChunk = 16 * 1024;
constexpr std::size_t idleReadChunk = 2 * 1024;

// The reason phrase for the status line. Unlisted codes get a generic phrase: 206 gives "OK", 418
// gives "Error".
const char *statusText(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 409:
        return "Conflict";
    case 410:
        return "Gone";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 415:
        return "Unsupported Media Type";
    case 422:
        return "Unprocessable Content";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    }
    return status < 400 ? "OK" : "Error";
}

// For these statuses write() sends neither a Content-Length nor a body.
bool hasNoBody(int status)
{
    return (status >= 100 && status < 200) || status == 204 || status == 304;
}

// onWorker puts this fixed answer in place of whatever a throwing handler left in the response.
HttpResponse serverError()
{
    HttpResponse response;
    response.status = 500;
    response.setContent("Feil: serverfeil, prøv igjen senere", "text/plain; charset=utf-8");
    return response;
}

} // namespace

// The state shared by every listener and connection. Each of them holds a reference to it, so
// stop() joins all threads before the server and its Loop are destroyed.
struct HttpServer::Loop
{
    Loop(Limits limitsGiven, Hooks hooksGiven)
        : limits(std::move(limitsGiven))
        , hooks(std::move(hooksGiven))
        , caps(limits.maxConnections, limits.connectionsPerNetwork, limits.trustedProxy)
    {
    }

    // Counts a request of the session in; false when the session has as many in progress as it may.
    bool enterSession(const std::string &session)
    {
        std::lock_guard lock(sessionsMutex);
        // operator[] creates a zero count for a session seen for the first time. With
        // requestsPerSession 2, a third concurrent request bearing the same cookie is refused
        // while two are in progress.
        auto &count = sessionsInProgress[session];
        if (count >= limits.requestsPerSession)
            return false;
        ++count;
        return true;
    }
    void leaveSession(const std::string &session)
    {
        std::lock_guard lock(sessionsMutex);
        const auto found = sessionsInProgress.find(session);
        // A count that reaches zero is erased, so the map keeps only sessions with requests in
        // progress; an unknown session is ignored.
        if (found != sessionsInProgress.end() && --found->second == 0)
            sessionsInProgress.erase(found);
    }

    Limits limits;
    Hooks hooks;
    asio::io_context io;
    // Keeps io.run() from returning while no work is queued; stop() resets it before stopping the
    // context.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> keepRunning;
    // Handlers run on this pool, not on the event threads, so a slow handler does not hold up
    // socket I/O.
    std::unique_ptr<asio::thread_pool> workers;
    std::vector<std::thread> threads;
    ConnectionCaps caps;
    std::vector<std::shared_ptr<Listener>> listeners;
    std::mutex connectionsMutex;
    // Held weakly so the map never keeps a connection alive; close() erases each entry.
    std::unordered_map<std::uint64_t, std::weak_ptr<Connection>> connections;
    std::atomic<std::uint64_t> nextId { 1 };
    std::mutex sessionsMutex;
    std::unordered_map<std::string, std::size_t> sessionsInProgress;
    // Connections in Phase::Parked: park() raises it, and resumeParked() or close() lowers it.
    std::atomic<std::size_t> parked { 0 };
    std::atomic<bool> stopping { false };
};

// One listening socket and its site. A new accept is started only after the previous one
// completed.
class HttpServer::Listener final : public std::enable_shared_from_this<Listener>
{
public:
    Listener(Loop &loop, tcp::acceptor acceptor, Site site, int port)
        : m_loop(loop)
        , m_acceptor(std::move(acceptor))
        , m_retry(loop.io)
        , m_site(std::move(site))
        , m_port(port)
    {
    }

    void accept();
    // Errors are ignored. Cancelling m_retry stops a re-accept that is still waiting after a
    // failure.
    void close()
    {
        boost::system::error_code ignored;
        m_acceptor.close(ignored);
        m_retry.cancel();
    }
    [[nodiscard]] int port() const { return m_port; }
    [[nodiscard]] const Site &site() const { return m_site; }

    // Connections of this port that are open: raised in Connection's constructor, lowered in
    // close().
    std::atomic<std::size_t> open { 0 };

private:
    void accepted(tcp::socket socket);

    Loop &m_loop;
    tcp::acceptor m_acceptor;
    asio::steady_timer m_retry;
    Site m_site;
    int m_port;
};

// Each Connection runs its state changes on the strand of its socket, made in accept(); only
// onWorker's task runs elsewhere, holding the moved-out request and its own response. The phase
// runs Idle, Head, Body, Working, optionally Parked, then Writing and back to Idle. After a
// refusal it goes to Draining, and Closed is last.
class HttpServer::Connection final : public std::enable_shared_from_this<Connection>
{
public:
    Connection(Loop &loop, std::shared_ptr<Listener> listener, tcp::socket socket, std::uint64_t id)
        : m_loop(loop)
        , m_listener(std::move(listener))
        , m_socket(std::move(socket))
        , m_timer(m_socket.get_executor())
        , m_id(id)
    {
        // Errors are ignored here; a socket already reset by its peer still gets a Connection.
        boost::system::error_code ignored;
        const auto peer = m_socket.remote_endpoint(ignored);
        m_peerAddress = peer.address().to_string();
        if (peer.address().is_v6() && peer.address().to_v6().is_v4_mapped())
            m_peerAddress
                = asio::ip::make_address_v4(asio::ip::v4_mapped, peer.address().to_v6()).to_string();
        m_peerPort = peer.port();
        m_socket.set_option(tcp::no_delay(true), ignored);
        if (loop.limits.sendBufferBytes > 0)
            m_socket.set_option(asio::socket_base::send_buffer_size(loop.limits.sendBufferBytes), ignored);
        // Non-blocking is needed because readMore calls read_some directly after a wait_read and
        // treats would_block as "wait again" rather than blocking an event thread.
        m_socket.non_blocking(true, ignored);
        ++m_listener->open;
    }

    [[nodiscard]] const std::string &peerAddress() const { return m_peerAddress; }

    void start()
    {
        // The caller runs on the acceptor's executor, not this strand, so the work is handed over
        // before any member is touched.
        asio::dispatch(m_socket.get_executor(), [self = shared_from_this()] {
            // The head deadline starts at accept, so a client that connects and sends nothing is
            // closed when it runs out.
            self->arm(self->m_loop.limits.headDeadline);
            self->processInput();
        });
    }
    // Closes the connection if it still waits for a next request with nothing sent (made room for another).
    void closeIfIdle()
    {
        asio::dispatch(m_socket.get_executor(), [self = shared_from_this()] {
            // The phase is checked on the strand, so a connection that began a request in the
            // meantime stays open.
            if (self->m_phase == Phase::Idle)
                self->close();
        });
    }
    void closeNow()
    {
        asio::dispatch(m_socket.get_executor(), [self = shared_from_this()] { self->close(); });
    }
    // For the server's stop: a parked reply is answered now, an answer being made or written still leaves
    // (and then the connection closes), and a connection that waits for a request closes at once.
    void shutDown()
    {
        asio::dispatch(m_socket.get_executor(), [self = shared_from_this()] {
            switch (self->m_phase) {
            case Phase::Parked:
                return self->resumeParked();
            case Phase::Working:
            case Phase::Writing:
            case Phase::Closed:
                return;
            // This covers Idle, Head, Body and Draining. Working and Writing are left alone;
            // write() sees stopping and sends Connection: close, so they close after their answer.
            default:
                return self->close();
            }
        });
    }

private:
    enum class Phase { Idle, Head, Body, Working, Parked, Writing, Draining, Closed };

    void processInput();
    // Feeds what has arrived to the parser; false once the request was refused.
    bool parseBody();
    void readMore();
    void arrived(boost::system::error_code error, std::size_t count);
    void requestArrived();
    void dispatch();
    // Runs fill(request, response) on a worker with the connection's request, turns any failure into a
    // 500, and hands request and answer back to the connection's loop.
    template<class Fill> void onWorker(Fill fill);
    void failed(const char *what);
    void answered(HttpRequest request, HttpResponse response);
    void park();
    void resumeParked();
    void write();
    void written(boost::system::error_code error);
    void sendContinue();
    void refuse(int status, const char *reason);
    void drain();
    void timedOut();
    void arm(std::chrono::milliseconds after);
    void disarm();
    void leaveSession();
    void close();

    Loop &m_loop;
    std::shared_ptr<Listener> m_listener;
    tcp::socket m_socket;
    asio::steady_timer m_timer;
    std::uint64_t m_id;
    std::string m_peerAddress;
    int m_peerPort = 0;

    Phase m_phase = Phase::Idle;
    // At most one read or readiness wait is outstanding; readMore returns while this is set.
    bool m_reading = false;
    // The idle state last reported to caps, so setIdle is called only when it changes.
    bool m_idleCounted = false;
    // Every arm and disarm raises it. A timer completion carrying an older generation is ignored,
    // because cancel cannot stop a handler that is already queued.
    std::uint64_t m_timerGeneration = 0;
    InputBuffer m_input;
    // What framing judged of the current head, such as chunked and expectsContinue; requestArrived
    // and processInput read it later.
    RequestFraming::Verdict m_verdict;
    std::optional<http::request_parser<http::string_body>> m_parser;
    bool m_headChecked = false;
    bool m_continueSent = false;
    bool m_continueWriting = false;
    // An answer that is ready while the 100 Continue is still being written waits here, so the two
    // async_writes on the socket never overlap.
    bool m_answerWaitsForContinue = false;
    bool m_keepAlive = true;
    // Answers written on this connection, compared in write() with requestsPerConnection.
    std::size_t m_served = 0;
    // Non-empty only while the current request is counted in sessionsInProgress.
    std::string m_session;
    HttpRequest m_request;
    HttpResponse m_response;
    // A member because async_write needs the buffer to outlive write().
    std::string m_head;
    bool m_closeAfterAnswer = false;
};

void HttpServer::Listener::accept()
{
    // Each accepted socket gets a new strand of io, which its Connection then uses for all its
    // I/O.
    m_acceptor.async_accept(asio::make_strand(m_loop.io),
        [self = shared_from_this()](boost::system::error_code error, tcp::socket socket) {
            // operation_aborted comes from close() on the acceptor during stop.
            if (error == asio::error::operation_aborted || self->m_loop.stopping)
                return;
            if (error) {
                // Out of descriptors, say: try again shortly instead of spinning.
                self->m_retry.expires_after(std::chrono::milliseconds(50));
                self->m_retry.async_wait([self](boost::system::error_code waited) {
                    if (!waited && !self->m_loop.stopping)
                        self->accept();
                });
                return;
            }
            self->accepted(std::move(socket));
            self->accept();
        });
}

void HttpServer::Listener::accepted(tcp::socket socket)
{
    // Ids come from an atomic counter, so each connection gets a distinct one even with several
    // event threads.
    const auto id = m_loop.nextId++;
    auto connection = std::make_shared<Connection>(m_loop, shared_from_this(), std::move(socket), id);
    const auto admission = m_loop.caps.admit(id, connection->peerAddress());
    if (admission.outcome != ConnectionCaps::Outcome::Admitted) {
        // Closed at once, before anything is read: its client sees the connection end.
        connection->closeNow();
        return;
    }
    std::shared_ptr<Connection> idle;
    {
        std::lock_guard lock(m_loop.connectionsMutex);
        // closeIdle names a connection caps picked to make room. It may be gone already, giving no
        // entry or an expired weak_ptr, and then nothing is closed.
        if (admission.closeIdle) {
            const auto found = m_loop.connections.find(*admission.closeIdle);
            if (found != m_loop.connections.end())
                idle = found->second.lock();
        }
        // Registered before start(), so stop() can find it from its first event on.
        m_loop.connections.emplace(id, connection);
    }
    // Outside the lock: closing may run at once on this thread, and takes the lock itself.
    if (idle)
        idle->closeIfIdle();
    connection->start();
}

void HttpServer::Connection::arm(std::chrono::milliseconds after)
{
    const auto generation = ++m_timerGeneration;
    // expires_after cancels a wait still pending. Its handler then gets an error or a stale
    // generation, so only the latest deadline counts.
    m_timer.expires_after(after);
    m_timer.async_wait([self = shared_from_this(), generation](boost::system::error_code error) {
        if (!error && generation == self->m_timerGeneration)
            self->timedOut();
    });
}

void HttpServer::Connection::disarm()
{
    ++m_timerGeneration;
    m_timer.cancel();
}

void HttpServer::Connection::timedOut()
{
    // A parked reply whose wait runs out is finished now, as on a wake, instead of closed.
    if (m_phase == Phase::Parked)
        return resumeParked();
    // Too slow to send its request, to read its answer, or done draining: the connection ends.
    close();
}

void HttpServer::Connection::readMore()
{
    if (m_reading || m_phase == Phase::Closed)
        return;
    m_reading = true;
    if (m_phase == Phase::Parked || m_phase == Phase::Draining) {
        // Wait until the socket has bytes (or ends), and only then take a buffer for them: a parked poll
        // holds none.
        m_socket.async_wait(
            tcp::socket::wait_read, [self = shared_from_this()](boost::system::error_code error) {
                self->m_reading = false;
                if (error)
                    return self->arrived(error, 0);
                std::size_t count = 0;
                // While draining, the bytes go into a stack buffer and are thrown away.
                if (self->m_phase == Phase::Draining) {
                    char away[4096];
                    count = self->m_socket.read_some(asio::buffer(away), error);
                } else {
                    char *room = self->m_input.room(readChunk);
                    count = self->m_socket.read_some(asio::buffer(room, readChunk), error);
                }
                // Readiness was reported but nothing could be read; the socket is non-blocking, so
                // this waits again instead of blocking.
                if (error == asio::error::would_block)
                    return self->readMore();
                self->arrived(error, count);
            });
        return;
    }
    // A connection between requests reads into a small buffer: most heads fit, and an idle connection keeps
    // only that. Reading at once (rather than waiting first) lets the loop take bytes already there without
    // asking the kernel to watch the socket.
    const std::size_t wanted = m_phase == Phase::Idle ? idleReadChunk : readChunk;
    char *room = m_input.room(wanted);
    m_socket.async_read_some(asio::buffer(room, wanted),
        [self = shared_from_this()](boost::system::error_code error, std::size_t count) {
            self->m_reading = false;
            self->arrived(error, count);
        });
}

void HttpServer::Connection::arrived(boost::system::error_code error, std::size_t count)
{
    // A completion may arrive after close(); it must not touch the buffer or the socket.
    if (m_phase == Phase::Closed)
        return;
    // Any error, the peer's end of stream included, closes the connection.
    if (error)
        return close();
    // Drained bytes were already discarded; reading goes on until the drain deadline closes the
    // connection.
    if (m_phase == Phase::Draining)
        return readMore();
    m_input.added(count);
    // A parked poll's client that sends again keeps its bytes for after the answer.
    if (m_phase == Phase::Idle || m_phase == Phase::Head || m_phase == Phase::Body)
        processInput();
}

void HttpServer::Connection::processInput()
{
    // Idle means no byte of a next request is buffered, and Head means some are. caps is told only
    // about the change, so closeIfIdle picks only connections with nothing buffered.
    if (m_phase == Phase::Idle || m_phase == Phase::Head) {
        const bool idle = m_input.isEmpty();
        if (idle != m_idleCounted) {
            m_loop.caps.setIdle(m_id, idle);
            m_idleCounted = idle;
        }
        m_phase = idle ? Phase::Idle : Phase::Head;
        if (idle) {
            // The buffer goes back while idle, so a connection between requests holds no memory
            // for its input.
            m_input.release();
            return readMore();
        }
        // Framing judges from the raw bytes whether a whole head has come and how the body is
        // framed, before Beast parses anything. Incomplete reads more; Refused answers with
        // framing's status and reason.
        m_verdict = RequestFraming::read(m_input.arrived(), m_listener->site().policy.maxBodyBytes);
        switch (m_verdict.outcome) {
        case RequestFraming::Outcome::Incomplete:
            return readMore();
        case RequestFraming::Outcome::Refused:
            return refuse(m_verdict.status, m_verdict.reason);
        case RequestFraming::Outcome::Ready:
            break;
        }
        if (m_loop.hooks.headRead)
            m_loop.hooks.headRead();
        // A fresh parser for each request: a Beast parser serves one message. Its limits match
        // framing's head size and the site's body size. eager(true) lets put() parse body bytes in
        // the same call as the header.
        m_parser.emplace();
        m_parser->header_limit(static_cast<std::uint32_t>(RequestFraming::maxHeadBytes));
        m_parser->body_limit(m_listener->site().policy.maxBodyBytes);
        m_parser->eager(true);
        m_headChecked = false;
        m_continueSent = false;
        m_phase = Phase::Body;
        // The body deadline replaces the head deadline once the head is complete.
        arm(m_loop.limits.bodyDeadline);
    }
    // When parseBody returns false, the request has already been refused.
    if (m_phase != Phase::Body || !parseBody())
        return;
    if (m_parser->is_done())
        return requestArrived();
    // A client that sent Expect: 100-continue is told to go on only after the head passed
    // RequestLimits::check in parseBody.
    if (m_verdict.expectsContinue && !m_continueSent)
        sendContinue();
    readMore();
}

bool HttpServer::Connection::parseBody()
{
    // Buffered bytes are fed to the parser, and those it used are dropped. need_more is not an
    // error: it means the parser waits for more input.
    while (!m_parser->is_done() && !m_input.isEmpty()) {
        boost::system::error_code error;
        const auto arrived = m_input.arrived();
        const auto used = m_parser->put(asio::buffer(arrived.data(), arrived.size()), error);
        m_input.drop(used);
        const bool needsMore = error == http::error::need_more;
        if (needsMore)
            error = {};
        if (error == http::error::body_limit) {
            refuse(413, "forespørselen er for stor");
            return false;
        }
        if (error == http::error::header_limit) {
            refuse(431, "hodet er for stort");
            return false;
        }
        if (error) {
            refuse(400, "forespørselen kunne ikke leses");
            return false;
        }
        // The request is built once, as soon as the header is parsed, and checked against the
        // site's policy before any body is accepted.
        if (m_parser->is_header_done() && !m_headChecked) {
            m_headChecked = true;
            const auto &message = m_parser->get();
            m_request = HttpRequest {};
            m_request.arrivedAt = std::chrono::steady_clock::now();
            m_request.method = std::string(message.method_string());
            m_request.target = std::string(message.target());
            // With a malformed escape, routing gets the raw path before '?' instead of a refusal.
            if (!HttpRequest::decodePath(m_request.target, m_request.path))
                m_request.path = m_request.target.substr(0, m_request.target.find('?'));
            for (const auto &field : message)
                m_request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
            if (const auto refusal = RequestLimits::check(m_request, m_listener->site().policy)) {
                refuse(refusal->status, refusal->reason);
                return false;
            }
        }
        // Stopping on used == 0 keeps a parser that takes nothing from looping here forever.
        if (needsMore || used == 0)
            break;
    }
    return true;
}

void HttpServer::Connection::sendContinue()
{
    m_continueSent = true;
    m_continueWriting = true;
    // Static, so the buffer outlives the asynchronous write.
    static const std::string continueLine = "HTTP/1.1 100 Continue\r\n\r\n";
    asio::async_write(m_socket, asio::buffer(continueLine),
        [self = shared_from_this()](boost::system::error_code error, std::size_t) {
            self->m_continueWriting = false;
            if (error)
                return self->close();
            // An answer made during this write is sent only now; a failed write closes the
            // connection instead.
            if (self->m_answerWaitsForContinue) {
                self->m_answerWaitsForContinue = false;
                self->write();
            }
        });
}

void HttpServer::Connection::requestArrived()
{
    // No deadline runs while the handler works.
    disarm();
    auto message = m_parser->release();
    m_parser.reset();
    m_request.body = std::move(message.body());
    // A body where none belongs (on a GET) may have been meant as the next request by someone in between:
    // the connection ends with this answer, so no reader can take the two apart differently.
    const bool bodyWithout
        = !m_request.body.empty() && (m_request.method == "GET" || m_request.method == "HEAD");
    // Keep-alive needs the client to allow it (Beast judges that by the version and Connection
    // header), a body that was not chunked, and no body on a GET or HEAD.
    m_keepAlive = message.keep_alive() && !m_verdict.chunked && !bodyWithout;
    m_request.remoteAddress = m_peerAddress;
    m_request.remotePort = m_peerPort;
    m_request.localPort = m_listener->port();
    // Nothing more of the connection has come: its buffer goes back while the answer is made (or parked).
    m_input.release();
    m_phase = Phase::Working;
    // The per-session limit applies only when a cookie name is configured and the request carries
    // that cookie. A refused request is answered 429 on the loop without a worker, and m_session
    // stays empty, so nothing is left to leave.
    if (!m_loop.limits.sessionCookie.empty()) {
        if (auto session = RequestAuth::cookie(m_request, m_loop.limits.sessionCookie)) {
            if (!m_loop.enterSession(*session)) {
                HttpResponse busy;
                busy.status = 429;
                busy.setHeader("Retry-After", "1");
                busy.setContent("Feil: for mange samtidige forespørsler; prøv igjen om litt",
                    "text/plain; charset=utf-8");
                return answered(std::move(m_request), std::move(busy));
            }
            m_session = std::move(*session);
        }
    }
    dispatch();
}

void HttpServer::Connection::dispatch()
{
    // The router runs on a worker; HEAD is answered by its GET route, and write() drops the body.
    onWorker([self = shared_from_this()](HttpRequest &request, HttpResponse &response) {
        self->m_listener->site().router->answer(request, response);
    });
}

template<class Fill> void HttpServer::Connection::onWorker(Fill fill)
{
    // m_request is moved into the task, so it is empty while the handler works. self keeps the
    // connection alive until the answer is back on its strand, even if it closed meanwhile.
    asio::post(*m_loop.workers,
        [self = shared_from_this(), fill = std::move(fill), request = std::move(m_request)]() mutable {
            HttpResponse response;
            try {
                fill(request, response);
            } catch (const std::exception &failure) {
                self->failed(failure.what());
                response = serverError();
            } catch (...) {
                self->failed("unknown failure");
                response = serverError();
            }
            // The result is posted back to the socket's strand, so answered() runs in order with
            // the connection's other methods.
            asio::post(self->m_socket.get_executor(),
                [self, request = std::move(request), response = std::move(response)]() mutable {
                    self->answered(std::move(request), std::move(response));
                });
        });
}

void HttpServer::Connection::failed(const char *what)
{
    if (m_loop.hooks.failed)
        m_loop.hooks.failed(m_listener->site().name, what);
}

void HttpServer::Connection::answered(HttpRequest request, HttpResponse response)
{
    m_request = std::move(request);
    m_response = std::move(response);
    // request and response are kept even when closed, so that they are destroyed later on this
    // strand rather than on the worker.
    if (m_phase == Phase::Closed)
        return;
    if (m_response.parked)
        return park();
    if (m_continueWriting) {
        m_answerWaitsForContinue = true;
        return;
    }
    write();
}

void HttpServer::Connection::park()
{
    m_phase = Phase::Parked;
    ++m_loop.parked;
    // The reply's own wait becomes the deadline; timedOut() then finishes it as resumeParked()
    // would.
    arm(m_response.parked->wait());
    // The wake callback holds only a weak pointer: it does not keep the connection alive, and a
    // wake after the connection is gone does nothing. It posts to the strand because wake() may
    // come from any thread.
    std::weak_ptr<Connection> weak = shared_from_this();
    m_response.parked->onWake([weak, executor = m_socket.get_executor()] {
        asio::post(executor, [weak] {
            if (auto self = weak.lock())
                self->resumeParked();
        });
    });
    // Watches the socket so that a client that leaves is noticed and its poll forgotten.
    readMore();
}

void HttpServer::Connection::resumeParked()
{
    // A wake and a timeout may both arrive; only the first resumes the reply.
    if (m_phase != Phase::Parked)
        return;
    --m_loop.parked;
    disarm();
    auto parked = std::move(m_response.parked);
    parked->close();
    m_phase = Phase::Working;
    onWorker([parked = std::move(parked)](HttpRequest &, HttpResponse &response) {
        parked->finish()(response);
        // finish may have parked the response again; clearing parked makes answered() write it
        // instead.
        response.parked.reset();
    });
}

void HttpServer::Connection::write()
{
    m_phase = Phase::Writing;
    const int status = m_response.status;
    const bool clientCloses = HttpRequest::sameName(m_request.header("Connection"), "close");
    // With requestsPerConnection 100, the answer where m_served is 99 (99 + 1 >= 100) is the last
    // and carries Connection: close.
    m_closeAfterAnswer = !m_keepAlive || clientCloses || m_loop.stopping
        || m_served + 1 >= m_loop.limits.requestsPerConnection
        || HttpRequest::sameName(m_response.header("Connection"), "close");
    const bool withBody = !hasNoBody(status) && m_request.method != "HEAD";
    m_head.clear();
    m_head.append("HTTP/1.1 ")
        .append(std::to_string(status))
        .append(" ")
        .append(statusText(status))
        .append("\r\n");
    // A handler's own Content-Length and Connection headers are dropped; both are written here
    // from what is actually sent.
    for (const auto &[name, value] : m_response.headers) {
        if (HttpRequest::sameName(name, "Content-Length") || HttpRequest::sameName(name, "Connection"))
            continue;
        m_head.append(name).append(": ").append(value).append("\r\n");
    }
    // A HEAD answer still states the Content-Length of the body it would have had, though withBody
    // leaves that body out.
    if (!hasNoBody(status))
        m_head.append("Content-Length: ").append(std::to_string(m_response.bodySize())).append("\r\n");
    m_head.append(m_closeAfterAnswer ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n");
    const auto body = withBody ? m_response.bodyView() : std::string_view();
    // The deadline grows with the body. At a minimumAnswerRate of 1,000,000 bytes per second, a
    // 5,000,000-byte body adds 5 s to answerDeadline. Integer division means a body under one
    // second's worth adds nothing, and the max with 1 keeps a zero rate from dividing by zero.
    const auto bodySeconds
        = static_cast<long long>(body.size() / std::max<std::size_t>(1, m_loop.limits.minimumAnswerRate));
    arm(m_loop.limits.answerDeadline + std::chrono::seconds(bodySeconds));
    // Head and body go out in one gathered write. The body view points into m_response, which
    // stays untouched until written() runs.
    const std::array<asio::const_buffer, 2> buffers { asio::buffer(m_head),
        asio::buffer(body.data(), body.size()) };
    asio::async_write(m_socket, buffers,
        [self = shared_from_this()](boost::system::error_code error, std::size_t) { self->written(error); });
}

void HttpServer::Connection::written(boost::system::error_code error)
{
    if (m_phase == Phase::Closed)
        return;
    // The answer deadline is stopped; the head deadline is armed again below if the connection
    // stays.
    disarm();
    if (m_loop.hooks.answered)
        m_loop.hooks.answered(m_listener->site().name, m_request, m_response);
    leaveSession();
    if (error || m_closeAfterAnswer) {
        boost::system::error_code ignored;
        // Shutting down the send side first lets the client read the whole answer before the
        // socket is closed.
        m_socket.shutdown(tcp::socket::shutdown_send, ignored);
        return close();
    }
    ++m_served;
    m_request = HttpRequest {};
    m_response = HttpResponse {};
    m_head = std::string();
    m_phase = Phase::Idle;
    arm(m_loop.limits.headDeadline);
    // Bytes already buffered for a next request, such as those that came while parked, are handled
    // at once.
    processInput();
}

void HttpServer::Connection::refuse(int status, const char *reason)
{
    // The head and body are one string, and the buffered input is thrown away: nothing after a
    // refused request is read as a request.
    m_parser.reset();
    m_phase = Phase::Draining;
    disarm();
    const std::string body = std::string("Feil: ") + reason;
    m_head = "HTTP/1.1 " + std::to_string(status) + " " + statusText(status)
        + "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + std::to_string(body.size())
        + "\r\nConnection: close\r\n\r\n" + body;
    m_input.drop(m_input.arrived().size());
    m_input.release();
    // The write gets answerDeadline; drain() replaces it with drainTime once the answer is out.
    arm(m_loop.limits.answerDeadline);
    asio::async_write(m_socket, asio::buffer(m_head),
        [self = shared_from_this()](boost::system::error_code error, std::size_t) {
            if (error)
                return self->close();
            // The end of the answer and of all the connection says; its client may still be sending a body,
            // read away for a while so that the close does not reset the answer before it is read.
            boost::system::error_code ignored;
            self->m_socket.shutdown(tcp::socket::shutdown_send, ignored);
            self->drain();
        });
}

void HttpServer::Connection::drain()
{
    // When drainTime runs out, timedOut() closes the connection; bytes read in the meantime are
    // discarded in readMore.
    arm(std::chrono::duration_cast<std::chrono::milliseconds>(HttpServer::drainTime));
    readMore();
}

void HttpServer::Connection::leaveSession()
{
    if (!m_session.empty()) {
        m_loop.leaveSession(m_session);
        m_session.clear();
    }
}

void HttpServer::Connection::close()
{
    // close() may be reached more than once, for example by a timeout and a read error; only the
    // first call counts.
    if (m_phase == Phase::Closed)
        return;
    // The parked count stays correct whether a reply ends by waking or by the client leaving.
    if (m_phase == Phase::Parked) {
        --m_loop.parked;
        if (m_response.parked)
            m_response.parked->close();
    }
    m_phase = Phase::Closed;
    disarm();
    boost::system::error_code ignored;
    // Closing the socket makes pending reads and writes complete with an error, and their handlers
    // find Phase::Closed.
    m_socket.close(ignored);
    leaveSession();
    m_loop.caps.release(m_id);
    --m_listener->open;
    // The lock is taken last, which is why accepted() and stop() call into connections only
    // outside it.
    std::lock_guard lock(m_loop.connectionsMutex);
    m_loop.connections.erase(m_id);
}

HttpServer::HttpServer(Limits limits, Hooks hooks)
    : m_loop(std::make_unique<Loop>(std::move(limits), std::move(hooks)))
{
}

HttpServer::~HttpServer()
{
    // Destruction stops the server first, so no thread still uses the Loop.
    stop();
}

bool HttpServer::listen(const std::string &host, int port, Site site, std::string &error)
{
    boost::system::error_code failure;
    // host must be a literal IP address; names are not resolved.
    const auto address = asio::ip::make_address(host, failure);
    if (failure) {
        error = "cannot listen on " + host + ": not an IP address";
        return false;
    }
    tcp::acceptor acceptor(m_loop->io);
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
    acceptor.open(endpoint.protocol(), failure);
    if (!failure)
        acceptor.set_option(tcp::acceptor::reuse_address(true), failure);
    if (!failure)
        acceptor.bind(endpoint, failure);
    // Room for a burst of connections the loop has yet to take.
    if (!failure)
        acceptor.listen(4096, failure);
    if (failure) {
        error = "cannot listen on " + host + ":" + std::to_string(port) + " (" + site.name
            + "): " + failure.message();
        return false;
    }
    // Accepting begins only in start().
    m_loop->listeners.push_back(
        std::make_shared<Listener>(*m_loop, std::move(acceptor), std::move(site), port));
    return true;
}

void HttpServer::start()
{
    auto &loop = *m_loop;
    // At least one worker and one event thread, even when the limits say zero.
    loop.workers = std::make_unique<asio::thread_pool>(std::max<std::size_t>(1, loop.limits.workers));
    // The guard comes before the threads, so io.run() does not return at once for lack of work.
    loop.keepRunning.emplace(loop.io.get_executor());
    for (const auto &listener : loop.listeners)
        listener->accept();
    for (std::size_t i = 0; i < std::max<std::size_t>(1, loop.limits.eventThreads); ++i)
        loop.threads.emplace_back([&loop] { loop.io.run(); });
}

void HttpServer::stop()
{
    auto &loop = *m_loop;
    // exchange makes a second call return at once. A server never started also returns here, but
    // is marked stopping.
    if (loop.stopping.exchange(true) || loop.threads.empty())
        return;
    // Strong pointers are copied under the lock and used after it is released, because close()
    // takes that lock itself.
    const auto open = [&loop] {
        std::vector<std::shared_ptr<Connection>> connections;
        std::lock_guard lock(loop.connectionsMutex);
        for (const auto &[id, weak] : loop.connections) {
            if (auto connection = weak.lock())
                connections.push_back(std::move(connection));
        }
        return connections;
    };
    // Listeners and connections are touched on the loop, where their own handlers run.
    asio::post(loop.io, [&loop, open] {
        for (const auto &listener : loop.listeners)
            listener->close();
        for (const auto &connection : open())
            connection->shutDown();
    });
    // Answers under way (parked polls among them, answered empty now) get a moment to leave.
    const auto grace = std::chrono::steady_clock::now() + stopGrace;
    // Open connections are checked every 10 ms until none is left or stopGrace has passed.
    while (std::chrono::steady_clock::now() < grace && !open().empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Whatever still remains after the grace period is closed without waiting.
    asio::post(loop.io, [open] {
        for (const auto &connection : open())
            connection->closeNow();
    });
    // Requests being answered end on their workers; their answers find their connections closed.
    loop.workers->join();
    loop.keepRunning.reset();
    loop.io.stop();
    for (auto &thread : loop.threads)
        thread.join();
    loop.threads.clear();
}

std::size_t HttpServer::openConnections(int port) const
{
    // Port 0 counts every port through caps; a port with no listener gives 0.
    if (port == 0)
        return m_loop->caps.open();
    for (const auto &listener : m_loop->listeners) {
        if (listener->port() == port)
            return listener->open;
    }
    return 0;
}

std::size_t HttpServer::parkedReplies() const
{
    return m_loop->parked;
}

} // namespace vk::server
