// A backup of a server's store in one file, and putting one back: the SQLite store copied live with SQLite's
// online backup, with the key and the pictures of the data directory beside it in the same file.
#include "server/store/StoreBackup.h"

#include "server/store/BackupEntries.h"
#include "server/store/FileHandle.h"
#include "server/store/SqliteFile.h"
#include "server/store/StoreRestore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vk::server {

namespace {

namespace fs = std::filesystem;

// The backup file is a SQLite database: the store's tables as they were, and the data directory's files here.
constexpr const char *filesTable = "backup_files";
// Pieces in which a file goes into the backup, so that a large one is never held whole.
constexpr std::int64_t pieceBytes = 1024 * 1024;

// The names of the data directory's files that belong in a backup besides the store: the key and the
// pictures, none reached through a link, and no picture the server is still writing.
std::vector<std::string> filesToKeep(const fs::path &dataDir)
{
    std::vector<std::string> names;
    std::error_code failure;
    if (fs::is_regular_file(fs::symlink_status(dataDir / BackupEntries::keyName, failure)))
        names.emplace_back(BackupEntries::keyName);
    const auto pictures = dataDir / BackupEntries::picturesDirectory;
    if (!fs::is_directory(fs::symlink_status(pictures, failure)))
        return names;
    for (fs::directory_iterator entry(pictures, failure), end; !failure && entry != end;
         entry.increment(failure)) {
        const auto name
            = std::string(BackupEntries::picturesDirectory) + "/" + entry->path().filename().string();
        if (entry->is_regular_file() && !entry->is_symlink()
            && BackupEntries::judge(name, 0).kind == BackupEntries::Kind::Picture)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Adds one file to the backup in pieces; true without adding it when it went away since it was listed.
bool addFile(SqliteFile &backup, sqlite3_stmt *insert, const fs::path &dataDir, const std::string &name,
    int &count, std::string &error)
{
    const auto path = dataDir / name;
    FileHandle in(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status
    {
    };
    if (!in.isOpen() && (errno == ENOENT || errno == ELOOP))
        return true;
    if (!in.isOpen() || ::fstat(in.fd(), &status) != 0) {
        error = "cannot read " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(status.st_mode))
        return true;
    // What restore would refuse is not made into a backup that cannot be put back.
    const auto verdict = BackupEntries::judge(name, status.st_size);
    if (verdict.kind == BackupEntries::Kind::Refused) {
        error = "the backup was not made: " + verdict.refusal;
        return false;
    }
    sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert, 2, status.st_size);
    const int code = sqlite3_step(insert);
    sqlite3_reset(insert);
    sqlite3_blob *blob = nullptr;
    if (code != SQLITE_DONE
        || sqlite3_blob_open(backup.handle(), "main", filesTable, "data",
               sqlite3_last_insert_rowid(backup.handle()), 1, &blob)
            != SQLITE_OK) {
        sqlite3_blob_close(blob);
        error = backup.lastError();
        return false;
    }
    std::vector<char> piece(static_cast<std::size_t>(std::min<std::int64_t>(status.st_size, pieceBytes)));
    bool ok = true;
    for (std::int64_t offset = 0; ok && offset < status.st_size;) {
        const auto wanted
            = static_cast<std::size_t>(std::min<std::int64_t>(pieceBytes, status.st_size - offset));
        const auto got = ::read(in.fd(), piece.data(), wanted);
        if (got < 0 && errno == EINTR)
            continue;
        ok = got > 0
            && sqlite3_blob_write(blob, piece.data(), static_cast<int>(got), static_cast<int>(offset))
                == SQLITE_OK;
        offset += got;
    }
    sqlite3_blob_close(blob);
    if (!ok) {
        error = "cannot read " + path.string() + " whole";
        return false;
    }
    ++count;
    return true;
}

bool addFiles(SqliteFile &backup, const fs::path &dataDir, int &count, std::string &error)
{
    if (!backup.exec(
            std::string("BEGIN; CREATE TABLE ") + filesTable + " (path TEXT PRIMARY KEY, data BLOB NOT NULL)",
            error))
        return false;
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(backup.handle(),
        (std::string("INSERT INTO ") + filesTable + " (path, data) VALUES (?1, zeroblob(?2))").c_str(), -1,
        &insert, nullptr);
    bool ok = true;
    for (const auto &name : filesToKeep(dataDir)) {
        ok = addFile(backup, insert, dataDir, name, count, error);
        if (!ok)
            break;
    }
    sqlite3_finalize(insert);
    return ok && backup.exec("COMMIT", error);
}

// A new file only the owner may read; the errno of the failure, 0 when it is made.
int createPrivateFile(const fs::path &file)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

// Why the backup's file cannot be made, in the words the operator acts on.
std::string cannotCreate(const fs::path &file, const fs::path &partial, int failure)
{
    if (failure == EEXIST)
        return partial.string() + " exists: another backup is being written to " + file.string()
            + ", or one was cut off (remove it if none runs)";
    return "cannot create " + partial.string() + " to write the backup in: " + std::strerror(failure);
}

// Renames without replacing what may have appeared by the name meanwhile, where the file system can.
bool renameNew(const fs::path &from, const fs::path &to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    return errno == EINVAL && ::rename(from.c_str(), to.c_str()) == 0;
}

} // namespace

StoreBackup::Result StoreBackup::make(const fs::path &dataDir, bool withStore, const fs::path &file)
{
    Result result;
    if (withStore && !fs::is_regular_file(storeFile(dataDir))) {
        result.message = "there is no store in " + dataDir.string();
        return result;
    }
    std::error_code unknown;
    if (fs::exists(fs::symlink_status(file, unknown))) {
        result.message = file.string() + " exists already; a backup never replaces a file";
        return result;
    }
    // Written under another name first, so that a file by the backup's name is always a whole backup.
    const fs::path partial = fs::path(file.string() + ".partial");
    if (const int failure = createPrivateFile(partial); failure != 0) {
        result.message = cannotCreate(file, partial, failure);
        return result;
    }
    const auto written = [&] {
        auto copy = SqliteFile::open(partial, SQLITE_OPEN_READWRITE, result.message);
        if (!copy)
            return false;
        if (withStore) {
            auto store = SqliteFile::open(storeFile(dataDir), SQLITE_OPEN_READWRITE, result.message);
            if (!store || !store->copyInto(*copy, result.message))
                return false;
            // The copy keeps the store's journal mode; a backup is one self-contained file.
            if (!copy->exec("PRAGMA journal_mode = DELETE", result.message))
                return false;
        }
        return addFiles(*copy, dataDir, result.files, result.message);
    }();
    std::error_code ignored;
    if (!written) {
        fs::remove(partial, ignored);
        return result;
    }
    if (!renameNew(partial, file)) {
        result.message = "cannot rename the backup to " + file.string() + ": " + std::strerror(errno);
        fs::remove(partial, ignored);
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
    return StoreRestore(file, dataDir).run();
}

} // namespace vk::server
