// Backups of a running server's data directory and store, and putting them back.
#include "OperatorCommand.h"
#include "ResidentMemory.h"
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
#include <iostream>
#include <iterator>
#include <map>

namespace vk::server::test {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes through stream iterators; a file that cannot be opened gives
// an empty string rather than an error, so a missing file compares equal to an empty one.
std::string contentsOf(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Unit for sizes and reports below: 64 * MB + 1 is one byte over the largest picture the crafted
// case expects to be refused, and 60 * MB stays under it.
constexpr std::size_t MB = 1024 * 1024;

// Everything under a directory, links not followed: each entry's kind and content (a link's target).
std::map<std::string, std::string> snapshot(const fs::path &directory)
{
    std::map<std::string, std::string> entries;
    // A missing directory gives an empty map, while an existing empty one gives the "." entry, so
    // comparing snapshots also catches a restore that created the directory it was meant to leave
    // alone.
    if (!fs::exists(fs::symlink_status(directory)))
        return entries;
    entries["."] = "directory";
    // The link check comes before the directory check because is_directory follows a link; a link
    // to a directory would otherwise be recorded as a directory and its target's change would pass
    // unseen.
    for (const auto &entry : fs::recursive_directory_iterator(directory)) {
        // Names are relative to the root, so two snapshots of the same tree compare entry by
        // entry.
        const auto name = fs::relative(entry.path(), directory).string();
        if (entry.is_symlink())
            entries[name] = "link to " + fs::read_symlink(entry.path()).string();
        else if (entry.is_directory())
            entries[name] = "directory";
        else
            entries[name] = "file " + contentsOf(entry.path());
    }
    return entries;
}

// Runs the SQL on a backup file directly; sqlite3_exec runs every statement of a
// semicolon-separated string, which the multi-statement crafted cases rely on.
void execOn(const fs::path &file, const std::string &sql)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char *error = nullptr;
    const int code = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // The message is copied before sqlite3_free releases SQLite's buffer, and the handle is closed
    // before the assertion so a failure does not leave it open.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(code, SQLITE_OK) << message << " in " << sql;
}

// Fixture that gives each test a fresh temporary directory for backup files and restore targets,
// beside the running server that ServerSuite provides.
class StoreBackup : public ServerSuite<>
{
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the XXXXXX in place, so the pattern must be a writable array, not a
        // string literal.
        char pattern[] = "/tmp/vakonett-backup-test-XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern));
        m_directory = pattern;
    }
    // Everything a test made under the directory goes here; the read-only case gives back write
    // permission first so this removal is not blocked.
    void TearDown() override { fs::remove_all(m_directory); }

    // A backup of the test server with its key and at least one picture.
    fs::path validBackup(const std::string &name)
    {
        // The member and saved picture make sure the backup holds a file under images besides the
        // key, which the restore checks for a non-empty images directory depend on.
        const auto member = server().addMember("Kari Kopi");
        EXPECT_EQ(server().context().pictures.save(Crypto::newUuid(), member.id, PictureKind::Gallery, 1,
                      TestPictures::flat(32, 32, true, TestPictures::Coding::Baseline)),
            PictureStore::SaveResult::Saved);
        const auto file = m_directory / name;
        const auto made = OperatorCommand::run(server(), { "backup", "--to", file.string() });
        EXPECT_EQ(made.status, 0) << made.err;
        return file;
    }
    // A copy of a backup changed by the SQL.
    fs::path crafted(const fs::path &backup, const std::string &name, const std::string &sql)
    {
        // copy_file fails when the destination exists, so callers pass a fresh name for each
        // crafted copy.
        const auto file = m_directory / name;
        fs::copy_file(backup, file);
        execOn(file, sql);
        return file;
    }
    // Restores with an empty database address into a directory that need not exist yet.
    static OperatorCommand restore(const fs::path &backup, const fs::path &dataDir)
    {
        return OperatorCommand::runOn(dataDir, "", { "restore", "--from", backup.string() });
    }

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
    // Cleared only after the backup is done and ten more messages are acknowledged, so writes
    // overlap the whole backup.
    std::atomic<bool> writing { true };
    auto writer = std::async(std::launch::async, [&] {
        // The counter goes into the message text, so the restored conversation shows which
        // messages it holds and in what order.
        for (int i = 1; writing; ++i) {
            const auto answer = postForm("/php/sendMessage.php",
                { { "fromid", id(kari) }, { "toid", id(per) },
                    { "message", "melding " + std::to_string(i) } });
            // Holds the number of the latest message the server answered with SUCCESS.
            if (answer && answer->body == "SUCCESS")
                acknowledged = i;
        }
    });
    // Waiting for twenty acknowledged messages makes sure traffic is flowing before the backup
    // starts.
    while (acknowledged < 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Every message up to this number was acknowledged before the backup began and so must be in
    // the copy.
    const int before = acknowledged;
    const auto backup = OperatorCommand::run(server(), { "backup", "--to", (m_directory / "kopi").string() });
    // Read once the backup has returned: at most one message beyond this could have been in
    // flight, hence the upper bound of during + 1 below.
    const int during = acknowledged;
    while (acknowledged < during + 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    writing = false;
    // get() waits for the writer and rethrows anything it threw.
    writer.get();
    ASSERT_EQ(backup.status, 0) << backup.err;

    const auto restoredDir = m_directory / "tilbake";
    const auto restored
        = OperatorCommand::runOn(restoredDir, "", { "restore", "--from", (m_directory / "kopi").string() });
    ASSERT_EQ(restored.status, 0) << restored.err;
    EXPECT_EQ(contentsOf(restoredDir / "secret.key"), contentsOf(server().dataDir() / "secret.key"));
    fs::path picture;
    // The picture's file is found by its id in the file name wherever it sits under images, and
    // then compared at the same relative path in the restored directory.
    for (const auto &entry : fs::recursive_directory_iterator(server().dataDir() / "images")) {
        if (entry.path().filename().string().find(pictureId) != std::string::npos)
            picture = entry.path();
    }
    ASSERT_FALSE(picture.empty());
    EXPECT_EQ(contentsOf(restoredDir / fs::relative(picture, server().dataDir())), contentsOf(picture));
    // owner_all alone means the restored data directory is readable and writable only by its
    // owner.
    EXPECT_EQ(fs::status(restoredDir).permissions(), fs::perms::owner_all);

    if (ScratchDatabase::onPostgres()) {
        // The database is pg_dump's to copy; the command says so and leaves it out.
        EXPECT_NE(backup.out.find("pg_dump"), std::string::npos) << backup.out;
        EXPECT_FALSE(fs::exists(restoredDir / "vakonett.db"));
        return;
    }
    std::string error;
    // On SQLite the restored store is opened directly, bypassing the server, to read what the copy
    // holds.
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
    // The first backup to a fresh path must succeed for the refusals below to mean anything.
    ASSERT_EQ(OperatorCommand::run(server(), { "backup", "--to", file }).status, 0);
    // Never over an existing backup or into a directory that has a store or a key.
    EXPECT_EQ(OperatorCommand::run(server(), { "backup", "--to", file }).status, 1);
    // Restoring into the live server's data directory is refused because it already has a store
    // and key.
    EXPECT_EQ(OperatorCommand::runOn(server().dataDir(), "", { "restore", "--from", file }).status, 1);

    // A file that names a path outside the data directory is refused before anything lands there.
    const auto forged = m_directory / "forfalsket";
    // Written by hand with only the files' table and one entry, no key and no store.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(forged.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db,
        "CREATE TABLE backup_files (path TEXT PRIMARY KEY, data BLOB NOT NULL);"
        "INSERT INTO backup_files VALUES ('../utenfor', x'00');",
        nullptr, nullptr, nullptr);
    sqlite3_close(db);
    const auto target = m_directory / "mål";
    // The target mål does not exist yet; its ../utenfor would land directly in the test directory,
    // which is what the next check looks for.
    EXPECT_EQ(OperatorCommand::runOn(target, "", { "restore", "--from", forged.string() }).status, 1);
    EXPECT_FALSE(fs::exists(m_directory / "utenfor"));

    // And something that is no backup at all.
    std::ofstream(m_directory / "tekst") << "ikke en sikkerhetskopi";
    EXPECT_EQ(OperatorCommand::runOn(
                  m_directory / "mål2", "", { "restore", "--from", (m_directory / "tekst").string() })
                  .status,
        1);
}

TEST_F(StoreBackup, ABackupThatCannotBeWrittenSaysWhy)
{
    // An existing file, a leftover .partial marker and a directory without write permission are
    // each a different reason for a backup to fail.
    std::ofstream(m_directory / "finnes") << "en annen fil";
    std::ofstream(m_directory / "avbrutt.partial") << "";
    fs::create_directories(m_directory / "skrivebeskyttet");
    fs::permissions(m_directory / "skrivebeskyttet", fs::perms::owner_read | fs::perms::owner_exec);
    struct Case
    {
        const char *to;
        const char *cause;
    };
    const Case cases[] = {
        { "finnes", "finnes exists already" },
        { "avbrutt", "avbrutt.partial exists: another backup" },
        { "finnes/kopi", "Not a directory" },
        // Not that the file exists: the operator lacks the right to write there.
        { "skrivebeskyttet/kopi", ::geteuid() == 0 ? nullptr : "Permission denied" },
    };
    for (const auto &row : cases) {
        if (!row.cause)
            continue; // root may write anywhere
        const auto made
            = OperatorCommand::run(server(), { "backup", "--to", (m_directory / row.to).string() });
        EXPECT_EQ(made.status, 1) << row.to;
        EXPECT_NE(made.err.find(row.cause), std::string::npos) << row.to << ": " << made.err;
    }
    // The refused backup left the file it found untouched.
    EXPECT_EQ(contentsOf(m_directory / "finnes"), "en annen fil");
    // Write permission is given back so TearDown can remove the directory.
    fs::permissions(m_directory / "skrivebeskyttet", fs::perms::owner_all);
}

TEST_F(StoreBackup, RestoreRefusesACraftedBackupBeforeItWritesAnything)
{
    const auto backup = validBackup("gyldig");
    // Lowercase id in the form the server names its pictures, so only the part each case changes
    // makes it invalid.
    const std::string uuid = "0b1c2d3e-4f50-4617-8899-aabbccddeeff";
    const std::string picture = "images/" + uuid + ".jpg";
    // Each bad entry comes after the good ones, so that a restore that wrote as it went would have written.
    struct Case
    {
        const char *what;
        std::string sql;
        const char *refusal;
    };
    // The key case sets the key to one byte, hence "a key of 1 bytes"; the key-twice case rebuilds
    // the table without its primary key so a second secret.key row can exist.
    const Case cases[] = {
        { "a name that climbs out", "INSERT INTO backup_files VALUES ('../utenfor', x'00')", "leads out" },
        { "a picture name that climbs out",
            "INSERT INTO backup_files VALUES ('images/../../" + uuid + ".jpg', x'00')", "leads out" },
        { "an absolute path", "INSERT INTO backup_files VALUES ('/tmp/vakonett-utenfor', x'00')",
            "absolute path" },
        { "the store as a file", "INSERT INTO backup_files VALUES ('vakonett.db', x'00')",
            "not a file the server keeps" },
        { "a picture in a subdirectory",
            "INSERT INTO backup_files VALUES ('images/a/" + uuid + ".jpg', x'00')",
            "not a file the server keeps" },
        { "a picture named in capitals",
            "INSERT INTO backup_files VALUES ('images/0B1C2D3E-4F50-4617-8899-AABBCCDDEEFF.jpg', x'00')",
            "not a file the server keeps" },
        { "a picture that is no JPEG file",
            "INSERT INTO backup_files VALUES ('images/" + uuid + ".sh', x'00')",
            "not a file the server keeps" },
        { "a name with a NUL byte in it",
            "INSERT INTO backup_files VALUES (CAST(x'" + std::string("696d616765732f00")
                + "' AS TEXT), x'00')",
            "images/\\x00" },
        { "a name that is not text", "INSERT INTO backup_files VALUES (x'41', x'00')", "without a name" },
        { "content that is not a file", "INSERT INTO backup_files VALUES ('" + picture + "', 'tekst')",
            "without its content" },
        { "a key of the wrong size", "UPDATE backup_files SET data = x'00' WHERE path = 'secret.key'",
            "a key of 1 bytes" },
        { "a picture larger than any kept",
            "INSERT INTO backup_files VALUES ('" + picture + "', zeroblob(" + std::to_string(64 * MB + 1)
                + "))",
            "more than the" },
        { "the key twice",
            "CREATE TABLE twice (path TEXT, data BLOB); INSERT INTO twice SELECT * FROM backup_files;"
            "INSERT INTO twice SELECT * FROM backup_files WHERE path = 'secret.key'; DROP TABLE backup_files;"
            "ALTER TABLE twice RENAME TO backup_files",
            "secret.key more than once" },
        { "a table of files with a column of its own",
            "CREATE TABLE other (path TEXT, data BLOB, rowid INTEGER); INSERT INTO other SELECT path, data, "
            "1 FROM "
            "backup_files; DROP TABLE backup_files; ALTER TABLE other RENAME TO backup_files",
            "not the one backup writes" },
    };
    const auto home = m_directory / "hjem";
    int file = 0;
    for (const auto &row : cases) {
        // The running number keeps each crafted copy's name unique, as copy_file requires.
        const auto bad = crafted(backup, "laget" + std::to_string(++file), row.sql);
        // Into a data directory that does not exist yet, and into one that holds something of its own.
        fs::remove_all(home);
        fs::create_directories(home / "finnes" / "images");
        std::ofstream(home / "finnes" / "notat.txt") << "operatørens egen fil";
        const auto before = snapshot(home);
        // ny does not exist and finnes holds the operator's own file; the snapshot of home must be
        // identical after each refused restore into either.
        for (const auto *target : { "ny", "finnes" }) {
            const auto restored = restore(bad, home / target);
            EXPECT_EQ(restored.status, 1) << row.what << " into " << target;
            EXPECT_NE(restored.err.find(row.refusal), std::string::npos) << row.what << ": " << restored.err;
            EXPECT_EQ(snapshot(home), before) << row.what << " into " << target;
        }
    }
    // The good backup itself restores into either.
    for (const auto *target : { "ny", "finnes" }) {
        const auto restored = restore(backup, home / target);
        EXPECT_EQ(restored.status, 0) << target << ": " << restored.err;
        EXPECT_EQ(contentsOf(home / target / "secret.key"), contentsOf(server().dataDir() / "secret.key"));
        EXPECT_FALSE(fs::is_empty(home / target / "images")) << target;
        EXPECT_EQ(fs::status(home / target / "images").permissions(), fs::perms::owner_all) << target;
    }
    // Nothing of the work is left beside them.
    EXPECT_EQ(std::distance(fs::directory_iterator(home), fs::directory_iterator()), 2);
    EXPECT_EQ(contentsOf(home / "finnes" / "notat.txt"), "operatørens egen fil");
    // A data directory made by the restore is the owner's alone from its first moment.
    EXPECT_EQ(fs::status(home / "ny").permissions(), fs::perms::owner_all);
}

TEST_F(StoreBackup, RestoreRefusesADamagedStoreAndLeavesNothing)
{
    const auto backup = validBackup("gyldig");
    // The members' table's first page zeroed: SQLite copies it as it is, and the server would not start.
    // Beside PostgreSQL the backup holds no store: there the files' table is damaged.
    const std::string table = ScratchDatabase::onPostgres() ? "backup_files" : "members";
    int pageSize = 0, rootPage = 0;
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(backup.c_str(), &db), SQLITE_OK);
        sqlite3_stmt *row = nullptr;
        // Asks for the page size and the first page of the table's b-tree.
        sqlite3_prepare_v2(db,
            "SELECT (SELECT page_size FROM pragma_page_size), rootpage FROM sqlite_master WHERE name = ?1",
            -1, &row, nullptr);
        sqlite3_bind_text(row, 1, table.c_str(), -1, SQLITE_STATIC);
        ASSERT_EQ(sqlite3_step(row), SQLITE_ROW);
        pageSize = sqlite3_column_int(row, 0);
        rootPage = sqlite3_column_int(row, 1);
        sqlite3_finalize(row);
        sqlite3_close(db);
    }
    // Page 1 holds the file header and schema; requiring a later page keeps the file recognisable
    // as SQLite, so only the table is damaged.
    ASSERT_GT(rootPage, 1);
    {
        std::fstream file(backup, std::ios::in | std::ios::out | std::ios::binary);
        // Pages are numbered from 1, so the root page begins at (rootPage - 1) * pageSize; with
        // 4096-byte pages and root page 3 that is byte 8192.
        file.seekp(static_cast<std::streamoff>(rootPage - 1) * pageSize);
        const std::string zeros(static_cast<std::size_t>(pageSize), '\0');
        file.write(zeros.data(), pageSize);
    }
    const auto target = m_directory / "data";
    const auto restored = restore(backup, target);
    EXPECT_EQ(restored.status, 1);
    EXPECT_NE(restored.err.find("damaged"), std::string::npos) << restored.err;
    // A refused restore leaves no target directory, and the backup file is the only entry in the
    // test directory.
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(std::distance(fs::directory_iterator(m_directory), fs::directory_iterator()), 1);
}

TEST_F(StoreBackup, NeitherRestoreNorBackupGoesThroughALinkInTheDataDirectory)
{
    const auto backup = validBackup("gyldig");
    const auto outside = m_directory / "utenfor";
    fs::create_directories(outside);
    std::ofstream(outside / "hemmelig") << "ikke din";

    // A pictures' directory, or a key, that is a link elsewhere: the restore is refused, nothing lands there.
    struct Case
    {
        const char *link;
        fs::path to;
        const char *refusal;
    };
    // The dangling link to finnes-ikke is refused like the one to an existing file, so writing the
    // key through a link cannot create a file outside.
    const Case cases[] = {
        { "images", outside, "images is a link" },
        { "secret.key", outside / "hemmelig", "holds secret.key already" },
        { "secret.key", outside / "finnes-ikke", "holds secret.key already" },
    };
    for (const auto &row : cases) {
        const auto target = m_directory / "data";
        fs::remove_all(target);
        fs::create_directories(target);
        // The link points out of the data directory into the test directory, which the snapshot
        // covers entirely, links recorded by their target rather than followed.
        fs::create_symlink(row.to, target / row.link);
        const auto before = snapshot(m_directory);
        const auto restored = restore(backup, target);
        EXPECT_EQ(restored.status, 1) << row.link;
        EXPECT_NE(restored.err.find(row.refusal), std::string::npos) << row.link << ": " << restored.err;
        EXPECT_EQ(snapshot(m_directory), before) << row.link;
    }

    // A picture that is a link to a file elsewhere is not copied into a backup.
    const auto linked = server().dataDir() / "images" / (Crypto::newUuid() + ".jpg");
    // A link placed in the live server's images directory, removed right after the backup so the
    // server's data is back as it was before any assertion.
    fs::create_symlink(outside / "hemmelig", linked);
    const auto file = m_directory / "med-lenke";
    const auto made = OperatorCommand::run(server(), { "backup", "--to", file.string() });
    fs::remove(linked);
    ASSERT_EQ(made.status, 0) << made.err;
    const auto target = m_directory / "fra-lenke";
    ASSERT_EQ(restore(file, target).status, 0);
    // symlink_status makes even a dangling link count, so neither a file nor a link may appear for
    // the linked picture.
    EXPECT_FALSE(fs::exists(fs::symlink_status(target / fs::relative(linked, server().dataDir()))));
}

TEST_F(StoreBackup, ABackupTakenAsAPictureWasWrittenRestoresWithoutIt)
{
    // Earlier versions took the picture store's unfinished files into the backup too.
    const auto backup = crafted(validBackup("gyldig"), "med-uferdig",
        "INSERT INTO backup_files VALUES ('images/0b1c2d3e-4f50-4617-8899-aabbccddeeff.jpg.new', x'ff')");
    const auto target = m_directory / "data";
    const auto restored = restore(backup, target);
    ASSERT_EQ(restored.status, 0) << restored.err;
    EXPECT_NE(restored.out.find("left out"), std::string::npos) << restored.out;
    for (const auto &entry : fs::directory_iterator(target / "images"))
        EXPECT_EQ(entry.path().extension(), ".jpg");
}

TEST_F(StoreBackup, ALargeFileGoesThroughBackupAndRestoreInPieces)
{
    // A picture near the largest a backup may hold, in a data directory of its own.
    const auto source = m_directory / "kilde";
    // Restoring a valid backup gives a standalone data directory that can hold the large picture
    // without touching the running server's.
    ASSERT_EQ(restore(validBackup("gyldig"), source).status, 0);
    const auto large = "images/" + Crypto::newUuid() + ".jpg";
    std::string bytes(60 * MB, '\0');
    // Every 4096th byte gets its block number truncated to a char, for example byte 8192 gets 2,
    // so pieces written out of order or repeated would not match.
    for (std::size_t i = 0; i < bytes.size(); i += 4096)
        bytes[i] = static_cast<char>(i / 4096);
    std::ofstream(source / large, std::ios::binary) << bytes;
    // On PostgreSQL the commands need the server's database address; on SQLite an empty one is
    // passed as restore does.
    const auto database = ScratchDatabase::onPostgres() ? server().databaseAddress() : std::string();

    // Where the kernel keeps no high-water mark that can be reset, only the copy is checked.
    const bool peakTells = kResidentSizeTells && resetPeakResident();
    const auto file = m_directory / "stor";
    const auto before = residentBytes();
    const auto made = OperatorCommand::runOn(source, database, { "backup", "--to", file.string() });
    // The min clamps the growth to zero when the peak reads lower than the starting size, instead
    // of wrapping the unsigned subtraction.
    const auto backupGrowth = peakResidentBytes() - std::min(before, peakResidentBytes());
    ASSERT_EQ(made.status, 0) << made.err;
    // Resetting the peak between the two commands makes the restore's growth its own and not the
    // backup's.
    resetPeakResident();
    const auto beforeRestore = residentBytes();
    const auto target = m_directory / "data";
    const auto restored = restore(file, target);
    const auto restoreGrowth = peakResidentBytes() - std::min(beforeRestore, peakResidentBytes());
    ASSERT_EQ(restored.status, 0) << restored.err;
    // Comparing with == inside EXPECT_TRUE keeps a failure from printing two 60 MB strings.
    EXPECT_TRUE(contentsOf(target / large) == bytes);
    if (peakTells) {
        // Under a quarter of the file, 15 MB here, so neither command may hold the whole picture
        // in memory at once.
        EXPECT_LT(backupGrowth, bytes.size() / 4) << backupGrowth / MB << " MB";
        EXPECT_LT(restoreGrowth, bytes.size() / 4) << restoreGrowth / MB << " MB";
    }
    // Printed on every run, including where the peak cannot be measured and only the copy is
    // checked.
    std::cout << "60 MB picture: peak growth " << backupGrowth / MB << " MB in backup, " << restoreGrowth / MB
              << " MB in restore\n";
}

} // namespace
} // namespace vk::server::test
