// The store a test server keeps its data in: the SQLite file in its data directory, or, when the tests run
// beside a PostgreSQL cluster (VAKONETT_TEST_DATABASE, see with-postgresql), a fresh database of its own
// there.
#include "ScratchDatabase.h"

#include <pqxx/pqxx>

#include <atomic>
#include <cstdlib>
#include <stdexcept>

#include <unistd.h>

namespace vk::server::test {

namespace {

const char *clusterAddress()
{
    const char *address = std::getenv("VAKONETT_TEST_DATABASE");
    return address && *address ? address : nullptr;
}

// The address with its database name (the last part of the path) replaced.
std::string withDatabase(const std::string &address, const std::string &name)
{
    const auto slash = address.rfind('/');
    if (slash == std::string::npos || slash < address.find("://") + 3)
        throw std::runtime_error("VAKONETT_TEST_DATABASE names no database");
    return address.substr(0, slash + 1) + name;
}

void runOutsideTransaction(const std::string &address, const std::string &sql)
{
    pqxx::connection connection(address);
    pqxx::nontransaction work(connection);
    work.exec(sql);
}

} // namespace

bool ScratchDatabase::onPostgres()
{
    return clusterAddress() != nullptr;
}

ScratchDatabase::ScratchDatabase()
{
    const char *cluster = clusterAddress();
    if (!cluster)
        return;
    static std::atomic<int> made { 0 };
    m_cluster = cluster;
    m_name = "vakonett_test_" + std::to_string(::getpid()) + "_" + std::to_string(++made);
    runOutsideTransaction(m_cluster, "CREATE DATABASE " + m_name);
    m_address = withDatabase(m_cluster, m_name);
}

ScratchDatabase::~ScratchDatabase()
{
    if (m_name.empty())
        return;
    try {
        runOutsideTransaction(m_cluster, "DROP DATABASE IF EXISTS " + m_name + " WITH (FORCE)");
    } catch (const std::exception &) {
        // The cluster goes away after the run anyway.
    }
}

} // namespace vk::server::test
