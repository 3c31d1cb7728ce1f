// Sends the app's requests to the match service (and the member site's app interface) and hands the
// answers to success and failure handlers on the main thread.
#pragma once

#include "app/service/Endpoint.h"
#include "platform/net/HttpClient.h"
#include "platform/net/PictureCache.h"

#include <functional>
#include <optional>
#include <vector>

namespace vk {

class MatchService final
{
public:
    MatchService(HttpClient &http, PictureCache &pictures, QString baseAddress);

    [[nodiscard]] const QString &baseAddress() const { return m_base; }
    [[nodiscard]] QString url(Endpoint endpoint, const QList<EndpointArg> &args = {}) const;

    struct Call
    {
        QList<EndpointArg> args;
        QList<QPair<QString, QString>> fields;
        std::optional<HttpFilePart> file;
        // For member-site calls: the address to send to instead of the match service's.
        QString base;
        // Extra request headers (If-None-Match of the user list).
        QList<QPair<QByteArray, QByteArray>> headers;
    };
    // Sends the endpoint's request: asynchronously, or synchronously for the calls that block the app
    // (then the handler has run when this returns).
    RequestId send(Endpoint endpoint, const Call &call, HttpClient::SuccessHandler onSuccess,
        HttpClient::FailureHandler onFailure);
    RequestId send(Endpoint endpoint, QList<EndpointArg> args, HttpClient::SuccessHandler onSuccess,
        HttpClient::FailureHandler onFailure)
    {
        Call call;
        call.args = std::move(args);
        return send(endpoint, call, std::move(onSuccess), std::move(onFailure));
    }
    // A picture through the persistent download cache; none when it cannot be had.
    void fetchPicture(const QString &address, PictureCache::PictureHandler done);

    // The e-mail address and password of the signed-in member (the site-token request's two values);
    // none while nobody is signed in.
    using Credentials = std::function<std::optional<QList<EndpointArg>>()>;
    // The match service answers a member's requests only in the session that signing in (or a site-token
    // request) opens with a cookie, which lives in memory only. A request it refuses (403) opens a new
    // session with the site-token request once and is sent again; with none to be had, its handler gets the
    // refusal.
    void setSessionRenewal(Credentials credentials) { m_credentials = std::move(credentials); }

private:
    using Renewed = std::function<void(bool renewed)>;

    RequestId sendOnce(Endpoint endpoint, const Call &call, HttpClient::SuccessHandler onSuccess,
        HttpClient::FailureHandler onFailure, bool synchronous);
    // Opens a new session, then calls `then` with whether it did; asynchronous renewals that meet share one.
    void renewSession(bool synchronous, Renewed then);

    HttpClient &m_http;
    PictureCache &m_pictures;
    QString m_base;
    Credentials m_credentials;
    // Those waiting for the asynchronous renewal under way; empty when none is.
    std::vector<Renewed> m_waitingForSession;
};

} // namespace vk
