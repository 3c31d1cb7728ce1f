// A real server started in-process for one test suite: its own data directory and free ports on loopback.
#pragma once

#include "server/ServerApp.h"
#include "server/match/ServiceContext.h"
#include "server/store/Member.h"

#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace vk::server::test {

// How many times slower than the ordinary build this run is (VAKONETT_TEST_TIME_FACTOR, set by the sanitizer
// builds): limits a test sets on the server stretch by it.
[[nodiscard]] inline double testTimeFactor()
{
    const char *factor = std::getenv("VAKONETT_TEST_TIME_FACTOR");
    const double value = factor ? std::atof(factor) : 1.0;
    return value > 1 ? value : 1.0;
}

class TestServer final
{
public:
    static constexpr const char *appUser = "testAppUser0001";
    static constexpr const char *appPassword = "testAppPassword-0123456789abcdefgh";
    static constexpr const char *pushApplicationId = "TestPushApplicationId0123456789abcdefghi";
    static constexpr const char *pushClientKey = "TestPushClientKey0123456789abcdefghijklm";
    static constexpr const char *analyticsKey = "TESTANALYTICSKEY0001";
    static constexpr const char *demoEmail = "demo@test.vakonett";
    static constexpr const char *demoPassword = "demo-passord-ÆØÅ";
    static constexpr const char *memberPassword = "hemmelig passord æøå";
    // Beside the sites' ports (18480 to 18487, moved by the offset).
    static constexpr int adminBasePort = 18488;

    struct Setup
    {
        bool demo = false;
        std::chrono::milliseconds chatReplyDelay { 200 };
        // Another server whose data directory and store this one shares, as servers beside each other do.
        const TestServer *shareStoreOf = nullptr;
        std::chrono::milliseconds requestHeadDeadline = ServerOptions {}.requestHeadDeadline;
        int connectionsPerAddress = ServerOptions {}.connectionsPerAddress;
        int maxConnections = ServerOptions {}.maxConnections;
        int requestsPerSession = ServerOptions {}.requestsPerSession;
        int workers = ServerOptions {}.workers;
        std::chrono::milliseconds answerDeadline = ServerOptions {}.answerDeadline;
        int sendBufferBytes = ServerOptions {}.sendBufferBytes;
        // Serve /healthz and /metrics on adminPort().
        bool admin = false;
        // The user list's shortest time between rebuilds: none, so that a test sees its change in the next
        // list (the pause itself is the cache's own test).
        std::chrono::milliseconds userListInterval { 0 };
    };

    explicit TestServer(Setup setup);
    ~TestServer();

    [[nodiscard]] const ServerConfig &config() const { return m_app->config(); }
    [[nodiscard]] ServiceContext &context() { return m_app->context(); }
    [[nodiscard]] int portOffset() const { return m_portOffset; }
    // The admin listener's port, with Setup::admin.
    [[nodiscard]] int adminPort() const { return adminBasePort + m_portOffset; }
    [[nodiscard]] Database &database() { return m_app->database(); }
    [[nodiscard]] std::size_t parkedReplies() const { return m_app->parkedReplies(); }
    // Waits (boundedly) until n answers are parked; false when they never were.
    [[nodiscard]] bool awaitParked(std::size_t n) const;
    [[nodiscard]] const std::filesystem::path &dataDir() const;
    // The store's --database address; empty for SQLite in the data directory.
    [[nodiscard]] const std::string &databaseAddress() const;
    // A fresh client of one of the sites.
    [[nodiscard]] std::unique_ptr<httplib::Client> client(Site site) const;

    // Adds a member with a VakoMatch profile near Oslo; memberPassword signs it in.
    Member addMember(
        const std::string &displayName, const std::string &sex = "jente", bool answersChat = false);

    // Two members who like each other, and their match; false when it was not made.
    bool addMatch(const Member &a, const Member &b);

    // The Cookie header that signs the member in on the match service, from a session opened once.
    [[nodiscard]] httplib::Headers sessionOf(std::int64_t memberId);
    // The member added last, none before the first.
    [[nodiscard]] std::optional<std::int64_t> lastMember() const { return m_lastMember; }

    // The settings file the tests use, as JSON text.
    [[nodiscard]] static std::string configJson();
    // An offset that leaves every site's port free right now.
    [[nodiscard]] static int freePortOffset();

private:
    // The data directory and the store; removed when the last server that uses them ends.
    struct Storage;

    std::shared_ptr<Storage> m_storage;
    std::unique_ptr<ServerApp> m_app;
    std::string m_passwordHash;
    int m_portOffset = 0;
    std::optional<std::int64_t> m_lastMember;
    std::map<std::int64_t, std::string> m_sessions;
};

} // namespace vk::server::test
