// Bulk members for the benchmark: many members around Oslo, and one of them with a list of matches.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vk::server {

class Database;
class MatchStore;
class MemberStore;
class SeedRecord;

class MemberGenerator final
{
public:
    static constexpr int matchesOfFirstMember = 40;

    MemberGenerator(Database &database, SeedRecord &seedRecord, MemberStore &members, MatchStore &matches);

    // The e-mail address of the number-th generated member, from 1.
    [[nodiscard]] static std::string emailOf(int number);

    // Adds count members once per data directory; the id of the first one (the one with matches), or none
    // with error when it fails. The first one signs in with firstPassword (when not empty), so a benchmark
    // can act for it with a session; nobody knows the others' password.
    [[nodiscard]] std::optional<std::int64_t> generate(
        int count, const std::string &firstPassword, std::string &error);

private:
    Database &m_database;
    SeedRecord &m_seedRecord;
    MemberStore &m_members;
    MatchStore &m_matches;
};

} // namespace vk::server
