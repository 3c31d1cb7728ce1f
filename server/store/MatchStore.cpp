// Likes and dislikes, mutual matches and the conversations inside them.
#include "server/store/MatchStore.h"

#include "server/common/Timestamps.h"
#include "server/store/Database.h"
#include "server/store/MemberStore.h"

namespace vk::server {

namespace {

bool likes(Database &database, std::int64_t fromId, std::int64_t toId)
{
    auto row
        = database.prepare("SELECT 1 FROM verdicts WHERE from_id = ?1 AND to_id = ?2 AND verdict = 'like'");
    row.bind(fromId, toId);
    return row.step();
}

} // namespace

MatchStore::MatchStore(Database &database)
    : m_database(database)
{
}

MatchStore::VerdictResult MatchStore::judge(std::int64_t fromId, std::int64_t toId, Verdict verdict)
{
    if (fromId == toId)
        return VerdictResult::Self;
    return m_database.write([&] {
        if (!MemberStore::exists(m_database, fromId) || !MemberStore::exists(m_database, toId))
            return VerdictResult::NoSuchMember;
        m_database
            .prepare("INSERT INTO verdicts (from_id, to_id, verdict, created_at) VALUES (?1, ?2, ?3, ?4) "
                     "ON CONFLICT (from_id, to_id) DO UPDATE SET verdict = excluded.verdict, created_at = "
                     "excluded.created_at")
            .bind(fromId, toId, verdict == Verdict::Like ? "like" : "dislike", Timestamps::now())
            .run();
        return verdict == Verdict::Like && likes(m_database, toId, fromId) ? VerdictResult::Mutual
                                                                           : VerdictResult::Recorded;
    });
}

MatchStore::AddResult MatchStore::addMatch(std::int64_t userId1, std::int64_t userId2)
{
    return m_database.write([&]() -> AddResult {
        if (userId1 == userId2 || !MemberStore::exists(m_database, userId1)
            || !MemberStore::exists(m_database, userId2))
            return { AddResult::NoSuchMember, 0 };
        if (const auto existing = openMatchBetween(userId1, userId2))
            return { AddResult::Existing, *existing };
        if (!likes(m_database, userId1, userId2) || !likes(m_database, userId2, userId1))
            return { AddResult::NotMutual, 0 };
        m_database.prepare("INSERT INTO matches (user1, user2, created_at) VALUES (?1, ?2, ?3)")
            .bind(userId1, userId2, Timestamps::now())
            .run();
        return { AddResult::Created, m_database.lastInsertId() };
    });
}

bool MatchStore::deleteMatch(std::int64_t fromId, std::int64_t toId)
{
    return m_database.write([&] {
        m_database
            .prepare("UPDATE matches SET deleted = 1 WHERE deleted = 0 AND min(user1, user2) = min(?1, ?2) "
                     "AND max(user1, user2) = max(?1, ?2)")
            .bind(fromId, toId)
            .run();
        const bool closed = m_database.changes() > 0;
        // Whoever deletes a match wants no more of the other: their like no longer makes a match or lets the
        // other push them. Also when the match was not opened yet.
        m_database
            .prepare(
                "UPDATE verdicts SET verdict = 'dislike' WHERE from_id = ?1 AND to_id = ?2 AND verdict = "
                "'like'")
            .bind(fromId, toId)
            .run();
        return closed;
    });
}

std::vector<MatchSummary> MatchStore::matchesOf(std::int64_t memberId)
{
    std::vector<MatchSummary> matches;
    m_database.read([&] {
        // A member's read mark moves to the end of the conversation when the member reads it or writes in
        // it, so every message past the mark came from the partner: the unread count is what lies beyond.
        auto row = m_database.prepare(
            "SELECT m.id, m.user1, m.user2, o.id, o.display_name, o.profile_picture, m.message_count, "
            "m.message_count - (CASE WHEN m.user1 = ?1 THEN m.read1 ELSE m.read2 END) "
            "FROM matches m JOIN members o ON o.id = (CASE WHEN m.user1 = ?1 THEN m.user2 ELSE m.user1 END) "
            "WHERE (m.user1 = ?1 OR m.user2 = ?1) AND m.deleted = 0 AND o.suspended_at IS NULL ORDER BY "
            "m.id");
        row.bind(memberId);
        while (row.step()) {
            MatchSummary match;
            match.id = row.integer(0);
            match.user1 = row.integer(1);
            match.user2 = row.integer(2);
            match.otherId = row.integer(3);
            match.otherDisplayName = row.text(4);
            match.otherPicture = row.optionalText(5);
            match.messageCount = static_cast<int>(row.integer(6));
            match.unread = static_cast<int>(row.integer(7));
            matches.push_back(std::move(match));
        }
    });
    return matches;
}

std::optional<std::int64_t> MatchStore::openMatchBetween(std::int64_t a, std::int64_t b)
{
    return m_database.read([&]() -> std::optional<std::int64_t> {
        auto row = m_database.prepare(
            "SELECT id FROM matches WHERE deleted = 0 AND min(user1, user2) = min(?1, ?2) "
            "AND max(user1, user2) = max(?1, ?2)");
        row.bind(a, b);
        if (!row.step())
            return std::nullopt;
        return row.integer(0);
    });
}

bool MatchStore::mayNotify(std::int64_t senderId, std::int64_t recipientId)
{
    const bool liked = m_database.read([&] { return likes(m_database, recipientId, senderId); });
    return liked || openMatchBetween(senderId, recipientId).has_value();
}

std::optional<std::vector<ChatLine>> MatchStore::readConversation(
    std::int64_t memberId, std::int64_t partnerId, std::optional<std::int64_t> matchId)
{
    return m_database.writeForPair(memberId, partnerId, [&]() -> std::optional<std::vector<ChatLine>> {
        // The member has now read the whole conversation of the open match (the given one only).
        auto marked = m_database.prepare(
            "UPDATE matches SET read1 = CASE WHEN user1 = ?1 THEN message_count ELSE read1 END, "
            "read2 = CASE WHEN user2 = ?1 THEN message_count ELSE read2 END "
            "WHERE deleted = 0 AND min(user1, user2) = min(?1, ?2) AND max(user1, user2) = max(?1, ?2) "
            "AND id = coalesce(?3, id) RETURNING id");
        marked.bind(memberId, partnerId, matchId);
        if (!marked.step())
            return std::nullopt;
        const auto open = marked.integer(0);
        std::vector<ChatLine> lines;
        auto row = m_database.prepare(
            "SELECT from_id, to_id, seq, body FROM messages WHERE match_id = ?1 ORDER BY seq");
        row.bind(open);
        while (row.step())
            lines.push_back(
                { row.integer(0), row.integer(1), static_cast<int>(row.integer(2)), row.text(3) });
        return lines;
    });
}

std::optional<int> MatchStore::addMessage(std::int64_t fromId, std::int64_t toId, const std::string &text)
{
    if (fromId == toId)
        return std::nullopt;
    return m_database.writeForPair(fromId, toId, [&]() -> std::optional<int> {
        // The open match of the two counts the message, and the sender has read up to it; one statement
        // finds the match and moves both.
        auto counted = m_database.prepare(
            "UPDATE matches SET message_count = message_count + 1, "
            "read1 = CASE WHEN user1 = ?1 THEN message_count + 1 ELSE read1 END, "
            "read2 = CASE WHEN user2 = ?1 THEN message_count + 1 ELSE read2 END "
            "WHERE deleted = 0 AND min(user1, user2) = min(?1, ?2) AND max(user1, user2) = max(?1, ?2) "
            "RETURNING id, message_count");
        counted.bind(fromId, toId);
        if (!counted.step())
            return std::nullopt;
        const auto matchId = counted.integer(0);
        const int counter = static_cast<int>(counted.integer(1));
        m_database
            .prepare("INSERT INTO messages (match_id, seq, from_id, to_id, body, created_at) "
                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
            .bind(matchId, counter, fromId, toId, text, Timestamps::now())
            .run();
        return counter;
    });
}

} // namespace vk::server
