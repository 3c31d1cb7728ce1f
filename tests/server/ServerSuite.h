// Base of the server test suites: one TestServer per suite and the requests the tests send to it.
#pragma once

#include "AppQuery.h"
#include "TestServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace vk::server::test {

template<bool WithDemo = false> class ServerSuite : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_server = std::make_unique<TestServer>(TestServer::Setup { WithDemo }); }
    static void TearDownTestSuite() { s_server.reset(); }

    static TestServer &server() { return *s_server; }

    // GET of an address built as the app builds it.
    static httplib::Result get(
        const std::string &path, const AppQuery::Values &values = {}, Site site = Site::MatchService)
    {
        return server().client(site)->Get(AppQuery::url(path, values));
    }

    static httplib::Result postForm(
        const std::string &url, const AppQuery::Values &values, Site site = Site::MatchService)
    {
        return server().client(site)->Post(url, AppQuery::form(values), "application/x-www-form-urlencoded");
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

private:
    static inline std::unique_ptr<TestServer> s_server;
};

} // namespace vk::server::test
