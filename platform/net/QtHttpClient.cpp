// QNetworkAccessManager behind the HttpClient interface.
#include "platform/net/QtHttpClient.h"

#include "platform/core/Redact.h"
#include "platform/core/RunLoop.h"

#include <QEventLoop>
#include <QHttpMultiPart>
#include <QLoggingCategory>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

namespace vk {

namespace {
Q_LOGGING_CATEGORY(lcNet, "vk.net")

QByteArray formBody(const QList<QPair<QString, QString>> &fields)
{
    // Pairs are joined with '&'; no fields give an empty body.
    QByteArray body;
    for (const auto &[name, value] : fields) {
        if (!body.isEmpty())
            body += '&';
        // toPercentEncoding leaves only unreserved characters bare, so '&', '=' and spaces in
        // names or values are escaped; e.g. ("q", "a b") gives "q=a%20b".
        body += name.toUtf8().toPercentEncoding() + '=' + value.toUtf8().toPercentEncoding();
    }
    return body;
}

QByteArray quotedParameter(const QString &value)
{
    QByteArray bytes = value.toUtf8();
    // Quotes become %22 and CR/LF are dropped, so a value cannot close the quoted parameter or
    // start a new header line; e.g. `a"b` gives `"a%22b"`.
    bytes.replace('"', "%22").replace('\r', "").replace('\n', "");
    return '"' + bytes + '"';
}

std::unique_ptr<QHttpMultiPart> multipartBody(const HttpRequest &request)
{
    auto multipart = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    // Text fields go out as parts in their list order, all before the file part.
    for (const auto &[name, value] : request.fields) {
        QHttpPart part;
        part.setRawHeader("Content-Disposition", "form-data; name=" + quotedParameter(name));
        part.setBody(value.toUtf8());
        multipart->append(part);
    }
    // Dereferences the file unconditionally, so callers must only call this when request.file is
    // set.
    const HttpFilePart &file = *request.file;
    QHttpPart part;
    part.setRawHeader("Content-Disposition",
        "form-data; name=" + quotedParameter(file.fieldName)
            + "; filename=" + quotedParameter(file.fileName));
    part.setRawHeader(
        "Content-Type", file.contentType.isEmpty() ? "application/octet-stream" : file.contentType);
    part.setBody(file.data);
    multipart->append(part);
    return multipart;
}

// A complete answer carries a status line; an HTTP error status is still an answer, a broken
// connection or protocol failure is not.
bool isCompleteAnswer(QNetworkReply &reply)
{
    // No status attribute means no status line arrived at all.
    if (!reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return false;
    const int error = reply.error();
    // Qt reports a 400 answer as ProtocolInvalidOperationError; it is an answer like any other status.
    return error == QNetworkReply::NoError || error == QNetworkReply::ProtocolInvalidOperationError
        || (error >= 201 && error <= 299) || (error >= 401 && error <= 499);
}

HttpError::Kind errorKind(QNetworkReply::NetworkError error)
{
    // Only four codes get their own kind; every other code, such as a host lookup or TLS failure,
    // is Other.
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return HttpError::Kind::Refused;
    case QNetworkReply::RemoteHostClosedError:
        return HttpError::Kind::Reset;
    case QNetworkReply::TimeoutError:
        return HttpError::Kind::TimedOut;
    case QNetworkReply::OperationCanceledError:
        return HttpError::Kind::Cancelled;
    default:
        return HttpError::Kind::Other;
    }
}

} // namespace

// Per-request state, owned by m_pending until finish removes it. reply is a QPointer, so it reads
// null once Qt deletes the reply; timedOut and cancelled record why an abort happened, since abort
// alone reports OperationCanceledError in both cases.
struct QtHttpClient::Pending
{
    QPointer<QNetworkReply> reply;
    std::unique_ptr<QTimer> timer;
    SuccessHandler onSuccess;
    FailureHandler onFailure;
    QString loggedUrl;
    bool synchronous = false;
    bool timedOut = false;
    bool cancelled = false;
};

QtHttpClient::QtHttpClient(RunLoop &loop, QNetworkCookieJar *sharedJar)
    : m_loop(loop)
{
    // Redirects are followed except those to a less safe scheme, such as https to http.
    m_manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    if (sharedJar) {
        // The jar's parent is read before setCookieJar changes it; a jar without a parent is left
        // without one.
        QObject *owner = sharedJar->parent();
        m_manager.setCookieJar(sharedJar);
        // The manager adopts the jar; hand it back so the cookie store keeps owning it.
        sharedJar->setParent(owner);
    }
}

QtHttpClient::~QtHttpClient()
{
    // Signals are disconnected before abort so finished cannot call finish on a client being
    // destroyed; handlers of these requests never run. deleteLater is used because Qt may still be
    // using the reply.
    for (auto &[id, pending] : m_pending) {
        if (pending->reply) {
            pending->reply->disconnect();
            pending->reply->abort();
            pending->reply->deleteLater();
        }
    }
}

RequestId QtHttpClient::start(HttpRequest request, SuccessHandler onSuccess, FailureHandler onFailure)
{
    return send(std::move(request), std::move(onSuccess), std::move(onFailure), false);
}

void QtHttpClient::startSynchronous(HttpRequest request, SuccessHandler onSuccess, FailureHandler onFailure)
{
    RunLoop::Blocker blocker(m_loop);
    QEventLoop wait;
    // Set by either handler; if one has already run, exec is skipped, since a quit() issued before
    // exec would not end it.
    bool done = false;
    // Raised before sending, so answers to asynchronous requests that finish during the wait are
    // deferred; nested synchronous calls raise it further.
    ++m_synchronousDepth;
    send(
        std::move(request),
        [&](const HttpResponse &response) {
            if (onSuccess)
                onSuccess(response);
            done = true;
            wait.quit();
        },
        [&](const HttpError &error) {
            if (onFailure)
                onFailure(error);
            done = true;
            wait.quit();
        },
        true);
    if (!done)
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    --m_synchronousDepth;
    // Only the outermost synchronous call schedules delivery, and posting it means deferred
    // handlers run after this call has returned to its caller.
    if (m_synchronousDepth == 0 && !m_deferred.empty())
        m_loop.post([this] { deliverDeferred(); });
}

RequestId QtHttpClient::send(
    HttpRequest request, SuccessHandler onSuccess, FailureHandler onFailure, bool synchronous)
{
    // Pre-increment makes the first id 1.
    const RequestId id = ++m_nextId;
    auto pending = std::make_unique<Pending>();
    pending->onSuccess = std::move(onSuccess);
    pending->onFailure = std::move(onFailure);
    pending->synchronous = synchronous;
    pending->loggedUrl = redactUrl(request.url);

    QNetworkRequest networkRequest(request.url);
    // Setting the header ourselves stops Qt from offering gzip and from decompressing behind our back.
    networkRequest.setRawHeader("Accept-Encoding", "identity");
    // setRawHeader replaces a header of the same name, so a request header named Accept-Encoding
    // overrides identity.
    for (const auto &[name, value] : request.headers)
        networkRequest.setRawHeader(name, value);

    QNetworkReply *reply = nullptr;
    // A content type takes precedence: the raw body goes out with request.method, and fields and
    // file are ignored; e.g. withBody("PUT", …) lands here.
    if (!request.contentType.isEmpty()) {
        networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);
        reply = m_manager.sendCustomRequest(networkRequest, request.method, request.body);
        qCDebug(lcNet).noquote() << request.method
                                 << pending->loggedUrl + (synchronous ? " (synchronous)" : "")
                                 << request.body.size() << "bytes of" << request.contentType;
    } else if (request.method == "POST") {
        if (request.file) {
            std::unique_ptr<QHttpMultiPart> multipart = multipartBody(request);
            reply = m_manager.post(networkRequest, multipart.get());
            // Ownership passes to the reply as parent, so the multipart lives for the whole upload
            // and is deleted with the reply.
            multipart.release()->setParent(reply);
        } else {
            networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
            reply = m_manager.post(networkRequest, formBody(request.fields));
        }
        qCDebug(lcNet).noquote() << "POST" << pending->loggedUrl + (synchronous ? " (synchronous)" : "")
                                 << redactFields(request.fields) + (request.file ? " + file" : "");
    } else {
        // Every other method, GET included, goes without a body; fields are sent only by POST.
        reply = m_manager.sendCustomRequest(networkRequest, request.method);
        qCDebug(lcNet).noquote() << request.method
                                 << pending->loggedUrl + (synchronous ? " (synchronous)" : "");
    }
    pending->reply = reply;

    // The time-out counts seconds without progress, so a slow but moving upload is not cut off.
    pending->timer = std::make_unique<QTimer>();
    pending->timer->setSingleShot(true);
    // Seconds to milliseconds, at least 1: a timeout of 10 gives 10000 ms, while 0 or a negative
    // value gives 1 ms.
    pending->timer->setInterval(std::max(1, int(request.timeout * 1000)));
    QTimer *timer = pending->timer.get();
    // With the reply as context, the slot is dropped if the reply is deleted. timedOut is set
    // before abort because finish reads it to choose the failure kind.
    QObject::connect(timer, &QTimer::timeout, reply, [this, id] {
        const auto it = m_pending.find(id);
        if (it == m_pending.end() || !it->second->reply)
            return;
        it->second->timedOut = true;
        it->second->reply->abort();
    });
    // Each progress signal restarts the single-shot timer, so it fires only after a full interval
    // with no progress.
    auto restart = [timer] { timer->start(); };
    QObject::connect(reply, &QNetworkReply::uploadProgress, timer, restart);
    QObject::connect(reply, &QNetworkReply::downloadProgress, timer, restart);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, timer, restart);
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, id] { finish(id); });
    timer->start();

    m_pending.emplace(id, std::move(pending));
    return id;
}

void QtHttpClient::cancel(RequestId id)
{
    const auto it = m_pending.find(id);
    // Unknown or already finished ids are ignored, so cancelling twice or after the handler ran
    // does nothing.
    if (it == m_pending.end() || !it->second->reply)
        return;
    it->second->cancelled = true;
    it->second->reply->abort();
}

void QtHttpClient::finish(RequestId id)
{
    // A second finished for the same id finds no entry and returns.
    const auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    // The entry is erased before any handler runs, so a cancel from inside a handler finds its id
    // gone.
    std::unique_ptr<Pending> pending = std::move(it->second);
    m_pending.erase(it);
    pending->timer->stop();
    QNetworkReply &reply = *pending->reply;
    // The reply is still emitting finished, so it can only be deleted later.
    reply.deleteLater();

    std::function<void()> deliver;
    // The flags are checked first, so a timed-out or cancelled request fails even if its status
    // line had arrived.
    if (!pending->timedOut && !pending->cancelled && isCompleteAnswer(reply)) {
        HttpResponse response;
        // An HTTP error status lands here as a success; e.g. a 404 gives status 404 with its body.
        response.status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        response.body = reply.readAll();
        response.contentType = reply.rawHeader("Content-Type");
        response.headers = reply.rawHeaderPairs();
        qCDebug(lcNet).noquote() << "answer" << response.status << pending->loggedUrl << response.body.size()
                                 << "bytes";
        // Handler and response move into the closure so it can run later from m_deferred, after
        // Pending is gone.
        deliver = [handler = std::move(pending->onSuccess), response = std::move(response)] {
            if (handler)
                handler(response);
        };
    } else {
        HttpError error;
        // Timed out takes precedence over cancelled; only without either flag is Qt's code mapped.
        error.kind = pending->timedOut ? HttpError::Kind::TimedOut
            : pending->cancelled       ? HttpError::Kind::Cancelled
                                       : errorKind(reply.error());
        // Qt's error text repeats the URL unmasked, so only the kind and the masked URL are kept.
        error.message = HttpError::kindName(error.kind) + QStringLiteral(": ") + pending->loggedUrl;
        qCInfo(lcNet).noquote() << "no answer:" << error.message << "(network error" << reply.error() << ")";
        deliver = [handler = std::move(pending->onFailure), error = std::move(error)] {
            if (handler)
                handler(error);
        };
    }

    // The synchronous request's own answer is delivered at once, since that is what ends its wait;
    // other answers wait until no synchronous call is under way.
    if (m_synchronousDepth > 0 && !pending->synchronous) {
        m_deferred.push_back(std::move(deliver));
        return;
    }
    deliver();
}

void QtHttpClient::deliverDeferred()
{
    // Each entry is popped before it runs, so a handler may queue more; if a handler starts a
    // synchronous request the loop stops, and that call posts deliverDeferred again when it ends.
    while (!m_deferred.empty() && m_synchronousDepth == 0) {
        auto deliver = std::move(m_deferred.front());
        m_deferred.pop_front();
        deliver();
    }
}

} // namespace vk
