// The store a test server keeps its data in: the SQLite file in its data directory, or, when the tests run
// beside a PostgreSQL cluster (VAKONETT_TEST_DATABASE, see with-postgresql), a fresh database of its own
// there.
#pragma once

#include <string>

namespace vk::server::test {

class ScratchDatabase final
{
public:
    ScratchDatabase();
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase &) = delete;
    ScratchDatabase &operator=(const ScratchDatabase &) = delete;

    // Whether the tests run on PostgreSQL.
    [[nodiscard]] static bool onPostgres();
    // The --database address; empty for SQLite.
    [[nodiscard]] const std::string &address() const { return m_address; }

private:
    std::string m_cluster;
    std::string m_name;
    std::string m_address;
};

} // namespace vk::server::test
