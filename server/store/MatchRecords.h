// Plain records of matches and chat that the match store hands out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vk::server {

// One match as one of its members sees it.
struct MatchSummary
{
    std::int64_t id = 0;
    std::int64_t user1 = 0;
    std::int64_t user2 = 0;
    std::int64_t otherId = 0;
    std::string otherDisplayName;
    std::optional<std::string> otherPicture;
    int messageCount = 0;
    int unread = 0;
};

struct ChatLine
{
    std::int64_t fromId = 0;
    std::int64_t toId = 0;
    int counter = 0;
    std::string text; // as the member typed it
};

} // namespace vk::server
