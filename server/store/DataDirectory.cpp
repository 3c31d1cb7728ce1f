// The server's data directory (database, key, pictures) kept the owner's alone.
#include "server/store/DataDirectory.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace vk::server {

namespace fs = std::filesystem;

namespace {

bool setMode(const fs::path &path, fs::perms mode, std::string &error)
{
    std::error_code failure;
    fs::permissions(path, mode, fs::perm_options::replace, failure);
    if (failure)
        error = "cannot make " + path.string() + " private: " + failure.message();
    return !failure;
}

} // namespace

bool DataDirectory::makePrivate(const fs::path &directory, std::string &error)
{
    try {
        createPrivate(directory);
    } catch (const fs::filesystem_error &failure) {
        error = "cannot create " + directory.string() + ": " + failure.code().message();
        return false;
    }
    if (!setMode(directory, directoryMode, error))
        return false;
    std::error_code failure;
    for (fs::recursive_directory_iterator entry(directory, failure), end; !failure && entry != end;
         entry.increment(failure)) {
        const auto status = entry->symlink_status(failure);
        if (failure)
            break;
        if (fs::is_directory(status) && !setMode(entry->path(), directoryMode, error))
            return false;
        if (fs::is_regular_file(status) && !setMode(entry->path(), fileMode, error))
            return false;
    }
    if (failure) {
        error = "cannot look through " + directory.string() + ": " + failure.message();
        return false;
    }
    return true;
}

void DataDirectory::createPrivate(const fs::path &directory)
{
    if (fs::is_directory(directory))
        return;
    if (const auto parent = directory.parent_path(); !parent.empty())
        fs::create_directories(parent);
    // Made with the owner's bits alone, so it is private from its first moment.
    if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST)
        throw fs::filesystem_error(
            "cannot create directory", directory, std::error_code(errno, std::generic_category()));
}

} // namespace vk::server
