// Sends the app's requests to the match service (and the member site's app interface) and hands the
// answers to success and failure handlers on the main thread.
#pragma once

#include "app/service/Endpoint.h"
#include "platform/net/HttpClient.h"
#include "platform/net/PictureCache.h"

#include <optional>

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

private:
    HttpClient &m_http;
    PictureCache &m_pictures;
    QString m_base;
};

} // namespace vk
