// Bulk members for the benchmark: many members around Oslo, and one of them with a list of matches.
#include "server/demo/MemberGenerator.h"

#include "server/common/Crypto.h"
#include "server/common/Encoding.h"
#include "server/demo/CommunityData.h"
#include "server/http/InputRules.h"
#include "server/store/Database.h"
#include "server/store/DatabaseError.h"
#include "server/store/MatchStore.h"
#include "server/store/MemberStore.h"
#include "server/store/SeedRecord.h"

namespace vk::server {

namespace {

// This seed-record key holds the first generated member's id; once it is set, generate returns
// that id without adding members.
constexpr const char *generatedMark = "generated_first_member";

} // namespace

MemberGenerator::MemberGenerator(
    Database &database, SeedRecord &seedRecord, MemberStore &members, MatchStore &matches)
    : m_database(database)
    , m_seedRecord(seedRecord)
    , m_members(members)
    , m_matches(matches)
{
}

std::string MemberGenerator::emailOf(int number)
{
    return "bench" + std::to_string(number) + "@generert.vakonett.test";
}

std::optional<std::int64_t> MemberGenerator::generate(
    int count, const std::string &firstPassword, std::string &error)
{
    // A later run returns the stored id whatever count it is given.
    if (const auto first = m_seedRecord.value(generatedMark))
        return InputRules::id(*first);
    // With fewer than two members, the first member would have no one to match with.
    if (count < 2) {
        error = "--generate-members needs at least 2 members";
        return std::nullopt;
    }
    // One hash for everyone, of a password nobody knows: hashing is slow on purpose.
    const auto hash = Crypto::hashPassword(Encoding::base64Url(Crypto::randomBytes(24)));
    // Without a first password the first member shares the unknown hash, so no generated member
    // can sign in.
    const auto firstHash = firstPassword.empty() ? hash : Crypto::hashPassword(firstPassword);
    if (!hash || !firstHash) {
        error = "cannot hash a password (out of memory?)";
        return std::nullopt;
    }
    const auto &girls = CommunityData::girlNames();
    const auto &boys = CommunityData::boyNames();
    const auto &schools = CommunityData::schools();
    const auto &texts = CommunityData::aboutTexts();
    // A fixed start state means the same count gives the same names, ages, texts, places, schools
    // and cohorts on every database.
    std::uint64_t state = 77;
    try {
        return m_database.write([&] {
            for (const auto &school : schools)
                m_members.addSchool(school);
            std::int64_t firstId = 0;
            std::vector<std::int64_t> ids;
            for (int i = 0; i < count; ++i) {
                // Each member takes its draws in this order, sex first; changing the order changes
                // every member after it.
                const bool girl = CommunityData::nextRandom(state) % 2 == 0;
                const auto &names = girl ? girls : boys;
                Member member;
                member.displayName = names[CommunityData::nextRandom(state) % names.size()];
                // The number i + 1 keeps user names and e-mail addresses apart even when display
                // names repeat, since the names hold no digits.
                member.username = CommunityData::userNameFor(member.displayName, i + 1);
                member.email = emailOf(i + 1);
                member.randId = Encoding::hex(Crypto::randomBytes(4));
                member.age = 17 + static_cast<int>(CommunityData::nextRandom(state) % 4);
                member.sex = girl ? "jente" : "gutt";
                member.infoText = texts[CommunityData::nextRandom(state) % texts.size()];
                // Every member lies within 30 km of central Oslo.
                const auto [lat, lon] = CommunityData::placeNearOslo(30.0, state);
                member.lat = lat;
                member.lon = lon;
                member.school = schools[CommunityData::nextRandom(state) % schools.size()];
                member.vakoKull
                    = CommunityData::cohort(static_cast<int>(CommunityData::nextRandom(state) % 5));
                // Phone numbers step by 7919 from 40000000 and wrap below 50000000: i = 2 gives
                // 40015838.
                member.phone = std::to_string(40000000 + (i * 7919) % 9999999);
                member.hasProfile = true;
                // Only member 0 gets firstHash.
                const auto id = m_members.add(member, i == 0 ? *firstHash : *hash);
                if (i == 0)
                    firstId = id;
                // Members 1 to matchesOfFirstMember are kept for matching; a smaller count gives
                // fewer matches.
                if (i > 0 && i <= matchesOfFirstMember)
                    ids.push_back(id);
            }
            // Each pair gets likes both ways, a match and two messages, with the other member
            // writing first.
            for (const auto other : ids) {
                m_matches.judge(firstId, other, MatchStore::Verdict::Like);
                m_matches.judge(other, firstId, MatchStore::Verdict::Like);
                m_matches.addMatch(firstId, other);
                m_matches.addMessage(other, firstId, "Hei! Hyggelig å matche med deg 😊");
                m_matches.addMessage(firstId, other, "Hei selv!");
            }
            // Recording the first id is the last step of the write, and the same id is what
            // generate returns.
            m_seedRecord.setValue(generatedMark, std::to_string(firstId));
            return std::optional<std::int64_t>(firstId);
        });
    } catch (const DatabaseError &failure) {
        error = std::string("generating members failed: ") + failure.what();
        return std::nullopt;
    }
}

} // namespace vk::server
