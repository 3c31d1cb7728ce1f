// Recruitment: the campaign texts, the SMS outbox that stands in for a gateway, recruits and shown notices.
#include "server/store/RecruitmentStore.h"

#include "server/common/Timestamps.h"
#include "server/store/Database.h"
#include "server/store/MemberStore.h"

namespace vk::server {

RecruitmentStore::RecruitmentStore(Database &database)
    : m_database(database)
{
}

std::map<std::string, std::string> RecruitmentStore::campaignTexts()
{
    std::map<std::string, std::string> texts;
    m_database.read([&] {
        auto row = m_database.prepare("SELECT key, value FROM campaign_texts");
        while (row.step())
            texts[row.text(0)] = row.text(1);
    });
    return texts;
}

void RecruitmentStore::setCampaignText(const std::string &key, const std::string &value)
{
    m_database.write([&] {
        m_database
            .prepare("INSERT INTO campaign_texts (key, value) VALUES (?1, ?2) "
                     "ON CONFLICT (key) DO UPDATE SET value = excluded.value")
            .bind(key, value)
            .run();
    });
}

bool RecruitmentStore::queueInvitations(std::int64_t memberId, const std::string &senderPhone,
    const std::vector<std::string> &numbers, const std::string &message)
{
    return m_database.write([&] {
        if (!MemberStore::exists(m_database, memberId))
            return false;
        const auto now = Timestamps::now();
        for (const auto &number : numbers) {
            m_database
                .prepare("INSERT INTO sms_outbox (member_id, sender_phone, recipient, message, created_at) "
                         "VALUES (?1, ?2, ?3, ?4, ?5)")
                .bind(memberId, senderPhone, number, message, now)
                .run();
        }
        return true;
    });
}

std::vector<OutgoingSms> RecruitmentStore::outbox(std::int64_t memberId)
{
    std::vector<OutgoingSms> messages;
    m_database.read([&] {
        auto row = m_database.prepare(
            "SELECT sender_phone, recipient, message FROM sms_outbox WHERE member_id = ?1 ORDER BY id");
        row.bind(memberId);
        while (row.step())
            messages.push_back({ row.text(0), row.text(1), row.text(2) });
    });
    return messages;
}

std::int64_t RecruitmentStore::addRecruit(
    std::int64_t recruiterId, const std::string &firstName, const std::string &lastName)
{
    return m_database.write([&] {
        m_database
            .prepare("INSERT INTO recruits (recruiter_id, first_name, last_name, created_at) VALUES (?1, ?2, "
                     "?3, ?4)")
            .bind(recruiterId, firstName, lastName, Timestamps::now())
            .run();
        return m_database.lastInsertId();
    });
}

std::vector<Recruit> RecruitmentStore::recruits(std::int64_t recruiterId)
{
    std::vector<Recruit> recruits;
    m_database.read([&] {
        auto row = m_database.prepare(
            "SELECT id, first_name, last_name, shown FROM recruits WHERE recruiter_id = ?1 ORDER BY id");
        row.bind(recruiterId);
        while (row.step())
            recruits.push_back({ row.integer(0), row.text(1), row.text(2), row.integer(3) != 0 });
    });
    return recruits;
}

int RecruitmentStore::markShown(const std::vector<std::int64_t> &ids)
{
    return m_database.write([&] {
        int found = 0;
        for (const auto id : ids) {
            m_database.prepare("UPDATE recruits SET shown = 1 WHERE id = ?1").bind(id).run();
            found += m_database.changes();
        }
        return found;
    });
}

std::optional<std::int64_t> RecruitmentStore::recruiterOf(std::int64_t recruitId)
{
    return m_database.read([&]() -> std::optional<std::int64_t> {
        auto row = m_database.prepare("SELECT recruiter_id FROM recruits WHERE id = ?1");
        row.bind(recruitId);
        if (!row.step())
            return std::nullopt;
        return row.integer(0);
    });
}

bool RecruitmentStore::saveShownMessage(
    std::int64_t memberId, const std::string &message, const std::string &date)
{
    return m_database.write([&] {
        if (!MemberStore::exists(m_database, memberId))
            return false;
        m_database
            .prepare("INSERT INTO recruitment_messages (member_id, message, shown_at, created_at) VALUES "
                     "(?1, ?2, ?3, ?4)")
            .bind(memberId, message, date, Timestamps::now())
            .run();
        return true;
    });
}

} // namespace vk::server
