// A backup of a server's store in one file, and putting one back: the SQLite store copied live with SQLite's
// online backup, with the key and the pictures of the data directory beside it in the same file.
#pragma once

#include <filesystem>
#include <string>

namespace vk::server {

class StoreBackup final
{
public:
    struct Result
    {
        bool ok = false;
        // What failed, or what the operator should know (a PostgreSQL store is not in the file).
        std::string message;
        int files = 0;
    };

    // Writes the backup of the data directory (and of its SQLite store, when withStore) to file, which
    // must not exist yet. The store may be in use: the copy is one consistent state of it. Only the files a
    // restore takes back go in, none of them through a link.
    [[nodiscard]] static Result make(
        const std::filesystem::path &dataDir, bool withStore, const std::filesystem::path &file);
    // Puts a backup back into a data directory that holds no store, no key and no pictures yet (the server
    // stopped). The whole backup is checked first, and a refused or failed restore leaves the directory as it
    // was.
    [[nodiscard]] static Result restore(
        const std::filesystem::path &file, const std::filesystem::path &dataDir);

    // The SQLite store's file in a data directory.
    [[nodiscard]] static std::filesystem::path storeFile(const std::filesystem::path &dataDir)
    {
        return dataDir / "vakonett.db";
    }
};

} // namespace vk::server
