// The full user list of the match service, decoded into user records (safe off the main thread).
#pragma once

#include "app/model/Records.h"

#include <QByteArray>
#include <QList>

#include <memory>

namespace vk {

class UserList final
{
public:
    // The parser's working memory, kept from one list to the next: the hourly list is as large as the last
    // one, and fresh memory for it (pages the system must first hand over) costs more than the parsing.
    // One decoding at a time uses it; a second one meanwhile makes its own.
    class Buffers;
    [[nodiscard]] static std::shared_ptr<Buffers> makeBuffers();

    // The records of the "users" array in order; anything undecodable gives an empty list.
    [[nodiscard]] static QList<VSUser> decode(const QByteArray &body);
    [[nodiscard]] static QList<VSUser> decode(const QByteArray &body, Buffers &buffers);
    // The records of a candidate page's "candidates" array: the same objects as the list's.
    [[nodiscard]] static QList<VSUser> decodeCandidates(const QByteArray &body);
};

} // namespace vk
