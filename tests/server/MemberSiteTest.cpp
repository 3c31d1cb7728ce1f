// The member site: token sign-in behind basic auth, e-mail lookup, session pages; and the other sites.
#include "ServerSuite.h"

#include "server/common/Crypto.h"
#include "server/store/SessionStore.h"

#include <regex>
#include <set>
#include <vector>

namespace vk::server::test {
namespace {

// Reads page titles and session cookies out of raw responses for the member-site tests.
class MemberSite : public ServerSuite<>
{
protected:
    // Returns the text of the first title element, or an empty string when there is none. [^<]*
    // means a title containing markup does not match.
    static std::string title(const std::string &html)
    {
        std::smatch match;
        return std::regex_search(html, match, std::regex("<title>([^<]*)</title>")) ? match[1].str()
                                                                                    : std::string {};
    }

    // A failed request or a missing Set-Cookie header both give an empty string, because substr of
    // an empty header is empty. Otherwise it keeps only the name=value part.
    static std::string sessionCookie(const httplib::Result &answer)
    {
        const auto header = answer ? answer->get_header_value("Set-Cookie") : std::string {};
        return header.substr(0, header.find(';'));
    }
};

TEST_F(MemberSite, AppLoginSetsASessionOnlyWithBasicAuthAndAnIssuedToken)
{
    const auto member = server().addMember("Karoline");
    // A site token issued directly by the session store, which app_login exchanges for a cookie.
    const auto token = server().context().sessions.issueSiteToken(member.id);
    struct Case
    {
        const char *name;
        const char *user;
        const char *password;
        std::string token;
        int status;
    };
    // Basic-auth failures give 401. Correct credentials with a bad or missing token give 403. Only
    // the valid case may set a cookie.
    const Case cases[] = {
        { "no credentials", nullptr, nullptr, token, 401 },
        { "wrong password", TestServer::appUser, "wrong", token, 401 },
        { "unknown token", TestServer::appUser, TestServer::appPassword, "bm63NDCkaZ0fFC1=", 403 },
        { "no token", TestServer::appUser, TestServer::appPassword, "", 403 },
        { "valid", TestServer::appUser, TestServer::appPassword, token, 200 },
    };
    for (const auto &c : cases) {
        // A new client per case, so basic auth set by an earlier case does not carry over.
        auto site = server().client(Site::MemberSiteLive);
        if (c.user)
            site->set_basic_auth(c.user, c.password);
        const auto answer = site->Get(AppQuery::url("/appapi/app_login/", { { "token", c.token } }));
        ASSERT_TRUE(answer) << c.name;
        EXPECT_EQ(answer->status, c.status) << c.name;
        EXPECT_EQ(answer->has_header("Set-Cookie"), c.status == 200) << c.name;
        // Every 401 must carry a Basic challenge header.
        if (c.status == 401) {
            EXPECT_NE(answer->get_header_value("WWW-Authenticate").find("Basic"), std::string::npos)
                << c.name;
        }
        // The live-site session cookie covers the whole site and is HttpOnly.
        if (c.status == 200) {
            const auto cookie = answer->get_header_value("Set-Cookie");
            EXPECT_NE(cookie.find("Path=/"), std::string::npos);
            EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
        }
    }
}

TEST_F(MemberSite, MemberPagesShowTheSignedInMemberOrTheSignInPage)
{
    const auto member = server().addMember("Sunniva");
    auto site = server().client(Site::MemberSiteLive);
    site->set_basic_auth(TestServer::appUser, TestServer::appPassword);
    // Signs in once through app_login. The cookie it returns is reused for every page below.
    const auto cookie = sessionCookie(site->Get(AppQuery::url(
        "/appapi/app_login/", { { "token", server().context().sessions.issueSiteToken(member.id) } })));
    ASSERT_FALSE(cookie.empty());

    // Pages that need a signed-in member, including the edit page for the member's own id.
    for (const std::string &path : std::vector<std::string> { "/profile/view", "/members/index",
             "/message/view", "/friends/index", "/vehicles/index", "/vehicles/create", "/events/index",
             "/lists/loggedin", "/profile/edit/" + id(member) }) {
        // A new client per path, so the only session is the Cookie header sent by hand.
        auto browser = server().client(Site::MemberSiteLive);
        const auto signedIn = browser->Get(path, { { "Cookie", cookie } });
        ASSERT_TRUE(signedIn) << path;
        EXPECT_EQ(signedIn->status, 200) << path;
        const auto heading = title(signedIn->body);
        // The title must contain " – " followed by the username, and the username must also appear
        // after the opening body tag.
        EXPECT_NE(heading.find(" – " + member.username), std::string::npos) << path << ": " << heading;
        EXPECT_NE(signedIn->body.find(member.username, signedIn->body.find("<body>")), std::string::npos)
            << path;
        EXPECT_NE(signedIn->body.find("name=\"viewport\""), std::string::npos) << path;

        // The same page with no cookie, or with a forged session cookie, shows the sign-in page,
        // recognised by its title.
        EXPECT_EQ(title(browser->Get(path)->body), "Logg inn – Vakonett") << path;
        EXPECT_EQ(title(browser->Get(path, { { "Cookie", "vakonett_session=forged" } })->body),
            "Logg inn – Vakonett")
            << path;
    }
    // These pages answer 200 without any cookie and must not be the sign-in page.
    for (const char *open : { "/tunes/index", "/password/recover", "/account/register", "/info/rules" }) {
        const auto page = server().client(Site::MemberSiteLive)->Get(open);
        EXPECT_EQ(page->status, 200) << open;
        EXPECT_NE(title(page->body), "Logg inn – Vakonett") << open;
    }
    // The same cookie works on the test site, whose pages carry a TEST marker.
    const auto test = server().client(Site::MemberSiteTest)->Get("/profile/view", { { "Cookie", cookie } });
    EXPECT_NE(test->body.find(">TEST<"), std::string::npos);
}

TEST_F(MemberSite, MemberTextIsEscapedInPages)
{
    // The username contains script tags, so the page must show it only in escaped form.
    const auto member = server().addMember("<script>alert(1)</script>");
    auto site = server().client(Site::MemberSiteLive);
    site->set_basic_auth(TestServer::appUser, TestServer::appPassword);
    const auto cookie = sessionCookie(site->Get(AppQuery::url(
        "/appapi/app_login/", { { "token", server().context().sessions.issueSiteToken(member.id) } })));
    const auto page = server().client(Site::MemberSiteLive)->Get("/profile/view", { { "Cookie", cookie } });
    EXPECT_EQ(page->body.find("<script>"), std::string::npos);
    EXPECT_NE(page->body.find("&lt;script&gt;"), std::string::npos);
}

TEST_F(MemberSite, EmailLookupNeedsBasicAuthAndAValidEncryptedId)
{
    const auto member = server().addMember("Oda");
    // Sealed under the "uid" purpose, which eval_login expects as its token.
    const auto sealed = server().context().crypto.seal("uid", id(member));
    struct Case
    {
        const char *name;
        bool credentials;
        std::string token;
        const char *message;
    };
    // An unsealed id, a damaged token and a token sealed for "email" are all refused, so seal
    // purposes are not interchangeable.
    const Case cases[] = {
        { "valid", true, sealed, "SUCCESS" },
        { "no credentials", false, sealed, "UNAUTHORIZED" },
        { "plain id", true, id(member), "INVALID_TOKEN" },
        { "tampered", true, sealed.substr(0, sealed.size() - 2) + (sealed.back() == 'A' ? "BB" : "AA"),
            "INVALID_TOKEN" },
        { "sealed e-mail", true, server().context().crypto.seal("email", member.email), "INVALID_TOKEN" },
    };
    for (const auto &c : cases) {
        // A new client per case, so credentials appear only on the cases that set them.
        auto site = server().client(Site::MemberSiteLive);
        if (c.credentials)
            site->set_basic_auth(TestServer::appUser, TestServer::appPassword);
        const auto answer = site->Post("/appapi/eval_login/", AppQuery::form({ { "token", c.token } }),
            "application/x-www-form-urlencoded");
        const auto lookup = json(answer);
        EXPECT_EQ(lookup["message"], c.message) << c.name;
        // On success, data is the member's address sealed under "email", which must unseal back to
        // the stored address.
        if (std::string(c.message) == "SUCCESS") {
            EXPECT_EQ(
                server().context().crypto.unseal("email", lookup["data"].get<std::string>()), member.email);
        }
    }
}

TEST_F(MemberSite, SignInReturnsOnlyToAPlainPathOnTheSite)
{
    const auto member = server().addMember("Ingrid");
    struct Case
    {
        std::string next;
        const char *location;
    };
    // Only a plain path on the site, with an optional query and fragment, is kept as the redirect
    // target. Every other value falls back to /profile/view.
    const Case cases[] = {
        { "/members/index", "/members/index" },
        { "/profile/edit/7?fane=bilder#topp", "/profile/edit/7?fane=bilder#topp" },
        { "/", "/" },
        // A browser drops the tab and the line breaks, and reads the rest as another site's address.
        { "/\t/evil.example/x", "/profile/view" },
        { "/\r\n/evil.example/x", "/profile/view" },
        { "//evil.example/x", "/profile/view" },
        { "/\\evil.example/x", "/profile/view" },
        { "/x\\..\\evil", "/profile/view" },
        { "https://evil.example/x", "/profile/view" },
        { "evil.example/x", "/profile/view" },
        { " /members/index", "/profile/view" },
        { "/members index", "/profile/view" },
        { std::string("/x\0/y", 4), "/profile/view" },
        { "/x\x7f", "/profile/view" },
        { "", "/profile/view" },
    };
    for (const auto &row : cases) {
        // A successful sign-in answers 303 with the target in Location.
        const auto answer = postSignInForm(
            { { "email", member.email }, { "password", TestServer::memberPassword }, { "next", row.next } });
        ASSERT_TRUE(answer) << row.next;
        EXPECT_EQ(answer->status, 303) << row.next;
        EXPECT_EQ(answer->get_header_value("Location"), row.location) << row.next;
    }
}

TEST_F(MemberSite, SignInFormNeedsItsTokenAndCookie)
{
    const auto member = server().addMember("Tuva");
    const AppQuery::Values values { { "email", member.email }, { "password", TestServer::memberPassword } };
    // Two separate forms, each with its own cookie and token, so tokens can be swapped between
    // them.
    const auto form = signInForm();
    const auto other = signInForm();
    ASSERT_NE(form.cookie, other.cookie);
    struct Case
    {
        const char *what;
        std::string cookie;
        std::optional<std::string> token;
        int status;
    };
    // Only a form's own token sent together with its own cookie signs in. The cookie's value,
    // either raw or sealed under "uid", is refused as a token.
    const Case cases[] = {
        { "no token", form.cookie, std::nullopt, 403 },
        { "no cookie", "", form.token, 403 },
        { "another form's token", form.cookie, other.token, 403 },
        { "the cookie's value as the token", form.cookie, form.cookie.substr(form.cookie.find('=') + 1),
            403 },
        { "a token sealed for another purpose", form.cookie,
            server().context().crypto.seal("uid", form.cookie.substr(form.cookie.find('=') + 1)), 403 },
        { "its own token", form.cookie, form.token, 303 },
    };
    for (const auto &row : cases) {
        // Each row starts from a copy of the credentials and adds a token only when it has one.
        auto fields = values;
        if (row.token)
            fields.emplace_back("form_token", *row.token);
        httplib::Headers headers;
        // An empty cookie means no Cookie header at all.
        if (!row.cookie.empty())
            headers.emplace("Cookie", row.cookie);
        const auto answer = server()
                                .client(Site::MemberSiteLive)
                                ->Post("/account/login", headers, AppQuery::form(fields),
                                    "application/x-www-form-urlencoded");
        ASSERT_TRUE(answer) << row.what;
        EXPECT_EQ(answer->status, row.status) << row.what;
        // A session cookie is set on 303 and never on 403.
        const bool signedIn = sessionCookie(answer).starts_with("vakonett_session=");
        EXPECT_EQ(signedIn, row.status == 303) << row.what;
        if (row.status == 403) {
            // A fresh form to try again with.
            EXPECT_NE(answer->body.find("name=\"form_token\""), std::string::npos) << row.what;
        }
    }
}

TEST_F(MemberSite, OtherSitesHaveTitlesOfTheirOwn)
{
    // Pages from the other sites; each one must have a different title.
    const std::pair<Site, std::string> pages[] = {
        { Site::PublicSite, "/" },
        { Site::PublicSite, "/kontakt" },
        { Site::TicketSite, "/" },
        { Site::ServiceShop, "/" },
        { Site::DressShop, "/" },
    };
    std::set<std::string> titles;
    for (const auto &[site, path] : pages) {
        const auto page = server().client(site)->Get(path);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 200) << path;
        titles.insert(title(page->body));
    }
    // The set has one entry per page only when no two titles are the same.
    EXPECT_EQ(titles.size(), std::size(pages));
    // An unknown path on the public site gives 404.
    EXPECT_EQ(server().client(Site::PublicSite)->Get("/finnes-ikke")->status, 404);
}

} // namespace
} // namespace vk::server::test
