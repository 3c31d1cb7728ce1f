// The names a backup may hold beside the store, and how large each may be: everything else is refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vk::server {

class BackupEntries final
{
public:
    enum class Kind { Key, Picture, UnfinishedPicture, Refused };
    struct Verdict
    {
        Kind kind = Kind::Refused;
        // Why the entry is refused, for the operator.
        std::string refusal;
    };

    static constexpr const char *keyName = "secret.key";
    static constexpr const char *picturesDirectory = "images";
    static constexpr std::int64_t keyBytes = 32;
    // Far above any picture the server keeps (uploads are capped lower and encoded afresh).
    static constexpr std::int64_t maxPictureBytes = 64 * 1024 * 1024;

    // The entry's name as the backup spells it (relative, '/' between parts) and its size in bytes.
    [[nodiscard]] static Verdict judge(std::string_view name, std::int64_t size);
    // The name with every byte outside printable ASCII written as \xNN, fit for a message.
    [[nodiscard]] static std::string printable(std::string_view name);
};

} // namespace vk::server
