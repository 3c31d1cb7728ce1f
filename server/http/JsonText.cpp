// JSON text written straight into a string, for answers that are large or asked for often: the same bytes as
// a document tree dumped the way HttpReply::json does it, without building the tree.
#include "server/http/JsonText.h"

#include "server/common/Encoding.h"

#include <charconv>
#include <nlohmann/json.hpp>

namespace vk::server {

namespace {

void appendEscape(std::string &out, unsigned char c)
{
    static constexpr char hex[] = "0123456789abcdef";
    switch (c) {
    case '\b':
        out += "\\b";
        return;
    case '\t':
        out += "\\t";
        return;
    case '\n':
        out += "\\n";
        return;
    case '\f':
        out += "\\f";
        return;
    case '\r':
        out += "\\r";
        return;
    case '"':
        out += "\\\"";
        return;
    case '\\':
        out += "\\\\";
        return;
    default:
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 0xF];
    }
}

} // namespace

void JsonText::appendString(std::string &out, std::string_view text)
{
    const std::size_t start = out.size();
    out += '"';
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t length = Encoding::sequenceLength(text, i);
            if (length == 0) {
                // Where a broken sequence ends and how many replacement characters stand for it is the
                // tree's rule.
                out.resize(start);
                out += nlohmann::json(std::string(text))
                           .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
                return;
            }
            i += length;
        } else if (c >= 0x20 && c != '"' && c != '\\') {
            ++i;
        } else {
            out.append(text.substr(plain, i - plain));
            appendEscape(out, c);
            plain = ++i;
        }
    }
    out.append(text.substr(plain));
    out += '"';
}

JsonText &JsonText::key(std::string_view name)
{
    separate();
    appendString(m_text, name);
    m_text += ':';
    return *this;
}

JsonText &JsonText::value(std::string_view text)
{
    separate();
    appendString(m_text, text);
    m_afterValue = true;
    return *this;
}

JsonText &JsonText::value(std::int64_t number)
{
    separate();
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    m_text.append(digits, end);
    m_afterValue = true;
    return *this;
}

JsonText &JsonText::value(double number)
{
    separate();
    // The tree's own shortest form ("1.0", "1e-07"; null for what JSON cannot hold).
    m_text += nlohmann::json(number).dump();
    m_afterValue = true;
    return *this;
}

JsonText &JsonText::value(bool flag)
{
    separate();
    m_text += flag ? "true" : "false";
    m_afterValue = true;
    return *this;
}

JsonText &JsonText::value(std::nullptr_t)
{
    separate();
    m_text += "null";
    m_afterValue = true;
    return *this;
}

void JsonText::separate()
{
    if (m_afterValue)
        m_text += ',';
    m_afterValue = false;
}

JsonText &JsonText::open(char bracket)
{
    separate();
    m_text += bracket;
    return *this;
}

JsonText &JsonText::close(char bracket)
{
    m_text += bracket;
    m_afterValue = true;
    return *this;
}

} // namespace vk::server
