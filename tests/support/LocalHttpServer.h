// A tiny HTTP/1.1 server on 127.0.0.1 for tests: records every request exactly as it arrived and answers by
// handler.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTcpServer>
#include <QUrl>
#include <functional>
#include <map>

class QTcpSocket;

namespace vk {

struct LocalHttpRequest
{
    QByteArray method;
    QByteArray target; // the request target byte for byte, query included
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    [[nodiscard]] QByteArray path() const
    {
        return target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
    }
    [[nodiscard]] QByteArray header(const QByteArray &name) const;
    [[nodiscard]] bool hasHeader(const QByteArray &name) const;

    struct Part
    {
        QByteArray name;
        QByteArray fileName; // empty for a text part
        QByteArray contentType;
        QByteArray data;
        bool hasFileName = false;
    };
    // The parts of a multipart/form-data body, in the order they arrived.
    [[nodiscard]] QList<Part> multipartParts() const;
};

struct LocalHttpResponse
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "text/plain";
    QList<QPair<QByteArray, QByteArray>> headers;
    bool hold = false; // never answer: the connection stays open and silent
    bool cut = false; // send the head and half the body, then drop the connection

    static LocalHttpResponse text(QByteArray body, QByteArray contentType = "text/plain", int status = 200)
    {
        LocalHttpResponse response;
        response.status = status;
        response.body = std::move(body);
        response.contentType = std::move(contentType);
        return response;
    }
    static LocalHttpResponse cutShort(QByteArray body)
    {
        LocalHttpResponse response = text(std::move(body));
        response.cut = true;
        return response;
    }
    static LocalHttpResponse held()
    {
        LocalHttpResponse response;
        response.hold = true;
        return response;
    }
};

class LocalHttpServer final : public QObject
{
public:
    using Handler = std::function<LocalHttpResponse(const LocalHttpRequest &)>;

    LocalHttpServer();
    ~LocalHttpServer() override;

    // Listens on 127.0.0.1 (port 0 picks a free one, a given port lets a test restart on the same one).
    bool listen(quint16 port = 0);
    // Stops listening and drops every open connection.
    void close();
    [[nodiscard]] bool isListening() const { return m_server.isListening(); }
    [[nodiscard]] quint16 port() const { return m_port; }
    [[nodiscard]] QUrl url(const QByteArray &pathAndQuery = "/") const;

    // Answers every request (the default answers 200 "ok").
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // Answers requests whose path is exactly `path` (checked before the general handler).
    void route(const QByteArray &path, Handler handler) { m_routes[path] = std::move(handler); }

    [[nodiscard]] const QList<LocalHttpRequest> &requests() const { return m_requests; }
    [[nodiscard]] QList<LocalHttpRequest> requestsTo(const QByteArray &path) const;
    void clearRequests() { m_requests.clear(); }
    // Answers the oldest held request to `path` now; false when none is held.
    bool answerHeld(const QByteArray &path, const LocalHttpResponse &response);
    [[nodiscard]] int heldCount(const QByteArray &path) const;
    // Runs the Qt event loop until `count` requests have arrived in all or `seconds` have passed.
    bool waitForRequests(int count, double seconds = 5);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void respond(QTcpSocket *socket, const LocalHttpResponse &response, bool keepAlive);

    QTcpServer m_server;
    quint16 m_port = 0;
    Handler m_handler;
    std::map<QByteArray, Handler> m_routes;
    QList<LocalHttpRequest> m_requests;
    std::map<QTcpSocket *, QByteArray> m_buffers;
    QList<QPair<QTcpSocket *, QByteArray>> m_held; // connection and request path, oldest first
};

} // namespace vk
