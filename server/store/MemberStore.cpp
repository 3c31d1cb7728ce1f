// Members: site accounts, VakoMatch profiles, positions, device installations, schools and reports.
#include "server/store/MemberStore.h"

#include "server/common/Timestamps.h"
#include "server/store/CandidateStore.h"
#include "server/store/Database.h"
#include "server/store/UserListCache.h"

namespace vk::server {

namespace {

const std::string memberColumns
    = "id, email, username, rand_id, display_name, age, sex, info_text, profile_picture, "
      "lat, lon, school, vako_kull, phone, has_profile, installation_id, answers_chat, "
      "CASE WHEN suspended_at IS NULL THEN 0 ELSE 1 END";

Member readMember(const Statement &row)
{
    Member member;
    member.id = row.integer(0);
    member.email = row.text(1);
    member.username = row.text(2);
    member.randId = row.text(3);
    member.displayName = row.text(4);
    member.age = static_cast<int>(row.integer(5));
    member.sex = row.text(6);
    member.infoText = row.text(7);
    member.profilePicture = row.optionalText(8);
    member.lat = row.optionalReal(9);
    member.lon = row.optionalReal(10);
    member.school = row.optionalText(11);
    member.vakoKull = row.optionalText(12);
    member.phone = row.text(13);
    member.hasProfile = row.integer(14) != 0;
    member.installationId = row.optionalText(15);
    member.answersChat = row.integer(16) != 0;
    member.suspended = row.integer(17) != 0;
    return member;
}

} // namespace

MemberStore::MemberStore(Database &database, UserListCache &userList)
    : m_database(database)
    , m_userList(userList)
{
}

std::int64_t MemberStore::add(const Member &member, const std::string &passwordHash)
{
    return m_database.write([&] {
        m_database
            .prepare(
                "INSERT INTO members (email, password_hash, username, rand_id, display_name, age, sex, "
                "info_text, "
                "profile_picture, lat, lon, school, vako_kull, phone, has_profile, answers_chat, created_at, "
                "cell, school_key, kull_key) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, "
                "?19, "
                "?20)")
            .bind(member.email, passwordHash, member.username, member.randId, member.displayName, member.age,
                member.sex, member.infoText, member.profilePicture, member.lat, member.lon, member.school,
                member.vakoKull, member.phone, member.hasProfile ? 1 : 0, member.answersChat ? 1 : 0,
                Timestamps::now(), CandidateStore::cellOf(member.lat, member.lon),
                CandidateStore::folded(member.school.value_or("")),
                CandidateStore::folded(member.vakoKull.value_or("")))
            .run();
        m_userList.invalidate();
        return m_database.lastInsertId();
    });
}

bool MemberStore::exists(Database &database, std::int64_t id)
{
    auto row = database.prepare("SELECT 1 FROM members WHERE id = ?1");
    row.bind(id);
    return row.step();
}

std::optional<Member> MemberStore::find(std::int64_t id)
{
    return m_database.read([&]() -> std::optional<Member> {
        auto row = m_database.prepare("SELECT " + memberColumns + " FROM members WHERE id = ?1");
        row.bind(id);
        if (!row.step())
            return std::nullopt;
        return readMember(row);
    });
}

std::optional<std::pair<Member, std::string>> MemberStore::findForSignIn(const std::string &email)
{
    return m_database.read([&]() -> std::optional<std::pair<Member, std::string>> {
        auto row
            = m_database.prepare("SELECT " + memberColumns + ", password_hash FROM members WHERE email = ?1");
        row.bind(email);
        if (!row.step())
            return std::nullopt;
        return std::pair { readMember(row), row.text(18) };
    });
}

int MemberStore::count()
{
    return m_database.read([&] {
        auto row = m_database.prepare("SELECT count(*) FROM members");
        row.step();
        return static_cast<int>(row.integer(0));
    });
}

bool MemberStore::updateProfile(std::int64_t id, const ProfileUpdate &update)
{
    return m_database.write([&] {
        m_database
            .prepare("UPDATE members SET display_name = ?2, age = ?3, sex = ?4, info_text = ?5, school = ?6, "
                     "vako_kull = ?7, has_profile = 1, school_key = ?8, kull_key = ?9 WHERE id = ?1")
            .bind(id, update.displayName, update.age, update.sex, update.infoText, update.school,
                update.vakoKull, CandidateStore::folded(update.school),
                CandidateStore::folded(update.vakoKull))
            .run();
        m_userList.invalidate();
        return m_database.changes() == 1;
    });
}

bool MemberStore::updateLocation(std::int64_t id, double lat, double lon)
{
    return m_database.write([&] {
        m_database.prepare("UPDATE members SET lat = ?2, lon = ?3, cell = ?4 WHERE id = ?1")
            .bind(id, lat, lon, CandidateStore::cellOf(lat, lon))
            .run();
        m_userList.invalidate();
        return m_database.changes() == 1;
    });
}

bool MemberStore::deactivate(std::int64_t id)
{
    return m_database.write([&] {
        m_database.prepare("UPDATE members SET has_profile = 0 WHERE id = ?1").bind(id).run();
        m_userList.invalidate();
        return m_database.changes() == 1;
    });
}

bool MemberStore::setProfilePicture(std::int64_t id, const std::optional<std::string> &pictureId)
{
    return m_database.write([&] {
        m_database.prepare("UPDATE members SET profile_picture = ?2 WHERE id = ?1").bind(id, pictureId).run();
        m_userList.invalidate();
        return m_database.changes() == 1;
    });
}

bool MemberStore::setInstallation(std::int64_t id, const std::string &installationId)
{
    return m_database.write([&] {
        m_database
            .prepare("UPDATE members SET installation_id = NULL WHERE installation_id = ?1 AND id <> ?2")
            .bind(installationId, id)
            .run();
        m_database.prepare("UPDATE members SET installation_id = ?2 WHERE id = ?1")
            .bind(id, installationId)
            .run();
        return m_database.changes() == 1;
    });
}

bool MemberStore::report(std::int64_t id, std::int64_t reporterId)
{
    return m_database.write([&] {
        if (!find(id))
            return false;
        m_database.prepare("INSERT INTO reports (member_id, reporter_id, created_at) VALUES (?1, ?2, ?3)")
            .bind(id, reporterId, Timestamps::now())
            .run();
        return true;
    });
}

MemberStore::EmailChange MemberStore::adoptEmailSpelling(std::int64_t id, const std::string &email)
{
    return m_database.write([&] {
        const auto member = find(id);
        if (!member)
            return EmailChange::NoMember;
        auto same = m_database.prepare("SELECT CAST(?1 AS TEXT) = CAST(?2 AS TEXT) COLLATE NOCASE");
        same.bind(member->email, email);
        same.step();
        if (same.integer(0) == 0)
            return EmailChange::Refused;
        m_database.prepare("UPDATE members SET email = ?2 WHERE id = ?1").bind(id, email).run();
        return EmailChange::Changed;
    });
}

std::vector<Member> MemberStore::allWithProfile()
{
    std::vector<Member> members;
    m_database.read([&] {
        auto row = m_database.prepare("SELECT " + memberColumns
            + " FROM members WHERE has_profile = 1 AND suspended_at IS NULL ORDER BY id");
        while (row.step())
            members.push_back(readMember(row));
    });
    return members;
}

std::vector<Member> MemberStore::someWithProfile(int limit)
{
    std::vector<Member> members;
    m_database.read([&] {
        auto row = m_database.prepare("SELECT " + memberColumns
            + " FROM members WHERE has_profile = 1 AND suspended_at IS NULL ORDER BY id "
              "LIMIT ?1");
        row.bind(limit);
        while (row.step())
            members.push_back(readMember(row));
    });
    return members;
}

std::vector<std::string> MemberStore::nonMembers(const std::vector<std::string> &numbers)
{
    std::vector<std::string> result;
    m_database.read([&] {
        for (const auto &number : numbers) {
            auto row = m_database.prepare("SELECT 1 FROM members WHERE phone = ?1 LIMIT 1");
            row.bind(number);
            if (!row.step())
                result.push_back(number);
        }
    });
    return result;
}

std::vector<std::string> MemberStore::schools()
{
    std::vector<std::string> names;
    m_database.read([&] {
        auto row = m_database.prepare("SELECT name FROM schools ORDER BY id");
        while (row.step())
            names.push_back(row.text(0));
    });
    return names;
}

void MemberStore::addSchool(const std::string &name)
{
    m_database.write([&] {
        m_database.prepare("INSERT INTO schools (name) VALUES (?1) ON CONFLICT DO NOTHING").bind(name).run();
    });
}

} // namespace vk::server
