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
#include "app/chat/MyMatchesScreen.h"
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
#include "app/profile/InfoStep.h"
#include "app/profile/MatchProfileScreen.h"
#include "app/profile/OwnProfile.h"
#include "app/profile/ProfileWizard.h"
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
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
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
    m_terms = std::make_unique<Terms>(
        m_session, *m_persistence, m_settings.memberSiteLiveBase, platform.browser, m_alerts);
    m_browser = std::make_unique<SiteBrowser>(platform, m_settings, screenKit(), m_session, m_member,
        m_navigator, *m_service, m_alerts, m_mainViews);
    m_siteToken = std::make_unique<SiteToken>(
        platform, m_settings, m_session, *m_persistence, *m_service, *m_browser);
    m_emailSync = std::make_unique<EmailSync>(*m_service, m_member, *m_siteToken, m_alerts);
    m_sideMenu = std::make_unique<SideMenu>(screenKit(), m_mainViews, *m_browser);
    m_mainScreen = std::make_unique<MainScreen>(
        screenKit(), m_session, m_navigator, platform.runLoop, m_mainViews, *m_browser, *m_sideMenu);
    m_signIn
        = std::make_unique<SignIn>(platform, screenKit(), m_session, m_sessionEvents, m_member, m_navigator,
            *m_persistence, *m_service, m_alerts, m_mainViews, *m_mainScreen, *m_siteToken, *m_browser);
    m_lifecycle = std::make_unique<Lifecycle>(platform, m_settings, m_session, m_screenState, *m_persistence,
        m_alerts, m_mainViews, *m_siteToken, *m_signIn);
    m_signOut = std::make_unique<SignOut>(platform, m_session, m_sessionEvents, *m_persistence, *m_toolkit,
        m_alerts, *m_siteToken, *m_browser, *m_lifecycle);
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
    m_matchList = std::make_unique<MatchList>(screenKit(), platform.runLoop, platform.preferences,
        platform.reachability, m_settings, m_session, m_member, m_navigator, *m_persistence, *m_service,
        m_alerts);
    m_chat = std::make_unique<ChatScreen>(screenKit(), platform.runLoop, m_navigator, m_member,
        *m_persistence, *m_service, m_settings, platform.analytics, *m_device);
    m_candidateReport = std::make_unique<CandidateReport>(*m_cards, *m_service, m_alerts);
    m_partnerProfile = std::make_unique<PartnerProfile>(screenKit(), platform.runLoop, platform.pictures,
        m_settings, m_member, m_navigator, *m_service, *m_cards);
    m_busyOverlay = std::make_unique<BusyOverlay>(screenKit(), platform.runLoop);
    m_cohortPicker = std::make_unique<CohortPicker>(screenKit(), m_member, m_navigator);
    m_schoolPicker = std::make_unique<SchoolPicker>(
        screenKit(), m_member, m_navigator, *m_persistence, *m_service, *m_busyOverlay, m_alerts);
    m_gallery = std::make_unique<Gallery>(platform, screenKit(), m_settings, m_member, m_navigator,
        *m_persistence, *m_service, *m_busyOverlay, m_alerts);
    m_ownProfile
        = std::make_unique<OwnProfile>(screenKit(), platform.runLoop, platform.preferences, m_settings,
            m_member, m_navigator, *m_persistence, *m_service, *m_gallery, *m_cohortPicker, *m_schoolPicker);
    m_vakoMatch = std::make_unique<VakoMatchEntry>(
        std::make_unique<ProfileWizard>(screenKit(), platform.screen, platform.runLoop, m_settings, m_member,
            m_navigator, *m_service, *m_gallery, *m_cohortPicker, *m_schoolPicker, m_alerts,
            ProfileWizard::Surroundings { m_ownProfile->profileView(), m_ownProfile->mainSearchButton(),
                m_mainScreen->profileButton() }),
        platform, m_settings, m_session, m_member, m_navigator, *m_persistence, *m_service, *m_toolkit,
        m_alerts, *m_ownProfile, *m_gallery, *m_mainScreen, *m_browser, *m_cards);
    m_campaignTexts = std::make_unique<CampaignTexts>(
        *m_service, m_member, *m_toolkit, [&platform] { return platform.currentTime(); });
    m_invitation = std::make_unique<InvitationScreen>(screenKit(), platform.runLoop, platform.addressBook,
        m_session, m_member, m_navigator, *m_service, *m_campaignTexts, *m_busyOverlay, m_alerts);
    m_recruitHistory = std::make_unique<RecruitHistory>(
        screenKit(), platform.runLoop, [&platform] { return platform.currentTime(); }, m_member, m_navigator,
        *m_service, *m_campaignTexts, m_alerts);
    m_recruitReminder = std::make_unique<RecruitReminder>(
        m_member, *m_persistence, platform.runLoop, m_alerts, *m_invitation);
    m_messagePushes = std::make_unique<MessagePushes>(
        platform.push, m_session, m_member, m_chat->conversation(), *m_matchList);
    m_startup = std::make_unique<Startup>(platform, m_settings, m_session, m_sessionEvents, m_member,
        m_screenState, m_view, *m_persistence, m_mainViews,
        Startup::Features { .siteToken = *m_siteToken,
            .signOut = *m_signOut,
            .lifecycle = *m_lifecycle,
            .campaignTexts = *m_campaignTexts,
            .location = *m_location,
            .mainScreen = *m_mainScreen,
            .signIn = *m_signIn,
            .search = *m_search,
            .verdicts = *m_verdicts });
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
    m_siteToken->siteSignInStarted.connect([this] { m_emailSync->getUserEmailAddress(); });
    m_signIn->formFilled.connect([this] { m_search->getSearchPreferences(); });
    m_lifecycle->modeSwitched.connect([this] { m_signOut->doLogOut(); });
    m_signOut->deactivationConfirmed.connect([this] { m_vakoMatch->doDeactivateAccount(); });

    m_mainScreen->settingUp.connect([this] {
        if (!m_session.hasAgreed)
            m_terms->showEULA();
        m_lifecycle->checkHasBeenInBackground();
    });
    m_mainScreen->vakoMatchChosen.connect([this] { m_vakoMatch->gotoHeart(); });
    m_mainScreen->recruitTapped.connect([this] { m_invitation->doStartVerving(); });
    m_mainScreen->recruitingReopened.connect([this] { m_invitation->startVerving(); });
    // Home and the web tabs leave the matching section's heart behind.
    m_mainScreen->wentHome.connect([this] {
        if (const auto &heart = m_cards->heartView())
            heart->setAlpha(0);
    });
    m_browser->webTabShown.connect([this] {
        if (const auto &heart = m_cards->heartView())
            heart->setHidden(true);
    });

    m_sideMenu->recruitHistoryChosen.connect([this] { m_recruitHistory->gotoVerveOversikt(); });
    m_sideMenu->deactivationChosen.connect([this](Control &entry) { m_signOut->startDeleteAccount(&entry); });
    m_sideMenu->signOutChosen.connect([this](Control &entry) { m_signOut->startLogOut(&entry); });
    m_sideMenu->testModeAsked.connect([this] { m_lifecycle->startSetTestMode(); });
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

    const auto markUnread = [this](bool unread) {
        const Ref<Button> buttons[] = { m_ownProfile->profChatButton(), m_cards->matchChatButton(),
            m_search->searchingScreen().loadingChatButton() };
        for (const Ref<Button> &button : buttons) {
            if (button)
                button->setSelected(unread);
        }
    };
    m_matchList->unreadFound.connect([markUnread] { markUnread(true); });
    MyMatchesScreen &grid = m_matchList->screen();
    grid.setOwnProfile(*m_ownProfile);
    grid.matchChosen.connect([this](const QString &matchID) { m_chat->gotoChatFromMatches(matchID); });

    m_chat->opened.connect([markUnread] { markUnread(false); });
    m_chat->matchRead.connect([&grid](const QString &matchID) { grid.hideBadge(matchID); });
    m_chat->slidingOverGrid.connect([&grid] { grid.slideAside(); });
    m_chat->slidingOffGrid.connect([&grid] { grid.slideBack(); });
    m_chat->coveredMatchScreen.connect([this] { m_matchScreen->clearIsMatchView(); });
    m_chat->partnerProfileAsked.connect([this] { m_partnerProfile->showMatchFromChat(); });
    m_partnerProfile->closing.connect([this] { m_chat->resumeTyping(); });

    const auto closeSideMenu = [this] {
        if (m_sideMenu->isOpen())
            m_sideMenu->showHideSideMenu();
    };
    m_invitation->opening.connect(closeSideMenu);
    m_recruitHistory->slidIn.connect(closeSideMenu);
    m_recruitHistory->mustSignInAgain.connect([this] { m_signOut->doLogOut(); });
}

void ViewController::wireProfile()
{
    VakoMatchEntry &entry = *m_vakoMatch;
    ProfileWizard &wizard = entry.wizard();
    entry.profileSwitchedOn.connect([this] { m_matchList->getMyMatches(); });
    entry.enteredWithoutCandidates.connect([this] { m_search->showLoadingScreen(); });
    wizard.infoStep().completePressed.connect([this] { m_campaignTexts->getRecTexts(); });
    wizard.infoStep().completed.connect([this](const MyUser &previous) {
        m_matchList->getMyMatches();
        m_vakoMatch->updateProfile(previous);
        m_ownProfile->showCompletedProfile();
    });

    m_ownProfile->openedWithoutProfile.connect(
        [&wizard](const Ref<View> &screen) { wizard.buildStep1(screen); });
    m_ownProfile->cleared.connect([&wizard] { wizard.forgetSteps(); });
    m_ownProfile->matchesWanted.connect([this] { m_matchList->gotoMyMatches(); });
    m_ownProfile->closedWithoutCandidates.connect([this] { m_mainScreen->gotoHome(); });
    MatchProfileScreen &matchProfile = m_ownProfile->matchProfile();
    matchProfile.picturesEditWanted.connect([this] { m_vakoMatch->doEditProfile(); });
    matchProfile.editWanted.connect([this] { m_vakoMatch->startEditProfile(); });
    matchProfile.searchPressed.connect([this](Button &sender) { m_search->startSearch(sender); });

    m_gallery->profilePictureReplaced.connect(
        [&wizard](const Image &picture) { wizard.showProfilePicture(picture); });
    m_gallery->profilePictureSettled.connect([this] { m_ownProfile->refreshProfilePicture(); });
    m_gallery->morePicturesWanted.connect([this] { m_vakoMatch->uploadMorePictures(); });
}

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
    // Then the welcome screen comes back over the main screen, which goes.
    events.signedOut.connect([this] {
        m_signIn->resetForSignOut();
        m_signIn->setUpMainScreen();
    });
    events.signedOut.connect([this] { m_mainScreen->closeForSignOut(); });
}

ViewController::~ViewController()
{
    m_view->removeFromSuperview();
}

void ViewController::viewDidLoad()
{
    m_startup->viewDidLoad();
}

void ViewController::cancelPerform(const QString &name)
{
    m_platform.runLoop.cancelNamed(name);
}

} // namespace vk
