// The chat's answers and message texts as pure functions: the match-list answer, the conversation answer
// and the escaped 7-bit form of message texts. No views, no clock; callable from tests and fuzzers.
#pragma once

#include "app/model/Records.h"

#include <QByteArray>
#include <optional>

namespace vk {

class ChatCodec final
{
public:
    // The match-list answer: one record per element of the JSON array that has a match id, in the answer's
    // order; an answer that is no array gives none. Counters are numbers or numeric texts, anything else
    // counts as 0.
    [[nodiscard]] static QList<MyMatch> decodeMatches(const QByteArray &body);

    // The conversation answer, in the answer's order, elements without a sender left out; texts are decoded
    // from the escaped form (one that cannot be decoded gives an empty text). An answer that is no array
    // gives none.
    [[nodiscard]] static QList<ChatMessage> decodeMessages(const QByteArray &body);

    // A text in the escaped 7-bit form: ASCII stands for itself, U+0080..U+00FF is a backslash and three
    // octal digits, every other UTF-16 unit a backslash, "u" and four lower-case hexadecimal digits. A
    // backslash is written \134 (its octal escape), so every reader of the octal escapes gets it back.
    [[nodiscard]] static QByteArray escape(const QString &text);

    // The escaped form back to text; none when an escape is broken (a cut \u escape, a lone surrogate) or
    // the bytes are not UTF-8. A backslash that starts no escape stands for itself, and so does \\.
    [[nodiscard]] static std::optional<QString> unescape(const QByteArray &escaped);
};

} // namespace vk
