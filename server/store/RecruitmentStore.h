// Recruitment: the campaign texts, the SMS outbox that stands in for a gateway, recruits and shown notices.
#pragma once

#include "server/store/RecruitmentRecords.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vk::server {

class Database;

class RecruitmentStore final
{
public:
    explicit RecruitmentStore(Database &database);

    [[nodiscard]] std::map<std::string, std::string> campaignTexts();
    void setCampaignText(const std::string &key, const std::string &value);

    // One SMS per number, all or none; false when there is no such member.
    bool queueInvitations(std::int64_t memberId, const std::string &senderPhone,
        const std::vector<std::string> &numbers, const std::string &message);
    [[nodiscard]] std::vector<OutgoingSms> outbox(std::int64_t memberId);

    std::int64_t addRecruit(
        std::int64_t recruiterId, const std::string &firstName, const std::string &lastName);
    // The member's recruits, oldest first.
    [[nodiscard]] std::vector<Recruit> recruits(std::int64_t recruiterId);
    // Marks the recruits shown; how many were found.
    int markShown(const std::vector<std::int64_t> &ids);
    // The member who recruited the recruit, none when there is no such recruit.
    [[nodiscard]] std::optional<std::int64_t> recruiterOf(std::int64_t recruitId);
    // Keeps the notice the member was shown; false when there is no such member.
    bool saveShownMessage(std::int64_t memberId, const std::string &message, const std::string &date);

private:
    Database &m_database;
};

} // namespace vk::server
