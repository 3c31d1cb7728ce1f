// Seeds the demo community: the demo member, members around Oslo, likes, a match, campaign and recruits.
#pragma once

#include "server/store/PictureInfo.h"

#include <cstdint>
#include <string>

namespace vk::server {

class Database;
class MatchStore;
class MemberStore;
class PictureStore;
class RecruitmentStore;
class SeedRecord;

class DemoSeed final
{
public:
    static constexpr int communitySize = 60;
    static constexpr int likersOfDemoMember = 4;

    DemoSeed(Database &database, SeedRecord &seedRecord, MemberStore &members, MatchStore &matches,
        PictureStore &pictures, RecruitmentStore &recruitment);

    // Seeds once; later calls find the mark and do nothing. False with error when seeding is impossible.
    bool seed(const std::string &email, const std::string &password, std::string &error);
    // The second demo member, who signs in like the first (an empty e-mail address: none). Added once, with a
    // match profile and no likes or matches, so two apps can find, match and chat with each other.
    bool seedSecondMember(const std::string &email, const std::string &password, std::string &error);

private:
    std::string addPicture(std::int64_t memberId, PictureKind kind, int tag, std::uint32_t seed,
        const std::string &name, int width, int height);
    std::int64_t addDemoMember(const std::string &email, const std::string &passwordHash);
    void addCommunity(std::int64_t demoMemberId, const std::string &passwordHash);
    void addCampaign();

    Database &m_database;
    SeedRecord &m_seedRecord;
    MemberStore &m_members;
    MatchStore &m_matches;
    PictureStore &m_pictures;
    RecruitmentStore &m_recruitment;
};

} // namespace vk::server
