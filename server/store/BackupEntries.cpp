// The names a backup may hold beside the store, and how large each may be: everything else is refused.
#include "server/store/BackupEntries.h"

#include <cstdio>

namespace vk::server {

namespace {

// Pictures are named by their id as the picture store writes it: a UUID in lower case.
bool isLowerUuid(std::string_view text)
{
    if (text.size() != 36)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

bool leadsOut(std::string_view name)
{
    for (std::size_t start = 0; start <= name.size();) {
        const auto end = std::min(name.find('/', start), name.size());
        if (name.substr(start, end - start) == "..")
            return true;
        start = end + 1;
    }
    return false;
}

std::string sizeText(std::int64_t bytes)
{
    return std::to_string(bytes) + " bytes";
}

} // namespace

BackupEntries::Verdict BackupEntries::judge(std::string_view name, std::int64_t size)
{
    const auto refused = [&](std::string why) {
        return Verdict { Kind::Refused, printable(name) + ": " + why };
    };
    if (name.starts_with('/'))
        return refused("an absolute path");
    if (leadsOut(name))
        return refused("a path that leads out of the data directory");
    if (name == keyName) {
        if (size != keyBytes)
            return refused("a key of " + sizeText(size) + "; a key is " + sizeText(keyBytes));
        return { Kind::Key, {} };
    }
    const std::string_view prefix = "images/";
    if (name.starts_with(prefix) && name.size() >= prefix.size() + 36
        && isLowerUuid(name.substr(prefix.size(), 36))) {
        const auto suffix = name.substr(prefix.size() + 36);
        // A picture the server was writing when the backup was taken (a backup of an earlier version held
        // them): never served, so it is left out.
        if (suffix == ".jpg.new")
            return { Kind::UnfinishedPicture, {} };
        if (suffix == ".jpg") {
            if (size > maxPictureBytes)
                return refused("a picture of " + sizeText(size) + ", more than the "
                    + sizeText(maxPictureBytes) + " a picture may have");
            return { Kind::Picture, {} };
        }
    }
    return refused("not a file the server keeps (a backup holds secret.key and images/UUID.jpg)");
}

std::string BackupEntries::printable(std::string_view name)
{
    std::string text;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && c != '\\') {
            text += c;
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            text += escaped;
        }
    }
    return text;
}

} // namespace vk::server
