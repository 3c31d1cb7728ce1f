// The candidate search: search preferences, the search gate, the searching screen, the user list and
// the on-phone candidate filter.
#pragma once

#include "app/matching/UserList.h"
#include "app/model/Records.h"
#include "app/shell/ScreenKit.h"
#include "platform/core/Signal.h"
#include "platform/ui/Geometry.h"

#include <QList>
#include <memory>

namespace vk {

class Alerts;
class Button;
class CandidateCards;
class CandidatePages;
class ImageView;
class LocationUpload;
class MatchScreen;
class MatchService;
class Navigator;
class Persistence;
class SearchingScreen;
struct CandidatePage;
struct HttpResponse;
struct MemberLists;
struct Platform;
struct Settings;
class View;

// What the member looks for; stored under their four keys.
struct SearchPreferences
{
    QString gender; // "gutt" or "jente"
    float distance = 0; // km; 200 or more means no limit
    QString kull; // "Alle" or a cohort ("2016", "Vako 2016")
    QString school; // "Alle skoler", "Alle utenom min skole" or a school name
    bool operator==(const SearchPreferences &) const = default;
};

class CandidateSearch final
{
public:
    // `mainMenu` is the main screen's menu, which stays over the matching view.
    CandidateSearch(ScreenKit screen, Platform &platform, const Settings &settings, MemberLists &member,
        Navigator &navigator, Persistence &persistence, MatchService &service, Alerts &alerts,
        LocationUpload &location, CandidateCards &cards, MatchScreen &matchScreen,
        const Ref<ImageView> &mainMenu);
    ~CandidateSearch();

    // The gate let the search through: the matching section opens.
    Signal<> gatePassed;
    // The gate stopped the search for want of the member's own picture: their profile opens for editing.
    Signal<> ownPictureMissing;
    // The search found no signed-in member: the app signs out (and then exits).
    Signal<> memberMissing;
    // The search was given up: the member goes back to their profile.
    Signal<> cancelled;
    // The member has no gallery pictures, a while after the searching screen went: time to remind them.
    Signal<> galleryReminderDue;

    // The preferences (kept in the shared state, where the profile screen and the pickers set them).
    [[nodiscard]] SearchPreferences preferences() const;
    // Loads the four preferences, fills in the defaults and writes all four back. The gender's default
    // depends on the member's own sex: while the member is not known it stays open.
    void getSearchPreferences();
    // Once the member is known: the opposite of the member's own sex when nothing was chosen.
    void fillSearchGenderDefault();
    // Signing out: no more retries and no more hourly downloads.
    void stop();

    [[nodiscard]] const QList<VSUser> &allUsersArray() const { return m_allUsers; }

    // "SØK": the gate before a search (location consent, own picture), then the matching section.
    void startSearch(Button &sender);
    // The same without a button to release (a refill at the end of the list).
    void startSearch();
    // The searching screen; starts the search. The matching section calls it when there is no result.
    void showLoadingScreen();
    // The candidate filter; waits (1 s retries) for a usable position and a user list.
    void getMatches();
    // Slides the searching screen away after a result.
    void hideLoadingView();
    // The member (or the app) gives the search up; `button` gets its release animation.
    void cancelVakoMatch(const Ref<View> &button = {});
    [[nodiscard]] const Ref<View> &loadingView() const;
    [[nodiscard]] SearchingScreen &searchingScreen() const { return *m_searching; }

    // Downloads the full user list (hourly while the app runs), unless the match service searches itself:
    // that it asks first.
    void getAllUsersFromDB();
    // A card was decided: with the service's search, the next page is asked for when few cards are left.
    void cardsAdvanced();
    // Restores the liked and disliked members.
    void setUpLikesDislikes();
    [[nodiscard]] bool hasViewedUser(const QString &userID) const;

    // The no-picture address exactly: shown as "missingimage.png".
    [[nodiscard]] static bool isPlaceholderPicture(const QString &pic, const QString &liveBase);

private:
    void searchGate(Button *sender);
    void scheduleGetMatches(double seconds);
    void storeSearchPreferences();
    void getAllSuccess(const HttpResponse &response);
    // The ids the search leaves out: the member, whom they judged (sent or not) and their matches.
    [[nodiscard]] QSet<QString> viewedIds() const;
    void searchOnService(double lat, double lon);
    void firstPageArrived(const CandidatePage &page);
    void nextPageArrived(const CandidatePage &page);
    [[nodiscard]] QList<VSUser> unseen(const QList<VSUser> &page) const;
    void showNoNewMatches();
    void showResults();
    void bringLoadingViewToFront();
    void showGalleryReminderIfEmpty();

    ScreenKit m_screen;
    Platform &m_platform;
    const Settings &m_settings;
    MemberLists &m_member;
    Navigator &m_navigator;
    Persistence &m_persistence;
    MatchService &m_service;
    Alerts &m_alerts;
    LocationUpload &m_location;
    CandidateCards &m_cards;
    MatchScreen &m_matchScreen;
    const Ref<ImageView> &m_mainMenu;
    QList<VSUser> m_allUsers;
    std::shared_ptr<UserList::Buffers> m_userListBuffers = UserList::makeBuffers();
    QByteArray m_userListTag; // the entity tag of m_allUsers
    bool m_isGettingDB = false;
    std::unique_ptr<SearchingScreen> m_searching;
    std::unique_ptr<CandidatePages> m_pages;
};

} // namespace vk
