// Kept pictures: JPEG files named by their UUID in the data directory, and their records.
#include "server/store/PictureStore.h"

#include "server/common/Crypto.h"
#include "server/common/Timestamps.h"
#include "server/store/DataDirectory.h"
#include "server/store/Database.h"
#include "server/store/DatabaseError.h"
#include "server/store/MemberStore.h"
#include "server/store/UserListCache.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <system_error>

namespace vk::server {

namespace {

const char *kindName(PictureKind kind)
{
    switch (kind) {
    case PictureKind::Profile:
        return "profile";
    case PictureKind::Gallery:
        return "gallery";
    case PictureKind::Campaign:
        return "campaign";
    }
    return "gallery";
}

PictureKind kindFromName(const std::string &name)
{
    if (name == "profile")
        return PictureKind::Profile;
    if (name == "campaign")
        return PictureKind::Campaign;
    return PictureKind::Gallery;
}

const std::string pictureColumns = "id, member_id, kind, tag, caption, etag, modified_at";

PictureInfo readPicture(const Statement &row)
{
    PictureInfo picture;
    picture.id = row.text(0);
    if (!row.isNull(1))
        picture.memberId = row.integer(1);
    picture.kind = kindFromName(row.text(2));
    picture.tag = static_cast<int>(row.integer(3));
    picture.caption = row.text(4);
    picture.etag = row.text(5);
    picture.modifiedAt = row.integer(6);
    return picture;
}

void writeFileDurably(const std::filesystem::path &path, const std::string &bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw DatabaseError("cannot write " + path.string());
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    const bool ok = done == bytes.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok)
        throw DatabaseError("cannot write " + path.string());
}

std::string lowerCase(std::string text)
{
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

PictureStore::PictureStore(Database &database, UserListCache &userList, std::filesystem::path directory)
    : m_database(database)
    , m_userList(userList)
    , m_directory(std::move(directory))
{
    DataDirectory::createPrivate(m_directory);
}

PictureStore::SaveResult PictureStore::save(const std::string &givenId, std::optional<std::int64_t> memberId,
    PictureKind kind, int tag, const std::string &jpeg)
{
    const std::string id = lowerCase(givenId);
    const auto partial = fileOf(id).string() + ".new";
    writeFileDurably(partial, jpeg);
    std::vector<std::string> replaced;
    try {
        const auto result = m_database.write([&] {
            if (memberId && !MemberStore::exists(m_database, *memberId))
                return SaveResult::NoSuchMember;
            if (const auto existing = find(id); existing && existing->memberId != memberId)
                return SaveResult::TakenId;
            if (kind == PictureKind::Gallery) {
                auto sameSlot = m_database.prepare("SELECT id FROM pictures WHERE member_id = ?1 AND kind = "
                                                   "'gallery' AND tag = ?2 AND id <> ?3");
                sameSlot.bind(memberId, tag, id);
                while (sameSlot.step())
                    replaced.push_back(sameSlot.text(0));
                for (const auto &old : replaced)
                    m_database.prepare("DELETE FROM pictures WHERE id = ?1").bind(old).run();
            }
            m_database
                .prepare("INSERT INTO pictures (id, member_id, kind, tag, etag, size, modified_at) "
                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT (id) DO UPDATE SET kind = "
                         "excluded.kind, "
                         "tag = excluded.tag, etag = excluded.etag, size = excluded.size, modified_at = "
                         "excluded.modified_at")
                .bind(id, memberId, kindName(kind), tag,
                    "\"" + Crypto::fingerprint(jpeg).substr(0, 32) + "\"",
                    static_cast<std::int64_t>(jpeg.size()), Timestamps::now())
                .run();
            if (kind == PictureKind::Profile && memberId)
                m_database.prepare("UPDATE members SET profile_picture = ?2 WHERE id = ?1")
                    .bind(*memberId, id)
                    .run();
            std::filesystem::rename(partial, fileOf(id));
            m_userList.invalidate();
            return SaveResult::Saved;
        });
        if (result != SaveResult::Saved) {
            std::filesystem::remove(partial);
            return result;
        }
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        throw;
    }
    for (const auto &old : replaced) {
        std::error_code ignored;
        std::filesystem::remove(fileOf(old), ignored);
    }
    return SaveResult::Saved;
}

std::optional<PictureInfo> PictureStore::find(const std::string &id)
{
    return m_database.read([&]() -> std::optional<PictureInfo> {
        auto row = m_database.prepare("SELECT " + pictureColumns + " FROM pictures WHERE id = ?1");
        row.bind(lowerCase(id));
        if (!row.step())
            return std::nullopt;
        return readPicture(row);
    });
}

std::optional<std::string> PictureStore::content(const std::string &id)
{
    std::ifstream in(fileOf(lowerCase(id)), std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool PictureStore::remove(const std::string &givenId)
{
    const std::string id = lowerCase(givenId);
    const bool removed = m_database.write([&] {
        m_database.prepare("UPDATE members SET profile_picture = NULL WHERE profile_picture = ?1")
            .bind(id)
            .run();
        m_database.prepare("DELETE FROM pictures WHERE id = ?1").bind(id).run();
        m_userList.invalidate();
        return m_database.changes() > 0;
    });
    if (removed) {
        std::error_code ignored;
        std::filesystem::remove(fileOf(id), ignored);
    }
    return removed;
}

std::vector<PictureInfo> PictureStore::gallery(std::int64_t memberId)
{
    std::vector<PictureInfo> pictures;
    m_database.read([&] {
        auto row = m_database.prepare("SELECT " + pictureColumns
            + " FROM pictures WHERE member_id = ?1 AND kind = 'gallery' ORDER BY tag, modified_at");
        row.bind(memberId);
        while (row.step())
            pictures.push_back(readPicture(row));
    });
    return pictures;
}

std::unordered_map<std::int64_t, std::vector<std::string>> PictureStore::allGalleries()
{
    std::unordered_map<std::int64_t, std::vector<std::string>> galleries;
    m_database.read([&] {
        auto row = m_database.prepare("SELECT member_id, id FROM pictures WHERE kind = 'gallery' AND "
                                      "member_id IS NOT NULL ORDER BY member_id, tag");
        while (row.step())
            galleries[row.integer(0)].push_back(row.text(1));
    });
    return galleries;
}

std::filesystem::path PictureStore::fileOf(const std::string &id) const
{
    // Only a UUID ever names a file, so no input can lead outside the picture directory.
    if (!Crypto::isUuid(id))
        throw DatabaseError("a picture file was asked for by a name that is not a UUID");
    return m_directory / (id + ".jpg");
}

} // namespace vk::server
