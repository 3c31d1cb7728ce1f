// Request sending with the transport rules of the match service.
#include "app/service/MatchService.h"

#include "platform/core/Redact.h"

#include <QLoggingCategory>

#include <utility>

// Category for the refusal notices and the per-request debug lines below.
Q_LOGGING_CATEGORY(lcService, "vk.service")

namespace vk {

MatchService::MatchService(HttpClient &http, PictureCache &pictures, QString baseAddress)
    : m_http(http)
    , m_pictures(pictures)
    , m_base(std::move(baseAddress))
{
}

QString MatchService::url(Endpoint endpoint, const QList<EndpointArg> &args) const
{
    return Endpoints::url(m_base, endpoint, args);
}

namespace {

// The status the match service answers with when a request falls outside a live session.
constexpr int kRefused = 403;

// The requests that open a session themselves; every other match-service request may need one.
bool opensSession(Endpoint endpoint)
{
    // GetToken is also what renewSession sends, through sendOnce. A 403 from either of these
    // requests reaches its handler as it is.
    return endpoint == Endpoint::Login || endpoint == Endpoint::GetToken;
}

} // namespace

RequestId MatchService::send(Endpoint endpoint, const Call &call, HttpClient::SuccessHandler onSuccess,
    HttpClient::FailureHandler onFailure)
{
    const EndpointEntry &content = Endpoints::entry(endpoint);
    // Sent once, with no retry: member-site calls, the session-opening requests, and every request
    // while no credentials source is set.
    if (content.host != EndpointHost::MatchService || opensSession(endpoint) || !m_credentials)
        return sendOnce(endpoint, call, std::move(onSuccess), std::move(onFailure), content.synchronous);
    // The wrapper copies the caller's handlers so they survive until the resend. After one renewal
    // the request is sent again with the original handlers, so a second 403 goes straight to
    // onSuccess. Transport failures bypass the wrapper and reach onFailure directly.
    auto retry = [this, endpoint, call, onSuccess, onFailure, synchronous = content.synchronous](
                     const HttpResponse &response) {
        if (response.status != kRefused) {
            if (onSuccess)
                onSuccess(response);
            return;
        }
        qCInfo(lcService).noquote() << "refused:" << Endpoints::path(endpoint) << "- opening a new session";
        renewSession(synchronous, [=, this](bool renewed) {
            // When no session could be opened, the caller's success handler receives the original
            // 403 response.
            if (renewed)
                sendOnce(endpoint, call, onSuccess, onFailure, synchronous);
            else if (onSuccess)
                onSuccess(response);
        });
    };
    // The id returned is the first attempt's; the id of a resend is not passed back.
    return sendOnce(endpoint, call, std::move(retry), std::move(onFailure), content.synchronous);
}

void MatchService::renewSession(bool synchronous, Renewed then)
{
    // An absent credentials source and one that returns none both end the renewal at once, with
    // false.
    const auto credentials = m_credentials ? m_credentials() : std::nullopt;
    if (!credentials) {
        then(false);
        return;
    }
    // Synchronous renewals bypass the queue and each sends its own GetToken.
    if (!synchronous) {
        // Requests refused side by side (at start-up, before the first session) wait for one renewal.
        m_waitingForSession.push_back(std::move(then));
        // Only the first waiter goes on to send GetToken; later ones just join the queue.
        if (m_waitingForSession.size() > 1)
            return;
        then = [this](bool renewed) {
            // std::exchange empties the queue before the waiters run, so a waiter that is refused
            // again starts a fresh renewal instead of joining this finished one.
            for (const Renewed &waiting : std::exchange(m_waitingForSession, {}))
                waiting(renewed);
        };
    }
    Call call;
    call.args = *credentials;
    // Any 2xx status counts as renewed; any other status or a transport failure does not.
    sendOnce(
        Endpoint::GetToken, call, [then](const HttpResponse &response) { then(response.status / 100 == 2); },
        [then](const HttpError &) { then(false); }, synchronous);
}

RequestId MatchService::sendOnce(Endpoint endpoint, const Call &call, HttpClient::SuccessHandler onSuccess,
    HttpClient::FailureHandler onFailure, bool synchronous)
{
    const EndpointEntry &content = Endpoints::entry(endpoint);
    // A non-empty call.base, used for member-site calls, replaces the match service's address.
    const QString address = Endpoints::url(call.base.isEmpty() ? m_base : call.base, endpoint, call.args);
    HttpRequest request;
    request.method = content.method;
    // fill has already percent-encoded the values, so the address is read as encoded rather than
    // encoded again.
    request.url = QUrl::fromEncoded(address.toLatin1());
    request.fields = call.fields;
    request.file = call.file;
    request.timeout = content.timeout;
    request.headers = call.headers;
    if (!request.url.userInfo().isEmpty()) {
        // Credentials in the address are basic authentication: send them as the header a client sends
        // after the server's challenge, and keep them out of the address (and so out of every log).
        const QByteArray credential = (request.url.userName(QUrl::FullyDecoded) + QLatin1Char(':')
            + request.url.password(QUrl::FullyDecoded))
                                          .toUtf8();
        // Example: user "a" with password "b" joins to "a:b", which becomes "Basic YTpi".
        request.headers.append({ QByteArrayLiteral("Authorization"), "Basic " + credential.toBase64() });
        request.url.setUserInfo(QString());
    }
    qCDebug(lcService).noquote() << request.method << redactUrl(request.url)
                                 << (call.fields.isEmpty() ? QString() : redactFields(call.fields));
    if (synchronous) {
        m_http.startSynchronous(std::move(request), std::move(onSuccess), std::move(onFailure));
        // Synchronous sends have no request id and return 0.
        return 0;
    }
    return m_http.start(std::move(request), std::move(onSuccess), std::move(onFailure));
}

void MatchService::fetchPicture(const QString &address, PictureCache::PictureHandler done)
{
    // An address that yields no valid URL with a scheme is answered with none at once, without
    // reaching the cache.
    const QUrl url = QUrl::fromUserInput(address);
    if (!url.isValid() || url.scheme().isEmpty()) {
        done(std::nullopt);
        return;
    }
    m_pictures.fetch(url, std::move(done));
}

} // namespace vk
