// JSON text written straight into a string, for answers that are large or asked for often: the same bytes as
// a document tree dumped the way HttpReply::json does it, without building the tree.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vk::server {

class JsonText final
{
public:
    explicit JsonText(std::size_t capacity = 0) { m_text.reserve(capacity); }

    JsonText &beginObject() { return open('{'); }
    JsonText &endObject() { return close('}'); }
    JsonText &beginArray() { return open('['); }
    JsonText &endArray() { return close(']'); }
    // Members come out in the order they are written; a tree sorts them by key (bytewise), so write them so.
    JsonText &key(std::string_view name);

    JsonText &value(std::string_view text);
    JsonText &value(const std::string &text) { return value(std::string_view(text)); }
    JsonText &value(const char *text) { return value(std::string_view(text)); }
    JsonText &value(std::int64_t number);
    JsonText &value(int number) { return value(static_cast<std::int64_t>(number)); }
    JsonText &value(double number);
    JsonText &value(bool flag);
    JsonText &value(std::nullptr_t);
    template<class T> JsonText &value(const std::optional<T> &maybe)
    {
        return maybe ? value(*maybe) : value(nullptr);
    }
    template<class T> JsonText &field(std::string_view name, const T &fieldValue)
    {
        return key(name).value(fieldValue);
    }

    [[nodiscard]] std::string take() { return std::move(m_text); }

    // A JSON string for text: escaped as the trees escape it, text that is not UTF-8 with U+FFFD where it
    // breaks.
    static void appendString(std::string &out, std::string_view text);

private:
    void separate();
    JsonText &open(char bracket);
    JsonText &close(char bracket);

    std::string m_text;
    bool m_afterValue = false;
};

} // namespace vk::server
