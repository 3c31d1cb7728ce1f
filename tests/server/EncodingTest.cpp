// The wire encodings: ISO-8859-1 query escapes, UTF-8 form escapes and the escaped 7-bit chat form.
#include "server/common/Encoding.h"
#include "server/http/EscapedText.h"
#include "server/http/RequestParams.h"

#include <gtest/gtest.h>

namespace vk::server {
namespace {

// One query case: a request target, the key to read from it, and the value expected back.
struct QueryCase
{
    const char *target;
    const char *key;
    const char *expected; // UTF-8
};

class QueryValues : public ::testing::TestWithParam<QueryCase>
{
};

TEST_P(QueryValues, StandForTheIso88591TextTheyEscape)
{
    const auto params = RequestParams::fromQuery(GetParam().target);
    ASSERT_TRUE(params);
    EXPECT_EQ(params->value(GetParam().key).value_or("<none>"), GetParam().expected);
}

// ISO-8859-1 escapes such as %C5 and %D8 must come back as UTF-8, an escaped plus must stay a
// plus, and quote and semicolon text must pass through unchanged.
INSTANTIATE_TEST_SUITE_P(WireEncoding, QueryValues,
    ::testing::Values(QueryCase { "/x?school=%C5s%20%26%20Ski", "school", "Ås & Ski" },
        QueryCase { "/x?school=%D8stfold", "school", "Østfold" },
        QueryCase { "/x?a=1&token=ab%2Bc%2F%3D%3D", "token", "ab+c/==" },
        QueryCase { "/x?text=%27%3B%20DROP%20TABLE%20x%3B--", "text", "'; DROP TABLE x;--" },
        QueryCase { "/x?empty=", "empty", "" }, QueryCase { "/x?lat=59.900000", "lat", "59.900000" }));

TEST(WireEncoding, MalformedEscapesAreRefused)
{
    // A non-hex digit and an escape cut short after one digit both refuse the whole query.
    EXPECT_FALSE(RequestParams::fromQuery("/x?a=%G1"));
    EXPECT_FALSE(RequestParams::fromQuery("/x?a=%4"));
    // A form must be UTF-8; the ISO-8859-1 byte of ø on its own is not.
    EXPECT_FALSE(RequestParams::fromForm("message=%F8"));
    EXPECT_EQ(RequestParams::fromForm("message=%C3%B8")->value("message"), "ø");
}

TEST(WireEncoding, SchoolIsWrittenWithIso88591Escapes)
{
    // The reverse of the first query case: writing gives back the same ISO-8859-1 escapes.
    EXPECT_EQ(Encoding::percentEncodeLatin1("Ås & Ski"), "%C5s%20%26%20Ski");
    EXPECT_EQ(Encoding::percentEncodeLatin1("Østfold"), "%D8stfold");
}

struct EscapeCase
{
    const char *typed;
    const char *escaped;
};

class ChatEscapes : public ::testing::TestWithParam<EscapeCase>
{
};

// Each case must encode to its escaped form and decode back; value_or("<broken>") keeps a failed
// decode apart from an empty result.
TEST_P(ChatEscapes, RoundTrip)
{
    EXPECT_EQ(EscapedText::encode(GetParam().typed), GetParam().escaped);
    EXPECT_EQ(EscapedText::decode(GetParam().escaped).value_or("<broken>"), GetParam().typed);
}

INSTANTIATE_TEST_SUITE_P(WireEncoding, ChatEscapes,
    ::testing::Values(EscapeCase { "plain text", "plain text" }, EscapeCase { "ø", "\\370" },
        EscapeCase { "Blåbær", "Bl\\345b\\346r" }, EscapeCase { "€", "\\u20ac" },
        EscapeCase { "😊", "\\ud83d\\ude0a" }, EscapeCase { "a\\b", "a\\134b" }));

TEST(WireEncoding, ChatEscapesOfOtherWritersAreRead)
{
    // The reader also accepts a doubled backslash, an upper-case \U, and a backslash that begins
    // no escape, which it keeps as it stands.
    EXPECT_EQ(EscapedText::decode("a\\\\b"), "a\\b");
    EXPECT_EQ(EscapedText::decode("\\U00F8"), "ø");
    EXPECT_EQ(EscapedText::decode("C:\\temp"), "C:\\temp");
}

TEST(WireEncoding, BrokenChatEscapesAreRefused)
{
    // Too few hex digits, a high surrogate with no low one after it, a lone low surrogate, and a
    // byte that is not valid UTF-8 are each refused.
    EXPECT_FALSE(EscapedText::decode("\\u12"));
    EXPECT_FALSE(EscapedText::decode("\\ud83d alone"));
    EXPECT_FALSE(EscapedText::decode("\\ude0a"));
    EXPECT_FALSE(EscapedText::decode("\xff"));
}

} // namespace
} // namespace vk::server
