// The candidate search.
#include "app/matching/CandidateSearch.h"

#include "app/ViewController.h"
#include "app/account/SignOut.h"
#include "app/matching/CandidateCards.h"
#include "app/matching/CandidateFilter.h"
#include "app/matching/CandidatePages.h"
#include "app/matching/LocationUpload.h"
#include "app/matching/MatchScreen.h"
#include "app/matching/SearchingScreen.h"
#include "app/model/Persistence.h"
#include "app/model/PreferenceKeys.h"
#include "app/profile/Gallery.h"
#include "app/profile/OwnProfile.h"
#include "app/profile/VakoMatchEntry.h"
#include "app/service/MatchService.h"
#include "app/shell/MainScreen.h"
#include "app/shell/Toolkit.h"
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

CandidateSearch::CandidateSearch(ViewController &vc)
    : m_vc(vc)
    , m_screen(std::make_unique<SearchingScreen>(vc))
    , m_pages(std::make_unique<CandidatePages>(vc.service()))
{
}

CandidateSearch::~CandidateSearch() = default;

// --- preferences -------------------------------------------------------------------------------------

SearchPreferences CandidateSearch::preferences() const
{
    const MemberLists &s = m_vc.member();
    return { s.searchGender, s.searchDistance, s.searchKull, s.searchSchool };
}

void CandidateSearch::getSearchPreferences()
{
    MemberLists &s = m_vc.member();
    Preferences &prefs = m_vc.platform().preferences;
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
    MemberLists &s = m_vc.member();
    if (!s.searchGender.isNull() || (s.myUser.userID.isEmpty() && s.myUser.sex.isEmpty()))
        return;
    s.searchGender = s.myUser.sex == QLatin1String("gutt") ? QStringLiteral("jente") : QStringLiteral("gutt");
    Preferences &prefs = m_vc.platform().preferences;
    prefs.setText(keys::searchGender, s.searchGender);
    prefs.flush();
}

void CandidateSearch::stop()
{
    m_vc.cancelPerform(kGetMatches);
    m_vc.cancelPerform(kNextUserList);
}

void CandidateSearch::storeSearchPreferences()
{
    const MemberLists &s = m_vc.member();
    Preferences &prefs = m_vc.platform().preferences;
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
        m_vc.toolkit().buttonReleaseAnim(sender->ref());
    if (!m_vc.platform().preferences.contains(keys::canAccessLocation)) {
        m_vc.location().showPrePermissionAlert(true);
        return;
    }
    if (!VakoMatchEntry::hasOwnPicture(m_vc.member().myUser.profilePic, m_vc.settings().memberSiteLiveBase)) {
        m_vc.ownProfile().gotoProfile();
        m_vc.performAfter(QStringLiteral("doEditProfile"), 0.4, [this] { m_vc.vakoMatch().doEditProfile(); });
        m_vc.showAlert(QStringLiteral("Profilbilde påkrevd"),
            QStringLiteral("Det ser ikke ut til at du har noe profilbilde - dette er påkrevd for å bruke "
                           "Vakomatch! "),
            QStringLiteral("OK"));
        return;
    }
    m_vc.vakoMatch().gotoHeart();
    m_vc.ownProfile().closeProfileView();
}

const Ref<View> &CandidateSearch::loadingView() const
{
    return m_screen->loadingView();
}

void CandidateSearch::showLoadingScreen()
{
    storeSearchPreferences();
    m_screen->show();
    m_vc.location().permissionGate();
    if (m_vc.navigator().isIn(Section::VakoMatch)) {
        if (!m_vc.member().searchMatchesArray.isEmpty())
            hideLoadingView();
        else
            scheduleGetMatches(0.3);
    }
    m_vc.matchScreen().bringMatchViewToFront();
    if (const auto &screen = m_screen->loadingView())
        m_vc.view()->bringSubviewToFront(screen.get());
}

void CandidateSearch::scheduleGetMatches(double seconds)
{
    // One pending filter run at a time: a newer schedule replaces the older, so repeated openings of the
    // searching screen do not pile up retry chains.
    m_vc.cancelPerform(kGetMatches);
    m_vc.performAfter(kGetMatches, seconds, [this] { getMatches(); });
}

void CandidateSearch::getMatches()
{
    MemberLists &s = m_vc.member();
    s.searchMatchesArray.clear();
    if (s.myUser.userID.isNull()) {
        m_vc.signOut().doLogOut();
        m_vc.platform().process.exit(0);
        return;
    }
    m_vc.platform().analytics.track(QStringLiteral("Search for matches"));
    m_vc.navigator().selectTab(Tab::Heart);
    s.searchKull = CandidateFilter::withCohortPrefix(s.searchKull);

    const auto &here = m_vc.location().currLocation();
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
    m_vc.cards().setMatchCounter(1);
    CandidateFilter::Context context;
    context.latitude = here->latitude;
    context.longitude = here->longitude;
    context.viewed = viewedIds();
    context.ownSchool = s.myUser.school;
    s.searchMatchesArray = CandidateFilter::filter(m_allUsers, preferences(), context);
    qCDebug(lcSearch) << s.searchMatchesArray.size() << "candidates of" << m_allUsers.size();

    if (!s.searchMatchesArray.isEmpty()) {
        m_vc.cards().setCardsHidden(false);
        m_vc.cards().showSearchResults();
        return;
    }
    showNoNewMatches();
}

void CandidateSearch::showNoNewMatches()
{
    m_vc.showAlert(QStringLiteral("Ingen nye matcher"),
        QStringLiteral("Vi kunne ikke finne nye brukere i nærheten av deg. Forsøk igjen om litt."),
        QStringLiteral("OK"));
    cancelVakoMatch();
    getAllUsersFromDB();
    m_vc.cards().setCardsHidden(true);
}

QSet<QString> CandidateSearch::viewedIds() const
{
    const MemberLists &s = m_vc.member();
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
    for (const VSUser &u : m_vc.member().searchMatchesArray)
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
    m_pages->requestPage(m_vc.member().myUser.userID, preferences(), lat, lon,
        [this](const CandidatePage &page) { firstPageArrived(page); });
}

void CandidateSearch::firstPageArrived(const CandidatePage &page)
{
    MemberLists &s = m_vc.member();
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
        m_vc.cards().setMatchCounter(1);
        m_vc.cards().setCardsHidden(false);
        m_vc.cards().showSearchResults();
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
    const MemberLists &s = m_vc.member();
    if (s.searchMatchesArray.isEmpty() || !m_pages->continues(preferences()))
        return;
    const int left = int(s.searchMatchesArray.size()) - m_vc.cards().matchCounter() - 1;
    const auto &here = m_vc.location().currLocation();
    if (left > kCardsLeftForNextPage || !here)
        return;
    m_pages->requestPage(s.myUser.userID, preferences(), here->latitude, here->longitude,
        [this](const CandidatePage &page) { nextPageArrived(page); });
}

void CandidateSearch::nextPageArrived(const CandidatePage &page)
{
    MemberLists &s = m_vc.member();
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
    m_screen->slideAway();
    if (const auto &heart = m_vc.cards().heartView())
        m_vc.view()->bringSubviewToFront(heart.get());
    if (const auto &menu = m_vc.mainScreen().mainMenuView())
        m_vc.view()->bringSubviewToFront(menu.get());
    if (const auto &screen = m_screen->loadingView())
        m_vc.view()->bringSubviewToFront(screen.get());
    showGalleryReminderIfEmpty();
}

void CandidateSearch::cancelVakoMatch(const Ref<View> &button)
{
    // The search waits no longer: its retries would bring the heart tab back over the section the member
    // goes to next.
    m_vc.cancelPerform(kGetMatches);
    m_vc.location().setShouldUpdateLocation(false);
    m_vc.ownProfile().gotoProfile();
    if (button)
        m_vc.toolkit().buttonReleaseAnim(button);
    m_screen->slideAway();
    showGalleryReminderIfEmpty();
}

void CandidateSearch::showGalleryReminderIfEmpty()
{
    // The gallery decides whether the reminder is due when it fires (the section may have changed by then).
    if (m_vc.member().myGalleryArray.isEmpty())
        m_vc.performAfter(QStringLiteral("showGalleryImageDialogue"), 8.0,
            [this] { m_vc.gallery().showGalleryImageDialogue(); });
}

// --- the user list ------------------------------------------------------------------------------------

void CandidateSearch::getAllUsersFromDB()
{
    switch (m_pages->offer()) {
    case CandidatePages::Offer::Offered:
    case CandidatePages::Offer::Asking:
        return; // the service searches, or is being asked whether it does
    case CandidatePages::Offer::Unknown:
        m_pages->askWhetherOffered(m_vc.member().myUser.userID, [this] { getAllUsersFromDB(); });
        return;
    case CandidatePages::Offer::NotOffered:
        break;
    }
    if (m_isGettingDB && m_vc.navigator().isIn(Section::VakoMatch))
        return;
    m_isGettingDB = true;
    MatchService::Call call;
    // The list held is kept when the service still has it; a service that ignores the header sends it all.
    if (!m_allUsers.isEmpty() && !m_userListTag.isEmpty())
        call.headers.append({ QByteArrayLiteral("If-None-Match"), m_userListTag });
    m_vc.service().send(
        Endpoint::GetAllUsers, call, [this](const HttpResponse &r) { getAllSuccess(r); },
        [this](const HttpError &) {
            m_isGettingDB = false;
            qCDebug(lcSearch) << "user list download failed";
        });
}

void CandidateSearch::getAllSuccess(const HttpResponse &response)
{
    m_isGettingDB = false;
    m_vc.performAfter(kNextUserList, kUserListPeriod, [this] { getAllUsersFromDB(); });
    if (response.status == 304 && !m_allUsers.isEmpty()) {
        qCDebug(lcSearch) << "user list unchanged";
        return;
    }
    const QByteArray body = response.body;
    const QByteArray tag = response.header(QByteArrayLiteral("ETag"));
    // A list of many thousand members takes a while to decode: off the main thread, handed back whole.
    RunLoop &loop = m_vc.platform().runLoop;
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
    m_vc.persistence().restoreLikesDislikes();
}

bool CandidateSearch::hasViewedUser(const QString &userID) const
{
    const MemberLists &s = m_vc.member();
    auto seen = [&](const QList<ViewedUser> &list) {
        return std::any_of(list.begin(), list.end(), [&](const ViewedUser &v) { return v.userID == userID; });
    };
    return seen(s.dislikesArray) || seen(s.likesArray);
}

} // namespace vk
