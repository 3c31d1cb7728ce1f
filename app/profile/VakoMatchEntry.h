// Entering VakoMatch, switching the match profile on and off, and sending it to the match service.
#pragma once

#include "app/model/Records.h"
#include "platform/core/Signal.h"
#include "platform/ui/Geometry.h"

#include <QString>
#include <memory>
#include <optional>

namespace vk {

class Alerts;
class CandidateCards;
class Gallery;
class MainScreen;
class MatchService;
class Navigator;
class OwnProfile;
class Persistence;
class ProfileWizard;
class SiteBrowser;
class Toolkit;
struct MemberLists;
struct Platform;
struct Session;
struct Settings;

class VakoMatchEntry final
{
public:
    // Opening the section shows the matching cards and hides the web sections: it reaches into the views
    // of the tab bar, the site browser and the cards.
    VakoMatchEntry(std::unique_ptr<ProfileWizard> wizard, Platform &platform, const Settings &settings,
        Session &session, MemberLists &member, Navigator &navigator, Persistence &persistence,
        MatchService &service, Toolkit &kit, Alerts &alerts, OwnProfile &profile, Gallery &gallery,
        MainScreen &mainScreen, SiteBrowser &browser, CandidateCards &cards);
    ~VakoMatchEntry();

    // The member switched the match profile on.
    Signal<> profileSwitchedOn;
    // The member entered VakoMatch ready to search, and no candidates are known yet.
    Signal<> enteredWithoutCandidates;

    // The set-up wizard that creates and edits the profile.
    [[nodiscard]] ProfileWizard &wizard() const { return *m_wizard; }

    // The own-picture check: false when the address is absent, the member site's placeholder (its live base
    // address, with or without one trailing "/"), or names no picture file within its first 1000 characters.
    [[nodiscard]] static bool hasOwnPicture(const QString &profilePic, const QString &liveBase);

    // Opens the VakoMatch section: offers activation, leads a member without a picture into editing, or
    // searches.
    void gotoHeart();
    // Switches the profile on with default search preferences and sends it.
    void setHasProfile();
    // Archives the member record and sends the profile to the match service. `previous` is the profile the
    // service had before this change: when the service refuses the change, the member is told and the
    // previous nickname, age and info text are put back.
    void updateProfile(const std::optional<MyUser> &previous = std::nullopt);
    // Asks whether to edit the profile.
    void startEditProfile();
    // Opens the profile for editing at the wizard's step 2.
    void doEditProfile();
    // Deactivates the member's VakoMatch profile.
    void doDeactivateAccount();
    // The member wants to add pictures: the profile's editing, opened from wherever the member is.
    void uploadMorePictures();

private:
    void showSectionSelected();
    void restoreRefusedProfile(const MyUser &previous);

    std::unique_ptr<ProfileWizard> m_wizard;
    Platform &m_platform;
    const Settings &m_settings;
    Session &m_session;
    MemberLists &m_member;
    Navigator &m_navigator;
    Persistence &m_persistence;
    MatchService &m_service;
    Toolkit &m_kit;
    Alerts &m_alerts;
    OwnProfile &m_profile;
    Gallery &m_gallery;
    MainScreen &m_mainScreen;
    SiteBrowser &m_browser;
    CandidateCards &m_cards;
};

} // namespace vk
