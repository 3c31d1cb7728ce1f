// Archives of record lists: round trips, empty lists and damaged archives.
#include "app/model/RecordArchive.h"
#include "app/model/Persistence.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <gtest/gtest.h>

using namespace vk;

TEST(RecordArchive, EveryRecordListRoundTrips)
{
    MyUser user { QStringLiteral("17"), QStringLiteral("kari@vako.no"), QStringLiteral("Kari"), 19,
        QStringLiteral("jente"), QStringLiteral("Hei på deg 😀"), QStringLiteral("http://x/p.jpg"), 59.91,
        10.75, QString(), QStringLiteral("Ås vgs"), QStringLiteral("Vako 2027"), true, QString(),
        QStringLiteral("+4791234567") };
    const QList<MyUser> users { user, MyUser() };
    EXPECT_EQ(RecordArchive::decodeUsers(RecordArchive::encode(users)), users);

    const QList<MyMatch> matches { { QStringLiteral("m1"), QStringLiteral("1"), QStringLiteral("2"),
        QStringLiteral("2"), QStringLiteral("Ola"), QString(), 12, 3 } };
    EXPECT_EQ(RecordArchive::decodeMatches(RecordArchive::encode(matches)), matches);

    const QList<GalleryImage> gallery { { QStringLiteral("id"), QStringLiteral("http://x/i.jpg"), QString(),
        QString(), 2 } };
    EXPECT_EQ(RecordArchive::decodeGallery(RecordArchive::encode(gallery)), gallery);

    const QList<ViewedUser> viewed { { QStringLiteral("5"), QStringLiteral("like") },
        { QStringLiteral("6"), QStringLiteral("dislike") } };
    EXPECT_EQ(RecordArchive::decodeViewedUsers(RecordArchive::encode(viewed)), viewed);
}

TEST(RecordArchive, EmptyAndUndecodableArchivesRestoreToEmptyLists)
{
    EXPECT_TRUE(RecordArchive::decodeMatches(RecordArchive::encode(QList<MyMatch>())).isEmpty());
    EXPECT_TRUE(RecordArchive::decodeUsers(QByteArray()).isEmpty());
    EXPECT_TRUE(RecordArchive::decodeUsers(QByteArrayLiteral("\xff\x00garbage")).isEmpty());
    // A list of something other than records is not an archive of records.
    QCborArray notRecords { 1, 2 };
    EXPECT_TRUE(RecordArchive::decodeGallery(QCborValue(notRecords).toCbor()).isEmpty());
}

TEST(RecordArchive, KeysHaveTheStoredTypes)
{
    const QCborValue archive = QCborValue::fromCbor(RecordArchive::encode(QList<MyUser> { MyUser() }));
    const QCborMap record = archive.toArray().at(0).toMap();
    EXPECT_TRUE(record.value(QStringLiteral("userID")).isNull());
    EXPECT_TRUE(record.value(QStringLiteral("age")).isInteger());
    EXPECT_TRUE(record.value(QStringLiteral("lat")).isDouble());
    EXPECT_TRUE(record.value(QStringLiteral("hasProfile")).isBool());
    EXPECT_EQ(record.keys().size(), 15);
}

TEST(SchoolLists, SplitAtEverySemicolon)
{
    EXPECT_EQ(Persistence::splitList(QStringLiteral("Velg skole")), QStringList({ "Velg skole" }));
    EXPECT_EQ(Persistence::splitList(QStringLiteral("Velg skole;Ås vgs;Ski vgs")),
        QStringList({ "Velg skole", "Ås vgs", "Ski vgs" }));
    EXPECT_TRUE(Persistence::splitList(std::nullopt).isEmpty());
}
