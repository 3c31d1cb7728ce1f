// Builds request addresses the way the app does: query values as percent-escaped ISO-8859-1 bytes.
#include "AppQuery.h"

#include <cstdio>
#include <stdexcept>

namespace vk::server::test {

namespace {

bool isUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
        || c == '.' || c == '~';
}

std::string escapeByte(unsigned char byte)
{
    char buffer[4];
    std::snprintf(buffer, sizeof buffer, "%%%02X", byte);
    return buffer;
}

} // namespace

std::string AppQuery::escape(const std::string &utf8)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += isUnreserved(c) ? std::string(1, static_cast<char>(c)) : escapeByte(c);
        } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size() && c <= 0xC3) {
            out += escapeByte(static_cast<unsigned char>(((c & 0x1F) << 6) | (utf8[++i] & 0x3F)));
        } else {
            throw std::invalid_argument("the app cannot send this character in a query");
        }
    }
    return out;
}

std::string AppQuery::url(const std::string &path, const Values &values)
{
    std::string out = path;
    char separator = '?';
    for (const auto &[key, value] : values) {
        out += separator + key + "=" + escape(value);
        separator = '&';
    }
    return out;
}

std::string AppQuery::form(const Values &values)
{
    std::string out;
    for (const auto &[key, value] : values) {
        if (!out.empty())
            out += "&";
        out += key + "=";
        for (const char c : value) {
            const auto byte = static_cast<unsigned char>(c);
            out += byte < 0x80 && isUnreserved(byte) ? std::string(1, c) : escapeByte(byte);
        }
    }
    return out;
}

} // namespace vk::server::test
