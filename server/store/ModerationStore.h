// What operators do about reported members: the reports by member, and suspending a member and lifting it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vk::server {

class Database;

class ModerationStore final
{
public:
    // The reports of one member.
    struct Reported
    {
        std::int64_t memberId = 0;
        std::string displayName;
        std::string email;
        int reports = 0;
        // Distinct members who reported this one within the last day.
        int recentReporters = 0;
        std::int64_t latestAt = 0;
        bool suspended = false;
    };
    enum class Outcome { Done, Unchanged, NoMember };

    // Several members reporting one within this many seconds put it at the head of the list.
    static constexpr std::int64_t recentSeconds = 24 * 3600;

    explicit ModerationStore(Database &database);

    // Every reported member: those reported by several others within the last day first, then by their
    // newest report, newest first.
    [[nodiscard]] std::vector<Reported> reported();
    // Hides the member from the others, ends the member's sessions and refuses the member's sign-in, on
    // every server on the store.
    Outcome suspend(std::int64_t memberId);
    // Undoes suspend.
    Outcome unsuspend(std::int64_t memberId);

private:
    Database &m_database;
};

} // namespace vk::server
