// The start-up sequence: restore what was stored, build the welcome screen and, when signed in, the main
// screen.
#pragma once

#include "platform/ui/Geometry.h"

#include <QStringList>

namespace vk {

class CampaignTexts;
class CandidateSearch;
class Lifecycle;
class LocationUpload;
class MainScreen;
class Persistence;
class SessionEvents;
class SignIn;
class SignOut;
class SiteToken;
class Verdicts;
class View;
struct MainViews;
struct MemberLists;
struct Platform;
struct ScreenState;
struct Session;
struct Settings;

class Startup final
{
public:
    // The features whose own start-up steps the sequence runs.
    struct Features
    {
        SiteToken &siteToken;
        SignOut &signOut;
        Lifecycle &lifecycle;
        CampaignTexts &campaignTexts;
        LocationUpload &location;
        MainScreen &mainScreen;
        SignIn &signIn;
        CandidateSearch &search;
        Verdicts &verdicts;
    };

    Startup(Platform &platform, const Settings &settings, Session &session, SessionEvents &sessionEvents,
        MemberLists &member, ScreenState &screen, const Ref<View> &root, Persistence &persistence,
        const MainViews &mainViews, Features features)
        : m_platform(platform)
        , m_settings(settings)
        , m_session(session)
        , m_sessionEvents(sessionEvents)
        , m_member(member)
        , m_screen(screen)
        , m_root(root)
        , m_persistence(persistence)
        , m_mainViews(mainViews)
        , m_features(features)
    {
    }

    void viewDidLoad();

    // The cohort choices for a calendar year: "Alle" / "Velg kull" followed by the year and the next four.
    [[nodiscard]] static QStringList kullChoices(int year, const QString &first);

private:
    // A signed-in state without the member's id could not make one request on the member's behalf: it is
    // signed out before anything is restored from it.
    void signOutWithoutMemberId();
    // The other steps of viewDidLoad, in its order.
    void restoreAgreementAndCounters();
    void prepareSitesAndDevices();
    void setUpCohortChoices();
    void buildContentArea();
    void restoreModeAndLists();
    void restoreStoredState();
    void resumeSignedIn();
    // Marks a step done in the start-up profile, when there is one.
    void mark(const char *step) const;

    Platform &m_platform;
    const Settings &m_settings;
    Session &m_session;
    SessionEvents &m_sessionEvents;
    MemberLists &m_member;
    ScreenState &m_screen;
    const Ref<View> &m_root;
    Persistence &m_persistence;
    const MainViews &m_mainViews;
    Features m_features;
};

} // namespace vk
