// The candidate search.
#include "app/matching/CandidateSearch.h"

#include "app/matching/CandidateCards.h"
#include "app/matching/CandidateFilter.h"
#include "app/matching/CandidatePages.h"
#include "app/matching/LocationUpload.h"
#include "app/matching/MatchScreen.h"
#include "app/matching/SearchingScreen.h"
#include "app/model/MemberLists.h"
#include "app/model/Persistence.h"
#include "app/model/PreferenceKeys.h"
#include "app/profile/VakoMatchEntry.h"
#include "app/service/MatchService.h"
#include "app/service/Settings.h"
#include "app/shell/Alerts.h"
#include "app/shell/Navigator.h"
#include "app/shell/Toolkit.h"
#include "platform/Platform.h"
#include "platform/core/RunLoop.h"
#include "platform/devices/ProcessControl.h"
#include "platform/services/Analytics.h"
#include "platform/storage/Preferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSearch, "vk.search")

namespace vk {

namespace {
const QString kGetMatches = QStringLiteral("getMatches");
const QString kNextUserList = QStringLiteral("getAllUsersFromDB");
constexpr double kRetrySeconds = 1.0;
constexpr double kUserListPeriod = 3600.0;
// With the service's search, the next page is asked for when no more cards than this are left.
constexpr int kCardsLeftForNextPage = 6;
} // namespace

CandidateSearch::CandidateSearch(ScreenKit screen, Platform &platform, const Settings &settings,
    MemberLists &member, Navigator &navigator, Persistence &persistence, MatchService &service,
    Alerts &alerts, LocationUpload &location, CandidateCards &cards, MatchScreen &matchScreen,
    const Ref<ImageView> &mainMenu)
    : m_screen(screen)
    , m_platform(platform)
    , m_settings(settings)
    , m_member(member)
    , m_navigator(navigator)
    , m_persistence(persistence)
    , m_service(service)
    , m_alerts(alerts)
    , m_location(location)
    , m_cards(cards)
    , m_matchScreen(matchScreen)
    , m_mainMenu(mainMenu)
    , m_searching(std::make_unique<SearchingScreen>(screen, settings, member, service))
    , m_pages(std::make_unique<CandidatePages>(service))
{
    m_searching->cancelled.connect([this] { cancelVakoMatch(); });
}

CandidateSearch::~CandidateSearch() = default;

// --- preferences -------------------------------------------------------------------------------------

SearchPreferences CandidateSearch::preferences() const
{
    const MemberLists &s = m_member;
    return { s.searchGender, s.searchDistance, s.searchKull, s.searchSchool };
}

void CandidateSearch::getSearchPreferences()
{
    MemberLists &s = m_member;
    Preferences &prefs = m_platform.preferences;
    if (auto v = prefs.textValue(keys::searchGender))
        s.searchGender = *v;
    if (auto v = prefs.textValue(keys::searchKull))
        s.searchKull = *v;
    if (auto v = prefs.textValue(keys::searchSchool))
        s.searchSchool = *v;
    if (const float d = float(prefs.floatValue(keys::searchDistance)); d > 0)
        s.searchDistance = d;
    if (s.searchDistance < 2)
        s.searchDistance = 200;
    if (s.searchKull.isNull())
        s.searchKull = QStringLiteral("Alle");
    if (s.searchSchool.isNull())
        s.searchSchool = QStringLiteral("Alle skoler");
    storeSearchPreferences();
    fillSearchGenderDefault();
}

void CandidateSearch::fillSearchGenderDefault()
{
    MemberLists &s = m_member;
    if (!s.searchGender.isNull() || (s.myUser.userID.isEmpty() && s.myUser.sex.isEmpty()))
        return;
    s.searchGender = s.myUser.sex == QLatin1String("gutt") ? QStringLiteral("jente") : QStringLiteral("gutt");
    Preferences &prefs = m_platform.preferences;
    prefs.setText(keys::searchGender, s.searchGender);
    prefs.flush();
}

void CandidateSearch::stop()
{
    m_platform.runLoop.cancelNamed(kGetMatches);
    m_platform.runLoop.cancelNamed(kNextUserList);
}

void CandidateSearch::storeSearchPreferences()
{
    const MemberLists &s = m_member;
    Preferences &prefs = m_platform.preferences;
    prefs.setFloat(keys::searchDistance, double(s.searchDistance));
    prefs.setText(keys::searchKull, s.searchKull);
    prefs.setText(keys::searchSchool, s.searchSchool);
    prefs.flush();
}

bool CandidateSearch::isPlaceholderPicture(const QString &pic, const QString &liveBase)
{
    QString base = liveBase;
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return pic == base;
}

// --- the search ---------------------------------------------------------------------------------------

void CandidateSearch::startSearch(Button &sender)
{
    // "SØK" is a new search from the nearest candidate, as a search over the user list is.
    m_pages->restart();
    searchGate(&sender);
}

void CandidateSearch::startSearch()
{
    searchGate(nullptr);
}

void CandidateSearch::searchGate(Button *sender)
{
    if (sender)
        m_screen.kit.buttonReleaseAnim(sender->ref());
    if (!m_platform.preferences.contains(keys::canAccessLocation)) {
        m_location.showPrePermissionAlert(true);
        return;
    }
    if (!VakoMatchEntry::hasOwnPicture(m_member.myUser.profilePic, m_settings.memberSiteLiveBase)) {
        ownPictureMissing();
        m_alerts.show(QStringLiteral("Profilbilde påkrevd"),
            QStringLiteral("Det ser ikke ut til at du har noe profilbilde - dette er påkrevd for å bruke "
                           "Vakomatch! "),
            QStringLiteral("OK"));
        return;
    }
    gatePassed();
}

const Ref<View> &CandidateSearch::loadingView() const
{
    return m_searching->loadingView();
}

void CandidateSearch::showLoadingScreen()
{
    storeSearchPreferences();
    m_searching->show();
    m_location.permissionGate();
    if (m_navigator.isIn(Section::VakoMatch)) {
        if (!m_member.searchMatchesArray.isEmpty())
            hideLoadingView();
        else
            scheduleGetMatches(0.3);
    }
    m_matchScreen.bringMatchViewToFront();
    bringLoadingViewToFront();
}

void CandidateSearch::bringLoadingViewToFront()
{
    if (const auto &screen = m_searching->loadingView())
        m_screen.root->bringSubviewToFront(screen.get());
}

void CandidateSearch::scheduleGetMatches(double seconds)
{
    // One pending filter run at a time: a newer schedule replaces the older, so repeated openings of the
    // searching screen do not pile up retry chains.
    m_platform.runLoop.cancelNamed(kGetMatches);
    m_platform.runLoop.afterNamed(kGetMatches, seconds, [this] { getMatches(); });
}

void CandidateSearch::getMatches()
{
    MemberLists &s = m_member;
    s.searchMatchesArray.clear();
    if (s.myUser.userID.isNull()) {
        memberMissing();
        m_platform.process.exit(0);
        return;
    }
    m_platform.analytics.track(QStringLiteral("Search for matches"));
    m_navigator.selectTab(Tab::Heart);
    s.searchKull = CandidateFilter::withCohortPrefix(s.searchKull);

    const auto &here = m_location.currLocation();
    const bool usable = here && here->latitude > 0 && here->longitude > 0 && here->horizontalAccuracy < 5000;
    if (usable && m_pages->offer() == CandidatePages::Offer::Offered) {
        searchOnService(here->latitude, here->longitude);
        return;
    }
    // Until the service has said whether it searches, and then without its search, the user list serves.
    if (!usable || m_allUsers.isEmpty()) {
        if (m_pages->offer() == CandidatePages::Offer::Unknown)
            getAllUsersFromDB();
        scheduleGetMatches(kRetrySeconds);
        return;
    }
    m_cards.setMatchCounter(1);
    CandidateFilter::Context context;
    context.latitude = here->latitude;
    context.longitude = here->longitude;
    context.viewed = viewedIds();
    context.ownSchool = s.myUser.school;
    s.searchMatchesArray = CandidateFilter::filter(m_allUsers, preferences(), context);
    qCDebug(lcSearch) << s.searchMatchesArray.size() << "candidates of" << m_allUsers.size();

    if (!s.searchMatchesArray.isEmpty()) {
        showResults();
        return;
    }
    showNoNewMatches();
}

void CandidateSearch::showResults()
{
    m_cards.setCardsHidden(false);
    const bool building = !m_cards.heartView();
    m_cards.showSearchResults();
    // The matching view, new, came to the front: the searching screen stays over it.
    if (building)
        bringLoadingViewToFront();
}

void CandidateSearch::showNoNewMatches()
{
    m_alerts.show(QStringLiteral("Ingen nye matcher"),
        QStringLiteral("Vi kunne ikke finne nye brukere i nærheten av deg. Forsøk igjen om litt."),
        QStringLiteral("OK"));
    cancelVakoMatch();
    getAllUsersFromDB();
    m_cards.setCardsHidden(true);
}

QSet<QString> CandidateSearch::viewedIds() const
{
    const MemberLists &s = m_member;
    QSet<QString> viewed;
    // Verdicts join these lists when they are made, so those still waiting to be sent count too.
    for (const auto *list : { &s.likesArray, &s.dislikesArray }) {
        for (const ViewedUser &v : *list)
            viewed.insert(v.userID);
    }
    // A member already matched (on another phone, or before the likes were restored) is no candidate either.
    for (const MyMatch &match : s.myMatches)
        viewed.insert(match.userID);
    // The member is in the list too, and is no candidate of their own.
    viewed.insert(s.myUser.userID);
    return viewed;
}

// --- the service's search -----------------------------------------------------------------------------

QList<VSUser> CandidateSearch::unseen(const QList<VSUser> &page) const
{
    const QSet<QString> viewed = viewedIds();
    QSet<QString> present;
    for (const VSUser &u : m_member.searchMatchesArray)
        present.insert(u.userID);
    QList<VSUser> fresh;
    for (const VSUser &u : page) {
        // A member who moved across the pages' boundary may come twice.
        if (!viewed.contains(u.userID) && !present.contains(u.userID)) {
            present.insert(u.userID);
            fresh.append(u);
        }
    }
    return fresh;
}

void CandidateSearch::searchOnService(double lat, double lon)
{
    m_pages->requestPage(m_member.myUser.userID, preferences(), lat, lon,
        [this](const CandidatePage &page) { firstPageArrived(page); });
}

void CandidateSearch::firstPageArrived(const CandidatePage &page)
{
    MemberLists &s = m_member;
    switch (page.kind) {
    case CandidatePage::Kind::Failed:
        scheduleGetMatches(kRetrySeconds);
        return;
    case CandidatePage::Kind::NotOffered:
        getAllUsersFromDB();
        scheduleGetMatches(kRetrySeconds);
        return;
    case CandidatePage::Kind::Page:
        break;
    }
    s.searchMatchesArray = unseen(page.candidates);
    qCDebug(lcSearch) << s.searchMatchesArray.size() << "candidates from the service";
    if (!s.searchMatchesArray.isEmpty()) {
        m_cards.setMatchCounter(1);
        showResults();
        return;
    }
    // Every candidate of the page was judged on this phone already: on to the next page.
    if (m_pages->hasNextPage()) {
        scheduleGetMatches(0);
        return;
    }
    m_pages->restart();
    showNoNewMatches();
}

void CandidateSearch::cardsAdvanced()
{
    if (m_pages->offer() != CandidatePages::Offer::Offered || !m_pages->hasNextPage() || m_pages->isLoading())
        return;
    const MemberLists &s = m_member;
    if (s.searchMatchesArray.isEmpty() || !m_pages->continues(preferences()))
        return;
    const int left = int(s.searchMatchesArray.size()) - m_cards.matchCounter() - 1;
    const auto &here = m_location.currLocation();
    if (left > kCardsLeftForNextPage || !here)
        return;
    m_pages->requestPage(s.myUser.userID, preferences(), here->latitude, here->longitude,
        [this](const CandidatePage &page) { nextPageArrived(page); });
}

void CandidateSearch::nextPageArrived(const CandidatePage &page)
{
    MemberLists &s = m_member;
    if (page.kind != CandidatePage::Kind::Page)
        return;
    // The cards ran out before the page came, and a new search is about to begin: it starts from the first
    // page, which holds what this one held that is still unjudged.
    if (s.searchMatchesArray.isEmpty()) {
        m_pages->restart();
        return;
    }
    // The cards take what is added behind them.
    s.searchMatchesArray.append(unseen(page.candidates));
    cardsAdvanced();
}

void CandidateSearch::hideLoadingView()
{
    m_searching->slideAway();
    if (const auto &heart = m_cards.heartView())
        m_screen.root->bringSubviewToFront(heart.get());
    if (m_mainMenu)
        m_screen.root->bringSubviewToFront(m_mainMenu.get());
    bringLoadingViewToFront();
    showGalleryReminderIfEmpty();
}

void CandidateSearch::cancelVakoMatch(const Ref<View> &button)
{
    // The search waits no longer: its retries would bring the heart tab back over the section the member
    // goes to next.
    m_platform.runLoop.cancelNamed(kGetMatches);
    m_location.setShouldUpdateLocation(false);
    cancelled();
    if (button)
        m_screen.kit.buttonReleaseAnim(button);
    m_searching->slideAway();
    showGalleryReminderIfEmpty();
}

void CandidateSearch::showGalleryReminderIfEmpty()
{
    // The gallery decides whether the reminder is due when it fires (the section may have changed by then).
    if (m_member.myGalleryArray.isEmpty())
        m_platform.runLoop.afterNamed(
            QStringLiteral("showGalleryImageDialogue"), 8.0, [this] { galleryReminderDue(); });
}

// --- the user list ------------------------------------------------------------------------------------

void CandidateSearch::getAllUsersFromDB()
{
    switch (m_pages->offer()) {
    case CandidatePages::Offer::Offered:
    case CandidatePages::Offer::Asking:
        return; // the service searches, or is being asked whether it does
    case CandidatePages::Offer::Unknown:
        m_pages->askWhetherOffered(m_member.myUser.userID, [this] { getAllUsersFromDB(); });
        return;
    case CandidatePages::Offer::NotOffered:
        break;
    }
    if (m_isGettingDB && m_navigator.isIn(Section::VakoMatch))
        return;
    m_isGettingDB = true;
    MatchService::Call call;
    // The list held is kept when the service still has it; a service that ignores the header sends it all.
    if (!m_allUsers.isEmpty() && !m_userListTag.isEmpty())
        call.headers.append({ QByteArrayLiteral("If-None-Match"), m_userListTag });
    m_service.send(
        Endpoint::GetAllUsers, call, [this](const HttpResponse &r) { getAllSuccess(r); },
        [this](const HttpError &) {
            m_isGettingDB = false;
            qCDebug(lcSearch) << "user list download failed";
        });
}

void CandidateSearch::getAllSuccess(const HttpResponse &response)
{
    m_isGettingDB = false;
    m_platform.runLoop.afterNamed(kNextUserList, kUserListPeriod, [this] { getAllUsersFromDB(); });
    if (response.status == 304 && !m_allUsers.isEmpty()) {
        qCDebug(lcSearch) << "user list unchanged";
        return;
    }
    const QByteArray body = response.body;
    const QByteArray tag = response.header(QByteArrayLiteral("ETag"));
    // A list of many thousand members takes a while to decode: off the main thread, handed back whole.
    RunLoop &loop = m_platform.runLoop;
    loop.background<QList<VSUser>>(
        [body, buffers = m_userListBuffers] { return UserList::decode(body, *buffers); },
        [this, &loop, tag](QList<VSUser> users) {
            std::swap(m_allUsers, users);
            m_userListTag = tag;
            // Freeing the old list is as much work as making it: that too happens off the main thread.
            loop.background<bool>(
                [old = std::move(users)]() mutable {
                    old.clear();
                    return true;
                },
                [](bool) {});
        });
}

// --- liked and disliked -------------------------------------------------------------------------------

void CandidateSearch::setUpLikesDislikes()
{
    m_persistence.restoreLikesDislikes();
}

bool CandidateSearch::hasViewedUser(const QString &userID) const
{
    const MemberLists &s = m_member;
    auto seen = [&](const QList<ViewedUser> &list) {
        return std::any_of(list.begin(), list.end(), [&](const ViewedUser &v) { return v.userID == userID; });
    };
    return seen(s.dislikesArray) || seen(s.likesArray);
}

} // namespace vk
