// A backup of a server's store in one file, and putting one back: the SQLite store copied live with SQLite's
// online backup, with the key and the pictures of the data directory beside it in the same file.
#include "server/store/StoreBackup.h"

#include "server/store/DataDirectory.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

namespace vk::server {

namespace {

namespace fs = std::filesystem;

// The backup file is a SQLite database: the store's tables as they were, and the data directory's files here.
constexpr const char *filesTable = "backup_files";

struct Closer
{
    void operator()(sqlite3 *db) const { sqlite3_close(db); }
};
using Db = std::unique_ptr<sqlite3, Closer>;

Db openDb(const fs::path &file, int flags, std::string &error)
{
    sqlite3 *db = nullptr;
    const int code = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
    Db owned(db);
    if (code != SQLITE_OK) {
        error = "cannot open " + file.string() + ": " + sqlite3_errstr(code);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 5000);
    return owned;
}

bool exec(sqlite3 *db, const std::string &sql, std::string &error)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    error = message ? message : "SQLite failed";
    sqlite3_free(message);
    return false;
}

bool hasTable(sqlite3 *db, const char *name)
{
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(
        db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1", -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, name, -1, SQLITE_STATIC);
    const bool found = sqlite3_step(statement) == SQLITE_ROW;
    sqlite3_finalize(statement);
    return found;
}

// Copies every page of from into to as one read of from: writers of a store in WAL mode go on meanwhile.
bool copyDatabase(sqlite3 *from, sqlite3 *to, std::string &error)
{
    sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup) {
        error = sqlite3_errmsg(to);
        return false;
    }
    int code = SQLITE_OK;
    for (int attempt = 0; attempt < 100; ++attempt) {
        code = sqlite3_backup_step(backup, -1);
        if (code != SQLITE_BUSY && code != SQLITE_LOCKED)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    sqlite3_backup_finish(backup);
    if (code != SQLITE_DONE) {
        error = std::string("the copy of the store failed: ") + sqlite3_errstr(code);
        return false;
    }
    return true;
}

// A new file only the owner may read; false when it exists already.
bool createPrivateFile(const fs::path &file)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// The data directory's files that belong in a backup besides the store: the key and the pictures.
std::vector<fs::path> filesToKeep(const fs::path &dataDir)
{
    std::vector<fs::path> files;
    if (fs::is_regular_file(dataDir / "secret.key"))
        files.emplace_back("secret.key");
    if (fs::is_directory(dataDir / "images")) {
        for (const auto &entry : fs::recursive_directory_iterator(dataDir / "images")) {
            if (entry.is_regular_file())
                files.push_back(fs::relative(entry.path(), dataDir));
        }
    }
    return files;
}

bool addFiles(sqlite3 *db, const fs::path &dataDir, int &count, std::string &error)
{
    if (!exec(db,
            std::string("BEGIN; CREATE TABLE ") + filesTable + " (path TEXT PRIMARY KEY, data BLOB NOT NULL)",
            error))
        return false;
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db,
        (std::string("INSERT INTO ") + filesTable + " (path, data) VALUES (?1, ?2)").c_str(), -1, &insert,
        nullptr);
    for (const auto &relative : filesToKeep(dataDir)) {
        std::ifstream in(dataDir / relative, std::ios::binary);
        const std::string data { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
        // A picture deleted since the list was read is simply not in the backup.
        if (!in && !in.eof())
            continue;
        sqlite3_bind_text(insert, 1, relative.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_blob64(insert, 2, data.data(), data.size(), SQLITE_STATIC);
        const int code = sqlite3_step(insert);
        sqlite3_reset(insert);
        if (code != SQLITE_DONE) {
            error = sqlite3_errmsg(db);
            sqlite3_finalize(insert);
            return false;
        }
        ++count;
    }
    sqlite3_finalize(insert);
    return exec(db, "COMMIT", error);
}

// Whether a path from a backup stays inside the data directory: relative, with no ".." in it.
bool staysInside(const fs::path &path)
{
    if (path.empty() || path.is_absolute() || path.has_root_name())
        return false;
    for (const auto &part : path) {
        if (part == ".." || part == "." || part.empty())
            return false;
    }
    return true;
}

bool writeFile(const fs::path &file, const void *data, std::size_t size, std::string &error)
{
    DataDirectory::createPrivate(file.parent_path());
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot create " + file.string();
        return false;
    }
    const auto *bytes = static_cast<const char *>(data);
    std::size_t written = 0;
    while (written < size) {
        const auto n = ::write(fd, bytes + written, size - written);
        if (n <= 0) {
            ::close(fd);
            error = "cannot write " + file.string();
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!synced)
        error = "cannot write " + file.string();
    return synced;
}

bool restoreFiles(sqlite3 *backup, const fs::path &dataDir, int &count, std::string &error)
{
    sqlite3_stmt *row = nullptr;
    sqlite3_prepare_v2(
        backup, (std::string("SELECT path, data FROM ") + filesTable).c_str(), -1, &row, nullptr);
    bool ok = true;
    while (ok && sqlite3_step(row) == SQLITE_ROW) {
        const fs::path relative(reinterpret_cast<const char *>(sqlite3_column_text(row, 0)));
        if (!staysInside(relative)) {
            error = "the backup names a file outside the data directory: " + relative.string();
            ok = false;
            break;
        }
        ok = writeFile(dataDir / relative, sqlite3_column_blob(row, 1),
            static_cast<std::size_t>(sqlite3_column_bytes(row, 1)), error);
        count += ok ? 1 : 0;
    }
    sqlite3_finalize(row);
    return ok;
}

} // namespace

StoreBackup::Result StoreBackup::make(const fs::path &dataDir, bool withStore, const fs::path &file)
{
    Result result;
    if (withStore && !fs::is_regular_file(storeFile(dataDir))) {
        result.message = "there is no store in " + dataDir.string();
        return result;
    }
    // Written under another name first, so that a file by the backup's name is always a whole backup.
    const fs::path partial = fs::path(file.string() + ".partial");
    if (fs::exists(file) || !createPrivateFile(partial)) {
        result.message = "cannot create " + file.string() + " (it must not exist yet)";
        return result;
    }
    const auto written = [&] {
        Db copy = openDb(partial, SQLITE_OPEN_READWRITE, result.message);
        if (!copy)
            return false;
        if (withStore) {
            Db store = openDb(storeFile(dataDir), SQLITE_OPEN_READWRITE, result.message);
            if (!store || !copyDatabase(store.get(), copy.get(), result.message))
                return false;
            // The copy keeps the store's journal mode; a backup is one self-contained file.
            if (!exec(copy.get(), "PRAGMA journal_mode = DELETE", result.message))
                return false;
        }
        return addFiles(copy.get(), dataDir, result.files, result.message);
    }();
    std::error_code ignored;
    if (!written) {
        fs::remove(partial, ignored);
        return result;
    }
    fs::rename(partial, file, ignored);
    if (ignored) {
        result.message = "cannot rename the backup to " + file.string();
        return result;
    }
    result.ok = true;
    if (!withStore)
        result.message = "the backup holds the key and the pictures; the PostgreSQL database is not in it: "
                         "back it up with pg_dump";
    return result;
}

StoreBackup::Result StoreBackup::restore(const fs::path &file, const fs::path &dataDir)
{
    Result result;
    Db backup = openDb(file, SQLITE_OPEN_READONLY, result.message);
    if (!backup)
        return result;
    if (!hasTable(backup.get(), filesTable)) {
        result.message = file.string() + " is not a backup of a Vakonett server";
        return result;
    }
    if (fs::exists(storeFile(dataDir)) || fs::exists(dataDir / "secret.key")) {
        result.message
            = dataDir.string() + " holds a store or a key already; restore into an empty data directory";
        return result;
    }
    try {
        DataDirectory::createPrivate(dataDir);
    } catch (const fs::filesystem_error &failure) {
        result.message = failure.what();
        return result;
    }
    const bool withStore = hasTable(backup.get(), "members");
    if (withStore) {
        if (!createPrivateFile(storeFile(dataDir))) {
            result.message = "cannot create " + storeFile(dataDir).string();
            return result;
        }
        const bool copied = [&] {
            Db store = openDb(storeFile(dataDir), SQLITE_OPEN_READWRITE, result.message);
            return store && copyDatabase(backup.get(), store.get(), result.message)
                && exec(store.get(), std::string("DROP TABLE ") + filesTable + "; PRAGMA journal_mode = WAL",
                    result.message);
        }();
        if (!copied) {
            // Nothing half-restored is left to look like a store.
            std::error_code ignored;
            fs::remove(storeFile(dataDir), ignored);
            return result;
        }
    }
    try {
        if (!restoreFiles(backup.get(), dataDir, result.files, result.message))
            return result;
    } catch (const fs::filesystem_error &failure) {
        result.message = failure.what();
        return result;
    }
    result.ok = true;
    if (!withStore)
        result.message = "the key and the pictures are back; the backup holds no database: restore the "
                         "PostgreSQL database from its pg_dump";
    return result;
}

} // namespace vk::server
