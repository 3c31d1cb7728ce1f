// The server's log lines on standard error: plain text, or one JSON object a line for log collectors.
#pragma once

#include <optional>
#include <string_view>

namespace vk::server {

class ServerLog final
{
public:
    enum class Format { Text, Json };

    explicit ServerLog(Format format = Format::Text)
        : m_format(format)
    {
    }

    // "text" or "json"; none for anything else.
    [[nodiscard]] static std::optional<Format> parseFormat(std::string_view name);
    [[nodiscard]] Format format() const { return m_format; }

    // One answered request: the path only (queries carry passwords and tokens).
    void request(std::string_view site, std::string_view method, std::string_view path, int status) const;
    // A failure worth an operator's look, from one part of the server.
    void error(std::string_view source, std::string_view message) const;

private:
    Format m_format;
};

} // namespace vk::server
