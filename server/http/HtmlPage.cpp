// Simple mobile web pages in the community's colours, shared by the member site and the other sites.
#include "server/http/HtmlPage.h"

namespace vk::server {

// Each of the five characters that HTML reads as markup or as a quote delimiter becomes an entity,
// and every other byte, UTF-8 sequences included, is copied unchanged; for example a<b & "c"
// becomes a&lt;b &amp; &quot;c&quot;.
std::string HtmlPage::escape(std::string_view text)
{
    std::string out;
    // Sized for text that needs no escaping; the string still grows past this when entities are
    // added.
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

// Title, banner, site and heading are escaped here, while body and accent are inserted verbatim,
// so body must already be HTML and accent lands unchanged inside the style sheet in two places.
std::string HtmlPage::render(const Content &content)
{
    std::string page = R"(<!DOCTYPE html>
<html lang="no">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>)"
        + escape(content.title) + R"(</title>
<style>
  body { margin: 0; font-family: Lato, "Open Sans", Helvetica, Arial, sans-serif; background: #F0F0F0; color: #333; }
  header { background: )"
        + content.accent + R"(; color: #fff; padding: 14px 16px; font-size: 20px; letter-spacing: .5px; }
  .banner { background: #E53935; color: #fff; text-align: center; font-weight: bold; padding: 4px; letter-spacing: 3px; }
  main { padding: 12px 16px 32px; }
  h1 { font-size: 22px; font-weight: normal; margin: 8px 0 14px; }
  .card { background: #fff; border-radius: 10px; padding: 12px 14px; margin: 10px 0; box-shadow: 0 1px 3px rgba(0,0,0,.08); }
  .card h2 { font-size: 17px; margin: 0 0 6px; color: )"
        + content.accent + R"(; }
  .muted { color: #888; font-size: 14px; }
  a { color: #1797BA; }
  .button, button { display: inline-block; background: #42C476; color: #fff; border: 0; border-radius: 22px;
    padding: 11px 22px; font-size: 16px; text-decoration: none; }
  input, textarea { width: 100%; box-sizing: border-box; padding: 10px; margin: 6px 0 12px; border: 1px solid #C7C7C7;
    border-radius: 6px; font-size: 16px; background: #fff; }
  ul.list { list-style: none; padding: 0; margin: 0; }
  ul.list li { background: #fff; margin: 6px 0; padding: 12px 14px; border-radius: 8px; }
  footer { text-align: center; color: #999; font-size: 12px; padding: 16px; }
</style>
</head>
<body>
)";
    // The banner is written only when it is non-empty, before the header, so it sits above the
    // coloured top bar.
    if (!content.banner.empty())
        page += "<div class=\"banner\">" + escape(content.banner) + "</div>\n";
    // The site name is escaped twice, once for the top bar and once for the footer.
    page += "<header>" + escape(content.site) + "</header>\n<main>\n<h1>" + escape(content.heading)
        + "</h1>\n" + content.body + "\n</main>\n<footer>" + escape(content.site)
        + "</footer>\n</body>\n</html>\n";
    return page;
}

} // namespace vk::server
