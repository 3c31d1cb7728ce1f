// Entering VakoMatch, switching the match profile on and off, and sending it to the match service.
#include "app/profile/VakoMatchEntry.h"

#include "app/ViewController.h"
#include "app/chat/MatchList.h"
#include "app/matching/CandidateCards.h"
#include "app/matching/CandidateSearch.h"
#include "app/model/Persistence.h"
#include "app/model/PreferenceKeys.h"
#include "app/profile/Gallery.h"
#include "app/profile/OwnProfile.h"
#include "app/profile/ProfileWizard.h"
#include "app/service/MatchService.h"
#include "app/shell/MainScreen.h"
#include "app/shell/SiteBrowser.h"
#include "app/shell/Toolkit.h"
#include "platform/storage/Preferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/WebView.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcProfile, "vk.profile")

namespace vk {

VakoMatchEntry::VakoMatchEntry(ViewController &vc)
    : m_vc(vc)
    , m_wizard(std::make_unique<ProfileWizard>(vc))
{
}

VakoMatchEntry::~VakoMatchEntry() = default;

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
    MemberLists &s = m_vc.member();
    if (!m_vc.session().isReachable) {
        m_vc.showOfflineAlert();
        return;
    }
    MainScreen &main = m_vc.mainScreen();
    if (main.vakoProfileButton())
        main.vakoProfileButton()->setAlpha(0.5);
    m_vc.navigator().storeLastSection(StoredSection::VakoMatch);
    for (const auto &web : { m_vc.browser().vsWebView(), m_vc.browser().vdWebView() }) {
        if (web)
            web->setHidden(true);
    }
    if (const auto &heart = m_vc.cards().heartView())
        heart->setHidden(false);

    if (!s.myUser.hasProfile) {
        m_vc.showAlert(QStringLiteral("VakoMatch"),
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
    if (s.hasUpdatedSearchPrefs) {
        s.hasUpdatedSearchPrefs = false;
        s.searchMatchesArray = {};
    }
    showSectionSelected();

    if (!hasOwnPicture(s.myUser.profilePic, m_vc.settings().memberSiteLiveBase)) {
        m_vc.ownProfile().gotoProfile();
        m_vc.performAfter(QStringLiteral("doEditProfile"), 0.4, [this] { doEditProfile(); });
        m_vc.showAlert(QStringLiteral("Profilbilde påkrevd"),
            QStringLiteral("Det ser ikke ut til at du har noe profilbilde - dette er påkrevd for å bruke "
                           "Vakomatch. "),
            QStringLiteral("OK"));
        return;
    }
    if (s.searchMatchesArray.isEmpty()) {
        m_vc.search().showLoadingScreen();
        return;
    }
    if (s.myGalleryArray.isEmpty()) {
        m_vc.performAfter(QStringLiteral("showGalleryImageDialogue"), 8.0,
            [this] { m_vc.gallery().showGalleryImageDialogue(); });
    }
}

void VakoMatchEntry::showSectionSelected()
{
    Navigator &nav = m_vc.navigator();
    nav.setSection(Section::VakoMatch);
    nav.setViewMode(ViewMode::Match);
    if (const auto &heart = m_vc.cards().heartView())
        heart->setAlpha(1);
    nav.selectTab(Tab::Heart);
    if (const auto &heart = m_vc.mainScreen().heartButton())
        m_vc.toolkit().buttonReleaseAnim(heart);
}

void VakoMatchEntry::setHasProfile()
{
    MemberLists &s = m_vc.member();
    s.myUser.hasProfile = true;
    s.searchGender
        = s.myUser.sex.toLower() == QLatin1String("gutt") ? QStringLiteral("jente") : QStringLiteral("gutt");
    s.searchDistance = 100;
    s.searchKull = QStringLiteral("Alle");
    s.searchSchool = QStringLiteral("Alle skoler");
    m_vc.matchList().getMyMatches();
    Preferences &prefs = m_vc.platform().preferences;
    prefs.setFloat(keys::searchDistance, s.searchDistance);
    prefs.setText(keys::searchKull, s.searchKull);
    prefs.setText(keys::searchSchool, s.searchSchool);
    prefs.setText(keys::searchGender, s.searchGender);
    prefs.flush();
    updateProfile();
}

void VakoMatchEntry::updateProfile(const std::optional<MyUser> &previous)
{
    MemberLists &s = m_vc.member();
    s.myUserArray = { s.myUser };
    m_vc.persistence().saveLoginInfo();
    const MyUser &u = s.myUser;
    m_vc.service().send(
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
    MemberLists &s = m_vc.member();
    if (s.myUser.userID != previous.userID)
        return;
    s.myUser.displayName = previous.displayName;
    s.myUser.age = previous.age;
    s.myUser.infoText = previous.infoText;
    s.myUserArray = { s.myUser };
    m_vc.persistence().saveLoginInfo();
    m_vc.ownProfile().refreshAfterEditing();
    m_vc.showAlert(QStringLiteral("Profilen ble ikke lagret"),
        QStringLiteral(
            "VakoMatch tok ikke imot endringen. Profilen din er som før; prøv gjerne en kortere tekst."),
        QStringLiteral("OK"));
}

void VakoMatchEntry::startEditProfile()
{
    m_vc.showAlert(QStringLiteral("Redigere profil?"), QStringLiteral("Redigere profilen din?"),
        QStringLiteral("Avbryt"), { { QStringLiteral("Rediger profil"), [this] { doEditProfile(); } } });
}

void VakoMatchEntry::doEditProfile()
{
    m_wizard->startEditing();
}

void VakoMatchEntry::doDeactivateAccount()
{
    MemberLists &s = m_vc.member();
    m_vc.persistence().setBool(keys::hasProfile, false);
    s.myUser.hasProfile = false;
    // The archived record is the one a restart reads: it must not switch the profile on again.
    s.myUserArray = { s.myUser };
    m_vc.persistence().saveLoginInfo();
    m_vc.service().send(
        Endpoint::DeactivateAccount, { s.myUser.userID },
        [this](const HttpResponse &) {
            m_vc.showAlert(QStringLiteral("VakoMatch deaktivert"),
                QStringLiteral("Du har deaktivert din VakoMatch-profil. For å aktivere den trenger du kun "
                               "å gå til VakoMatch-seksjonen i appen og trykke på \"Gå til VakoMatch\"."),
                QStringLiteral("OK"));
        },
        [this](const HttpError &) {
            m_vc.showAlert(QStringLiteral("Deaktivering mislyktes"),
                QStringLiteral("Det oppstod en feil med deaktivering av VakoMatch. Prøv igjen eller kontakt "
                               "oss på vakonett"),
                QStringLiteral("OK"));
        });
}

ImageView *VakoMatchEntry::setUpProfilePicHolder() const
{
    return m_wizard->setUpProfilePicHolder();
}

} // namespace vk
