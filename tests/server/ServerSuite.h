// Base of the server test suites: one TestServer per suite and the requests the tests send to it.
#pragma once

#include "AppQuery.h"
#include "TestServer.h"

#include "server/http/InputRules.h"
#include "server/http/RequestParams.h"
#include "server/match/MemberAccess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>

namespace vk::server::test {

template<bool WithDemo = false> class ServerSuite : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_server = std::make_unique<TestServer>(TestServer::Setup { WithDemo }); }
    static void TearDownTestSuite() { s_server.reset(); }

    static TestServer &server() { return *s_server; }

    // GET of an address built as the app builds it, sent as the signed-in app sends it: with the session of
    // the member the endpoint acts for or, where it names none, of the member added last.
    static httplib::Result get(
        const std::string &path, const AppQuery::Values &values = {}, Site site = Site::MatchService)
    {
        const auto member = site == Site::MatchService ? actingMember(path, valueIn(values)) : std::nullopt;
        return getAs(member, path, values, site);
    }
    // The same as one member; with none, without a session.
    static httplib::Result getAs(const std::optional<std::int64_t> &member, const std::string &path,
        const AppQuery::Values &values = {}, Site site = Site::MatchService)
    {
        return server().client(site)->Get(AppQuery::url(path, values), headersOf(member));
    }

    // A form POST to an address that may carry a query, signed in as get() is.
    static httplib::Result postForm(
        const std::string &url, const AppQuery::Values &values, Site site = Site::MatchService)
    {
        const auto path = url.substr(0, url.find('?'));
        const auto query = RequestParams::fromQuery(url).value_or(RequestParams {});
        const auto inQuery = [&query](const char *key) { return query.value(key); };
        const auto member = site != Site::MatchService ? std::nullopt
            : MemberAccess::entryFor(path).inForm      ? actingMember(path, valueIn(values))
                                                       : actingMember(path, inQuery);
        return postFormAs(member, url, values, site);
    }
    static httplib::Result postFormAs(const std::optional<std::int64_t> &member, const std::string &url,
        const AppQuery::Values &values, Site site = Site::MatchService)
    {
        return server().client(site)->Post(
            url, headersOf(member), AppQuery::form(values), "application/x-www-form-urlencoded");
    }

    // The member site's sign-in form as a browser sends it: loaded first, then posted back with its cookie
    // and token and the values.
    static httplib::Result postSignInForm(const AppQuery::Values &values, Site site = Site::MemberSiteLive)
    {
        const auto form = signInForm(site);
        auto fields = values;
        fields.emplace_back("form_token", form.token);
        return server().client(site)->Post("/account/login", { { "Cookie", form.cookie } },
            AppQuery::form(fields), "application/x-www-form-urlencoded");
    }
    struct SignInForm
    {
        std::string cookie; // as the Cookie header sends it back
        std::string token;
    };
    // The sign-in form a visitor without a session gets on a member page.
    static SignInForm signInForm(Site site = Site::MemberSiteLive)
    {
        const auto page = server().client(site)->Get("/profile/view");
        EXPECT_TRUE(page);
        if (!page)
            return {};
        std::smatch token;
        const bool found
            = std::regex_search(page->body, token, std::regex("name=\"form_token\" value=\"([^\"]+)\""));
        EXPECT_TRUE(found) << page->body;
        const auto cookie = page->get_header_value("Set-Cookie");
        return { cookie.substr(0, cookie.find(';')), found ? token[1].str() : std::string {} };
    }

    // The body of an answer that must have arrived.
    static std::string body(const httplib::Result &result)
    {
        EXPECT_TRUE(result) << "no answer: " << httplib::to_string(result.error());
        return result ? result->body : std::string {};
    }

    static nlohmann::json json(const httplib::Result &result)
    {
        return nlohmann::json::parse(body(result), nullptr, false);
    }

    static std::string id(const Member &member) { return std::to_string(member.id); }

    static httplib::Headers headersOf(const std::optional<std::int64_t> &member)
    {
        return member ? server().sessionOf(*member) : httplib::Headers {};
    }

private:
    using Lookup = std::function<std::optional<std::string>(const char *key)>;

    static Lookup valueIn(const AppQuery::Values &values)
    {
        return [&values](const char *key) -> std::optional<std::string> {
            for (const auto &[name, value] : values) {
                if (name == key)
                    return value;
            }
            return std::nullopt;
        };
    }

    // The member the signed-in app would send a request to path as: the one the endpoint's acting parameter
    // names, else the member added last; none for public endpoints.
    static std::optional<std::int64_t> actingMember(const std::string &path, const Lookup &valueOf)
    {
        const auto entry = MemberAccess::entryFor(path);
        if (entry.rule == MemberAccess::Rule::Public)
            return std::nullopt;
        if (entry.rule == MemberAccess::Rule::Self) {
            if (const auto named = InputRules::id(valueOf(entry.parameter).value_or("")))
                return named;
        }
        return server().lastMember();
    }

private:
    static inline std::unique_ptr<TestServer> s_server;
};

} // namespace vk::server::test
