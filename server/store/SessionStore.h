// Site tokens, the member site's and the match service's session cookies; only fingerprints are kept.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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
    // The member a match-service cookie signs in, none when it is unknown or expired.
    [[nodiscard]] std::optional<std::int64_t> memberOfMatchSession(std::string_view cookie);

    // Members whose session was used within the last seconds.
    [[nodiscard]] std::vector<std::int64_t> recentlyActive(std::int64_t seconds);

private:
    Database &m_database;
};

} // namespace vk::server
