// Named values the server keeps about its own data directory (what has been seeded, by which run).
#pragma once

#include <optional>
#include <string>

namespace vk {

class Database;

class Settings final
{
public:
    explicit Settings(Database &database);

    [[nodiscard]] std::optional<std::string> value(const std::string &key);
    void setValue(const std::string &key, const std::string &value);

private:
    Database &m_database;
};

} // namespace vk
