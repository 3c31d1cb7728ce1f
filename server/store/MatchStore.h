// Likes and dislikes, mutual matches and the conversations inside them.
#pragma once

#include "server/store/MatchRecords.h"

#include <optional>
#include <string>
#include <vector>

namespace vk::server {

class Database;

class MatchStore final
{
public:
    explicit MatchStore(Database &database);

    enum class Verdict { Like, Dislike };
    enum class VerdictResult { Mutual, Recorded, NoSuchMember, Self };
    // Records the member's latest verdict on another; a like is mutual when the other liked first.
    VerdictResult judge(std::int64_t fromId, std::int64_t toId, Verdict verdict);

    struct AddResult
    {
        enum Kind { Created, Existing, NotMutual, NoSuchMember } kind = NoSuchMember;
        std::int64_t matchId = 0;
    };
    // Opens the match of two members who like each other, or finds the one already open.
    AddResult addMatch(std::int64_t userId1, std::int64_t userId2);
    // Closes the match between the two and takes back fromId's like of toId; false when there was no match.
    bool deleteMatch(std::int64_t fromId, std::int64_t toId);

    [[nodiscard]] std::vector<MatchSummary> matchesOf(std::int64_t memberId);
    [[nodiscard]] std::optional<std::int64_t> openMatchBetween(std::int64_t a, std::int64_t b);
    // Whether the sender may push to the recipient: the recipient liked the sender, or the two share a match.
    [[nodiscard]] bool mayNotify(std::int64_t senderId, std::int64_t recipientId);

    // The conversation of the match between member and partner, oldest first; the member has now read it.
    // matchId, when given, must be that match. None when there is no such match.
    [[nodiscard]] std::optional<std::vector<ChatLine>> readConversation(
        std::int64_t memberId, std::int64_t partnerId, std::optional<std::int64_t> matchId);
    // Adds a message to the open match of the two; its counter, or none when they have no open match.
    std::optional<int> addMessage(std::int64_t fromId, std::int64_t toId, const std::string &text);

private:
    Database &m_database;
};

} // namespace vk::server
