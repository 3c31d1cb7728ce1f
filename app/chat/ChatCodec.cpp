// The chat's decoders and the escaped 7-bit form (written by hand: no library speaks this form).
#include "app/chat/ChatCodec.h"

#include "app/service/FieldLimits.h"
#include "app/service/JsonFields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>

namespace vk {

namespace {

QJsonArray answerArray(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).array();
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The UTF-16 unit of four hexadecimal digits at `at`; -1 when they are not there.
int hexUnit(const QString &text, qsizetype at)
{
    if (at + 4 > text.size())
        return -1;
    int value = 0;
    for (qsizetype i = at; i < at + 4; ++i) {
        const char16_t c = text.at(i).unicode();
        const int digit = c < 0x80 ? hexDigit(char(c)) : -1;
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

bool isOctal(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('7');
}

} // namespace

QList<MyMatch> ChatCodec::decodeMatches(const QByteArray &body)
{
    const QJsonArray array = answerArray(body);
    const qsizetype count = std::min(array.size(), limits::maxCount(QLatin1String("matches")));
    QList<MyMatch> matches;
    matches.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const QJsonValue m = array.at(i);
        MyMatch match;
        match.matchID = limits::text(m, QLatin1String("matchID"));
        // An element without its match id is no match: taken as a new one, it would replace the member's
        // list with a nameless record.
        if (match.matchID.isEmpty())
            continue;
        match.userID = limits::text(m, QLatin1String("userID"));
        match.userID1 = limits::text(m, QLatin1String("userID1"));
        match.userID2 = limits::text(m, QLatin1String("userID2"));
        match.profilePic = limits::text(m, QLatin1String("profilepic"));
        match.displayName = limits::text(m, QLatin1String("displayname"));
        match.counter = json::integer(m[QLatin1String("counter")]);
        match.newMessages = json::integer(m[QLatin1String("newmessages")]);
        matches.append(match);
    }
    return matches;
}

QList<ChatMessage> ChatCodec::decodeMessages(const QByteArray &body)
{
    const QJsonArray array = answerArray(body);
    QList<ChatMessage> messages;
    messages.reserve(array.size());
    for (const QJsonValue &m : array) {
        ChatMessage message;
        message.fromID = limits::text(m, QLatin1String("fromID"));
        // An element without a sender is no message: it would replace the conversation with empty bubbles.
        if (message.fromID.isEmpty())
            continue;
        message.toID = limits::text(m, QLatin1String("toID"));
        message.counter = json::integer(m[QLatin1String("counter")]);
        message.msg = unescape(json::text(m[QLatin1String("message")]).toUtf8()).value_or(QString());
        messages.append(message);
    }
    return messages;
}

QByteArray ChatCodec::escape(const QString &text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    QByteArray out;
    out.reserve(text.size() * 2);
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == u'\\') {
            out += "\\134";
        } else if (c < 0x80) {
            out += char(c);
        } else if (c <= 0xFF) {
            out += '\\';
            out += char('0' + (c >> 6));
            out += char('0' + ((c >> 3) & 7));
            out += char('0' + (c & 7));
        } else {
            out += "\\u";
            out += kHex[(c >> 12) & 0xF];
            out += kHex[(c >> 8) & 0xF];
            out += kHex[(c >> 4) & 0xF];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

std::optional<QString> ChatCodec::unescape(const QByteArray &escaped)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(escaped);
    if (utf8.hasError())
        return std::nullopt;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\\') || i + 1 >= n) {
            out += c;
            ++i;
            continue;
        }
        const QChar next = text.at(i + 1);
        if (next == QLatin1Char('u') || next == QLatin1Char('U')) {
            const int unit = hexUnit(text, i + 2);
            if (unit < 0 || QChar::isLowSurrogate(char16_t(unit)))
                return std::nullopt;
            i += 6;
            if (QChar::isHighSurrogate(char16_t(unit))) {
                const bool escapeFollows = i + 1 < n && text.at(i) == QLatin1Char('\\')
                    && (text.at(i + 1) == QLatin1Char('u') || text.at(i + 1) == QLatin1Char('U'));
                const int low = escapeFollows ? hexUnit(text, i + 2) : -1;
                if (low < 0 || !QChar::isLowSurrogate(char16_t(low)))
                    return std::nullopt;
                out += QChar(char16_t(unit));
                out += QChar(char16_t(low));
                i += 6;
            } else {
                out += QChar(char16_t(unit));
            }
        } else if (i + 3 < n && next <= QLatin1Char('3') && isOctal(next) && isOctal(text.at(i + 2))
            && isOctal(text.at(i + 3))) {
            const int value = (next.unicode() - '0') * 64 + (text.at(i + 2).unicode() - '0') * 8
                + (text.at(i + 3).unicode() - '0');
            out += QChar(char16_t(value));
            i += 4;
        } else if (next == QLatin1Char('\\')) {
            out += c;
            i += 2;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

} // namespace vk
