// Building request addresses: placeholder filling and ISO-8859-1 percent-encoding.
#include "app/service/Endpoint.h"
#include "app/service/PercentEncoding.h"

#include <gtest/gtest.h>

using namespace vk;

TEST(PercentEncoding, EncodesValuesAsLatin1Bytes)
{
    const struct
    {
        QString value;
        QString encoded;
    } cases[] = {
        { QStringLiteral("Ås & Ski"), QStringLiteral("%C5s%20%26%20Ski") },
        { QStringLiteral("a-b_c.d~e"), QStringLiteral("a-b_c.d~e") },
        { QStringLiteral("kari@example.no"), QStringLiteral("kari%40example.no") },
        { QStringLiteral("x+y/z=?"), QStringLiteral("x%2By%2Fz%3D%3F") },
        { QStringLiteral("Østfold"), QStringLiteral("%D8stfold") },
        // No ISO-8859-1 form: one "?" per character (an emoji is two UTF-16 units), never a crash.
        { QStringLiteral("hei 😀!"), QStringLiteral("hei%20%3F%21") },
        { QStringLiteral("€"), QStringLiteral("%3F") },
    };
    for (const auto &c : cases)
        EXPECT_EQ(PercentEncoding::encodeLatin1(c.value), c.encoded) << c.value.toStdString();
}

TEST(PercentEncoding, DecodesLatin1EscapesAndKeepsTheRest)
{
    EXPECT_EQ(PercentEncoding::decodeLatin1(QStringLiteral("%D8stfold")), QStringLiteral("Østfold"));
    EXPECT_EQ(PercentEncoding::decodeLatin1(QStringLiteral("100%")), QStringLiteral("100%"));
    EXPECT_EQ(PercentEncoding::decodeLatin1(QStringLiteral("%zz%4")), QStringLiteral("%zz%4"));
    EXPECT_EQ(PercentEncoding::decodeLatin1(QStringLiteral("%e6%E6")), QStringLiteral("ææ"));
}

TEST(Endpoints, FillsPlaceholdersInOrder)
{
    const QString base = QStringLiteral("http://service.example");
    EXPECT_EQ(Endpoints::url(base, Endpoint::UpdateLocation, { QStringLiteral("42"), 59.9, 10.75 }),
        QStringLiteral(
            "http://service.example/php/updateLocation.php?userid=42&lat=59.900000&lon=10.750000"));
    EXPECT_EQ(Endpoints::url(base, Endpoint::UploadPhoto, { 3 }),
        QStringLiteral("http://service.example/php/uploadPhoto.php?tag=3"));
    EXPECT_EQ(
        Endpoints::url(base, Endpoint::Login, { QStringLiteral("kari@vako.no"), QStringLiteral("Ås & Ski") }),
        QStringLiteral(
            "http://service.example/php/tarvik_login.php?email=kari%40vako.no&password=%C5s%20%26%20Ski"));
    EXPECT_EQ(Endpoints::url(base, Endpoint::SendPush,
                  { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d") }),
        QStringLiteral(
            "http://service.example/php/sendPush.php?fromuser=a&touser=b&title=c&msg=d&pushMode=debug"));
    // Missing values fill as empty text rather than reading past the list.
    EXPECT_EQ(Endpoints::url(base, Endpoint::AddLike, { QStringLiteral("1") }),
        QStringLiteral("http://service.example/php/addLike.php?fromid=1&toid="));
}

TEST(Endpoints, CatalogueKnowsMethodsSynchronousCallsAndTimeouts)
{
    EXPECT_STREQ(Endpoints::entry(Endpoint::SendMessage).method, "POST");
    EXPECT_TRUE(Endpoints::entry(Endpoint::GetToken).synchronous);
    EXPECT_TRUE(Endpoints::entry(Endpoint::EvalLogin).synchronous);
    EXPECT_TRUE(Endpoints::entry(Endpoint::GetRecruitments).synchronous);
    EXPECT_FALSE(Endpoints::entry(Endpoint::Login).synchronous);
    EXPECT_EQ(Endpoints::entry(Endpoint::Recruitment1).timeout, 120);
    EXPECT_EQ(Endpoints::entry(Endpoint::Login).timeout, 10);
    EXPECT_EQ(Endpoints::path(Endpoint::Login), QStringLiteral("/php/tarvik_login.php"));
}
