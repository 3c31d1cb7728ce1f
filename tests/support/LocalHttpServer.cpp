// A QTcpServer-based HTTP/1.1 server for tests (content-length bodies, keep-alive, held answers).
#include "LocalHttpServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpSocket>

namespace vk {

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

QByteArray parameter(const QByteArray &headerValue, const QByteArray &name)
{
    for (const QByteArray &piece : headerValue.split(';')) {
        const QByteArray trimmed = piece.trimmed();
        if (trimmed.toLower().startsWith(name + '=')) {
            QByteArray value = trimmed.mid(name.size() + 1);
            if (value.startsWith('"') && value.endsWith('"') && value.size() >= 2)
                value = value.mid(1, value.size() - 2);
            return value;
        }
    }
    return {};
}

} // namespace

QByteArray LocalHttpRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool LocalHttpRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QList<LocalHttpRequest::Part> LocalHttpRequest::multipartParts() const
{
    QList<Part> parts;
    const QByteArray boundary = parameter(header("Content-Type"), "boundary");
    if (boundary.isEmpty())
        return parts;
    const QByteArray delimiter = "--" + boundary;
    qsizetype at = body.indexOf(delimiter);
    while (at >= 0) {
        at += delimiter.size();
        if (body.mid(at, 2) == "--")
            break;
        at += 2; // CRLF after the delimiter
        const qsizetype headEnd = body.indexOf("\r\n\r\n", at);
        const qsizetype next = body.indexOf("\r\n" + delimiter, at);
        if (headEnd < 0 || next < 0)
            break;
        Part part;
        for (const QByteArray &line : body.mid(at, headEnd - at).split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray key = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (key == "content-disposition") {
                part.name = parameter(value, "name");
                part.hasFileName = value.contains("filename=");
                part.fileName = parameter(value, "filename");
            } else if (key == "content-type") {
                part.contentType = value;
            }
        }
        part.data = body.mid(headEnd + 4, next - headEnd - 4);
        parts << part;
        at = next + 2;
    }
    return parts;
}

LocalHttpServer::LocalHttpServer()
{
    m_handler = [](const LocalHttpRequest &) { return LocalHttpResponse::text("ok"); };
    QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { onNewConnection(); });
}

LocalHttpServer::~LocalHttpServer()
{
    close();
}

bool LocalHttpServer::listen(quint16 port)
{
    if (!m_server.listen(QHostAddress::LocalHost, port))
        return false;
    m_port = m_server.serverPort();
    return true;
}

void LocalHttpServer::close()
{
    m_server.close();
    auto buffers = std::move(m_buffers);
    m_buffers.clear();
    m_held.clear();
    for (auto &[socket, buffer] : buffers) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

QUrl LocalHttpServer::url(const QByteArray &pathAndQuery) const
{
    return QUrl::fromEncoded(
        "http://127.0.0.1:" + QByteArray::number(m_port) + pathAndQuery, QUrl::TolerantMode);
}

QList<LocalHttpRequest> LocalHttpServer::requestsTo(const QByteArray &path) const
{
    QList<LocalHttpRequest> matching;
    for (const LocalHttpRequest &request : m_requests) {
        if (request.path() == path)
            matching << request;
    }
    return matching;
}

bool LocalHttpServer::waitForRequests(int count, double seconds)
{
    QDeadlineTimer deadline(qint64(seconds * 1000));
    while (m_requests.size() < count && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return m_requests.size() >= count;
}

bool LocalHttpServer::answerHeld(const QByteArray &path, const LocalHttpResponse &response)
{
    for (qsizetype i = 0; i < m_held.size(); ++i) {
        if (m_held[i].second != path)
            continue;
        QTcpSocket *socket = m_held.takeAt(i).first;
        if (m_buffers.find(socket) == m_buffers.end())
            return false; // the client has gone meanwhile
        respond(socket, response, true);
        if (m_buffers.find(socket) != m_buffers.end())
            onReadyRead(socket); // requests that queued up behind the held one
        return true;
    }
    return false;
}

int LocalHttpServer::heldCount(const QByteArray &path) const
{
    int count = 0;
    for (const auto &entry : m_held) {
        if (entry.second == path && m_buffers.find(entry.first) != m_buffers.end())
            ++count;
    }
    return count;
}

void LocalHttpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        m_buffers[socket];
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (m_buffers.erase(socket))
                socket->deleteLater();
            m_held.removeIf([socket](const auto &entry) { return entry.first == socket; });
        });
    }
}

void LocalHttpServer::onReadyRead(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    for (;;) {
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        LocalHttpRequest request;
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.append({ lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed() });
        }
        const qsizetype length = request.header("Content-Length").toLongLong();
        if (buffer.size() < headEnd + 4 + length)
            return;
        request.body = buffer.mid(headEnd + 4, length);
        buffer.remove(0, headEnd + 4 + length);
        m_requests << request;

        const auto route = m_routes.find(request.path());
        const LocalHttpResponse response
            = route != m_routes.end() ? route->second(request) : m_handler(request);
        if (response.hold) {
            m_held.append({ socket, request.path() });
            return; // nothing more is read from a connection whose answer is held
        }
        const bool keepAlive = request.header("Connection").toLower() != "close";
        respond(socket, response, keepAlive);
        // Closing may report the disconnection at once, which drops the connection and its buffer.
        if (!keepAlive || m_buffers.find(socket) == m_buffers.end())
            return;
    }
}

void LocalHttpServer::respond(QTcpSocket *socket, const LocalHttpResponse &response, bool keepAlive)
{
    QByteArray out
        = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    const bool bodyless = response.status == 304 || response.status == 204;
    if (!bodyless) {
        if (!response.contentType.isEmpty())
            out += "Content-Type: " + response.contentType + "\r\n";
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    }
    for (const auto &[name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    out += "\r\n";
    if (response.cut) {
        socket->write(out + response.body.left(response.body.size() / 2));
        socket->flush();
        socket->disconnectFromHost();
        return;
    }
    if (!bodyless)
        out += response.body;
    socket->write(out);
    if (!keepAlive)
        socket->disconnectFromHost();
}

} // namespace vk
