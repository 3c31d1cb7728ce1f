// Decoding the user list: what each key's value becomes, whatever type it comes in, and what voids the list.
#include "app/matching/UserList.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>
#include <vector>

using namespace vk;

namespace {

QByteArray listOf(const QByteArray &users)
{
    return "{\"users\":[" + users + "]}";
}

// The same bytes behind a byte-order mark go the lenient way (simdjson refuses the mark, Qt skips it): both
// ways must give the same records.
QList<VSUser> decodedBothWays(const QByteArray &body)
{
    const QList<VSUser> fast = UserList::decode(body);
    EXPECT_EQ(UserList::decode("\xEF\xBB\xBF" + body), fast) << body.constData();
    return fast;
}

} // namespace

TEST(UserList, EveryKeyFillsItsField)
{
    const auto users = decodedBothWays(listOf(
        R"({"randId":"r1","userId":"7","userName":"kari","displayName":"Kari Ø","age":18,"sex":"jente",)"
        R"("infoText":"Hei \"du\"\n😊","profilePic":"http://bilder/7.jpg","lat":59.9139,"lon":10.7522,)"
        R"("school":"Ås vgs","vakoKull":"Vako 2027","deviceToken":"ab12","pictures":"a.jpg,b.jpg","extra":[1]})"));
    ASSERT_EQ(users.size(), 1);
    const VSUser &u = users[0];
    EXPECT_EQ(u.randId, QStringLiteral("r1"));
    EXPECT_EQ(u.userID, QStringLiteral("7"));
    EXPECT_EQ(u.userName, QStringLiteral("kari"));
    EXPECT_EQ(u.displayName, QStringLiteral("Kari Ø"));
    EXPECT_EQ(u.age, 18);
    EXPECT_EQ(u.sex, QStringLiteral("jente"));
    EXPECT_EQ(u.infoText, QStringLiteral("Hei \"du\"\n😊"));
    EXPECT_EQ(u.profilePic, QStringLiteral("http://bilder/7.jpg"));
    EXPECT_EQ(u.lat, double(59.9139F)); // a 32-bit float, as the phone keeps it
    EXPECT_EQ(u.lon, double(10.7522F));
    EXPECT_EQ(u.school, QStringLiteral("Ås vgs"));
    EXPECT_EQ(u.vakoKull, QStringLiteral("Vako 2027"));
    EXPECT_EQ(u.deviceToken, QStringLiteral("ab12"));
    EXPECT_EQ(u.pictures, QStringLiteral("a.jpg,b.jpg"));
}

TEST(UserList, ValuesOfAnyTypeAreReadLeniently)
{
    struct Case
    {
        const char *user;
        QString text; // userId
        int age;
        double lat;
    };
    const Case cases[] = {
        { R"({"userId":7,"age":"18","lat":"59.5"})", "7", 18, 59.5 },
        { R"({"userId":7.5,"age":18.9,"lat":-3})", "7.5", 18, -3 },
        { R"({"userId":1e20,"age":"18 år","lat":"59.5 grader"})", "1e+20", 18, 59.5 },
        { R"({"userId":-0,"age":" -4","lat":".5"})", "0", -4, 0.5 },
        { R"({"userId":9007199254740993,"age":1e12,"lat":1e300})", "9007199254740992", 2147483647,
            std::numeric_limits<double>::infinity() },
        { R"({"userId":18446744073709551615,"age":-1e12,"lat":true})", "1.84467e+19", -2147483647 - 1, 1 },
        { R"({"userId":true,"age":true,"lat":false})", "1", 1, 0 },
        { R"({"userId":false,"age":"tjue","lat":"nord"})", "0", 0, 0 },
        { R"({"userId":null,"age":null,"lat":null})", QString(), 0, 0 },
        { R"({"userId":{"id":7},"age":[18],"lat":{}})", QString(), 0, 0 },
        { R"({"userId":"7","userId":"8","age":1,"age":2})", "8", 2, 0 }, // the last of a repeated key
        { R"({})", QString(), 0, 0 },
    };
    for (const Case &c : cases) {
        const auto users = decodedBothWays(listOf(c.user));
        ASSERT_EQ(users.size(), 1) << c.user;
        EXPECT_EQ(users[0].userID, c.text) << c.user;
        EXPECT_EQ(users[0].userID.isNull(), c.text.isNull()) << c.user;
        EXPECT_EQ(users[0].age, c.age) << c.user;
        EXPECT_EQ(users[0].lat, c.lat) << c.user;
    }
}

TEST(UserList, EveryElementIsARecordInOrder)
{
    const auto users = decodedBothWays(
        listOf(R"({"userId":"1","sex":"gutt"},7,null,"x",[],{"userId":"2","sex":"gutt"},{"userId":"3"})"));
    ASSERT_EQ(users.size(), 7);
    EXPECT_EQ(users[0].userID, QStringLiteral("1"));
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(users[i], VSUser {}) << i;
    EXPECT_EQ(users[5].userID, QStringLiteral("2"));
    EXPECT_EQ(users[5].sex, users[0].sex);
    EXPECT_EQ(users[6].userID, QStringLiteral("3"));
}

TEST(UserList, WhatTheParsersDisagreeOnIsReadAsQtReadsIt)
{
    // simdjson refuses these; the list reads them as it always has.
    const auto users = UserList::decode(
        listOf("{\"userId\":\"a\x01"
               "b\",\"age\":1.,\"lat\":123456789012345678901234,\"displayName\":\"\\ud800\"}"));
    ASSERT_EQ(users.size(), 1);
    EXPECT_EQ(users[0].userID,
        QStringLiteral("a\x01"
                       "b"));
    EXPECT_EQ(users[0].age, 1);
    EXPECT_EQ(users[0].lat, double(float(1.2345678901234568e23)));
    EXPECT_EQ(users[0].displayName, QString(QChar(0xD800)));
}

TEST(UserList, AnUnreadableAnswerIsAnEmptyList)
{
    const QByteArray answers[] = {
        "",
        "users",
        "[{\"userId\":\"1\"}]",
        "{\"users\":{\"userId\":\"1\"}}",
        "{\"users\":null}",
        "{\"brukere\":[{\"userId\":\"1\"}]}",
        "{\"users\":[{\"userId\":\"1\"}]} x",
        "{\"users\":[{\"userId\":\"1\",}]}",
        "{\"users\":[{\"userId\":\"\xFF\"}]}",
        "{\"users\":[{\"userId\":01}]}",
        "{\"users\":[{\"userId\":\"1\"}]", // cut short
        QByteArray(2000, '[') + QByteArray(2000, ']'),
    };
    for (const QByteArray &answer : answers)
        EXPECT_TRUE(UserList::decode(answer).isEmpty()) << answer.left(80).constData();
    // The last "users" key counts.
    EXPECT_EQ(UserList::decode(R"({"users":[{}],"users":[{},{}]})").size(), 2);
    EXPECT_TRUE(UserList::decode(R"({"users":[{}],"users":7})").isEmpty());
}

TEST(UserList, KeptBuffersServeTheNextList)
{
    const auto buffers = UserList::makeBuffers();
    const QByteArray big = listOf(R"({"userId":"1"},{"userId":"2"},{"userId":"3"})");
    const QByteArray small = listOf(R"({"userId":"9"})");
    EXPECT_EQ(UserList::decode(big, *buffers).size(), 3);
    const auto again = UserList::decode(small, *buffers);
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again[0].userID, QStringLiteral("9"));
}

// A new list can arrive while the last one is still being decoded on a worker thread: both decodes hold the
// same kept buffers, and each must still give its own list.
TEST(UserList, DecodesOnSeveralThreadsAtOnceEachGiveTheirOwnList)
{
    const auto buffers = UserList::makeBuffers();
    std::vector<std::thread> workers;
    std::vector<int> wrong(4, 0);
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&, w] {
            QByteArray users;
            for (int i = 0; i <= w; ++i)
                users += (i ? "," : "") + QByteArray(R"({"userId":")") + QByteArray::number(w) + "\"}";
            for (int round = 0; round < 50; ++round) {
                const QList<VSUser> list = UserList::decode(listOf(users), *buffers);
                if (list.size() != w + 1 || list.last().userID != QString::number(w))
                    ++wrong[std::size_t(w)];
            }
        });
    }
    for (std::thread &worker : workers)
        worker.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}
