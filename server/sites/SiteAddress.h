// A plain-HTTP address of one of the sites ("http://host:port/path"), and the same address on a shifted port.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vk::server {

class SiteAddress final
{
public:
    [[nodiscard]] static std::optional<SiteAddress> parse(std::string_view text);

    [[nodiscard]] const std::string &host() const { return m_host; }
    [[nodiscard]] int port() const { return m_port; }
    // The path after the port, "" or beginning with "/".
    [[nodiscard]] const std::string &path() const { return m_path; }

    [[nodiscard]] SiteAddress shifted(int offset) const;
    // "http://host:port" with no path and no trailing slash.
    [[nodiscard]] std::string origin() const { return m_text.substr(0, m_text.size() - m_path.size()); }
    // The address as written, on its current port.
    [[nodiscard]] const std::string &text() const { return m_text; }

private:
    void spell();

    std::string m_host;
    int m_port = 80;
    std::string m_path;
    // Spelt out once: answers put it into every picture address.
    std::string m_text;
};

} // namespace vk::server
