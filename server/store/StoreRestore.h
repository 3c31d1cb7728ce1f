// Putting a backup back: all of it checked before anything is written, then moved into place whole.
#pragma once

#include "server/store/FileHandle.h"
#include "server/store/StoreBackup.h"

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace vk::server {

class SqliteFile;

// Written aside (in the data directory, or beside it when it does not exist yet) and moved in only when all
// of it is there, so that a refused or failed restore leaves the data directory as it was.
class StoreRestore final
{
public:
    StoreRestore(std::filesystem::path file, std::filesystem::path dataDir);
    ~StoreRestore();

    [[nodiscard]] StoreBackup::Result run();

private:
    bool checkBackup();
    bool checkEntries();
    bool checkDataDirectory();
    bool checkPicturesDirectory();
    bool makeStaging();
    bool writeStore();
    bool writeFiles();
    bool writeEntry(int directory, const std::string &name, std::int64_t row, std::int64_t size);
    bool moveIntoPlace();
    void removeStaging();
    bool fail(std::string message);

    std::filesystem::path m_file;
    std::filesystem::path m_dataDir;
    std::unique_ptr<SqliteFile> m_backup;
    bool m_withStore = false;
    bool m_withKey = false;
    int m_pictures = 0;
    int m_leftOut = 0;
    bool m_dataDirExists = false;
    // The mode of the empty pictures directory the data directory has already, to make it again should the
    // restored one have to be moved back out.
    std::optional<mode_t> m_emptyPicturesMode;
    // The data directory when it exists, else its parent: where the staging directory is made.
    FileHandle m_home;
    std::filesystem::path m_staging;
    FileHandle m_stagingDir;
    StoreBackup::Result m_result;
};

} // namespace vk::server
