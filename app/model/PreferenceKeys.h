// The keys of the preferences store and the keychain items of the password and the site token.
#pragma once

#include <QString>

namespace vk::keys {

inline const QString isLoggedIn = QStringLiteral("isLoggedIn005");
inline const QString hasAgreed = QStringLiteral("hasAgreed001");
inline const QString testMode = QStringLiteral("testMode001");
inline const QString hasBeenInBackground = QStringLiteral("hasBeenInBackground001");
inline const QString username = QStringLiteral("username001");
inline const QString password = QStringLiteral("password001"); // keychain item, never in the preferences
// Keychain item; in the preferences only in files of earlier versions, moved to the keychain at start-up.
inline const QString myToken = QStringLiteral("myToken001");
inline const QString updateDate = QStringLiteral("updateDate002");
inline const QString myUser = QStringLiteral("myUser001");
inline const QString myMatches = QStringLiteral("myMatches001");
inline const QString myGallery = QStringLiteral("myGalleryArray002");
inline const QString likes = QStringLiteral("likesArray001");
inline const QString dislikes = QStringLiteral("dislikesArray001");
// Likes and dislikes the match service has not confirmed yet, to send again.
inline const QString unsentVerdicts = QStringLiteral("unsentVerdicts001");
// Deleted matches the match service has not confirmed yet, to delete again.
inline const QString unsentMatchDeletions = QStringLiteral("unsentMatchDeletions001");
inline const QString setupSchools = QStringLiteral("setupSchoolArray001");
inline const QString schools = QStringLiteral("schoolArray001");
inline const QString hasProfile = QStringLiteral("hasProfile001");
inline const QString hasVervet = QStringLiteral("hasVervet001");
inline const QString verveCounter = QStringLiteral("verveCounter001");
inline const QString isVerified = QStringLiteral("isVerified001");
inline const QString lastSection = QStringLiteral("lastSection001");
inline const QString searchGender = QStringLiteral("searchGender001");
inline const QString searchDistance = QStringLiteral("searchDistance001");
inline const QString searchKull = QStringLiteral("searchKull002");
inline const QString searchSchool = QStringLiteral("searchSchool001");
inline const QString canAccessLocation = QStringLiteral("canAccessLocation001");
inline const QString galleryImageDialogueCounter = QStringLiteral("galleryImageDialogueCounter001");
inline const QString devToken = QStringLiteral("devToken001");
inline const QString installationID = QStringLiteral("installationID001");

} // namespace vk::keys
