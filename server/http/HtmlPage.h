// Simple mobile web pages in the community's colours, shared by the member site and the other sites.
#pragma once

#include <string>
#include <string_view>

namespace vk::server {

class HtmlPage final
{
public:
    struct Content
    {
        std::string title; // the <title>, as plain text
        std::string site; // the name in the top bar
        std::string heading; // plain text
        std::string body; // HTML, already escaped
        std::string accent = "#1797BA";
        std::string banner; // plain text shown above everything (the test site's "TEST"), or empty
    };

    [[nodiscard]] static std::string render(const Content &content);
    [[nodiscard]] static std::string escape(std::string_view text);
};

} // namespace vk::server
