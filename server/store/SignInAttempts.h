// Failed sign-ins counted per subject (a client address or an account) in a window of time, in the store, so
// that every server beside this one on a shared database counts the same attempts.
#pragma once

#include <cstdint>
#include <string>

namespace vk::server {

class Database;

class SignInAttempts final
{
public:
    explicit SignInAttempts(Database &database);

    // The failures of the subject in a window that began at `since` or later (an older window counts as
    // none).
    [[nodiscard]] int failuresSince(const std::string &subject, std::int64_t since);
    // Counts one failure; a window that began before `since` starts again at now. Every window older than
    // `since` is removed on the way.
    void recordFailure(const std::string &subject, std::int64_t since, std::int64_t now);
    void clear(const std::string &subject);

private:
    Database &m_database;
};

} // namespace vk::server
