// Entering VakoMatch, switching the match profile on and off, and sending it to the match service.
#include "app/profile/VakoMatchEntry.h"

#include "app/matching/CandidateCards.h"
#include "app/model/MemberLists.h"
#include "app/model/Persistence.h"
#include "app/model/PreferenceKeys.h"
#include "app/model/Session.h"
#include "app/profile/Gallery.h"
#include "app/profile/OwnProfile.h"
#include "app/profile/ProfileWizard.h"
#include "app/service/MatchService.h"
#include "app/service/Settings.h"
#include "app/shell/Alerts.h"
#include "app/shell/MainScreen.h"
#include "app/shell/Navigator.h"
#include "app/shell/SiteBrowser.h"
#include "app/shell/Toolkit.h"
#include "platform/Platform.h"
#include "platform/core/RunLoop.h"
#include "platform/storage/Preferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/WebView.h"

#include <QLoggingCategory>

// Messages in this category record the result of each profile update.
Q_LOGGING_CATEGORY(lcProfile, "vk.profile")

namespace vk {

VakoMatchEntry::VakoMatchEntry(std::unique_ptr<ProfileWizard> wizard, Platform &platform,
    const Settings &settings, Session &session, MemberLists &member, Navigator &navigator,
    Persistence &persistence, MatchService &service, Toolkit &kit, Alerts &alerts, OwnProfile &profile,
    Gallery &gallery, MainScreen &mainScreen, SiteBrowser &browser, CandidateCards &cards)
    : m_wizard(std::move(wizard))
    , m_platform(platform)
    , m_settings(settings)
    , m_session(session)
    , m_member(member)
    , m_navigator(navigator)
    , m_persistence(persistence)
    , m_service(service)
    , m_kit(kit)
    , m_alerts(alerts)
    , m_profile(profile)
    , m_gallery(gallery)
    , m_mainScreen(mainScreen)
    , m_browser(browser)
    , m_cards(cards)
{
}

VakoMatchEntry::~VakoMatchEntry() = default;

// A null address or the member site's placeholder counts as having no picture. Otherwise the
// address is lowercased and searched for any of the extensions anywhere in it, not only at its
// end: a name ending "Me.JPG" matches ".jpg". A match counts only if it starts at index 1000 or
// earlier.
bool VakoMatchEntry::hasOwnPicture(const QString &profilePic, const QString &liveBase)
{
    if (profilePic.isNull() || profilePic == liveBase || profilePic == liveBase + QLatin1Char('/'))
        return false;
    const QString lower = profilePic.toLower();
    for (const char *extension : { ".png", ".jpg", ".jpeg", ".bmp", ".gif" }) {
        const qsizetype at = lower.indexOf(QLatin1String(extension));
        if (at >= 0 && at <= 1000)
            return true;
    }
    return false;
}

void VakoMatchEntry::gotoHeart()
{
    MemberLists &s = m_member;
    // When offline, the member gets the offline alert and nothing else changes: no button, web
    // view or section is touched.
    if (!m_session.isReachable) {
        m_alerts.showOffline();
        return;
    }
    if (m_mainScreen.vakoProfileButton())
        m_mainScreen.vakoProfileButton()->setAlpha(0.5);
    m_navigator.storeLastSection(StoredSection::VakoMatch);
    // Both web sections are hidden so the cards show through.
    for (const auto &web : { m_browser.vsWebView(), m_browser.vdWebView() }) {
        if (web)
            web->setHidden(true);
    }
    if (const auto &heart = m_cards.heartView())
        heart->setHidden(false);

    // Without a profile, the member is only asked and the section is not selected. "Gå til
    // VakoMatch" switches the profile on and then calls gotoHeart() again. That second call passes
    // this check, because setHasProfile() sets hasProfile.
    if (!s.myUser.hasProfile) {
        m_alerts.show(QStringLiteral("VakoMatch"),
            QStringLiteral("Ved å bruke VakoMatch vil vi hente bilder og info fra din vakonett profil. "
                           "VakoMatch-profilen din kan du endre ved å gå inn på VakoMatch og deretter på "
                           "innstillinger-ikonet."),
            { QStringLiteral("Gå til VakoMatch"),
                [this] {
                    setHasProfile();
                    gotoHeart();
                } },
            { QStringLiteral("Senere") });
        return;
    }
    // Changed search preferences discard the known matches, so the empty-list check below emits
    // enteredWithoutCandidates.
    if (s.hasUpdatedSearchPrefs) {
        s.hasUpdatedSearchPrefs = false;
        s.searchMatchesArray = {};
    }
    showSectionSelected();

    // A member with no picture is taken to the profile, and the editor opens 0.4 s later. The
    // section stays selected, but the candidate checks below are skipped.
    if (!hasOwnPicture(s.myUser.profilePic, m_settings.memberSiteLiveBase)) {
        m_profile.gotoProfile();
        m_platform.runLoop.afterNamed(QStringLiteral("doEditProfile"), 0.4, [this] { doEditProfile(); });
        m_alerts.show(QStringLiteral("Profilbilde påkrevd"),
            QStringLiteral("Det ser ikke ut til at du har noe profilbilde - dette er påkrevd for å bruke "
                           "Vakomatch. "),
            QStringLiteral("OK"));
        return;
    }
    if (s.searchMatchesArray.isEmpty()) {
        enteredWithoutCandidates();
        return;
    }
    // The gallery prompt is scheduled only when candidates are already known, and it comes 8 s
    // after entering.
    if (s.myGalleryArray.isEmpty()) {
        m_platform.runLoop.afterNamed(QStringLiteral("showGalleryImageDialogue"), 8.0,
            [this] { m_gallery.showGalleryImageDialogue(); });
    }
}

void VakoMatchEntry::showSectionSelected()
{
    Navigator &nav = m_navigator;
    nav.setSection(Section::VakoMatch);
    nav.setViewMode(ViewMode::Match);
    if (const auto &heart = m_cards.heartView())
        heart->setAlpha(1);
    nav.selectTab(Tab::Heart);
    if (const auto &heart = m_mainScreen.heartButton())
        m_kit.buttonReleaseAnim(heart);
}

// The search gender is the opposite of the member's: "gutt" (in any case) gives "jente", and any
// other value, empty included, gives "gutt". profileSwitchedOn fires before the preferences are
// written and flushed. updateProfile() is called without a previous profile, so a refusal here is
// not rolled back.
void VakoMatchEntry::setHasProfile()
{
    MemberLists &s = m_member;
    s.myUser.hasProfile = true;
    s.searchGender
        = s.myUser.sex.toLower() == QLatin1String("gutt") ? QStringLiteral("jente") : QStringLiteral("gutt");
    s.searchDistance = 100;
    s.searchKull = QStringLiteral("Alle");
    s.searchSchool = QStringLiteral("Alle skoler");
    profileSwitchedOn();
    Preferences &prefs = m_platform.preferences;
    prefs.setFloat(keys::searchDistance, s.searchDistance);
    prefs.setText(keys::searchKull, s.searchKull);
    prefs.setText(keys::searchSchool, s.searchSchool);
    prefs.setText(keys::searchGender, s.searchGender);
    prefs.flush();
    updateProfile();
}

void VakoMatchEntry::updateProfile(const std::optional<MyUser> &previous)
{
    MemberLists &s = m_member;
    // The archive holds exactly one record, the current member.
    s.myUserArray = { s.myUser };
    m_persistence.saveLoginInfo();
    const MyUser &u = s.myUser;
    m_service.send(
        Endpoint::UpdateProfile, { u.userID, u.displayName, u.age, u.sex, u.infoText, u.school, u.vakoKull },
        [this, previous](const HttpResponse &response) {
            qCInfo(lcProfile).noquote() << "profile update:" << response.status << response.text();
            // A refusal (a text the service cannot take, say) leaves the service with the old profile: the
            // member must not be left believing the new one was saved.
            if (response.status >= 400 && previous)
                restoreRefusedProfile(*previous);
        },
        [](const HttpError &error) {
            qCInfo(lcProfile).noquote() << "profile update failed:" << error.message;
        });
}

void VakoMatchEntry::restoreRefusedProfile(const MyUser &previous)
{
    MemberLists &s = m_member;
    // The restore is skipped if another member's record has replaced this one in the meantime.
    if (s.myUser.userID != previous.userID)
        return;
    // Only the nickname, age and info text are put back; the other fields keep their new values.
    s.myUser.displayName = previous.displayName;
    s.myUser.age = previous.age;
    s.myUser.infoText = previous.infoText;
    s.myUserArray = { s.myUser };
    m_persistence.saveLoginInfo();
    m_profile.refreshAfterEditing();
    m_alerts.show(QStringLiteral("Profilen ble ikke lagret"),
        QStringLiteral(
            "VakoMatch tok ikke imot endringen. Profilen din er som før; prøv gjerne en kortere tekst."),
        QStringLiteral("OK"));
}

void VakoMatchEntry::startEditProfile()
{
    m_alerts.show(QStringLiteral("Redigere profil?"), QStringLiteral("Redigere profilen din?"),
        QStringLiteral("Avbryt"), { { QStringLiteral("Rediger profil"), [this] { doEditProfile(); } } });
}

void VakoMatchEntry::doEditProfile()
{
    m_wizard->startEditing();
}

void VakoMatchEntry::doDeactivateAccount()
{
    MemberLists &s = m_member;
    // The flag, the member record and the archive are switched off before the request goes out. A
    // failed request shows its alert but does not switch them back on.
    m_persistence.setBool(keys::hasProfile, false);
    s.myUser.hasProfile = false;
    // The archived record is the one a restart reads: it must not switch the profile on again.
    s.myUserArray = { s.myUser };
    m_persistence.saveLoginInfo();
    m_service.send(
        Endpoint::DeactivateAccount, { s.myUser.userID },
        [this](const HttpResponse &) {
            m_alerts.show(QStringLiteral("VakoMatch deaktivert"),
                QStringLiteral("Du har deaktivert din VakoMatch-profil. For å aktivere den trenger du kun "
                               "å gå til VakoMatch-seksjonen i appen og trykke på \"Gå til VakoMatch\"."),
                QStringLiteral("OK"));
        },
        [this](const HttpError &) {
            m_alerts.show(QStringLiteral("Deaktivering mislyktes"),
                QStringLiteral("Det oppstod en feil med deaktivering av VakoMatch. Prøv igjen eller kontakt "
                               "oss på vakonett"),
                QStringLiteral("OK"));
        });
}

void VakoMatchEntry::uploadMorePictures()
{
    // Already in the profile section, the editor opens at once. Otherwise the app first goes to
    // the profile and opens the editor 0.2 s later.
    if (m_navigator.isIn(Section::Profile)) {
        doEditProfile();
        return;
    }
    m_profile.gotoProfile();
    m_platform.runLoop.afterNamed(QStringLiteral("doEditProfile"), 0.2, [this] { doEditProfile(); });
}

} // namespace vk
