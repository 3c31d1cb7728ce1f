// A signed-in member (42, "Kari") with a match profile and a list of matches: the set-up the match-list
// and chat scenarios share.
#pragma once

#include "../matching/MatchingApp.h"
#include "app/chat/ChatCodec.h"
#include "app/chat/ChatConversation.h"
#include "app/chat/ChatScreen.h"
#include "app/chat/MatchBanner.h"
#include "app/chat/MatchList.h"
#include "app/chat/MyMatchesScreen.h"
#include "app/shell/Toolkit.h"
#include "platform/ui/ScrollView.h"

#include <gtest/gtest.h>

namespace vk::test {

// Match m<id> with member <id>, named "Navn<id>".
inline MyMatch match(int id, int counter = 0, int newMessages = 0)
{
    MyMatch m;
    m.matchID = QStringLiteral("m%1").arg(id);
    m.userID = QString::number(id);
    m.userID1 = QStringLiteral("42");
    m.userID2 = QString::number(id);
    m.displayName = QStringLiteral("Navn%1").arg(id);
    m.profilePic = QStringLiteral("http://match.test/php/images/p%1.jpg").arg(id);
    m.counter = counter;
    m.newMessages = newMessages;
    return m;
}

inline QUrl pictureOf(const MyMatch &m)
{
    return QUrl(m.profilePic);
}

// The poll's answer: the service's keys, counters as numeric text the way the service writes them.
inline QByteArray matchesAnswer(const QList<MyMatch> &matches)
{
    QJsonArray list;
    for (const MyMatch &m : matches) {
        list.append(QJsonObject { { QStringLiteral("matchID"), m.matchID },
            { QStringLiteral("userID"), m.userID }, { QStringLiteral("userID1"), m.userID1 },
            { QStringLiteral("userID2"), m.userID2 }, { QStringLiteral("profilepic"), m.profilePic },
            { QStringLiteral("displayname"), m.displayName },
            { QStringLiteral("counter"), QString::number(m.counter) },
            { QStringLiteral("newmessages"), m.newMessages } });
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

// The app with `matches` as the member's list; the first poll is pending. Pictures load at once unless
// `pictures` is false.
inline std::unique_ptr<AppHarness> chatApp(
    const QList<MyMatch> &matches, QSizeF screen = { 375, 667 }, bool pictures = true)
{
    MyUser user;
    user.userID = QStringLiteral("42");
    user.displayName = QStringLiteral("Kari");
    user.hasProfile = true;
    auto app = std::make_unique<AppHarness>(AppHarness::Options { .screen = screen,
        .launch = false,
        .signedInAs = AppHarness::SignedIn { .member = user, .matches = matches } });
    if (pictures) {
        for (int id = 1; id < 300; ++id)
            app->pictures().setPicture(pictureOf(match(id)), QImage(40, 40, QImage::Format_RGB32));
    }
    app->launch();
    app->advance(1);
    return app;
}

inline QList<MyMatch> storedMatches(AppHarness &app)
{
    return RecordArchive::decodeMatches(app.prefs().dataValue(keys::myMatches).value_or(QByteArray()));
}

inline QString bannerText(AppHarness &app)
{
    const Ref<View> banner = app.find(QStringLiteral("newMatchesView"));
    const auto label = banner
        ? std::dynamic_pointer_cast<Label>(banner->viewNamed(QStringLiteral("newMatchLabel")))
        : Ref<Label>();
    return label ? label->text() : QString();
}

// Opens "Mine Matcher" and lets it slide up.
inline void openGrid(AppHarness &app)
{
    app.matchList().gotoMyMatches();
    app.advance(0.4);
}

// Opens the chat of the grid's cell `index` and lets the screen settle; the first fetch is pending.
inline void openChatFromGrid(AppHarness &app, int index)
{
    openGrid(app);
    ASSERT_TRUE(app.tap(app.findAll(QStringLiteral("matchCell")).at(index)));
    app.advance(0.4);
}

inline QJsonObject messageObject(
    const QString &from, const QString &to, int counter, const QByteArray &escaped)
{
    return { { QStringLiteral("fromID"), from }, { QStringLiteral("toID"), to },
        { QStringLiteral("counter"), QString::number(counter) },
        { QStringLiteral("message"), QString::fromLatin1(escaped) } };
}

inline QByteArray messagesAnswer(const QList<QJsonObject> &messages)
{
    QJsonArray list;
    for (const QJsonObject &m : messages)
        list.append(m);
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

} // namespace vk::test
