// Site tokens issued by the match service and the member site's session cookies; only fingerprints are kept.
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
    // Members whose session was used within the last seconds.
    [[nodiscard]] std::vector<std::int64_t> recentlyActive(std::int64_t seconds);

private:
    Database &m_database;
};

} // namespace vk::server
