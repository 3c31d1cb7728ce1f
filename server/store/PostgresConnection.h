// A connection to a PostgreSQL database, which several servers may share.
#pragma once

#include "server/store/Connection.h"

#include <memory>
#include <string>
#include <vector>

namespace vk::server {

// The client library's connection and what belongs to it (only PostgresConnection.cpp sees the library).
class PostgresClient;

class PostgresConnection final : public Connection
{
public:
    // Connects to the "postgresql://…" address; throws DatabaseError when it cannot.
    explicit PostgresConnection(std::string address);
    ~PostgresConnection() override;
    PostgresConnection(const PostgresConnection &) = delete;
    PostgresConnection &operator=(const PostgresConnection &) = delete;

    void begin(Access access) override;
    void beginForPair(std::int64_t a, std::int64_t b) override;
    void commit() override;
    void rollback() noexcept override;
    void prepareSchema() override;
    void exec(const std::string &sql) override;
    [[nodiscard]] std::int64_t lastInsertId() override;
    [[nodiscard]] int changes() override;

protected:
    [[nodiscard]] std::unique_ptr<Query> create(const std::string &sql) override;

private:
    void connect();

    std::string m_address;
    std::unique_ptr<PostgresClient> m_client;
};

} // namespace vk::server
