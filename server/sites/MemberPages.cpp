// The member site's pages: what each path shows a signed-in member, and which pages need no session.
#include "server/sites/MemberPages.h"

#include "server/http/HtmlPage.h"
#include "server/store/MatchStore.h"
#include "server/store/MemberStore.h"
#include "server/store/SessionStore.h"

namespace vk::server {

namespace {

// Unlike the plain-text card on the info sites, html here goes in unescaped. Callers must pass
// markup they built themselves or escaped first, such as paragraph's output.
std::string card(const std::string &title, const std::string &html)
{
    return "<div class=\"card\"><h2>" + HtmlPage::escape(title) + "</h2>" + html + "</div>\n";
}

std::string paragraph(const std::string &text)
{
    return "<p>" + HtmlPage::escape(text) + "</p>";
}

// Renders one member as a list item. It shows the display name, or the username when the display
// name is empty; the age only when it is positive; the school only when it is set and non-empty.
// For example, username "kari" with no display name, age 19 and no school gives
// "<li><strong>kari</strong>, 19 år</li>".
std::string memberLine(const Member &member)
{
    std::string line = "<li><strong>"
        + HtmlPage::escape(member.displayName.empty() ? member.username : member.displayName) + "</strong>";
    if (member.age > 0)
        line += ", " + std::to_string(member.age) + " år";
    if (member.school && !member.school->empty())
        line += "<br><span class=\"muted\">" + HtmlPage::escape(*member.school) + "</span>";
    return line + "</li>\n";
}

} // namespace

MemberPages::MemberPages(MemberStore &members, MatchStore &matches, SessionStore &sessions)
    : m_members(members)
    , m_matches(matches)
    , m_sessions(sessions)
{
}

// There are three kinds of answer. The public pages below come back with needsSession false
// whoever is signed in. Known member paths give either a sign-in placeholder (when member is none)
// or the member's page. Any other path gives nullopt, which the caller turns into a 404.
std::optional<MemberPages::Page> MemberPages::page(
    const std::string &path, const std::optional<Member> &member)
{
    // Pages open to everyone.
    if (path == "/tunes/index") {
        return Page { "Musikk",
            card("Ukens låter",
                "<ul class=\"list\"><li>Vakolåt 1 – Vakonett-mix</li>"
                "<li>Sommernatt i Oslo</li><li>Bussen går klokka tolv</li></ul>")
                + paragraph("Nye vakolåter hver fredag."),
            false };
    }
    if (path == "/password/recover") {
        return Page { "Glemt passord",
            paragraph("Skriv inn e-postadressen du er registrert med, så sender vi deg en lenke for å lage "
                      "nytt passord.")
                + "<form method=\"get\" action=\"/password/recover\"><input type=\"email\" name=\"email\" "
                  "placeholder=\"e-postadresse\"><button type=\"submit\">Send lenke</button></form>",
            false };
    }
    if (path == "/account/register") {
        return Page { "Bli medlem",
            paragraph("Bli med i Norges største nettsted for avgangselever! Medlemskap er gratis.")
                + "<form method=\"get\" action=\"/account/register\"><input name=\"name\" "
                  "placeholder=\"navn\">"
                  "<input type=\"email\" name=\"email\" placeholder=\"e-postadresse\">"
                  "<input type=\"password\" name=\"password\" placeholder=\"passord\">"
                  "<button type=\"submit\">Registrer meg</button></form>",
            false };
    }
    if (path == "/info/rules") {
        return Page { "Regler",
            card("Bruksvilkår",
                "<ol><li>Vær hyggelig mot andre medlemmer.</li>"
                "<li>Ikke del andres bilder eller opplysninger uten lov.</li>"
                "<li>Støtende innhold rapporteres og fjernes.</li>"
                "<li>Du må være minst 16 år for å bruke VakoMatch.</li></ol>"),
            false };
    }

    // rfind(prefix, 0) == 0 is a starts-with test, so every path under /profile/edit/ counts as
    // known, whatever follows the prefix.
    const bool known = path == "/" || path == "/profile/view" || path == "/members/index"
        || path == "/message/view" || path == "/friends/index" || path == "/vehicles/index"
        || path == "/vehicles/create" || path == "/events/index" || path == "/lists/loggedin"
        || path.rfind("/profile/edit/", 0) == 0;
    if (!known)
        return std::nullopt;
    // The placeholder has an empty body; the caller shows the sign-in form instead, because
    // needsSession is true.
    if (!member)
        return Page { "Logg inn", {}, true };

    // From here on, pages leave needsSession at its default of true.
    if (path == "/" || path == "/profile/view")
        return Page { "Min profil", profile(*member) };
    if (path == "/members/index")
        return Page { "Medlemmer", memberList() };
    if (path == "/message/view")
        return Page { "Meldinger", messages(*member) };
    if (path == "/friends/index")
        return Page { "Venner", friends(*member) };
    if (path == "/vehicles/index") {
        return Page { "Kjøretøy",
            card("Dine kjøretøy", paragraph("Du har ikke registrert noen festbil eller festbuss ennå."))
                + "<a class=\"button\" href=\"/vehicles/create\">Registrer kjøretøy</a>" };
    }
    if (path == "/vehicles/create") {
        return Page { "Registrer kjøretøy",
            "<form method=\"get\" action=\"/vehicles/create\"><input name=\"name\" placeholder=\"navn på "
            "bussen\">"
            "<input name=\"plate\" placeholder=\"registreringsnummer\"><button "
            "type=\"submit\">Lagre</button></form>" };
    }
    if (path == "/events/index") {
        return Page { "Vakotreff",
            card("Vakotreffet",
                paragraph("Årets store treff for avgangskullet – program og billetter kommer snart."))
                + card("Oppstartsfesten",
                    paragraph("Lørdag i første skoleuke. Meld deg på hos festkomiteen.")) };
    }
    if (path == "/lists/loggedin")
        return Page { "Pålogget nå", online() };
    // Only /profile/edit/ paths get this far, since every other known path has returned above. The
    // text after the prefix, possibly empty, goes to editProfile as the id.
    return Page { "Rediger profil", editProfile(*member, path.substr(std::string("/profile/edit/").size())) };
}

// The error box appears only when error is non-empty. All three arguments are escaped before they
// go into the markup. The form posts to /account/login, where the member site checks form_token
// and cleans next.
std::string MemberPages::signInForm(
    const std::string &next, const std::string &formToken, const std::string &error)
{
    std::string html;
    if (!error.empty())
        html += "<div class=\"card\" style=\"color:#C62828\">" + HtmlPage::escape(error) + "</div>";
    html += paragraph("Logg inn med e-postadressen og passordet til Vakonett-kontoen din.")
        + "<form method=\"post\" action=\"/account/login\">"
          "<input type=\"email\" name=\"email\" placeholder=\"e-postadresse\" autocomplete=\"username\">"
          "<input type=\"password\" name=\"password\" placeholder=\"passord\" "
          "autocomplete=\"current-password\">"
          "<input type=\"hidden\" name=\"form_token\" value=\""
        + HtmlPage::escape(formToken) + "\"><input type=\"hidden\" name=\"next\" value=\""
        + HtmlPage::escape(next) + "\"><button type=\"submit\">Logg inn</button></form>"
        + "<p class=\"muted\"><a href=\"/password/recover\">Glemt passord?</a> · <a "
          "href=\"/account/register\">Bli medlem</a></p>";
    return html;
}

// School and class appear only when set. The edit link carries the member's own id, which
// editProfile compares against the path.
std::string MemberPages::profile(const Member &member)
{
    std::string details = paragraph("Brukernavn: " + member.username);
    if (!member.displayName.empty())
        details += paragraph("Kallenavn i VakoMatch: " + member.displayName);
    if (member.school)
        details += paragraph("Skole: " + *member.school);
    if (member.vakoKull)
        details += paragraph("Kull: " + *member.vakoKull);
    return card(member.username, details) + "<a class=\"button\" href=\"/profile/edit/"
        + std::to_string(member.id) + "\">Rediger profil</a>";
}

// Lists at most 30 members, as asked of someWithProfile, each rendered by memberLine. No results
// give an empty list rather than a message.
std::string MemberPages::memberList()
{
    std::string html = "<ul class=\"list\">";
    for (const auto &other : m_members.someWithProfile(30))
        html += memberLine(other);
    return html + "</ul>";
}

// One item per match from matchesOf, with the message count, plus the unread count only when it is
// positive. No matches give a sentence instead of an empty list.
std::string MemberPages::messages(const Member &member)
{
    const auto matches = m_matches.matchesOf(member.id);
    if (matches.empty())
        return paragraph("Du har ingen meldinger ennå.");
    std::string html = "<ul class=\"list\">";
    for (const auto &match : matches) {
        html += "<li><strong>" + HtmlPage::escape(match.otherDisplayName)
            + "</strong><br><span class=\"muted\">" + std::to_string(match.messageCount) + " meldinger";
        if (match.unread > 0)
            html += ", " + std::to_string(match.unread) + " uleste";
        html += "</span></li>";
    }
    return html + "</ul>";
}

// Uses the same matches as messages but shows only the other side's names.
std::string MemberPages::friends(const Member &member)
{
    const auto matches = m_matches.matchesOf(member.id);
    if (matches.empty())
        return paragraph("Du har ingen venner her ennå. Finn noen i VakoMatch!");
    std::string html = "<ul class=\"list\">";
    for (const auto &match : matches)
        html += "<li>" + HtmlPage::escape(match.otherDisplayName) + "</li>";
    return html + "</ul>";
}

// Lists members whose ids come from recentlyActive(15 * 60) and whose records are found; ids with
// no record are skipped and not counted. Because shown++ sits after the record check, it keeps
// counting past 50, but only the first 50 are added. The zero test still tells an empty result
// apart.
std::string MemberPages::online()
{
    std::string html = "<ul class=\"list\">";
    int shown = 0;
    for (const auto id : m_sessions.recentlyActive(15 * 60)) {
        if (const auto other = m_members.find(id); other && shown++ < 50)
            html += memberLine(*other);
    }
    if (shown == 0)
        return paragraph("Ingen andre er pålogget akkurat nå.");
    return html + "</ul>";
}

// id is compared as text with the decimal form of member.id. Member 42 gets the form at
// "/profile/edit/42", but "/profile/edit/042" or "/profile/edit/7" get the refusal. The form
// resubmits by GET to the same path, with the current values escaped into it.
std::string MemberPages::editProfile(const Member &member, const std::string &id)
{
    if (id != std::to_string(member.id))
        return paragraph("Du kan bare redigere din egen profil.");
    return "<form method=\"get\" action=\"/profile/edit/" + std::to_string(member.id) + "\">"
        + "<label>Kallenavn</label><input name=\"displayname\" value=\""
        + HtmlPage::escape(member.displayName) + "\">"
        + "<label>Om meg</label><textarea name=\"infotext\" rows=\"4\">" + HtmlPage::escape(member.infoText)
        + "</textarea><button type=\"submit\">Lagre</button></form>";
}

} // namespace vk::server
