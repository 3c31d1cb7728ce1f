// The start-up sequence: small named steps, called in their order by viewDidLoad.
#include "app/Startup.h"

#include "app/Lifecycle.h"
#include "app/ViewController.h"
#include "app/account/SignIn.h"
#include "app/account/SignOut.h"
#include "app/account/SiteToken.h"
#include "app/matching/CandidateSearch.h"
#include "app/matching/LocationUpload.h"
#include "app/matching/Verdicts.h"
#include "app/model/Persistence.h"
#include "app/model/PreferenceKeys.h"
#include "app/model/RecordArchive.h"
#include "app/recruitment/CampaignTexts.h"
#include "app/recruitment/InvitationScreen.h"
#include "app/shell/MainScreen.h"
#include "app/shell/SiteBrowser.h"
#include "platform/core/RunLoop.h"
#include "platform/core/StartupProfile.h"
#include "platform/services/Reachability.h"
#include "platform/storage/Preferences.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"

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
    Preferences &prefs = m_vc.platform().preferences;
    if (!prefs.boolValue(keys::isLoggedIn))
        return;
    const QList<MyUser> users
        = RecordArchive::decodeUsers(prefs.dataValue(keys::myUser).value_or(QByteArray()));
    if (!users.isEmpty() && !users.first().userID.isEmpty())
        return;
    qCWarning(lcStartup) << "the stored sign-in has no member id: signed out";
    m_vc.signOut().signOutAtStart();
}

void Startup::viewDidLoad()
{
    m_vc.siteToken().moveTokenToKeychain();
    mark("moveTokenToKeychain");
    signOutWithoutMemberId();
    restoreAgreementAndCounters();
    watchReachability();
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
    if (m_vc.session().isLoggedIn) {
        resumeSignedIn();
        mark("resumeSignedIn");
    }
}

void Startup::mark(const char *step) const
{
    if (const StartupProfile *profile = m_vc.platform().startupProfile)
        profile->mark(step);
}

void Startup::restoreAgreementAndCounters()
{
    Session &s = m_vc.session();
    MemberLists &member = m_vc.member();
    const Preferences &prefs = m_vc.platform().preferences;
    s.hasAgreed = false;
    member.galleryImageDialogueCounter = int(prefs.integerValue(keys::galleryImageDialogueCounter));
    s.hasAgreed = prefs.boolValue(keys::hasAgreed);
    member.minimumAccuracy = 1000;
    s.hasBeenInBackground = false;
}

void Startup::watchReachability()
{
    ViewController &vc = m_vc;
    vc.session().isReachable = true;
    vc.platform().reachability.changed.connect([&vc](bool) { vc.lifecycle().reachabilityChanged(); });
    // Its notifications are switched on 5 s later.
    vc.performAfter(QStringLiteral("setReachabilityNotification"), 5.0,
        [&vc] { vc.lifecycle().setReachabilityNotification(); });
}

void Startup::prepareSitesAndDevices()
{
    ViewController &vc = m_vc;
    MemberLists &s = vc.member();
    vc.campaignTexts().getRecTexts();
    vc.siteToken().createLoginWebView();
    vc.platform().screen.statusBarFrameChanged.connect(
        [&vc](QRectF frame) { vc.lifecycle().compensateForPhoneCall(frame); });
    s.newMatchesArray.clear();
    s.currMatch = MyMatch();
    vc.location().createLocationManager();
}

void Startup::setUpCohortChoices()
{
    MemberLists &s = m_vc.member();
    const int year = m_vc.platform().currentTime().date().year();
    s.kullArray = kullChoices(year, QStringLiteral("Alle"));
    s.setupKullArray = kullChoices(year, QStringLiteral("Velg kull"));
}

void Startup::buildContentArea()
{
    ViewController &vc = m_vc;
    ScreenState &s = vc.screenState();
    s.screenWidth = vc.platform().screen.width();
    s.screenHeight = vc.platform().screen.height();
    vc.member().myGalleryArray.clear();
    vc.mainScreen().buildContentArea();
}

void Startup::restoreModeAndLists()
{
    ViewController &vc = m_vc;
    Session &s = vc.session();
    const Preferences &prefs = vc.platform().preferences;
    vc.signIn().setUpMainScreen();
    vc.search().getSearchPreferences();
    s.testMode = prefs.boolValue(keys::testMode);
    s.baseURL = s.testMode ? vc.settings().memberSiteTestBase : vc.settings().memberSiteLiveBase;
    s.myToken = vc.siteToken().storedToken();
    vc.persistence().restoreSchoolLists();
    vc.view()->setBackgroundColor(Qt::black);
}

void Startup::restoreStoredState()
{
    ViewController &vc = m_vc;
    MemberLists &s = vc.member();
    const Preferences &prefs = vc.platform().preferences;
    vc.session().isLoggedIn = prefs.boolValue(keys::isLoggedIn);
    s.myUser = MyUser();
    s.hasVervet = prefs.boolValue(keys::hasVervet);
    s.verveCounter = int(prefs.integerValue(keys::verveCounter));
    vc.persistence().restoreUsers();
    vc.search().setUpLikesDislikes();
    vc.verdicts().sendUnsentVerdicts();
    vc.persistence().restoreMatches();
    vc.persistence().restoreGallery();
    s.myUser = s.myUserArray.isEmpty() ? MyUser() : s.myUserArray.first();
}

void Startup::resumeSignedIn()
{
    ViewController &vc = m_vc;
    // The main screen covers the welcome screen.
    vc.mainScreen().setUpMainView();
    vc.mainScreen().mainScroll()->setX(0);
    vc.sessionEvents().signedIn(SignedInBy::StoredSignIn);
}

} // namespace vk
