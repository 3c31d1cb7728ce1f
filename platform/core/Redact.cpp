// The log-masking rule: secret keys, messages, e-mail values and URL credentials never reach the log.
#include "platform/core/Redact.h"

#include <QRegularExpression>

namespace vk {

namespace {

const QString kMask = QStringLiteral("***");

// Query values arrive percent-encoded, some as ISO-8859-1 bytes; Latin-1 decoding never fails and
// keeps the '@' and '.' that the e-mail test looks for.
QString decodedValue(const QString &encoded)
{
    QByteArray bytes = encoded.toLatin1();
    bytes.replace('+', ' ');
    return QString::fromLatin1(QByteArray::fromPercentEncoding(bytes));
}

QString maskQuery(const QString &query)
{
    QStringList parts = query.split(QLatin1Char('&'));
    for (QString &part : parts) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? part : part.left(eq);
        const QString value = eq < 0 ? QString() : part.mid(eq + 1);
        if (eq >= 0 && (isSecretKey(decodedValue(key)) || looksLikeEmail(decodedValue(value))))
            part = key + QLatin1Char('=') + kMask;
        else if (eq < 0 && looksLikeEmail(decodedValue(key)))
            part = kMask;
    }
    return parts.join(QLatin1Char('&'));
}

} // namespace

bool isSecretKey(const QString &key)
{
    const QString k = key.trimmed().toLower();
    // A message is one member's words to another: no one else reads it, the log's reader neither.
    return k == QLatin1String("password") || k == QLatin1String("token") || k == QLatin1String("email")
        || k == QLatin1String("message") || k.contains(QLatin1String("pass"))
        || k.contains(QLatin1String("token"));
}

bool looksLikeEmail(const QString &value)
{
    static const QRegularExpression email(QStringLiteral("[^\\s@/?&=]+@[^\\s@/?&=]+\\.[^\\s@/?&=]+"));
    return email.match(value).hasMatch();
}

QString redactUrl(const QString &url)
{
    // Works on the text as written (not through QUrl), so a malformed address is still masked.
    QString text = url;
    const qsizetype schemeEnd = text.indexOf(QLatin1String("://"));
    if (schemeEnd >= 0) {
        const qsizetype authorityStart = schemeEnd + 3;
        qsizetype authorityEnd = text.size();
        for (const QChar stop : { QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#') }) {
            const qsizetype at = text.indexOf(stop, authorityStart);
            if (at >= 0)
                authorityEnd = std::min(authorityEnd, at);
        }
        const qsizetype atSign = text.lastIndexOf(QLatin1Char('@'), authorityEnd - 1);
        if (atSign >= authorityStart)
            text.replace(authorityStart, atSign - authorityStart, kMask);
    }
    const qsizetype fragmentStart = text.indexOf(QLatin1Char('#'));
    const QString fragment = fragmentStart >= 0 ? text.mid(fragmentStart) : QString();
    if (fragmentStart >= 0)
        text.truncate(fragmentStart);
    const qsizetype queryStart = text.indexOf(QLatin1Char('?'));
    QString path = queryStart >= 0 ? text.left(queryStart) : text;
    if (looksLikeEmail(decodedValue(path.mid(schemeEnd >= 0 ? schemeEnd + 3 : 0)))) {
        // An address in the path (".../user/someone@example.no") is masked segment by segment.
        QStringList segments = path.split(QLatin1Char('/'));
        for (QString &segment : segments) {
            if (looksLikeEmail(decodedValue(segment)) && !segment.startsWith(kMask))
                segment = kMask;
        }
        path = segments.join(QLatin1Char('/'));
    }
    QString result = path;
    if (queryStart >= 0)
        result += QLatin1Char('?') + maskQuery(text.mid(queryStart + 1));
    if (!fragment.isEmpty())
        result += looksLikeEmail(decodedValue(fragment)) ? QStringLiteral("#***") : fragment;
    return result;
}

QString redactUrl(const QUrl &url)
{
    return redactUrl(QString::fromLatin1(url.toEncoded()));
}

QString redactFields(const QList<QPair<QString, QString>> &fields)
{
    QStringList parts;
    parts.reserve(fields.size());
    for (const auto &[name, value] : fields) {
        const bool secret = isSecretKey(name) || looksLikeEmail(value);
        parts << name + QLatin1Char('=') + (secret ? kMask : value);
    }
    return parts.join(QLatin1Char('&'));
}

} // namespace vk
