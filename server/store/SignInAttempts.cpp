// Failed sign-ins counted per subject (a client address or an account) in a window of time, in the store.
#include "server/store/SignInAttempts.h"

#include "server/store/Database.h"

namespace vk::server {

SignInAttempts::SignInAttempts(Database &database)
    : m_database(database)
{
}

int SignInAttempts::failuresSince(const std::string &subject, std::int64_t since)
{
    return m_database.read([&] {
        auto row = m_database.prepare(
            "SELECT failures FROM sign_in_failures WHERE subject = ?1 AND window_start >= ?2");
        row.bind(subject, since);
        return row.step() ? static_cast<int>(row.integer(0)) : 0;
    });
}

void SignInAttempts::recordFailure(const std::string &subject, std::int64_t since, std::int64_t now)
{
    m_database.write([&] {
        m_database.prepare("DELETE FROM sign_in_failures WHERE window_start < ?1").bind(since).run();
        // One upsert, so that servers counting the same subject at once each add their failure.
        m_database
            .prepare("INSERT INTO sign_in_failures (subject, failures, window_start) VALUES (?1, 1, ?3) "
                     "ON CONFLICT (subject) DO UPDATE SET "
                     "failures = CASE WHEN sign_in_failures.window_start < ?2 THEN 1 "
                     "ELSE sign_in_failures.failures + 1 END, "
                     "window_start = CASE WHEN sign_in_failures.window_start < ?2 THEN ?3 "
                     "ELSE sign_in_failures.window_start END")
            .bind(subject, since, now)
            .run();
    });
}

void SignInAttempts::clear(const std::string &subject)
{
    m_database.write(
        [&] { m_database.prepare("DELETE FROM sign_in_failures WHERE subject = ?1").bind(subject).run(); });
}

} // namespace vk::server
