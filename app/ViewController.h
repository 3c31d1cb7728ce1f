// The composition root: owns the shared state, the services and one feature object per area of behaviour,
// gives each feature what it uses and connects what the features tell each other.
#pragma once

#include "app/model/MemberLists.h"
#include "app/model/ScreenState.h"
#include "app/model/Session.h"
#include "app/model/SessionEvents.h"
#include "app/service/Settings.h"
#include "app/shell/Alerts.h"
#include "app/shell/MainViews.h"
#include "app/shell/Navigator.h"
#include "app/shell/ScreenKit.h"
#include "platform/Platform.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Geometry.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace vk {

class BusyOverlay;
class CampaignTexts;
class CandidateCards;
class CandidateReport;
class CandidateSearch;
class ChatScreen;
class CohortPicker;
class DeviceRegistration;
class EmailSync;
class Gallery;
class InvitationScreen;
class Lifecycle;
class LocationUpload;
class MainScreen;
class MatchList;
class MatchScreen;
class MatchService;
class MessagePushes;
class OwnProfile;
class PartnerProfile;
class Persistence;
class RecruitHistory;
class RecruitReminder;
class SchoolPicker;
class SideMenu;
class SignIn;
class SignOut;
class SiteBrowser;
class SiteToken;
class Startup;
class Terms;
class Toolkit;
class Verdicts;
class VakoMatchEntry;
class View;

class ViewController final
{
public:
    ViewController(Platform &platform, Settings settings);
    ~ViewController();
    ViewController(const ViewController &) = delete;
    ViewController &operator=(const ViewController &) = delete;

    // The start-up sequence (restores the stored state and builds the first screen).
    void viewDidLoad();

    [[nodiscard]] Platform &platform() const { return m_platform; }
    [[nodiscard]] const Settings &settings() const { return m_settings; }
    // State many features read: the session, the member and their lists, the screen.
    [[nodiscard]] Session &session() { return m_session; }
    // Signed in and signed out: the features that start or stop work with the session listen here.
    [[nodiscard]] SessionEvents &sessionEvents() { return m_sessionEvents; }
    [[nodiscard]] MemberLists &member() { return m_member; }
    [[nodiscard]] ScreenState &screenState() { return m_screenState; }
    // The section shown, the selected tab and the section the next start reopens.
    [[nodiscard]] Navigator &navigator() { return m_navigator; }
    [[nodiscard]] Persistence &persistence() const { return *m_persistence; }
    [[nodiscard]] MatchService &service() const { return *m_service; }
    [[nodiscard]] Toolkit &toolkit() const { return *m_toolkit; }

    // The controller's own view (full screen, in the window).
    [[nodiscard]] const Ref<View> &view() const { return m_view; }
    // What screens are built with: the toolkit, the screen's size, the controller's view.
    [[nodiscard]] ScreenKit screenKit() { return { *m_toolkit, m_screenState, m_view }; }
    [[nodiscard]] Alerts &alerts() { return m_alerts; }

    // Features: for the root and the test harness; features are given the ones they use.
    [[nodiscard]] Startup &startup() const { return *m_startup; }
    [[nodiscard]] Lifecycle &lifecycle() const { return *m_lifecycle; }
    [[nodiscard]] SignIn &signIn() const { return *m_signIn; }
    [[nodiscard]] Terms &terms() const { return *m_terms; }
    [[nodiscard]] SignOut &signOut() const { return *m_signOut; }
    [[nodiscard]] SiteToken &siteToken() const { return *m_siteToken; }
    [[nodiscard]] MainScreen &mainScreen() const { return *m_mainScreen; }
    [[nodiscard]] SideMenu &sideMenu() const { return *m_sideMenu; }
    [[nodiscard]] SiteBrowser &browser() const { return *m_browser; }
    [[nodiscard]] DeviceRegistration &device() const { return *m_device; }
    [[nodiscard]] CandidateSearch &search() const { return *m_search; }
    [[nodiscard]] CandidateCards &cards() const { return *m_cards; }
    [[nodiscard]] Verdicts &verdicts() const { return *m_verdicts; }
    [[nodiscard]] MatchScreen &matchScreen() const { return *m_matchScreen; }
    [[nodiscard]] LocationUpload &location() const { return *m_location; }
    [[nodiscard]] MatchList &matchList() const { return *m_matchList; }
    [[nodiscard]] ChatScreen &chat() const { return *m_chat; }
    [[nodiscard]] VakoMatchEntry &vakoMatch() const { return *m_vakoMatch; }
    [[nodiscard]] OwnProfile &ownProfile() const { return *m_ownProfile; }
    [[nodiscard]] Gallery &gallery() const { return *m_gallery; }
    [[nodiscard]] CandidateReport &candidateReport() const { return *m_candidateReport; }
    [[nodiscard]] PartnerProfile &partnerProfile() const { return *m_partnerProfile; }
    [[nodiscard]] BusyOverlay &busyOverlay() const { return *m_busyOverlay; }
    [[nodiscard]] CohortPicker &cohortPicker() const { return *m_cohortPicker; }
    [[nodiscard]] SchoolPicker &schoolPicker() const { return *m_schoolPicker; }
    [[nodiscard]] CampaignTexts &campaignTexts() const { return *m_campaignTexts; }
    [[nodiscard]] InvitationScreen &invitation() const { return *m_invitation; }
    [[nodiscard]] RecruitHistory &recruitHistory() const { return *m_recruitHistory; }
    [[nodiscard]] RecruitReminder &recruitReminder() const { return *m_recruitReminder; }

    // A modal alert: the cancel button (none when its title is empty) and the others, each with what
    // pressing it does; a button without an action only closes the alert.
    Ref<AlertView> showAlert(const QString &title, const QString &message, AlertButton cancelButton,
        QList<AlertButton> otherButtons = {})
    {
        return m_alerts.show(title, message, std::move(cancelButton), std::move(otherButtons));
    }
    // Cancels a named timer of the run loop.
    void cancelPerform(const QString &name);

private:
    // What each feature starts when the member is signed in and stops when they sign out.
    void wireSession();
    // Who listens to what each area's features tell the others.
    void wireShell();
    void wireMatching();
    void wireChatAndRecruitment();
    void wireProfile();

    Platform &m_platform;
    Settings m_settings;
    Session m_session;
    SessionEvents m_sessionEvents;
    MemberLists m_member;
    ScreenState m_screenState;
    Navigator m_navigator;
    Alerts m_alerts;
    Ref<View> m_view;
    MainViews m_mainViews;
    std::unique_ptr<Persistence> m_persistence;
    std::unique_ptr<MatchService> m_service;
    std::unique_ptr<Toolkit> m_toolkit;
    std::unique_ptr<Startup> m_startup;
    std::unique_ptr<Lifecycle> m_lifecycle;
    std::unique_ptr<SignIn> m_signIn;
    std::unique_ptr<Terms> m_terms;
    std::unique_ptr<SignOut> m_signOut;
    std::unique_ptr<SiteToken> m_siteToken;
    std::unique_ptr<EmailSync> m_emailSync;
    std::unique_ptr<MainScreen> m_mainScreen;
    std::unique_ptr<SideMenu> m_sideMenu;
    std::unique_ptr<SiteBrowser> m_browser;
    std::unique_ptr<DeviceRegistration> m_device;
    std::unique_ptr<CandidateSearch> m_search;
    std::unique_ptr<CandidateCards> m_cards;
    std::unique_ptr<Verdicts> m_verdicts;
    std::unique_ptr<MatchScreen> m_matchScreen;
    std::unique_ptr<LocationUpload> m_location;
    std::unique_ptr<MatchList> m_matchList;
    std::unique_ptr<ChatScreen> m_chat;
    std::unique_ptr<VakoMatchEntry> m_vakoMatch;
    std::unique_ptr<OwnProfile> m_ownProfile;
    std::unique_ptr<Gallery> m_gallery;
    std::unique_ptr<CandidateReport> m_candidateReport;
    std::unique_ptr<PartnerProfile> m_partnerProfile;
    std::unique_ptr<BusyOverlay> m_busyOverlay;
    std::unique_ptr<CohortPicker> m_cohortPicker;
    std::unique_ptr<SchoolPicker> m_schoolPicker;
    std::unique_ptr<CampaignTexts> m_campaignTexts;
    std::unique_ptr<InvitationScreen> m_invitation;
    std::unique_ptr<RecruitHistory> m_recruitHistory;
    std::unique_ptr<RecruitReminder> m_recruitReminder;
    std::unique_ptr<MessagePushes> m_messagePushes;
};

} // namespace vk
