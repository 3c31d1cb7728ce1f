// The operator's listener: /healthz follows whether the store answers, /metrics counts what the sites do in
// Prometheus' text format.
#include "AppQuery.h"
#include "TestServer.h"

#include "server/common/Encoding.h"
#include "server/store/Database.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <future>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

namespace vk::server::test {
namespace {

// One server with the admin listener serves the whole suite, so counts carry over between tests
// and each test compares scrapes taken before and after.
class AdminSite : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_server = std::make_unique<TestServer>(TestServer::Setup { .admin = true });
    }
    static void TearDownTestSuite() { s_server.reset(); }
    static TestServer &server() { return *s_server; }

    // A new loopback client on the admin port with a ten-second read timeout; the result is empty
    // if no answer comes.
    static httplib::Result admin(const std::string &path)
    {
        httplib::Client client("127.0.0.1", server().adminPort());
        client.set_read_timeout(std::chrono::seconds(10));
        return client.Get(path);
    }

    // Every sample of a scrape by its name and labels as written; a line that breaks the text format fails
    // the test.
    static std::map<std::string, double> scrape()
    {
        const auto answer = admin("/metrics");
        EXPECT_TRUE(answer && answer->status == 200);
        if (!answer)
            return {};
        // The content type must start with the text format's type and version.
        EXPECT_EQ(answer->get_header_value("Content-Type").rfind("text/plain; version=0.0.4", 0), 0u);
        EXPECT_TRUE(Encoding::isValidUtf8(answer->body)) << "the scrape is not UTF-8";
        // No control character other than a newline may appear, because any other one would break
        // the line-based format.
        EXPECT_TRUE(std::none_of(answer->body.begin(), answer->body.end(), [](char c) {
            return (static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7f;
        })) << "a control character in the scrape";
        static const std::regex comment(R"(# (HELP|TYPE) ([a-zA-Z_:][a-zA-Z0-9_:]*) .+)");
        // A sample is a name, optional braces holding label="value" pairs with backslash escapes,
        // one space, and a number, +Inf or NaN; no timestamp is allowed.
        static const std::regex sample(
            R"(([a-zA-Z_:][a-zA-Z0-9_:]*)(\{([a-zA-Z_][a-zA-Z0-9_]*="([^"\\\n]|\\.)*",?)*\})? )"
            R"((-?[0-9.eE+-]+|\+Inf|NaN))");
        std::map<std::string, double> samples;
        // The families with a TYPE line seen so far; a sample before its family's TYPE fails.
        std::set<std::string> typed;
        std::istringstream lines(answer->body);
        std::string line;
        while (std::getline(lines, line)) {
            std::smatch parts;
            if (std::regex_match(line, parts, comment)) {
                if (parts[1] == "TYPE")
                    typed.insert(parts[2]);
                continue;
            }
            if (!std::regex_match(line, parts, sample)) {
                ADD_FAILURE() << "not in the text format: " << line;
                continue;
            }
            std::string family = parts[1];
            // A histogram's series carry suffixes the TYPE line lacks: a bucket sample's name
            // loses its bucket suffix to match its family, but only when the full name has no TYPE
            // of its own.
            for (const char *suffix : { "_bucket", "_sum", "_count" }) {
                if (!typed.contains(family) && family.ends_with(suffix))
                    family.resize(family.size() - std::string_view(suffix).size());
            }
            EXPECT_TRUE(typed.contains(family)) << "no TYPE before " << line;
            // The key is the line up to its last space (name with labels), the value is what
            // follows; a repeated key keeps the later value.
            samples[line.substr(0, line.rfind(' '))] = std::stod(line.substr(line.rfind(' ') + 1));
        }
        return samples;
    }

    static double value(const std::map<std::string, double> &samples, const std::string &key)
    {
        const auto it = samples.find(key);
        // A missing series reads as 0, so one that first appears between two scrapes moves from 0.
        return it == samples.end() ? 0 : it->second;
    }

private:
    static inline std::unique_ptr<TestServer> s_server;
};

TEST_F(AdminSite, HealthFollowsWhetherTheStoreAnswers)
{
    ASSERT_EQ(admin("/healthz")->status, 200);

    // Every connection of the store held by operations that do not end: the store answers nobody else.
    std::promise<void> release;
    // A shared future lets every holder thread wait on the one release.
    std::shared_future<void> released = release.get_future().share();
    std::vector<std::thread> holders;
    // As many holders as the pool has connections leave none free for the health check.
    const int connections = server().database().poolUse().size;
    std::atomic<int> holding { 0 };
    for (int i = 0; i < connections; ++i) {
        holders.emplace_back([&] {
            server().database().read([&] {
                ++holding;
                released.wait();
            });
        });
    }
    // The probe waits until every holder is inside its read, or the health check could still find
    // a free connection.
    while (holding < connections)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto whileHeld = admin("/healthz");
    // The scrape answers even while the store is full, which lets it report the connections in
    // use.
    const auto figures = scrape();
    // The holders are released and joined before any ASSERT below, since returning early with
    // joinable threads would terminate the run.
    release.set_value();
    for (auto &holder : holders)
        holder.join();

    ASSERT_TRUE(whileHeld);
    EXPECT_EQ(whileHeld->status, 503);
    EXPECT_EQ(value(figures, "vakonett_database_connections_in_use"), connections);
    // With the connections back, health returns to 200.
    EXPECT_EQ(admin("/healthz")->status, 200);
}

TEST_F(AdminSite, CountsMoveWithRequestsAndTheTextParses)
{
    const auto member = server().addMember("Måler");
    const auto before = scrape();
    auto match = server().client(Site::MatchService);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(match->Get("/php/getSchools.php")->status, 200);
    // A wrong password answers 403 and counts as a refusal for credentials.
    ASSERT_EQ(match
                  ->Get(AppQuery::url(
                      "/php/tarvik_login.php", { { "email", member.email }, { "password", "feil" } }))
                  ->status,
        403);
    // A text upload is refused with 415 and counts as a refusal for the wrong type.
    ASSERT_EQ(match->Post("/php/uploadPhoto.php?tag=0", "x", "text/plain")->status, 415);
    match->Get("/php/images/image0c4f2a.jpg");
    match->Get("/finnes/ikke/123");
    const auto after = scrape();

    const auto moved = [&](const std::string &key) { return value(after, key) - value(before, key); };
    const std::string schools = R"(site="match-service",endpoint="/php/getSchools.php")";
    EXPECT_EQ(moved("vakonett_requests_total{" + schools + R"(,status="200"})"), 3);
    EXPECT_EQ(moved("vakonett_request_duration_seconds_count{" + schools + "}"), 3);
    // The +Inf bucket counts every observation, so it equals the series' count.
    EXPECT_EQ(value(after, "vakonett_request_duration_seconds_bucket{" + schools + R"(,le="+Inf"})"),
        value(after, "vakonett_request_duration_seconds_count{" + schools + "}"));
    EXPECT_EQ(moved(R"(vakonett_sign_in_refusals_total{cause="credentials"})"), 1);
    EXPECT_EQ(moved(R"(vakonett_upload_refusals_total{cause="wrong_type"})"), 1);
    // Variable parts of a path and paths no route takes are counted together, not one series each.
    double pictures = 0;
    // The picture's status is not asserted, so every status under the path's pattern is summed.
    for (const auto &[key, count] : after) {
        if (key.starts_with("vakonett_requests_total")
            && key.find(R"(endpoint="/php/images/:id")") != std::string::npos)
            pictures += count - value(before, key);
    }
    EXPECT_EQ(pictures, 1);
    EXPECT_EQ(moved(R"(vakonett_requests_total{site="match-service",endpoint="unmatched",status="404"})"), 1);

    // The buckets of every histogram only grow with their bound.
    std::map<std::string, std::map<double, double>> histograms;
    static const std::regex bucket(R"re(vakonett_request_duration_seconds_bucket\{(.*),le="([^"]+)"\})re");
    for (const auto &[key, count] : after) {
        std::smatch parts;
        if (std::regex_match(key, parts, bucket))
            histograms[parts[1]][parts[2] == "+Inf" ? INFINITY : std::stod(parts[2])] = count;
    }
    EXPECT_FALSE(histograms.empty());
    for (const auto &[series, buckets] : histograms)
        EXPECT_TRUE(std::is_sorted(buckets.begin(), buckets.end(), [](const auto &a, const auto &b) {
            return a.second < b.second;
        })) << series;
}

// Paths are made up by whoever sends them: none reaches a label as it was sent, and the scrape still parses.
TEST_F(AdminSite, HostilePathsCountAsPagesOrPatterns)
{
    // The installation id has a dotted segment that must not show up in any label.
    const std::string installation = "abcdef-ola.nordmann";
    const std::pair<Site, std::string> requests[] = {
        { Site::MemberSiteLive, "/%FF%FE" },
        { Site::MemberSiteLive, "/a%00b" },
        { Site::MemberSiteLive, "/a%0Ab%22c%5C" },
        { Site::MemberSiteLive, "/ola.nordmann@example.no" },
        { Site::MemberSiteLive, "/profile/edit/4711" },
        { Site::MemberSiteLive, "/tunes/index" },
        { Site::PublicSite, "/%C3%28" },
        { Site::PublicSite, "/kontakt" },
        { Site::MatchService, "/php/images/image%FF%00.jpg" },
        { Site::PushBackend, "/push/installations/" + installation },
        { Site::PushBackend, "/push/installations/" + installation + "/notifications?wait=0" },
    };
    const auto before = scrape();
    for (const auto &[site, path] : requests)
        ASSERT_TRUE(server().client(site)->Get(path)) << path;
    const auto after = scrape();

    std::set<std::string> endpoints;
    // The pattern reads a label value up to its closing quote while stepping over backslash
    // escapes.
    static const std::regex endpoint(R"re(endpoint="((?:[^"\\]|\\.)*)")re");
    for (const auto &[key, count] : after) {
        std::smatch parts;
        if (key.starts_with("vakonett_requests_total") && std::regex_search(key, parts, endpoint))
            endpoints.insert(parts[1]);
    }
    for (const auto &name : endpoints) {
        EXPECT_EQ(name.find('@'), std::string::npos) << name;
        EXPECT_EQ(name.find(installation), std::string::npos) << name;
        EXPECT_EQ(name.find("4711"), std::string::npos) << name;
        // No backslash means no label value needed an escape, so no raw path with quotes or line
        // breaks was copied in.
        EXPECT_EQ(name.find("\\"), std::string::npos) << name;
    }
    const auto moved = [&](const std::string &key) { return value(after, key) - value(before, key); };
    const auto count = [&](const char *site, const std::string &endpoint, int status) {
        return moved(std::string("vakonett_requests_total{site=\"") + site + "\",endpoint=\"" + endpoint
            + "\",status=\"" + std::to_string(status) + "\"}");
    };
    // A path with a line break in it is a page that does not exist like the others.
    EXPECT_EQ(count("member-site", "not_found", 404), 4);
    // A page needing a session shows the sign-in page to a visitor without one.
    EXPECT_EQ(count("member-site", "Logg inn", 200), 1);
    // Known member-site pages are counted under their page title, not their path.
    EXPECT_EQ(count("member-site", "Musikk", 200), 1);
    EXPECT_EQ(count("public-site", "not_found", 404), 1);
    EXPECT_EQ(count("public-site", "Kontakt oss", 200), 1);
    // Without the push headers both installation paths are refused with 401 and counted under
    // their patterns.
    EXPECT_EQ(count("push-backend", "/push/installations/:id", 401), 1);
    EXPECT_EQ(count("push-backend", "/push/installations/:id/notifications", 401), 1);
}

TEST_F(AdminSite, WaitingLongPollsAndOpenConnectionsShowWhileAPollWaits)
{
    auto push = server().client(Site::PushBackend);
    // The push backend takes these headers from the test server, and without them it refuses with
    // 401.
    push->set_default_headers({ { "X-Push-Application-Id", TestServer::pushApplicationId },
        { "X-Push-Client-Key", TestServer::pushClientKey } });
    const auto installation = nlohmann::json::parse(
        push->Post("/push/installations", R"({"deviceToken":"0a0b","deviceType":"desktop","badge":0})",
                "application/json")
            ->body)["installationId"]
                                  .get<std::string>();
    // The long poll runs on its own thread with wait=4, so the test can scrape while it is held
    // open.
    auto poll = std::async(std::launch::async,
        [&] { return push->Get("/push/installations/" + installation + "/notifications?wait=4"); });
    std::map<std::string, double> figures;
    // Scraping every 25 ms, at most 200 times, or about five seconds, until the gauge shows the
    // waiting poll.
    for (int i = 0; i < 200 && value(figures, "vakonett_waiting_long_polls") < 1; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        figures = scrape();
    }
    EXPECT_EQ(value(figures, "vakonett_waiting_long_polls"), 1);
    EXPECT_GE(value(figures, R"(vakonett_open_connections{site="push-backend"})"), 1);
    // The poll ends with 200 once its wait is over, and after that the gauge is back to 0.
    ASSERT_EQ(poll.get()->status, 200);
    EXPECT_EQ(value(scrape(), "vakonett_waiting_long_polls"), 0);
}

TEST_F(AdminSite, TheSitesDoNotServeTheAdminPaths)
{
    // Neither admin path answers 200 on any of the public sites.
    for (const auto site : allSites) {
        EXPECT_NE(server().client(site)->Get("/metrics")->status, 200);
        EXPECT_NE(server().client(site)->Get("/healthz")->status, 200);
    }
}

} // namespace
} // namespace vk::server::test
