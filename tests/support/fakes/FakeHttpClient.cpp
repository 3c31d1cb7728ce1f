// The recording HTTP client of the scenario tests.
#include "FakeHttpClient.h"

#include <QUrlQuery>

namespace vk {

std::optional<QString> RecordedRequest::queryValue(const QString &key) const
{
    const QByteArray query = request.url.query(QUrl::FullyEncoded).toLatin1();
    for (const QByteArray &pair : query.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        const QByteArray name = eq < 0 ? pair : pair.left(eq);
        if (QString::fromLatin1(QByteArray::fromPercentEncoding(name)) == key)
            return QString::fromLatin1(
                QByteArray::fromPercentEncoding(eq < 0 ? QByteArray() : pair.mid(eq + 1)));
    }
    return std::nullopt;
}

std::optional<QString> RecordedRequest::field(const QString &name) const
{
    for (const auto &[key, value] : request.fields) {
        if (key == name)
            return value;
    }
    return std::nullopt;
}

RequestId FakeHttpClient::start(HttpRequest request, SuccessHandler onSuccess, FailureHandler onFailure)
{
    const RequestId id = ++m_nextId;
    const QString path = request.url.path();
    m_entries.push_back({ RecordedRequest { id, std::move(request), false, RecordedRequest::State::Pending },
        std::move(onSuccess), std::move(onFailure) });
    if (const auto standing = m_standing.find(path); standing != m_standing.end())
        finish(m_entries.back(), standing->second, HttpError::Kind::Other);
    return id;
}

void FakeHttpClient::startSynchronous(HttpRequest request, SuccessHandler onSuccess, FailureHandler onFailure)
{
    const RequestId id = ++m_nextId;
    const QString path = request.url.path();
    m_entries.push_back({ RecordedRequest { id, std::move(request), true, RecordedRequest::State::Pending },
        std::move(onSuccess), std::move(onFailure) });
    Canned canned;
    auto it = m_canned.find(path);
    if (it != m_canned.end() && !it->second.empty()) {
        canned = it->second.front();
        it->second.pop_front();
    }
    finish(m_entries.back(), canned.response, canned.failure);
}

void FakeHttpClient::cancel(RequestId id)
{
    Entry *entry = find(id);
    if (!entry || !entry->record.isPending())
        return;
    entry->record.state = RecordedRequest::State::Cancelled;
    FailureHandler handler = std::move(entry->onFailure);
    if (handler)
        handler(HttpError { HttpError::Kind::Cancelled, QStringLiteral("cancelled") });
}

QList<RecordedRequest> FakeHttpClient::requests() const
{
    QList<RecordedRequest> list;
    for (const Entry &entry : m_entries)
        list << entry.record;
    return list;
}

QList<RecordedRequest> FakeHttpClient::requestsTo(const QString &path) const
{
    QList<RecordedRequest> list;
    for (const Entry &entry : m_entries) {
        if (entry.record.path() == path)
            list << entry.record;
    }
    return list;
}

QList<RecordedRequest> FakeHttpClient::pendingRequests() const
{
    QList<RecordedRequest> list;
    for (const Entry &entry : m_entries) {
        if (entry.record.isPending())
            list << entry.record;
    }
    return list;
}

std::optional<RecordedRequest> FakeHttpClient::pending(const QString &path) const
{
    for (const Entry &entry : m_entries) {
        if (entry.record.isPending() && entry.record.path() == path)
            return entry.record;
    }
    return std::nullopt;
}

std::optional<RecordedRequest> FakeHttpClient::last() const
{
    if (m_entries.empty())
        return std::nullopt;
    return m_entries.back().record;
}

bool FakeHttpClient::answer(RequestId id, const QByteArray &body, int status, const QByteArray &contentType)
{
    Entry *entry = find(id);
    if (!entry || !entry->record.isPending())
        return false;
    HttpResponse response;
    response.status = status;
    response.body = body;
    response.contentType = contentType;
    response.headers.append(qMakePair(QByteArray("Content-Type"), contentType));
    finish(*entry, response, HttpError::Kind::Other);
    return true;
}

bool FakeHttpClient::answer(RequestId id, const HttpResponse &response)
{
    Entry *entry = find(id);
    if (!entry || !entry->record.isPending())
        return false;
    finish(*entry, response, HttpError::Kind::Other);
    return true;
}

bool FakeHttpClient::answer(
    const QString &path, const QByteArray &body, int status, const QByteArray &contentType)
{
    const auto request = pending(path);
    return request && answer(request->id, body, status, contentType);
}

bool FakeHttpClient::fail(RequestId id, HttpError::Kind kind)
{
    Entry *entry = find(id);
    if (!entry || !entry->record.isPending())
        return false;
    finish(*entry, std::nullopt, kind);
    return true;
}

bool FakeHttpClient::fail(const QString &path, HttpError::Kind kind)
{
    const auto request = pending(path);
    return request && fail(request->id, kind);
}

void FakeHttpClient::respondTo(
    const QString &path, const QByteArray &body, int status, const QByteArray &contentType)
{
    HttpResponse response;
    response.status = status;
    response.body = body;
    response.contentType = contentType;
    m_canned[path].push_back(Canned { response, HttpError::Kind::Other });
}

void FakeHttpClient::answerEvery(const QString &path, const QByteArray &body, int status)
{
    HttpResponse response;
    response.status = status;
    response.body = body;
    response.contentType = "text/html";
    response.headers.append(qMakePair(QByteArray("Content-Type"), response.contentType));
    m_standing[path] = response;
}

void FakeHttpClient::failNext(const QString &path, HttpError::Kind kind)
{
    m_canned[path].push_back(Canned { std::nullopt, kind });
}

void FakeHttpClient::clear()
{
    m_entries.clear();
    m_canned.clear();
}

FakeHttpClient::Entry *FakeHttpClient::find(RequestId id)
{
    for (Entry &entry : m_entries) {
        if (entry.record.id == id)
            return &entry;
    }
    return nullptr;
}

void FakeHttpClient::finish(
    Entry &entry, const std::optional<HttpResponse> &response, HttpError::Kind failure)
{
    // Handlers are moved out first: they may start new requests, which grows the list.
    SuccessHandler onSuccess = std::move(entry.onSuccess);
    FailureHandler onFailure = std::move(entry.onFailure);
    entry.record.state = response ? RecordedRequest::State::Answered : RecordedRequest::State::Failed;
    if (response) {
        if (onSuccess)
            onSuccess(*response);
    } else if (onFailure) {
        onFailure(HttpError { failure, HttpError::kindName(failure) });
    }
}

} // namespace vk
