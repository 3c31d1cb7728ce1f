// What the store writer writes in round N, and how to read N back from each list.
#pragma once

#include "app/model/Records.h"

#include <QList>

namespace vk::storeRound {

// A few fixed records around the one that carries the round, so each archive has some body.
template<class Record> QList<Record> around(Record carrier)
{
    QList<Record> list;
    for (int i = 0; i < 8; ++i) {
        Record filler;
        if constexpr (std::is_same_v<Record, ViewedUser>)
            filler.userID = QStringLiteral("fast-%1").arg(i);
        else if constexpr (std::is_same_v<Record, MyMatch>)
            filler.matchID = QStringLiteral("fast-%1").arg(i);
        else
            filler.imageID = QStringLiteral("fast-%1").arg(i);
        list << filler;
    }
    list.insert(4, carrier);
    return list;
}

inline QList<ViewedUser> likes(qint64 round)
{
    return around(ViewedUser { QString::number(round), QStringLiteral("like") });
}
inline QList<ViewedUser> dislikes(qint64 round)
{
    return around(ViewedUser { QString::number(round), QStringLiteral("dislike") });
}
inline QList<MyMatch> matches(qint64 round)
{
    MyMatch match;
    match.matchID = QString::number(round);
    match.displayName = QStringLiteral("Åse Øye");
    match.counter = int(round % 1000);
    return around(match);
}
inline QList<GalleryImage> gallery(qint64 round)
{
    GalleryImage image;
    image.imageID = QString::number(round);
    image.caption = QStringLiteral("Vakotreff");
    image.myTag = 1;
    return around(image);
}

// The round a restored list was written in, or -1 when it is not a list the writer wrote whole.
template<class Record> qint64 roundOf(const QList<Record> &list, QList<Record> (*written)(qint64))
{
    if (list.isEmpty())
        return 0; // never written yet
    const Record &carrier = list.value(4);
    QString id;
    if constexpr (std::is_same_v<Record, ViewedUser>)
        id = carrier.userID;
    else if constexpr (std::is_same_v<Record, MyMatch>)
        id = carrier.matchID;
    else
        id = carrier.imageID;
    bool ok = false;
    const qint64 round = id.toLongLong(&ok);
    return ok && list == written(round) ? round : -1;
}

} // namespace vk::storeRound
