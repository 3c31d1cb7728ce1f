// The tables of the store, created on start when they are missing.
#pragma once

namespace vk::server {

class Database;

class Schema final
{
public:
    static void create(Database &database);
};

} // namespace vk::server
