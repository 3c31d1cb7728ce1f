// Site tokens, the member site's and the match service's session cookies; only fingerprints are kept.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vk::server {

class Database;

class SessionStore final
{
public:
    explicit SessionStore(Database &database);

    // A new token (standard base64, so it holds characters such as + / =) that signs the member in on the
    // site.
    std::string issueSiteToken(std::int64_t memberId);
    [[nodiscard]] std::optional<std::int64_t> memberOfSiteToken(std::string_view token);

    // A new session; the cookie value.
    std::string openSession(std::int64_t memberId);
    // The member signed in by the cookie value, none when it is unknown or expired.
    [[nodiscard]] std::optional<std::int64_t> memberOfSession(std::string_view cookie);
    // A new session of the match service, valid for lifetime seconds; the cookie value.
    std::string openMatchSession(std::int64_t memberId, std::int64_t lifetime);
    // The member a match-service cookie signs in, none when it is unknown or expired. Every member request
    // asks: a session once found is remembered until it expires, or until sessions are ended in the store
    // (by any process; noticed within a second).
    [[nodiscard]] std::optional<std::int64_t> memberOfMatchSession(std::string_view cookie);

    // Ends every session and site token of the member, for every server on the store (inside a write).
    static void endSessionsOf(Database &database, std::int64_t memberId);

    // Members whose session was used within the last seconds.
    [[nodiscard]] std::vector<std::int64_t> recentlyActive(std::int64_t seconds);

    // The most match sessions remembered at once; past it the memory starts over.
    static constexpr std::size_t rememberedSessions = 100'000;

private:
    // Forgets the remembered sessions when the store says sessions were ended since the last look (looked
    // at once a second at most); the count of such endings seen.
    std::int64_t forgetEndedSessions();

    struct KnownSession
    {
        std::int64_t memberId = 0;
        std::int64_t expiresAt = 0;
    };

    Database &m_database;
    std::mutex m_knownMutex;
    // By fingerprint, as the store keeps them.
    std::unordered_map<std::string, KnownSession> m_known;
    std::int64_t m_endedSeen = 0;
    std::chrono::steady_clock::time_point m_nextEndedCheck;
};

} // namespace vk::server
