// Archives of record lists: a self-describing CBOR encoding with the keys and value types the store uses.
#pragma once

#include "app/model/Records.h"

#include <QByteArray>

namespace vk {

class RecordArchive final
{
public:
    [[nodiscard]] static QByteArray encode(const QList<MyUser> &list);
    [[nodiscard]] static QByteArray encode(const QList<MyMatch> &list);
    [[nodiscard]] static QByteArray encode(const QList<GalleryImage> &list);
    [[nodiscard]] static QByteArray encode(const QList<ViewedUser> &list);

    // An archive that cannot be decoded, or holds no list, gives an empty list.
    [[nodiscard]] static QList<MyUser> decodeUsers(const QByteArray &archive);
    [[nodiscard]] static QList<MyMatch> decodeMatches(const QByteArray &archive);
    [[nodiscard]] static QList<GalleryImage> decodeGallery(const QByteArray &archive);
    [[nodiscard]] static QList<ViewedUser> decodeViewedUsers(const QByteArray &archive);
};

} // namespace vk
