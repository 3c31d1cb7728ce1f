// Backups of a running server's data directory and store, and putting them back.
#include "OperatorCommand.h"
#include "ScratchDatabase.h"
#include "ServerSuite.h"
#include "TestPictures.h"

#include "server/common/Crypto.h"
#include "server/store/Database.h"
#include "server/store/MatchStore.h"
#include "server/store/MemberStore.h"
#include "server/store/PictureStore.h"
#include "server/store/UserListCache.h"

#include <sqlite3.h>

#include <atomic>
#include <fstream>
#include <future>
#include <iterator>

namespace vk::server::test {
namespace {

namespace fs = std::filesystem;

std::string contentsOf(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

class StoreBackup : public ServerSuite<>
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vakonett-backup-test-XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern));
        m_directory = pattern;
    }
    void TearDown() override { fs::remove_all(m_directory); }

    fs::path m_directory;
};

TEST_F(StoreBackup, ACopyTakenWhileMessagesArriveHoldsEveryAcknowledgedOneAndThePictures)
{
    const auto kari = server().addMember("Kari Sikker");
    const auto per = server().addMember("Per Sikker", "gutt");
    ASSERT_TRUE(server().addMatch(kari, per));
    const auto pictureId = Crypto::newUuid();
    ASSERT_EQ(server().context().pictures.save(pictureId, kari.id, PictureKind::Gallery, 1,
                  TestPictures::flat(64, 48, true, TestPictures::Coding::Baseline)),
        PictureStore::SaveResult::Saved);

    // Messages go on through the match service the whole time; each acknowledged one is counted.
    std::atomic<int> acknowledged { 0 };
    std::atomic<bool> writing { true };
    auto writer = std::async(std::launch::async, [&] {
        for (int i = 1; writing; ++i) {
            const auto answer = postForm("/php/sendMessage.php",
                { { "fromid", id(kari) }, { "toid", id(per) },
                    { "message", "melding " + std::to_string(i) } });
            if (answer && answer->body == "SUCCESS")
                acknowledged = i;
        }
    });
    while (acknowledged < 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const int before = acknowledged;
    const auto backup = OperatorCommand::run(server(), { "backup", "--to", (m_directory / "kopi").string() });
    const int during = acknowledged;
    while (acknowledged < during + 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    writing = false;
    writer.get();
    ASSERT_EQ(backup.status, 0) << backup.err;

    const auto restoredDir = m_directory / "tilbake";
    const auto restored
        = OperatorCommand::runOn(restoredDir, "", { "restore", "--from", (m_directory / "kopi").string() });
    ASSERT_EQ(restored.status, 0) << restored.err;
    EXPECT_EQ(contentsOf(restoredDir / "secret.key"), contentsOf(server().dataDir() / "secret.key"));
    fs::path picture;
    for (const auto &entry : fs::recursive_directory_iterator(server().dataDir() / "images")) {
        if (entry.path().filename().string().find(pictureId) != std::string::npos)
            picture = entry.path();
    }
    ASSERT_FALSE(picture.empty());
    EXPECT_EQ(contentsOf(restoredDir / fs::relative(picture, server().dataDir())), contentsOf(picture));
    EXPECT_EQ(fs::status(restoredDir).permissions(), fs::perms::owner_all);

    if (ScratchDatabase::onPostgres()) {
        // The database is pg_dump's to copy; the command says so and leaves it out.
        EXPECT_NE(backup.out.find("pg_dump"), std::string::npos) << backup.out;
        EXPECT_FALSE(fs::exists(restoredDir / "vakonett.db"));
        return;
    }
    std::string error;
    const auto copy = Database::open((restoredDir / "vakonett.db").string(), error);
    ASSERT_TRUE(copy) << error;
    UserListCache userList(*copy);
    MatchStore copiedMatches(*copy);
    const auto conversation = copiedMatches.readConversation(kari.id, per.id, std::nullopt);
    ASSERT_TRUE(conversation);
    // One state of the store: every message acknowledged before the copy began, and no gap after them.
    ASSERT_GE(static_cast<int>(conversation->size()), before);
    EXPECT_LE(static_cast<int>(conversation->size()), during + 1);
    for (std::size_t i = 0; i < conversation->size(); ++i)
        EXPECT_EQ((*conversation)[i].text, "melding " + std::to_string(i + 1));
    EXPECT_TRUE(MemberStore(*copy, userList).find(per.id));
}

TEST_F(StoreBackup, RestoreRefusesAnOccupiedDirectoryAndPathsOutsideIt)
{
    const auto file = (m_directory / "kopi").string();
    ASSERT_EQ(OperatorCommand::run(server(), { "backup", "--to", file }).status, 0);
    // Never over an existing backup or into a directory that has a store or a key.
    EXPECT_EQ(OperatorCommand::run(server(), { "backup", "--to", file }).status, 1);
    EXPECT_EQ(OperatorCommand::runOn(server().dataDir(), "", { "restore", "--from", file }).status, 1);

    // A file that names a path outside the data directory is refused before anything lands there.
    const auto forged = m_directory / "forfalsket";
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(forged.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db,
        "CREATE TABLE backup_files (path TEXT PRIMARY KEY, data BLOB NOT NULL);"
        "INSERT INTO backup_files VALUES ('../utenfor', x'00');",
        nullptr, nullptr, nullptr);
    sqlite3_close(db);
    const auto target = m_directory / "mål";
    EXPECT_EQ(OperatorCommand::runOn(target, "", { "restore", "--from", forged.string() }).status, 1);
    EXPECT_FALSE(fs::exists(m_directory / "utenfor"));

    // And something that is no backup at all.
    std::ofstream(m_directory / "tekst") << "ikke en sikkerhetskopi";
    EXPECT_EQ(OperatorCommand::runOn(
                  m_directory / "mål2", "", { "restore", "--from", (m_directory / "tekst").string() })
                  .status,
        1);
}

} // namespace
} // namespace vk::server::test
