// What operators do about reported members: the reports by member, and suspending a member and lifting it.
#include "server/store/ModerationStore.h"

#include "server/common/Timestamps.h"
#include "server/store/Database.h"
#include "server/store/MemberStore.h"
#include "server/store/SessionStore.h"
#include "server/store/UserListCache.h"

namespace vk::server {

ModerationStore::ModerationStore(Database &database)
    : m_database(database)
{
}

std::vector<ModerationStore::Reported> ModerationStore::reported()
{
    std::vector<Reported> list;
    m_database.read([&] {
        // Reports stored before reports named their reporter count in the total only.
        auto row = m_database.prepare(
            "SELECT r.member_id, m.display_name, m.email, count(*), "
            "count(DISTINCT CASE WHEN r.created_at >= ?1 AND r.reporter_id <> r.member_id THEN r.reporter_id "
            "END) AS recent, "
            "max(r.created_at) AS latest, CASE WHEN m.suspended_at IS NULL THEN 0 ELSE 1 END "
            "FROM reports r JOIN members m ON m.id = r.member_id "
            "GROUP BY r.member_id, m.display_name, m.email, m.suspended_at "
            "ORDER BY CASE WHEN count(DISTINCT CASE WHEN r.created_at >= ?1 AND r.reporter_id <> r.member_id "
            "THEN r.reporter_id END) >= 2 THEN 0 ELSE 1 END, max(r.created_at) DESC, r.member_id");
        row.bind(Timestamps::now() - recentSeconds);
        while (row.step()) {
            Reported reported;
            reported.memberId = row.integer(0);
            reported.displayName = row.text(1);
            reported.email = row.text(2);
            reported.reports = static_cast<int>(row.integer(3));
            reported.recentReporters = static_cast<int>(row.integer(4));
            reported.latestAt = row.integer(5);
            reported.suspended = row.integer(6) != 0;
            list.push_back(std::move(reported));
        }
    });
    return list;
}

ModerationStore::Outcome ModerationStore::suspend(std::int64_t memberId)
{
    return m_database.write([&] {
        if (!MemberStore::exists(m_database, memberId))
            return Outcome::NoMember;
        m_database.prepare("UPDATE members SET suspended_at = ?2 WHERE id = ?1 AND suspended_at IS NULL")
            .bind(memberId, Timestamps::now())
            .run();
        const bool changed = m_database.changes() == 1;
        // Ended even when the member was suspended already: a session opened since is ended too.
        SessionStore::endSessionsOf(m_database, memberId);
        UserListCache::invalidateStored(m_database);
        return changed ? Outcome::Done : Outcome::Unchanged;
    });
}

ModerationStore::Outcome ModerationStore::unsuspend(std::int64_t memberId)
{
    return m_database.write([&] {
        if (!MemberStore::exists(m_database, memberId))
            return Outcome::NoMember;
        m_database
            .prepare("UPDATE members SET suspended_at = NULL WHERE id = ?1 AND suspended_at IS NOT NULL")
            .bind(memberId)
            .run();
        const bool changed = m_database.changes() == 1;
        UserListCache::invalidateStored(m_database);
        return changed ? Outcome::Done : Outcome::Unchanged;
    });
}

} // namespace vk::server
