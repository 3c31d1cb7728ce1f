// Members: site accounts, VakoMatch profiles, positions, device installations, schools and reports.
#pragma once

#include "server/store/Member.h"

#include <optional>
#include <string>
#include <vector>

namespace vk::server {

class Database;
class UserListCache;

class MemberStore final
{
public:
    MemberStore(Database &database, UserListCache &userList);

    // Adds a member; its id. A taken e-mail address throws (the caller checks first).
    std::int64_t add(const Member &member, const std::string &passwordHash);
    [[nodiscard]] std::optional<Member> find(std::int64_t id);
    // The member with this address (any letter case) and the stored password hash.
    [[nodiscard]] std::optional<std::pair<Member, std::string>> findForSignIn(const std::string &email);
    [[nodiscard]] int count();
    // Whether the member exists; the other stores ask it inside their own transactions.
    [[nodiscard]] static bool exists(Database &database, std::int64_t id);

    // Each returns false when there is no such member.
    bool updateProfile(std::int64_t id, const ProfileUpdate &update);
    bool updateLocation(std::int64_t id, double lat, double lon);
    bool deactivate(std::int64_t id);
    bool setProfilePicture(std::int64_t id, const std::optional<std::string> &pictureId);
    // Binds a push installation to the member; an installation serves one member at a time.
    bool setInstallation(std::int64_t id, const std::string &installationId);
    // A report of member id by the member reporterId.
    bool report(std::int64_t id, std::int64_t reporterId);

    enum class EmailChange { Changed, NoMember, Refused };
    // Takes the address's spelling from the member site; it must stay the same account's address.
    EmailChange adoptEmailSpelling(std::int64_t id, const std::string &email);

    // Every member with a profile who is not suspended, in id order (read at once, so the store is free again
    // quickly).
    [[nodiscard]] std::vector<Member> allWithProfile();
    [[nodiscard]] std::vector<Member> someWithProfile(int limit);
    // The numbers of the list that belong to no member, in the list's order.
    [[nodiscard]] std::vector<std::string> nonMembers(const std::vector<std::string> &numbers);

    [[nodiscard]] std::vector<std::string> schools();
    void addSchool(const std::string &name);

private:
    Database &m_database;
    UserListCache &m_userList;
};

} // namespace vk::server
