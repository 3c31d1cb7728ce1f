// The record of what has been seeded into the data directory, and by which run: named values in the database.
#pragma once

#include <optional>
#include <string>

namespace vk::server {

class Database;

class SeedRecord final
{
public:
    explicit SeedRecord(Database &database);

    [[nodiscard]] std::optional<std::string> value(const std::string &key);
    void setValue(const std::string &key, const std::string &value);

private:
    Database &m_database;
};

} // namespace vk::server
