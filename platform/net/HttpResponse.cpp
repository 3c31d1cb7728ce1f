// Decoding of an HTTP answer's body as text and as JSON.
#include "platform/net/HttpResponse.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

namespace vk {

QByteArray HttpResponse::charset() const
{
    // Splits at each semicolon and skips the first piece, the media type; e.g. `text/html;
    // Charset="UTF-8"` gives "utf-8", since the parameter name is compared case-insensitively.
    const QList<QByteArray> params = contentType.split(';');
    for (qsizetype i = 1; i < params.size(); ++i) {
        const QByteArray param = params[i].trimmed();
        const qsizetype eq = param.indexOf('=');
        if (eq < 0 || param.left(eq).trimmed().toLower() != "charset")
            continue;
        QByteArray value = param.mid(eq + 1).trimmed();
        // Quotes are stripped only when both ends have one, so a lone `"` is kept as it is.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value.toLower();
    }
    return {};
}

QString HttpResponse::text() const
{
    const QByteArray name = charset();
    if (!name.isEmpty()) {
        QStringDecoder decoder(name.constData());
        // An unknown name makes the decoder invalid, which falls through to Latin-1.
        if (decoder.isValid())
            return decoder.decode(body);
    }
    // Latin-1 maps every byte, so an unnamed or unknown charset still gives the whole body.
    return QString::fromLatin1(body);
}

QJsonValue HttpResponse::json() const
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // A parse error, or a document that is neither an object nor an array, gives Undefined.
    if (error.error != QJsonParseError::NoError)
        return QJsonValue(QJsonValue::Undefined);
    if (document.isObject())
        return document.object();
    if (document.isArray())
        return document.array();
    return QJsonValue(QJsonValue::Undefined);
}

QByteArray HttpResponse::header(const QByteArray &name) const
{
    // Headers are searched in order, so the first match wins; a header present with an empty value
    // looks the same as a missing one.
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

} // namespace vk
