// The tables of the store, created on start when they are missing, and the changes made to them since, by
// version.
#pragma once

namespace vk::server {

class Database;

class Schema final
{
public:
    // Brings the store up to the latest version (inside a write).
    static void create(Database &database);
    [[nodiscard]] static int latestVersion();
};

} // namespace vk::server
