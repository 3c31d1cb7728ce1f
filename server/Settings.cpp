// Named values the server keeps about its own data directory (what has been seeded, by which run).
#include "Settings.h"

#include "Database.h"

namespace vk {

Settings::Settings(Database &database)
    : m_database(database)
{
}

std::optional<std::string> Settings::value(const std::string &key)
{
    return m_database.read([&]() -> std::optional<std::string> {
        auto row = m_database.prepare("SELECT value FROM settings WHERE key = ?1");
        row.bind(key);
        if (!row.step())
            return std::nullopt;
        return row.text(0);
    });
}

void Settings::setValue(const std::string &key, const std::string &value)
{
    m_database.write([&] {
        m_database
            .prepare("INSERT INTO settings (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET "
                     "value = excluded.value")
            .bind(key, value)
            .run();
    });
}

} // namespace vk
