// A signed-in member on the main screen, from a stored record, for the profile scenarios.
#pragma once

#include "AppHarness.h"
#include "app/model/PreferenceKeys.h"
#include "app/model/RecordArchive.h"

namespace vk::profiletest {

// Kari, 19, with a short info text and the member site's placeholder for a picture; no match profile.
inline MyUser kari()
{
    MyUser user;
    user.userID = QStringLiteral("42");
    user.displayName = QStringLiteral("Kari");
    user.age = 19;
    user.sex = QStringLiteral("jente");
    user.infoText = QStringLiteral("Hei!");
    user.profilePic = QStringLiteral("http://www.vakonett.test");
    user.vakoKull = QStringLiteral("Vako 2027");
    user.school = QStringLiteral("Ås vgs");
    return user;
}

inline MyUser withPicture(MyUser user)
{
    user.profilePic = QStringLiteral("http://match.test/php/images/imagekari.jpg");
    user.hasProfile = true;
    return user;
}

// `prepare` may store more before the launch.
inline std::unique_ptr<AppHarness> memberApp(const MyUser &user = kari(), QSizeF screen = { 375, 667 },
    const std::function<void(Preferences &)> &prepare = {})
{
    auto app = std::make_unique<AppHarness>(AppHarness::Options {
        .screen = screen, .launch = false, .signedInAs = AppHarness::SignedIn { .member = user } });
    if (prepare)
        prepare(app->prefs());
    app->launch();
    app->advance(1);
    return app;
}

} // namespace vk::profiletest
