// The start-up sequence: small named steps, called in their order by viewDidLoad.
#include "app/Startup.h"

#include "app/Lifecycle.h"
#include "app/account/SignIn.h"
#include "app/account/SignOut.h"
#include "app/account/SiteToken.h"
#include "app/matching/CandidateSearch.h"
#include "app/matching/LocationUpload.h"
#include "app/matching/Verdicts.h"
#include "app/model/MemberLists.h"
#include "app/model/Persistence.h"
#include "app/model/PreferenceKeys.h"
#include "app/model/RecordArchive.h"
#include "app/model/ScreenState.h"
#include "app/model/Session.h"
#include "app/model/SessionEvents.h"
#include "app/recruitment/CampaignTexts.h"
#include "app/service/Settings.h"
#include "app/shell/MainScreen.h"
#include "app/shell/MainViews.h"
#include "platform/Platform.h"
#include "platform/core/StartupProfile.h"
#include "platform/storage/Preferences.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcStartup, "vk.startup")

namespace vk {

QStringList Startup::kullChoices(int year, const QString &first)
{
    QStringList list { first };
    for (int i = 0; i < 5; ++i)
        list << QString::number(year + i);
    return list;
}

void Startup::signOutWithoutMemberId()
{
    Preferences &prefs = m_platform.preferences;
    if (!prefs.boolValue(keys::isLoggedIn))
        return;
    const QList<MyUser> users
        = RecordArchive::decodeUsers(prefs.dataValue(keys::myUser).value_or(QByteArray()));
    if (!users.isEmpty() && !users.first().userID.isEmpty())
        return;
    qCWarning(lcStartup) << "the stored sign-in has no member id: signed out";
    m_features.signOut.signOutAtStart();
}

void Startup::viewDidLoad()
{
    m_features.siteToken.moveTokenToKeychain();
    mark("moveTokenToKeychain");
    signOutWithoutMemberId();
    restoreAgreementAndCounters();
    m_features.lifecycle.watchReachability();
    mark("restoreAgreementAndCounters, watchReachability");
    prepareSitesAndDevices();
    mark("prepareSitesAndDevices");
    setUpCohortChoices();
    buildContentArea();
    mark("buildContentArea");
    restoreModeAndLists();
    mark("restoreModeAndLists");
    restoreStoredState();
    mark("restoreStoredState");
    if (m_session.isLoggedIn) {
        resumeSignedIn();
        mark("resumeSignedIn");
    }
}

void Startup::mark(const char *step) const
{
    if (const StartupProfile *profile = m_platform.startupProfile)
        profile->mark(step);
}

void Startup::restoreAgreementAndCounters()
{
    Session &s = m_session;
    MemberLists &member = m_member;
    const Preferences &prefs = m_platform.preferences;
    s.hasAgreed = false;
    member.galleryImageDialogueCounter = int(prefs.integerValue(keys::galleryImageDialogueCounter));
    s.hasAgreed = prefs.boolValue(keys::hasAgreed);
    member.minimumAccuracy = 1000;
    s.hasBeenInBackground = false;
}

void Startup::prepareSitesAndDevices()
{
    MemberLists &s = m_member;
    m_features.campaignTexts.getRecTexts();
    m_features.siteToken.createLoginWebView();
    m_features.lifecycle.watchStatusBar();
    s.newMatchesArray.clear();
    s.currMatch = MyMatch();
    m_features.location.createLocationManager();
}

void Startup::setUpCohortChoices()
{
    MemberLists &s = m_member;
    const int year = m_platform.currentTime().date().year();
    s.kullArray = kullChoices(year, QStringLiteral("Alle"));
    s.setupKullArray = kullChoices(year, QStringLiteral("Velg kull"));
}

void Startup::buildContentArea()
{
    ScreenState &s = m_screen;
    s.screenWidth = m_platform.screen.width();
    s.screenHeight = m_platform.screen.height();
    m_member.myGalleryArray.clear();
    m_features.mainScreen.buildContentArea();
}

void Startup::restoreModeAndLists()
{
    Session &s = m_session;
    const Preferences &prefs = m_platform.preferences;
    m_features.signIn.setUpMainScreen();
    m_features.search.getSearchPreferences();
    s.testMode = prefs.boolValue(keys::testMode);
    s.baseURL = s.testMode ? m_settings.memberSiteTestBase : m_settings.memberSiteLiveBase;
    s.myToken = m_features.siteToken.storedToken();
    m_persistence.restoreSchoolLists();
    m_root->setBackgroundColor(Qt::black);
}

void Startup::restoreStoredState()
{
    MemberLists &s = m_member;
    const Preferences &prefs = m_platform.preferences;
    m_session.isLoggedIn = prefs.boolValue(keys::isLoggedIn);
    s.myUser = MyUser();
    s.hasVervet = prefs.boolValue(keys::hasVervet);
    s.verveCounter = int(prefs.integerValue(keys::verveCounter));
    m_persistence.restoreUsers();
    m_features.search.setUpLikesDislikes();
    m_features.verdicts.sendUnsentVerdicts();
    m_persistence.restoreMatches();
    m_persistence.restoreGallery();
    s.myUser = s.myUserArray.isEmpty() ? MyUser() : s.myUserArray.first();
}

void Startup::resumeSignedIn()
{
    // The main screen covers the welcome screen.
    m_features.mainScreen.setUpMainView();
    m_mainViews.mainScroll->setX(0);
    m_sessionEvents.signedIn(SignedInBy::StoredSignIn);
}

} // namespace vk
