// Site tokens, the member site's and the match service's session cookies; only fingerprints are kept.
#include "server/store/SessionStore.h"

#include "server/common/Crypto.h"
#include "server/common/Encoding.h"
#include "server/common/Timestamps.h"
#include "server/store/Database.h"

namespace vk::server {

namespace {

constexpr std::int64_t tokenLifetime = 30 * 24 * 3600;
constexpr std::int64_t sessionLifetime = 14 * 24 * 3600;
// How often the remembered match sessions are checked against sessions ended in the store.
constexpr std::chrono::seconds endedCheckInterval { 1 };

} // namespace

SessionStore::SessionStore(Database &database)
    : m_database(database)
{
}

std::string SessionStore::issueSiteToken(std::int64_t memberId)
{
    // 25 bytes give 36 characters ending in "==".
    const std::string token = Encoding::base64(Crypto::randomBytes(25));
    const auto now = Timestamps::now();
    m_database.write([&] {
        m_database.prepare("DELETE FROM site_tokens WHERE expires_at < ?1").bind(now).run();
        m_database.prepare("INSERT INTO site_tokens (fingerprint, member_id, expires_at) VALUES (?1, ?2, ?3)")
            .bind(Crypto::fingerprint(token), memberId, now + tokenLifetime)
            .run();
    });
    return token;
}

std::optional<std::int64_t> SessionStore::memberOfSiteToken(std::string_view token)
{
    return m_database.read([&]() -> std::optional<std::int64_t> {
        auto row = m_database.prepare(
            "SELECT member_id FROM site_tokens WHERE fingerprint = ?1 AND expires_at >= ?2");
        row.bind(Crypto::fingerprint(token), Timestamps::now());
        if (!row.step())
            return std::nullopt;
        return row.integer(0);
    });
}

std::string SessionStore::openSession(std::int64_t memberId)
{
    const std::string cookie = Encoding::base64Url(Crypto::randomBytes(32));
    const auto now = Timestamps::now();
    m_database.write([&] {
        m_database.prepare("DELETE FROM sessions WHERE expires_at < ?1").bind(now).run();
        m_database
            .prepare(
                "INSERT INTO sessions (fingerprint, member_id, expires_at, seen_at) VALUES (?1, ?2, ?3, ?4)")
            .bind(Crypto::fingerprint(cookie), memberId, now + sessionLifetime, now)
            .run();
    });
    return cookie;
}

std::optional<std::int64_t> SessionStore::memberOfSession(std::string_view cookie)
{
    const auto now = Timestamps::now();
    return m_database.write([&]() -> std::optional<std::int64_t> {
        const auto fingerprint = Crypto::fingerprint(cookie);
        auto row = m_database.prepare(
            "SELECT member_id FROM sessions WHERE fingerprint = ?1 AND expires_at >= ?2");
        row.bind(fingerprint, now);
        if (!row.step())
            return std::nullopt;
        const auto memberId = row.integer(0);
        m_database.prepare("UPDATE sessions SET seen_at = ?2 WHERE fingerprint = ?1")
            .bind(fingerprint, now)
            .run();
        return memberId;
    });
}

std::string SessionStore::openMatchSession(std::int64_t memberId, std::int64_t lifetime)
{
    const std::string cookie = Encoding::base64Url(Crypto::randomBytes(32));
    const auto now = Timestamps::now();
    m_database.write([&] {
        m_database.prepare("DELETE FROM match_sessions WHERE expires_at < ?1").bind(now).run();
        m_database
            .prepare("INSERT INTO match_sessions (fingerprint, member_id, expires_at) VALUES (?1, ?2, ?3)")
            .bind(Crypto::fingerprint(cookie), memberId, now + lifetime)
            .run();
    });
    return cookie;
}

std::optional<std::int64_t> SessionStore::memberOfMatchSession(std::string_view cookie)
{
    const auto fingerprint = Crypto::fingerprint(cookie);
    const auto now = Timestamps::now();
    const auto endedSeen = forgetEndedSessions();
    {
        const std::lock_guard lock(m_knownMutex);
        const auto known = m_known.find(fingerprint);
        if (known != m_known.end()) {
            if (known->second.expiresAt >= now)
                return known->second.memberId;
            m_known.erase(known);
        }
    }
    const auto session = m_database.read([&]() -> std::optional<KnownSession> {
        auto row = m_database.prepare(
            "SELECT member_id, expires_at FROM match_sessions WHERE fingerprint = ?1 AND expires_at >= ?2");
        row.bind(fingerprint, now);
        if (!row.step())
            return std::nullopt;
        return KnownSession { row.integer(0), row.integer(1) };
    });
    if (!session)
        return std::nullopt;
    const std::lock_guard lock(m_knownMutex);
    // Sessions were ended while this one was read: it may be one of them, so it is not remembered.
    if (m_endedSeen != endedSeen)
        return session->memberId;
    if (m_known.size() >= rememberedSessions)
        m_known.clear();
    m_known.insert_or_assign(fingerprint, *session);
    return session->memberId;
}

std::int64_t SessionStore::forgetEndedSessions()
{
    const auto now = std::chrono::steady_clock::now();
    {
        const std::lock_guard lock(m_knownMutex);
        if (now < m_nextEndedCheck)
            return m_endedSeen;
        m_nextEndedCheck = now + endedCheckInterval;
    }
    const auto ended = m_database.read([&] {
        auto row = m_database.prepare("SELECT value FROM change_counters WHERE name = 'moderation'");
        return row.step() ? row.integer(0) : 0;
    });
    const std::lock_guard lock(m_knownMutex);
    if (ended != m_endedSeen) {
        m_known.clear();
        m_endedSeen = ended;
    }
    return m_endedSeen;
}

void SessionStore::endSessionsOf(Database &database, std::int64_t memberId)
{
    database.prepare("DELETE FROM match_sessions WHERE member_id = ?1").bind(memberId).run();
    database.prepare("DELETE FROM sessions WHERE member_id = ?1").bind(memberId).run();
    database.prepare("DELETE FROM site_tokens WHERE member_id = ?1").bind(memberId).run();
    database.execOnce("UPDATE change_counters SET value = value + 1 WHERE name = 'moderation'");
}

std::vector<std::int64_t> SessionStore::recentlyActive(std::int64_t seconds)
{
    std::vector<std::int64_t> members;
    m_database.read([&] {
        auto row = m_database.prepare(
            "SELECT DISTINCT member_id FROM sessions WHERE seen_at >= ?1 ORDER BY member_id");
        row.bind(Timestamps::now() - seconds);
        while (row.step())
            members.push_back(row.integer(0));
    });
    return members;
}

} // namespace vk::server
