// A store written by the previous schema version, opened by this version's code: brought up to date with
// nothing lost, on SQLite and on PostgreSQL.
#include "ScratchDatabase.h"

#include "server/store/Database.h"
#include "server/store/MatchStore.h"
#include "server/store/MemberStore.h"
#include "server/store/ModerationStore.h"
#include "server/store/Schema.h"
#include "server/store/SqlDialect.h"
#include "server/store/UserListCache.h"

#include <gtest/gtest.h>
#include <pqxx/pqxx>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace vk::server::test {
namespace {

namespace fs = std::filesystem;

// The fixture's statements, one a line ending in ";" (as SQLite's dump writes them), comments left out.
std::vector<std::string> fixtureStatements()
{
    std::ifstream in(fs::path(VAKONETT_TEST_SOURCE_DIR) / "store-schema3.sql");
    std::vector<std::string> statements;
    std::string line, statement;
    while (std::getline(in, line)) {
        if (statement.empty() && line.starts_with("--"))
            continue;
        statement += line + "\n";
        if (line.ends_with(";")) {
            statements.push_back(statement);
            statement.clear();
        }
    }
    return statements;
}

// Loads the fixture where the store is kept; the address to open it with.
std::string loadFixture(const fs::path &directory, const ScratchDatabase &scratch)
{
    const auto statements = fixtureStatements();
    EXPECT_GT(statements.size(), 20u);
    if (!ScratchDatabase::onPostgres()) {
        const auto file = directory / "vakonett.db";
        sqlite3 *db = nullptr;
        sqlite3_open(file.c_str(), &db);
        std::string all;
        for (const auto &statement : statements)
            all += statement;
        char *error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, all.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
        return file.string();
    }
    pqxx::connection connection(scratch.address());
    pqxx::work work(connection);
    for (const auto &statement : SqlDialect::postgresPreamble())
        work.exec(statement);
    // The tables as SQLite made them, in PostgreSQL's words; identities continue after the rows' ids, as they
    // would had the rows been added one by one.
    std::vector<std::string> identities;
    static const std::regex identityTable(R"(CREATE TABLE (\w+) \(\s*id INTEGER PRIMARY KEY,)");
    for (const auto &statement : statements) {
        if (statement.starts_with("PRAGMA") || statement.starts_with("BEGIN")
            || statement.starts_with("COMMIT"))
            continue;
        work.exec(SqlDialect::forPostgres(statement));
        std::smatch table;
        if (std::regex_search(statement, table, identityTable))
            identities.push_back(table[1]);
    }
    for (const auto &table : identities)
        work.exec("SELECT setval(pg_get_serial_sequence('" + table
            + "', 'id'), coalesce(max(id), 0) + 1, false) FROM " + table);
    work.commit();
    return scratch.address();
}

TEST(SchemaMigration, AStoreOfThePreviousVersionIsBroughtUpToDateWithNothingLost)
{
    char pattern[] = "/tmp/vakonett-migration-test-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    const fs::path directory = pattern;
    ScratchDatabase scratch;
    const auto address = loadFixture(directory, scratch);

    for (int opening = 0; opening < 2; ++opening) {
        std::string error;
        const auto store = Database::open(address, error);
        ASSERT_TRUE(store) << error;
        const int version = store->read([&] {
            auto row = store->prepare("SELECT max(version) FROM schema_versions");
            row.step();
            return static_cast<int>(row.integer(0));
        });
        EXPECT_EQ(version, Schema::latestVersion());

        UserListCache userList(*store);
        MemberStore members(*store, userList);
        MatchStore matches(*store);
        const auto kari = members.find(1);
        ASSERT_TRUE(kari);
        EXPECT_EQ(kari->displayName, "Kari");
        EXPECT_EQ(kari->school, "Ås videregående skole");
        EXPECT_FALSE(kari->suspended);
        EXPECT_EQ(members.allWithProfile().size(), 3u + opening);
        const auto conversation = matches.readConversation(1, 2, std::nullopt);
        ASSERT_TRUE(conversation);
        ASSERT_EQ(conversation->size(), 3u);
        EXPECT_EQ(conversation->back().text, "Ses på Vakotreff?");
        // Nobody knows who deleted a match of before: neither like of that pair lets the other push any more,
        // while the members of an open match still may.
        EXPECT_FALSE(matches.mayNotify(2, 3));
        EXPECT_FALSE(matches.mayNotify(3, 2));
        EXPECT_TRUE(matches.mayNotify(1, 2));
        EXPECT_TRUE(matches.mayNotify(2, 1));

        // The reports made before reports named their reporter count, and new ones go on from there.
        ModerationStore moderation(*store);
        auto reported = moderation.reported();
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported[0].memberId, 3);
        EXPECT_EQ(reported[0].reports, 2 + opening);
        EXPECT_EQ(reported[0].recentReporters, opening);
        ASSERT_TRUE(members.report(3, 2));
        EXPECT_EQ(moderation.suspend(3), ModerationStore::Outcome::Done);
        EXPECT_EQ(moderation.unsuspend(3), ModerationStore::Outcome::Done);

        // A new member takes the next id.
        if (opening == 0) {
            Member newcomer;
            newcomer.email = "ny@eksempel.vakonett";
            newcomer.username = "ny";
            newcomer.randId = "r4";
            newcomer.hasProfile = true;
            EXPECT_EQ(members.add(newcomer, "hash"), 4);
        }
    }
    fs::remove_all(directory);
}

} // namespace
} // namespace vk::server::test
