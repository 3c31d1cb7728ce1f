// The chat's decoders and the escaped 7-bit form of message texts.
#include "app/chat/ChatCodec.h"

#include <gtest/gtest.h>

using namespace vk;

TEST(ChatCodec, TextsAndTheirExactEscapedForms)
{
    const struct
    {
        QString text;
        QByteArray escaped;
    } cases[] = {
        { QStringLiteral("Hei"), "Hei" },
        { QStringLiteral("ø"), "\\370" },
        { QStringLiteral("æøå ÆØÅ"), "\\346\\370\\345 \\306\\330\\305" },
        { QStringLiteral("\u0080\u00ff"), "\\200\\377" },
        { QStringLiteral("€"), "\\u20ac" },
        { QStringLiteral("😀"), "\\ud83d\\ude00" },
        { QStringLiteral("\\"), "\\134" },
        { QStringLiteral("\\134"), "\\134134" },
        { QStringLiteral("\\u00e6"), "\\134u00e6" },
        { QStringLiteral("Hei på deg – ø 😀 \\ ok"), "Hei p\\345 deg \\u2013 \\370 \\ud83d\\ude00 \\134 ok" },
        { QString(), "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(ChatCodec::escape(c.text), c.escaped);
        EXPECT_EQ(ChatCodec::unescape(c.escaped), c.text);
    }
}

TEST(ChatCodec, WhatOtherWritersSendAndBrokenEscapes)
{
    const struct
    {
        QByteArray escaped;
        std::optional<QString> text;
    } cases[] = {
        { "\\\\", QStringLiteral("\\") }, // a doubled backslash
        { "a\\b", QStringLiteral("a\\b") }, // a backslash that starts no escape
        { "end\\", QStringLiteral("end\\") },
        { "\\400", QStringLiteral("\\400") }, // beyond one byte: no octal escape
        { "\\37", QStringLiteral("\\37") }, { "\\U00E6", QStringLiteral("æ") },
        { "ø", QStringLiteral("ø") }, // UTF-8 that needed no escape
        { "\\u00", std::nullopt }, { "\\uzzzz", std::nullopt },
        { "\\ud83d", std::nullopt }, // a lone high surrogate
        { "\\ude00", std::nullopt }, // a lone low surrogate
        { "\\ud83d\\u0041", std::nullopt }, { "\xff\xfe", std::nullopt }, // not UTF-8
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.escaped.toStdString());
        EXPECT_EQ(ChatCodec::unescape(c.escaped), c.text);
    }
}

TEST(ChatCodec, TheMatchListAnswer)
{
    const QList<MyMatch> matches = ChatCodec::decodeMatches(R"([
        {"matchID": "17", "userID": "5", "userID1": "42", "userID2": "5", "profilepic": "http://p/5.jpg",
         "displayname": "Ola", "counter": "4", "newmessages": 1},
        {"matchID": 18, "counter": 7.0, "newmessages": "x", "displayName": "wrong key"},
        "not an object", null, {"matchID": null, "displayname": "no id"}, {"matchID": ""}
    ])");
    // Elements without a match id are none: as new matches they would replace the member's list.
    ASSERT_EQ(matches.size(), 2);
    EXPECT_EQ(matches.at(0),
        (MyMatch { QStringLiteral("17"), QStringLiteral("42"), QStringLiteral("5"), QStringLiteral("5"),
            QStringLiteral("Ola"), QStringLiteral("http://p/5.jpg"), 4, 1 }));
    EXPECT_EQ(matches.at(1).matchID, QStringLiteral("18"));
    EXPECT_EQ(matches.at(1).counter, 7);
    EXPECT_EQ(matches.at(1).newMessages, 0);
    EXPECT_TRUE(matches.at(1).displayName.isNull());

    for (const QByteArray &bad : { QByteArray("{}"), QByteArray(""), QByteArray("<html>"), QByteArray("[") })
        EXPECT_TRUE(ChatCodec::decodeMatches(bad).isEmpty()) << bad.toStdString();
}

TEST(ChatCodec, TheConversationAnswer)
{
    const QList<ChatMessage> messages = ChatCodec::decodeMessages(R"([
        {"fromID": "5", "toID": "42", "counter": 1, "message": "Hei p\\345 deg \\ud83d\\ude00"},
        {"fromID": 42, "toID": "5", "counter": "2", "message": "\\ud83d"},
        {"fromID": null, "toID": null, "counter": null, "message": null}, "text", null
    ])");
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages.at(0),
        (ChatMessage { QStringLiteral("5"), QStringLiteral("42"), QStringLiteral("Hei på deg 😀"), 1 }));
    EXPECT_EQ(messages.at(1).fromID, QStringLiteral("42"));
    EXPECT_EQ(messages.at(1).counter, 2);
    EXPECT_EQ(messages.at(1).msg, QString()) << "a broken escape gives an empty bubble";
    EXPECT_TRUE(ChatCodec::decodeMessages(R"({"message": "x"})").isEmpty());
}
