// The record of what has been seeded into the data directory, and by which run: named values in the database.
#include "server/store/SeedRecord.h"

#include "server/store/Database.h"

namespace vk::server {

SeedRecord::SeedRecord(Database &database)
    : m_database(database)
{
}

std::optional<std::string> SeedRecord::value(const std::string &key)
{
    return m_database.read([&]() -> std::optional<std::string> {
        auto row = m_database.prepare("SELECT value FROM settings WHERE key = ?1");
        row.bind(key);
        if (!row.step())
            return std::nullopt;
        return row.text(0);
    });
}

void SeedRecord::setValue(const std::string &key, const std::string &value)
{
    m_database.write([&] {
        m_database
            .prepare("INSERT INTO settings (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET "
                     "value = excluded.value")
            .bind(key, value)
            .run();
    });
}

} // namespace vk::server
