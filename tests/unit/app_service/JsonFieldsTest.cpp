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

// Numbers beyond the range of the field's type, as a hostile or broken answer may send them.
TEST(JsonFields, NumbersOutOfRange)
{
    const struct
    {
        const char *json;
        int integer;
        const char *text;
    } rows[] = {
        { "1e300", 2147483647, "1e+300" },
        { "-1e300", -2147483647 - 1, "-1e+300" },
        { "2147483648", 2147483647, "2147483648" },
        { "-2.9", -2, "-2.9" },
        { "9223372036854775808", 2147483647, "9.22337e+18" },
        { "-9223372036854775808", -2147483647 - 1, "-9223372036854775808" },
        { "\"99999999999\"", 0, "99999999999" },
    };
    for (const auto &row : rows) {
        const QJsonValue value = QJsonDocument::fromJson(QByteArray("{\"v\":") + row.json + "}")
                                     .object()
                                     .value(QLatin1String("v"));
        EXPECT_EQ(json::integer(value), row.integer) << row.json;
        EXPECT_EQ(json::text(value), QString::fromLatin1(row.text)) << row.json;
    }
}
