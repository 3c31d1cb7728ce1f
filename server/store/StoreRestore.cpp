// Putting a backup back: all of it checked before anything is written, then moved into place whole.
#include "server/store/StoreRestore.h"

#include "server/store/BackupEntries.h"
#include "server/store/SqliteFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vk::server {

namespace {

namespace fs = std::filesystem;

constexpr const char *filesTable = "backup_files";
// Pieces in which a file goes from the backup to the disk, so that a large one is never held whole.
constexpr std::int64_t pieceBytes = 1024 * 1024;
// What of a data directory says it holds a store or a key already.
constexpr std::array occupiedBy { "vakonett.db", "vakonett.db-wal", "vakonett.db-shm", "vakonett.db-journal",
    BackupEntries::keyName };

std::string reason()
{
    return std::strerror(errno);
}

// The data directory as a name in its parent, also when it is written with a slash at the end.
fs::path withoutTrailingSlash(const fs::path &directory)
{
    return directory.has_filename() ? directory : directory.parent_path();
}

fs::path parentOf(const fs::path &directory)
{
    const auto parent = directory.parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

bool writeAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const auto written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Whether a directory (open as fd) has no entries; the descriptor stays open.
bool isEmptyDirectory(int fd)
{
    DIR *listing = ::fdopendir(::dup(fd));
    if (!listing)
        return false;
    bool empty = true;
    while (const dirent *entry = ::readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            empty = false;
            break;
        }
    }
    ::closedir(listing);
    return empty;
}

struct Statement
{
    sqlite3_stmt *handle = nullptr;
    ~Statement() { sqlite3_finalize(handle); }
};

std::string textColumn(sqlite3_stmt *row, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(row, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(row, column)))
                : std::string();
}

} // namespace

StoreRestore::StoreRestore(fs::path file, fs::path dataDir)
    : m_file(std::move(file))
    , m_dataDir(withoutTrailingSlash(dataDir))
{
}

StoreRestore::~StoreRestore() = default;

StoreBackup::Result StoreRestore::run()
{
    const bool restored = checkBackup() && checkEntries() && checkDataDirectory() && makeStaging()
        && writeStore() && writeFiles() && moveIntoPlace();
    if (!restored) {
        removeStaging();
        return m_result;
    }
    m_result.ok = true;
    m_result.files = (m_withKey ? 1 : 0) + m_pictures;
    if (m_leftOut > 0)
        m_result.message = std::to_string(m_leftOut)
            + " pictures the server was still writing when the backup was taken were left out";
    if (!m_withStore) {
        m_result.message += std::string(m_result.message.empty() ? "" : "; ")
            + "the key and the pictures are back; the backup holds no database: restore the PostgreSQL "
              "database from its pg_dump";
    }
    return m_result;
}

bool StoreRestore::fail(std::string message)
{
    m_result.message = std::move(message);
    return false;
}

bool StoreRestore::checkBackup()
{
    m_backup = SqliteFile::open(m_file, SQLITE_OPEN_READONLY, m_result.message);
    if (!m_backup)
        return false;
    const auto notABackup = m_file.string() + " is not a backup of a Vakonett server";
    if (!m_backup->hasTable(filesTable))
        return fail(notABackup);
    if (const auto damage = m_backup->damage(); !damage.empty())
        return fail(m_file.string() + " is damaged (" + damage + "); nothing was restored");
    // The files' table as backup writes it, so that rowid is the row's own and the content is a column.
    Statement columns;
    sqlite3_prepare_v2(m_backup->handle(), "SELECT group_concat(name) FROM pragma_table_info(?1)", -1,
        &columns.handle, nullptr);
    sqlite3_bind_text(columns.handle, 1, filesTable, -1, SQLITE_STATIC);
    if (sqlite3_step(columns.handle) != SQLITE_ROW || textColumn(columns.handle, 0) != "path,data")
        return fail(notABackup + " (its table of files is not the one backup writes)");
    m_withStore = m_backup->hasTable("members");
    return true;
}

bool StoreRestore::checkEntries()
{
    const auto refuse = [&](const std::string &why) {
        return fail(m_file.string() + " holds " + why + "; nothing was restored");
    };
    Statement twice;
    sqlite3_prepare_v2(m_backup->handle(),
        "SELECT path FROM backup_files GROUP BY path HAVING count(*) > 1 LIMIT 1", -1, &twice.handle,
        nullptr);
    if (sqlite3_step(twice.handle) == SQLITE_ROW)
        return refuse(BackupEntries::printable(textColumn(twice.handle, 0)) + " more than once");
    Statement rows;
    // typeof() and length() of a blob read no more than its header.
    if (sqlite3_prepare_v2(m_backup->handle(),
            "SELECT path, typeof(path), typeof(data), length(data) FROM backup_files", -1, &rows.handle,
            nullptr)
        != SQLITE_OK)
        return fail(m_file.string() + " cannot be read: " + m_backup->lastError());
    int code = SQLITE_ROW;
    while ((code = sqlite3_step(rows.handle)) == SQLITE_ROW) {
        const auto name = textColumn(rows.handle, 0);
        if (textColumn(rows.handle, 1) != "text")
            return refuse("a file without a name");
        if (textColumn(rows.handle, 2) != "blob")
            return refuse(BackupEntries::printable(name) + " without its content");
        const auto verdict = BackupEntries::judge(name, sqlite3_column_int64(rows.handle, 3));
        switch (verdict.kind) {
        case BackupEntries::Kind::Refused:
            return refuse(verdict.refusal);
        case BackupEntries::Kind::Key:
            m_withKey = true;
            break;
        case BackupEntries::Kind::Picture:
            ++m_pictures;
            break;
        case BackupEntries::Kind::UnfinishedPicture:
            ++m_leftOut;
            break;
        }
    }
    if (code != SQLITE_DONE)
        return fail(m_file.string() + " cannot be read: " + m_backup->lastError());
    return true;
}

bool StoreRestore::checkDataDirectory()
{
    struct stat status
    {
    };
    if (::lstat(m_dataDir.c_str(), &status) != 0) {
        if (errno != ENOENT)
            return fail("cannot look at " + m_dataDir.string() + ": " + reason());
        return true;
    }
    m_dataDirExists = true;
    // The operator's own path may lead through links; nothing inside it is followed.
    m_home = FileHandle(::open(m_dataDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!m_home.isOpen())
        return fail("cannot open the data directory " + m_dataDir.string() + ": " + reason());
    for (const char *name : occupiedBy) {
        if (::fstatat(m_home.fd(), name, &status, AT_SYMLINK_NOFOLLOW) == 0)
            return fail(m_dataDir.string() + " holds " + name
                + " already (a store or a key); restore into an empty data directory");
        if (errno != ENOENT)
            return fail("cannot look at " + (m_dataDir / name).string() + ": " + reason());
    }
    return checkPicturesDirectory();
}

bool StoreRestore::checkPicturesDirectory()
{
    const auto pictures = (m_dataDir / BackupEntries::picturesDirectory).string();
    struct stat status
    {
    };
    if (::fstatat(m_home.fd(), BackupEntries::picturesDirectory, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return true;
        return fail("cannot look at " + pictures + ": " + reason());
    }
    if (S_ISLNK(status.st_mode))
        return fail(pictures + " is a link; a restore writes nothing through it: remove it first");
    if (!S_ISDIR(status.st_mode))
        return fail(pictures + " is not a directory: remove it first");
    const FileHandle directory(::openat(
        m_home.fd(), BackupEntries::picturesDirectory, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!directory.isOpen())
        return fail("cannot open " + pictures + ": " + reason());
    if (!isEmptyDirectory(directory.fd()))
        return fail(pictures + " holds pictures already; restore into an empty data directory");
    m_emptyPicturesMode = status.st_mode & 07777;
    return true;
}

bool StoreRestore::makeStaging()
{
    const auto home = m_dataDirExists ? m_dataDir : parentOf(m_dataDir);
    if (!m_dataDirExists) {
        std::error_code failure;
        fs::create_directories(home, failure);
        if (failure)
            return fail("cannot create " + home.string() + ": " + failure.message());
        m_home = FileHandle(::open(home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!m_home.isOpen())
            return fail("cannot open " + home.string() + ": " + reason());
    }
    // Made 0700 by mkdtemp, so that it is private from its first moment: it becomes the data directory.
    std::string pattern = (home / ".vakonett-restore-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return fail("cannot create a directory in " + home.string() + " to restore into: " + reason());
    m_staging = pattern;
    m_stagingDir = FileHandle(
        ::openat(m_home.fd(), m_staging.filename().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!m_stagingDir.isOpen())
        return fail("cannot open " + m_staging.string() + ": " + reason());
    return true;
}

bool StoreRestore::writeStore()
{
    if (!m_withStore)
        return true;
    const auto name = StoreBackup::storeFile({}).filename();
    FileHandle created(::openat(
        m_stagingDir.fd(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!created.isOpen())
        return fail("cannot create " + (m_staging / name).string() + ": " + reason());
    created.close();
    auto store
        = SqliteFile::open(m_staging / name, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, m_result.message);
    if (!store || !m_backup->copyInto(*store, m_result.message)
        || !store->exec(
            std::string("DROP TABLE ") + filesTable + "; PRAGMA journal_mode = WAL", m_result.message))
        return false;
    if (const auto damage = store->damage(); !damage.empty())
        return fail("the restored store does not pass SQLite's integrity check (" + damage
            + "); nothing was restored");
    return true;
}

bool StoreRestore::writeFiles()
{
    FileHandle pictures;
    if (m_pictures > 0) {
        if (::mkdirat(m_stagingDir.fd(), BackupEntries::picturesDirectory, 0700) != 0)
            return fail("cannot create the pictures' directory in " + m_staging.string() + ": " + reason());
        pictures = FileHandle(::openat(m_stagingDir.fd(), BackupEntries::picturesDirectory,
            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!pictures.isOpen())
            return fail("cannot open the pictures' directory in " + m_staging.string() + ": " + reason());
    }
    Statement rows;
    sqlite3_prepare_v2(
        m_backup->handle(), "SELECT rowid, path, length(data) FROM backup_files", -1, &rows.handle, nullptr);
    while (sqlite3_step(rows.handle) == SQLITE_ROW) {
        const auto row = sqlite3_column_int64(rows.handle, 0);
        const auto name = textColumn(rows.handle, 1);
        const auto size = sqlite3_column_int64(rows.handle, 2);
        // Judged again as it was checked: only what passed is written, and only where it belongs.
        const auto kind = BackupEntries::judge(name, size).kind;
        const bool written = kind == BackupEntries::Kind::Key ? writeEntry(m_stagingDir.fd(), name, row, size)
            : kind == BackupEntries::Kind::Picture
            ? writeEntry(pictures.fd(), name.substr(name.find('/') + 1), row, size)
            : kind == BackupEntries::Kind::UnfinishedPicture;
        if (!written)
            return m_result.message.empty() ? fail("the backup changed while it was restored") : false;
    }
    if ((pictures.isOpen() && ::fsync(pictures.fd()) != 0) || ::fsync(m_stagingDir.fd()) != 0)
        return fail("cannot write " + m_staging.string() + ": " + reason());
    return true;
}

bool StoreRestore::writeEntry(int directory, const std::string &name, std::int64_t row, std::int64_t size)
{
    const auto target = (m_staging / name).string();
    sqlite3_blob *blob = nullptr;
    if (sqlite3_blob_open(m_backup->handle(), "main", filesTable, "data", row, 0, &blob) != SQLITE_OK) {
        sqlite3_blob_close(blob);
        return fail(
            "cannot read " + BackupEntries::printable(name) + " from the backup: " + m_backup->lastError());
    }
    FileHandle out(
        ::openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    bool ok = out.isOpen() && sqlite3_blob_bytes(blob) == size;
    std::vector<char> piece(static_cast<std::size_t>(std::min(size, pieceBytes)));
    for (std::int64_t offset = 0; ok && offset < size; offset += pieceBytes) {
        const auto length = static_cast<int>(std::min(pieceBytes, size - offset));
        ok = sqlite3_blob_read(blob, piece.data(), length, static_cast<int>(offset)) == SQLITE_OK
            && writeAll(out.fd(), piece.data(), static_cast<std::size_t>(length));
    }
    sqlite3_blob_close(blob);
    ok = ok && ::fsync(out.fd()) == 0 && out.close();
    if (!ok)
        return fail("cannot write " + target + ": " + reason());
    return true;
}

bool StoreRestore::moveIntoPlace()
{
    const auto stagingName = m_staging.filename();
    if (!m_dataDirExists) {
        const auto dataName = m_dataDir.filename();
        if (::renameat2(m_home.fd(), stagingName.c_str(), m_home.fd(), dataName.c_str(), RENAME_NOREPLACE)
            != 0)
            return fail("cannot move the restored files to " + m_dataDir.string() + ": " + reason());
        m_staging.clear();
        ::fsync(m_home.fd());
        return true;
    }
    // The store last: a data directory with a store in it is a restored one.
    std::vector<const char *> names;
    if (m_pictures > 0)
        names.push_back(BackupEntries::picturesDirectory);
    if (m_withKey)
        names.push_back(BackupEntries::keyName);
    const auto storeName = StoreBackup::storeFile({}).filename();
    if (m_withStore)
        names.push_back(storeName.c_str());
    std::vector<const char *> moved;
    for (const char *name : names) {
        const bool overEmptyPictures
            = std::strcmp(name, BackupEntries::picturesDirectory) == 0 && m_emptyPicturesMode;
        if (::renameat2(m_stagingDir.fd(), name, m_home.fd(), name, overEmptyPictures ? 0 : RENAME_NOREPLACE)
            != 0) {
            const auto why = reason();
            for (auto undo = moved.rbegin(); undo != moved.rend(); ++undo) {
                ::renameat2(m_home.fd(), *undo, m_stagingDir.fd(), *undo, RENAME_NOREPLACE);
                if (std::strcmp(*undo, BackupEntries::picturesDirectory) == 0 && m_emptyPicturesMode)
                    ::mkdirat(m_home.fd(), *undo, *m_emptyPicturesMode);
            }
            return fail("cannot move " + std::string(name) + " into " + m_dataDir.string() + ": " + why);
        }
        moved.push_back(name);
    }
    ::fsync(m_home.fd());
    m_stagingDir = FileHandle();
    ::unlinkat(m_home.fd(), stagingName.c_str(), AT_REMOVEDIR);
    m_staging.clear();
    return true;
}

void StoreRestore::removeStaging()
{
    m_stagingDir = FileHandle();
    if (m_staging.empty())
        return;
    std::error_code ignored;
    fs::remove_all(m_staging, ignored);
    m_staging.clear();
}

} // namespace vk::server
