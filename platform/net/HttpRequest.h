// One HTTP request as the app builds it: method, address, form fields, an optional file part, time-out.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <optional>

namespace vk {

// The one file of a multipart POST.
struct HttpFilePart
{
    QString fieldName;
    QString fileName;
    QByteArray contentType;
    QByteArray data;
};

struct HttpRequest
{
    QByteArray method = "GET"; // "GET" or "POST" (other verbs go out as given, e.g. "PUT")
    // Already percent-encoded by the app; build it with QUrl::fromEncoded so it goes out byte for byte.
    QUrl url;
    // POST form fields in the order they are sent; values go out as UTF-8.
    QList<QPair<QString, QString>> fields;
    // With a file part the POST is multipart/form-data (text fields first, then the file).
    std::optional<HttpFilePart> file;
    // A raw body (e.g. JSON for the push backend) sent instead of form fields when a content type is set.
    QByteArray body;
    QByteArray contentType;
    QList<QPair<QByteArray, QByteArray>> headers;
    // Seconds without any progress before the request fails as timed out.
    double timeout = 10;

    static HttpRequest get(const QUrl &url)
    {
        HttpRequest request;
        request.url = url;
        return request;
    }
    static HttpRequest withBody(QByteArray method, const QUrl &url, QByteArray body, QByteArray contentType)
    {
        HttpRequest request;
        request.method = std::move(method);
        request.url = url;
        request.body = std::move(body);
        request.contentType = std::move(contentType);
        return request;
    }
    static HttpRequest post(const QUrl &url, QList<QPair<QString, QString>> fields = {})
    {
        HttpRequest request;
        request.method = "POST";
        request.url = url;
        request.fields = std::move(fields);
        return request;
    }
};

} // namespace vk
