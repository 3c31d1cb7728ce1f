// The server's data directory (database, key, pictures) kept the owner's alone.
#pragma once

#include <filesystem>
#include <string>

namespace vk::server {

class DataDirectory final
{
public:
    static constexpr auto directoryMode = std::filesystem::perms::owner_all; // 0700
    static constexpr auto fileMode = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

    // Creates the directory where missing, then makes it and everything in it the owner's alone: 0700 for
    // directories, 0600 for files, also where an earlier version left them readable to others. Symbolic
    // links are left as they are. False with error when any of it fails.
    [[nodiscard]] static bool makePrivate(const std::filesystem::path &directory, std::string &error);

    // Creates a directory (and its parents) for the server's own files with directoryMode; one that exists
    // is left as it is. Throws std::filesystem::filesystem_error when it cannot.
    static void createPrivate(const std::filesystem::path &directory);
};

} // namespace vk::server
