// The sites the app shows besides the member site: the public news site, the ticket site and two shops.
#include "server/sites/InfoSite.h"

#include "server/ServerConfig.h"
#include "server/http/HtmlPage.h"
#include "server/http/HttpReply.h"
#include "server/http/HttpRouter.h"

namespace vk::server {

namespace {

// Wraps a heading and a paragraph in a card block; both are HTML-escaped, so every text passed in
// is plain text, never markup.
std::string card(const std::string &title, const std::string &text)
{
    return "<div class=\"card\"><h2>" + HtmlPage::escape(title) + "</h2><p>" + HtmlPage::escape(text)
        + "</p></div>\n";
}

// One shop item: the escaped name in bold above the escaped price. Callers join several of these
// inside a "list" ul.
std::string product(const std::string &name, const std::string &price)
{
    return "<li><strong>" + HtmlPage::escape(name) + "</strong><br><span class=\"muted\">"
        + HtmlPage::escape(price) + "</span></li>";
}

// Maps each kind to the Site key whose configured address supplies that site's home path. The
// final return is reached only by a value outside the four enumerators.
Site siteOf(InfoSite::Kind kind)
{
    switch (kind) {
    case InfoSite::Kind::Public:
        return Site::PublicSite;
    case InfoSite::Kind::Tickets:
        return Site::TicketSite;
    case InfoSite::Kind::ServiceShop:
        return Site::ServiceShop;
    case InfoSite::Kind::DressShop:
        return Site::DressShop;
    }
    return Site::PublicSite;
}

} // namespace

InfoSite::InfoSite(const ServerConfig &config, Kind kind)
    : m_config(config)
    , m_kind(kind)
{
}

// Every GET path goes to this one handler. It looks the path up with page and falls back to a 404
// page in the same layout. Request bodies are capped at 64 KiB.
void InfoSite::registerOn(HttpRouter &router)
{
    router.setMaxBodyBytes(64 * 1024);
    router.get(".*", [this](const HttpRequest &request, HttpResponse &response) {
        Page content;
        const bool found = page(request.path, content);
        // Counted by page, not by path: anyone can make up any number of paths.
        response.countAs = std::string(found ? std::string_view(content.heading) : HttpResponse::notFound);
        // Only the status is set here. The reply below reads it back, so 404 reaches the client
        // and every found page goes out as 200.
        if (!found) {
            content = { "Fant ikke siden – " + siteName(), "Fant ikke siden", "<p>Siden finnes ikke.</p>" };
            response.status = 404;
        }
        HttpReply::html(response,
            HtmlPage::render({ content.title, siteName(), content.heading, content.body, accent(), {} }),
            response.status == 404 ? 404 : 200);
    });
}

// Fills page and returns true when this kind of site has the path; on false, page is left
// untouched. Home is "/", the empty path, or exactly the configured home path, so a site whose
// address path is "/shop" also answers "/shop" with its home page.
bool InfoSite::page(const std::string &path, Page &page) const
{
    const std::string &home = m_config.address(siteOf(m_kind)).path();
    const bool isHome = path == "/" || path.empty() || (!home.empty() && path == home);
    // Only the public site has pages besides home. Each of the other three kinds accepts its home
    // path alone and rejects everything else.
    switch (m_kind) {
    case Kind::Public:
        if (isHome) {
            page = { "Nyheter – Vakonett", "Nyheter",
                card("Feiringen nærmer seg",
                    "Nå kan du bestille klær til feiringen og registrere festbussen din på Vakonett.")
                    + card("Vakotreffet",
                        "Årets største treff for avgangselever – følg med for program og billetter.")
                    + card("Ny app",
                        "VakoMatch er her: finn andre vako i nærheten og chat med dem du matcher med.") };
            return true;
        }
        if (path == "/kontakt") {
            page = { "Kontakt – Vakonett", "Kontakt oss",
                card("Spørsmål?", "Send oss en e-post, så svarer vi så fort vi kan.")
                    + card("Ofte stilte spørsmål",
                        "Glemt passord? Bruk «Glemt passord» i appen eller på nettstedet.") };
            return true;
        }
        if (path == "/arrangementer") {
            page = { "Arrangementer – Vakonett", "Arrangementer",
                card("Vakotreffet",
                    "Konserter, konkurranser og tusenvis av avgangselever. Billetter i billettbutikken.") };
            return true;
        }
        return false;
    case Kind::Tickets:
        if (!isHome)
            return false;
        page = { "Billetter – Vakobillett", "Billetter",
            "<ul class=\"list\">" + product("Vakotreffet – festivalpass", "kr 1 290")
                + product("Vakotreffet – dagspass lørdag", "kr 590")
                + product("Oppstartsfesten – inngang", "kr 150") + "</ul>" };
        return true;
    case Kind::ServiceShop:
        if (!isHome)
            return false;
        page = { "Vakoservice – utstyr til feiringen", "Utstyr til feiringen",
            "<ul class=\"list\">" + product("Visittkort, 500 stk.", "kr 690")
                + product("Lue med brodert navn", "kr 249")
                + product("Lydanlegg til bussen – leie per uke", "kr 2 900") + "</ul>" };
        return true;
    case Kind::DressShop:
        if (!isHome)
            return false;
        page = { "Vakodress – klær til feiringen", "Klær til feiringen",
            "<ul class=\"list\">" + product("Kjeledress, rød", "kr 599")
                + product("Kjeledress, blå", "kr 599") + product("Hettegenser med trykk", "kr 449")
                + "</ul>" };
        return true;
    }
    // Reached only with a kind outside the enumerators.
    return false;
}

// The display name used as the site label in the layout and in the 404 title.
std::string InfoSite::siteName() const
{
    switch (m_kind) {
    case Kind::Public:
        return "Vakonett";
    case Kind::Tickets:
        return "Vakobillett";
    case Kind::ServiceShop:
        return "Vakoservice";
    case Kind::DressShop:
        return "Vakodress";
    }
    return "Vakonett";
}

// The public and ticket sites share one accent colour, and both shops share the other.
std::string InfoSite::accent() const
{
    return m_kind == Kind::Public || m_kind == Kind::Tickets ? "#1797BA" : "#42C476";
}

} // namespace vk::server
