// The composition root of the app's features.
#include "app/ViewController.h"

#include "app/Lifecycle.h"
#include "app/Startup.h"
#include "app/account/EmailSync.h"
#include "app/account/SignIn.h"
#include "app/account/SignOut.h"
#include "app/account/SiteToken.h"
#include "app/account/Terms.h"
#include "app/chat/ChatConversation.h"
#include "app/chat/ChatScreen.h"
#include "app/chat/MatchList.h"
#include "app/chat/MessagePushes.h"
#include "app/chat/PartnerProfile.h"
#include "app/matching/CandidateCards.h"
#include "app/matching/CandidateReport.h"
#include "app/matching/CandidateSearch.h"
#include "app/matching/LocationUpload.h"
#include "app/matching/MatchScreen.h"
#include "app/matching/SearchingScreen.h"
#include "app/matching/Verdicts.h"
#include "app/model/Persistence.h"
#include "app/profile/CohortPicker.h"
#include "app/profile/Gallery.h"
#include "app/profile/OwnProfile.h"
#include "app/profile/SchoolPicker.h"
#include "app/profile/VakoMatchEntry.h"
#include "app/push/DeviceRegistration.h"
#include "app/recruitment/CampaignTexts.h"
#include "app/recruitment/InvitationScreen.h"
#include "app/recruitment/RecruitHistory.h"
#include "app/recruitment/RecruitReminder.h"
#include "app/service/MatchService.h"
#include "app/shell/BusyOverlay.h"
#include "app/shell/MainScreen.h"
#include "app/shell/SideMenu.h"
#include "app/shell/SiteBrowser.h"
#include "app/shell/Toolkit.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/AlertCenter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"

namespace vk {

ViewController::ViewController(Platform &platform, Settings settings)
    : m_platform(platform)
    , m_settings(std::move(settings))
    , m_navigator(platform.preferences)
    , m_alerts(platform.alerts)
    , m_view(View::create(platform.screen.bounds()))
{
    m_view->setName(QStringLiteral("controllerView"));
    m_persistence = std::make_unique<Persistence>(platform.preferences, m_member);
    m_service = std::make_unique<MatchService>(platform.http, platform.pictures, m_settings.matchServiceBase);
    m_toolkit = std::make_unique<Toolkit>(platform.screen, platform.images);
    m_startup = std::make_unique<Startup>(*this);
    m_lifecycle = std::make_unique<Lifecycle>(*this);
    m_signIn = std::make_unique<SignIn>(*this);
    m_terms = std::make_unique<Terms>(
        m_session, *m_persistence, m_settings.memberSiteLiveBase, platform.browser, m_alerts);
    m_signOut = std::make_unique<SignOut>(*this);
    m_siteToken = std::make_unique<SiteToken>(*this);
    m_emailSync = std::make_unique<EmailSync>(*m_service, m_member, *m_siteToken, m_alerts);
    m_mainScreen = std::make_unique<MainScreen>(*this);
    m_sideMenu = std::make_unique<SideMenu>(*this);
    m_browser = std::make_unique<SiteBrowser>(*this);
    m_device = std::make_unique<DeviceRegistration>(platform.preferences, *m_service, m_member);
    m_location = std::make_unique<LocationUpload>(
        platform.location, platform.preferences, *m_persistence, m_member, *m_service, m_alerts);
    m_cards = std::make_unique<CandidateCards>(screenKit(), m_settings, m_member, m_navigator, *m_service,
        platform.runLoop, platform.pictures, *m_location, m_mainScreen->mainMenuView());
    m_matchScreen = std::make_unique<MatchScreen>(
        screenKit(), m_settings, m_member, *m_service, *m_device, platform.analytics);
    m_search = std::make_unique<CandidateSearch>(screenKit(), platform, m_settings, m_member, m_navigator,
        *m_persistence, *m_service, m_alerts, *m_location, *m_cards, *m_matchScreen,
        m_mainScreen->mainMenuView());
    m_verdicts = std::make_unique<Verdicts>(platform.preferences, platform.reachability, *m_persistence,
        m_member, m_navigator, *m_toolkit, *m_service, *m_cards, *m_search);
    m_matchList = std::make_unique<MatchList>(*this);
    m_chat = std::make_unique<ChatScreen>(*this);
    m_vakoMatch = std::make_unique<VakoMatchEntry>(*this);
    m_ownProfile = std::make_unique<OwnProfile>(*this);
    m_gallery = std::make_unique<Gallery>(*this);
    m_candidateReport = std::make_unique<CandidateReport>(*m_cards, *m_service, m_alerts);
    m_partnerProfile = std::make_unique<PartnerProfile>(*this);
    m_busyOverlay = std::make_unique<BusyOverlay>(screenKit(), platform.runLoop);
    m_cohortPicker = std::make_unique<CohortPicker>(screenKit(), m_member, m_navigator);
    m_schoolPicker = std::make_unique<SchoolPicker>(
        screenKit(), m_member, m_navigator, *m_persistence, *m_service, *m_busyOverlay, m_alerts);
    m_campaignTexts = std::make_unique<CampaignTexts>(
        *m_service, m_member, *m_toolkit, [&platform] { return platform.currentTime(); });
    m_invitation = std::make_unique<InvitationScreen>(*this);
    m_recruitHistory = std::make_unique<RecruitHistory>(*this);
    m_recruitReminder = std::make_unique<RecruitReminder>(
        m_member, *m_persistence, platform.runLoop, m_alerts, *m_invitation);
    m_messagePushes = std::make_unique<MessagePushes>(
        platform.push, m_session, m_member, m_chat->conversation(), *m_matchList);
    wireShell();
    wireMatching();
    wireChatAndRecruitment();
    wireProfile();
    wireSession();
    platform.screen.window()->addSubview(m_view);
}

void ViewController::wireShell()
{
    m_navigator.drawSelectedTab = [this](Tab tab) { m_mainScreen->selectTab(tab); };
    m_device->registered.connect([this] { m_siteToken->updateToken(); });
    m_terms->rejected.connect([this] { m_lifecycle->exitApp(); });
    m_emailSync->mustSignInAgain.connect([this] { m_signOut->doLogOut(); });
}

void ViewController::wireMatching()
{
    m_cards->liked.connect([this](const Ref<Button> &button) { m_verdicts->likeMatch(button); });
    m_cards->disliked.connect([this](const Ref<Button> &button) { m_verdicts->dislikeMatch(button); });
    m_cards->advanced.connect([this] { m_search->cardsAdvanced(); });
    m_cards->ranOut.connect([this] {
        if (const auto &button = m_ownProfile->mainSearchButton())
            m_search->startSearch(*button);
        else
            m_search->startSearch();
    });
    m_cards->resultShown.connect([this] { m_search->hideLoadingView(); });
    m_cards->reportPressed.connect([this] { m_candidateReport->startReportUser(); });
    m_cards->settingsPressed.connect([this] { m_ownProfile->gotoProfile(); });
    m_cards->chatPressed.connect([this] { m_matchList->gotoMyMatches(); });
    m_search->searchingScreen().settingsPressed.connect([this] { m_ownProfile->gotoProfile(); });
    m_search->searchingScreen().chatPressed.connect([this] { m_matchList->gotoMyMatches(); });
    m_search->gatePassed.connect([this] {
        m_vakoMatch->gotoHeart();
        m_ownProfile->closeProfileView();
    });
    m_search->ownPictureMissing.connect([this] {
        m_ownProfile->gotoProfile();
        m_platform.runLoop.afterNamed(
            QStringLiteral("doEditProfile"), 0.4, [this] { m_vakoMatch->doEditProfile(); });
    });
    m_search->memberMissing.connect([this] { m_signOut->doLogOut(); });
    m_search->cancelled.connect([this] { m_ownProfile->gotoProfile(); });
    m_search->galleryReminderDue.connect([this] { m_gallery->showGalleryImageDialogue(); });
    m_verdicts->matched.connect([this](const QString &userID, const std::optional<VSUser> &candidate) {
        if (candidate)
            m_matchScreen->showMatchScreen(*candidate);
        m_matchScreen->updateMatches(userID);
    });
    m_matchScreen->messageNowPressed.connect([this] { m_chat->showChatFromMatch(); });
    m_matchScreen->matchAdded.connect([this] { m_matchList->populateMatches(); });
    m_location->gaveUp.connect([this] { m_search->cancelVakoMatch(); });
    m_location->refused.connect([this] {
        m_search->hideLoadingView();
        m_mainScreen->gotoHome();
    });
}

void ViewController::wireChatAndRecruitment()
{
    m_campaignTexts->changed.connect([this] { m_invitation->showCampaignTexts(); });
}

void ViewController::wireProfile() { }

void ViewController::wireSession()
{
    SessionEvents &events = m_sessionEvents;
    // Listeners run in the order they connect: the search's gender default needs the member's sex before
    // anything searches; the device registration carries the member's id and brings the site token and the
    // e-mail check after it.
    events.signedIn.connect([this](SignedInBy) {
        m_search->fillSearchGenderDefault();
        m_search->getAllUsersFromDB();
    });
    events.signedIn.connect([this](SignedInBy) { m_device->doUpdateDeviceToken(); });
    events.signedIn.connect([this](SignedInBy) { m_matchList->startPolling(); });
    events.signedIn.connect([this](SignedInBy) { m_recruitHistory->startChecking(); });
    events.signedIn.connect([this](SignedInBy by) { m_recruitReminder->signedIn(by); });

    events.signedOut.connect([this] { m_search->stop(); });
    events.signedOut.connect([this] { m_matchList->stopPolling(); });
    events.signedOut.connect([this] { m_chat->conversation().stopRefresh(); });
    events.signedOut.connect([this] { m_recruitHistory->stopChecking(); });
    events.signedOut.connect([this] { m_recruitReminder->signedOut(); });
    events.signedOut.connect([this] { m_location->stopUpdatingLocation(); });
}

ViewController::~ViewController()
{
    m_view->removeFromSuperview();
}

void ViewController::viewDidLoad()
{
    m_startup->viewDidLoad();
}

void ViewController::performAfter(const QString &name, double seconds, std::function<void()> fn)
{
    m_platform.runLoop.afterNamed(name, seconds, std::move(fn));
}

void ViewController::cancelPerform(const QString &name)
{
    m_platform.runLoop.cancelNamed(name);
}

} // namespace vk
