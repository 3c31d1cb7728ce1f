// Lenient reading of answer fields.
#include "app/service/JsonFields.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace vk;

TEST(JsonFields, NumbersTextsAndNulls)
{
    const QJsonObject o = QJsonDocument::fromJson(
        R"({"n": 19, "t": "19", "f": "59.9", "junk": "abc", "null": null, "yes": "true", "one": 1, "zero": "0", "b": false})")
                              .object();
    EXPECT_EQ(json::integer(o["n"]), 19);
    EXPECT_EQ(json::integer(o["t"]), 19);
    EXPECT_EQ(json::integer(o["junk"]), 0);
    EXPECT_EQ(json::integer(o["missing"]), 0);
    EXPECT_DOUBLE_EQ(json::number(o["f"]), 59.9);
    EXPECT_EQ(json::text(o["n"]), QStringLiteral("19"));
    EXPECT_TRUE(json::text(o["null"]).isNull());
    EXPECT_FALSE(json::present(o["null"]));
    EXPECT_FALSE(json::present(o["missing"]));
    EXPECT_TRUE(json::truth(o["yes"]));
    EXPECT_TRUE(json::truth(o["one"]));
    EXPECT_FALSE(json::truth(o["zero"]));
    EXPECT_FALSE(json::truth(o["b"]));
}
