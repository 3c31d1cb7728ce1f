// Kept pictures: JPEG files named by their UUID in the data directory, and their records.
#pragma once

#include "server/store/PictureInfo.h"

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vk::server {

class Database;
class UserListCache;

class PictureStore final
{
public:
    PictureStore(Database &database, UserListCache &userList, std::filesystem::path directory);

    enum class SaveResult { Saved, NoSuchMember, TakenId };
    // Keeps jpeg (already checked) under id, a UUID. A gallery picture takes the slot tag and replaces the
    // picture there; a profile picture becomes the member's. Store failures throw and keep nothing.
    SaveResult save(const std::string &id, std::optional<std::int64_t> memberId, PictureKind kind, int tag,
        const std::string &jpeg);
    [[nodiscard]] std::optional<PictureInfo> find(const std::string &id);
    [[nodiscard]] std::optional<std::string> content(const std::string &id);
    // Removes the picture (and unsets it as a profile picture); false when there was none.
    bool remove(const std::string &id);

    [[nodiscard]] std::vector<PictureInfo> gallery(std::int64_t memberId);
    // Every member's gallery picture ids in slot order, for the user list.
    [[nodiscard]] std::unordered_map<std::int64_t, std::vector<std::string>> allGalleries();

private:
    [[nodiscard]] std::filesystem::path fileOf(const std::string &id) const;

    Database &m_database;
    UserListCache &m_userList;
    std::filesystem::path m_directory;
};

} // namespace vk::server
