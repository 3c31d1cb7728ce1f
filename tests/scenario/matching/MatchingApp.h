// A signed-in member with a match profile, in Oslo, and a user list to search: the set-up the matching
// scenarios share.
#pragma once

#include "AppHarness.h"
#include "app/matching/CandidateCards.h"
#include "app/matching/CandidateSearch.h"
#include "app/matching/LocationUpload.h"
#include "app/model/PreferenceKeys.h"
#include "app/model/RecordArchive.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TouchRouter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vk::test {

constexpr double kOsloLat = 59.9139;
constexpr double kOsloLon = 10.7522;

// One member of the user list; the defaults make a candidate for the default search.
struct ListedUser
{
    QString id;
    double lat = kOsloLat;
    double lon = kOsloLon;
    QString sex = QStringLiteral("jente");
    QString kull = QStringLiteral("Vako 2027");
    QString school = QStringLiteral("Ås vgs");
    QString pictures = QStringLiteral("");
    int age = 19;
};

inline QByteArray usersAnswer(const QList<ListedUser> &users)
{
    QJsonArray list;
    for (const ListedUser &u : users) {
        list.append(QJsonObject {
            { QStringLiteral("randId"), QStringLiteral("r") + u.id },
            { QStringLiteral("userId"), u.id },
            { QStringLiteral("userName"), u.id + QStringLiteral("@vako.no") },
            { QStringLiteral("displayName"), QStringLiteral("Navn") + u.id },
            { QStringLiteral("age"), QString::number(u.age) },
            { QStringLiteral("sex"), u.sex },
            { QStringLiteral("infoText"), QStringLiteral("Om ") + u.id },
            { QStringLiteral("profilePic"),
                QStringLiteral("http://match.test/php/images/p%1.jpg").arg(u.id) },
            { QStringLiteral("lat"), QString::number(u.lat, 'f', 6) },
            { QStringLiteral("lon"), u.lon },
            { QStringLiteral("school"), u.school },
            { QStringLiteral("vakoKull"), u.kull },
            { QStringLiteral("deviceToken"), QStringLiteral("") },
            { QStringLiteral("pictures"), u.pictures },
        });
    }
    return QJsonDocument(QJsonObject { { QStringLiteral("users"), list } }).toJson(QJsonDocument::Compact);
}

inline QList<ListedUser> candidates(int count)
{
    QList<ListedUser> list;
    for (int i = 0; i < count; ++i)
        list.append(ListedUser { QString::number(100 + i) });
    return list;
}

// Signed in as member 42 ("gutt", school "Ås vgs", a picture), with a match profile looking for "jente"
// anywhere and consent to location use; the platform's permission is "always".
// With `candidateSearch`, the match service also offers the candidate search.
inline std::unique_ptr<AppHarness> matchingApp(
    QSizeF screen = { 375, 667 }, bool consent = true, bool candidateSearch = false)
{
    MyUser user;
    user.userID = QStringLiteral("42");
    user.displayName = QStringLiteral("Kari");
    user.sex = QStringLiteral("gutt");
    user.school = QStringLiteral("Ås vgs");
    user.hasProfile = true;
    user.profilePic = QStringLiteral("http://match.test/php/images/me.jpg");
    auto app = std::make_unique<AppHarness>(AppHarness::Options { .screen = screen,
        .launch = false,
        .candidateSearch = candidateSearch,
        .signedInAs = AppHarness::SignedIn { .member = user,
            .locationConsent = consent,
            .search = SearchPreferences {
                QStringLiteral("jente"), 200, QStringLiteral("Alle"), QStringLiteral("Alle skoler") } } });
    app->location().setAuthorizationStatus(AuthorizationStatus::AuthorizedAlways);
    app->launch();
    app->advance(1);
    return app;
}

// The four search preferences, as the profile screen and the pickers set them.
inline void setPreferences(AppHarness &app, const SearchPreferences &prefs)
{
    MemberLists &s = app.member();
    s.searchGender = prefs.gender;
    s.searchDistance = prefs.distance;
    s.searchKull = prefs.kull;
    s.searchSchool = prefs.school;
}

// The card in front: 1 or 2.
inline int frontCard(AppHarness &app)
{
    return app.cards().activeView();
}

// A part of card 1 or 2 by its name: `pattern` with the card's number for %1 ("likeButton%1").
template<class T> Ref<T> cardPart(AppHarness &app, const char *pattern, int number)
{
    return std::static_pointer_cast<T>(app.find<T>(QString::fromLatin1(pattern).arg(number)).ref());
}

// The views of card 1 or 2, by their names (`profilePic2`, `likeButton2` …).
inline Card cardViews(AppHarness &app, int number)
{
    return { number, cardPart<View>(app, "pic%1View", number),
        cardPart<ImageView>(app, "matchImage%1", number), cardPart<ImageView>(app, "profilePic%1", number),
        cardPart<Label>(app, "nameLabel%1", number), cardPart<Label>(app, "detailsLabel%1", number),
        cardPart<Button>(app, "profButton%1", number), cardPart<ImageView>(app, "profBadge%1", number),
        cardPart<Button>(app, "dislikeButton%1", number), cardPart<Button>(app, "likeButton%1", number) };
}

// A new process; the platform still allows location use.
inline void restartApp(AppHarness &app)
{
    app.restart();
    app.location().setAuthorizationStatus(AuthorizationStatus::AuthorizedAlways);
    app.advance(1);
}

// Opens the searching screen in the matching section, as the section's entry does.
inline void openSearch(AppHarness &app)
{
    app.setSection(QStringLiteral("viewMatches"));
    app.setViewMode(QStringLiteral("match"));
    app.search().showLoadingScreen();
}

// A search from Oslo over `users`: the searching screen, a precise fix, the user list; then the
// result's cards are up and the searching screen gone.
inline void searchFromOslo(AppHarness &app, const QList<ListedUser> &users)
{
    QImage picture(30, 40, QImage::Format_RGB32);
    picture.fill(QColor(0x8a, 0x9b, 0xa8)); // a plain picture: screenshots show no leftover memory
    for (const ListedUser &u : users)
        app.pictures().setPicture(
            QUrl(QStringLiteral("http://match.test/php/images/p%1.jpg").arg(u.id)), picture);
    openSearch(app);
    app.location().deliver(kOsloLat, kOsloLon, 10);
    if (app.pending(Endpoint::GetAllUsers))
        app.answer(Endpoint::GetAllUsers, usersAnswer(users));
    app.advance(3);
}

// The ids of the current result, in order.
inline QStringList resultIds(AppHarness &app)
{
    QStringList ids;
    for (const VSUser &u : app.member().searchMatchesArray)
        ids << u.userID;
    return ids;
}

// A finger on the card's picture, moved by `dx` in `steps` moves (and back to the start when asked), then
// lifted. The picture trails the finger by one move, so one more small move puts it at `dx`.
inline void dragPicture(AppHarness &app, int card, double dx, int steps = 4, bool returnToStart = false)
{
    const Ref<View> picture = cardPart<ImageView>(app, "profilePic%1", card);
    const QPointF start = picture->rectInRoot().center();
    TouchRouter &touches = app.screen().touches();
    touches.touchBegan(start);
    for (int i = 1; i <= steps; ++i)
        touches.touchMoved(start + QPointF(dx * i / steps, 0));
    const QPointF last = returnToStart ? start : start + QPointF(dx, 0);
    if (returnToStart)
        touches.touchMoved(start);
    const QPointF beyond = last + QPointF(dx < 0 ? -1 : 1, 0);
    touches.touchMoved(beyond);
    touches.touchEnded(beyond);
    app.clock().runPending();
}

} // namespace vk::test
