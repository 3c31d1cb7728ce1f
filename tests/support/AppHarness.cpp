// The app harness.
#include "AppHarness.h"

#include "app/account/SiteToken.h"
#include "app/chat/ChatScreen.h"
#include "app/chat/MatchList.h"
#include "app/chat/PartnerProfile.h"
#include "app/matching/CandidateCards.h"
#include "app/matching/CandidateReport.h"
#include "app/matching/CandidateSearch.h"
#include "app/matching/LocationUpload.h"
#include "app/matching/MatchScreen.h"
#include "app/matching/Verdicts.h"
#include "app/model/Persistence.h"
#include "app/model/PreferenceKeys.h"
#include "app/model/RecordArchive.h"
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
#include "app/shell/BusyOverlay.h"
#include "app/shell/SiteBrowser.h"
#include "app/shell/Toolkit.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TouchRouter.h"
#include "platform/ui/ViewQuery.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cxxabi.h>
#include <gtest/gtest.h>
#include <stdexcept>

namespace vk {

AppHarness::Run::Run(const Options &options, AppHarness &harness)
    : screen(clock, options.screen)
    , alerts(screen)
    , pictures(clock)
    , network(options.network ? options.network(clock) : Network())
    , platform { clock, screen, alerts, images, web, network.http ? *network.http : http,
        network.pictures ? *network.pictures : pictures, harness.m_cookies, harness.m_prefs,
        harness.m_keychain, location, addressBook, picker, album, browser, process,
        network.push ? *network.push : push, network.analytics ? *network.analytics : analytics, reachability,
        harness.m_documents.path() }
    , settings(options.settings.value_or(testSettings()))
{
    if (!options.candidateSearch)
        http.answerEvery(QStringLiteral("/php/getCandidates.php"), "Not Found", 404);
    const QDateTime start = options.now;
    platform.currentTime = [this, start] { return start.addMSecs(qint64(clock.now() * 1000)); };
}

AppHarness::AppHarness(Options options)
    : m_options(std::move(options))
    , m_prefs(m_options.preferencesFile.isEmpty() ? Preferences() : Preferences(m_options.preferencesFile))
{
    m_run = std::make_unique<Run>(m_options, *this);
    if (m_options.signedInAs)
        storeSignedIn(*m_options.signedInAs);
    if (m_options.launch)
        launch();
}

void AppHarness::storeSignedIn(const SignedIn &signedIn)
{
    m_prefs.setBool(keys::isLoggedIn, true);
    m_prefs.setBool(keys::hasAgreed, true);
    if (signedIn.recruited)
        m_prefs.setBool(keys::hasVervet, true);
    if (signedIn.reminderCounter)
        m_prefs.setInteger(keys::verveCounter, *signedIn.reminderCounter);
    if (signedIn.locationConsent)
        m_prefs.setBool(keys::canAccessLocation, true);
    if (signedIn.search) {
        m_prefs.setText(keys::searchGender, signedIn.search->gender);
        m_prefs.setFloat(keys::searchDistance, signedIn.search->distance);
        m_prefs.setText(keys::searchKull, signedIn.search->kull);
        m_prefs.setText(keys::searchSchool, signedIn.search->school);
    }
    if (!signedIn.token.isEmpty())
        m_keychain.setPassword(keys::myToken, signedIn.token);
    m_prefs.setData(keys::myUser, RecordArchive::encode(QList<MyUser> { signedIn.member }));
    if (!signedIn.matches.isEmpty())
        m_prefs.setData(keys::myMatches, RecordArchive::encode(signedIn.matches));
}

AppHarness::~AppHarness() = default;

Settings AppHarness::testSettings()
{
    Settings s;
    s.matchServiceBase = QStringLiteral("http://match.test");
    s.memberSiteLiveBase = QStringLiteral("http://www.vakonett.test");
    s.memberSiteTestBase = QStringLiteral("http://test.vakonett.test");
    s.publicSiteHome = QStringLiteral("http://public.test/");
    s.publicSiteBase = QStringLiteral("http://public.test");
    s.ticketSiteHome = QStringLiteral("http://tickets.test/");
    s.serviceShopHome = QStringLiteral("http://service.shop.test/");
    s.dressShopHome = QStringLiteral("http://dress.shop.test/");
    s.testModeCode = QStringLiteral("abcd");
    s.pushApplicationId = QStringLiteral("app-id");
    s.pushClientKey = QStringLiteral("client-key");
    s.analyticsKey = QStringLiteral("ANALYTICSKEY");
    s.reachabilityHost = QStringLiteral("probe.test");
    s.appApiUser = QStringLiteral("appuser");
    s.appApiPassword = QStringLiteral("apppassword");
    return s;
}

CandidateSearch &AppHarness::search() const
{
    return vc().search();
}

LocationUpload &AppHarness::locationUpload() const
{
    return vc().location();
}

CandidateCards &AppHarness::cards() const
{
    return vc().cards();
}

Verdicts &AppHarness::verdicts() const
{
    return vc().verdicts();
}

MatchList &AppHarness::matchList() const
{
    return vc().matchList();
}

MatchScreen &AppHarness::matchScreen() const
{
    return vc().matchScreen();
}

ChatScreen &AppHarness::chat() const
{
    return vc().chat();
}

SiteToken &AppHarness::siteToken() const
{
    return vc().siteToken();
}

Gallery &AppHarness::gallery() const
{
    return vc().gallery();
}

OwnProfile &AppHarness::ownProfile() const
{
    return vc().ownProfile();
}

VakoMatchEntry &AppHarness::vakoMatch() const
{
    return vc().vakoMatch();
}

CandidateReport &AppHarness::candidateReport() const
{
    return vc().candidateReport();
}

PartnerProfile &AppHarness::partnerProfile() const
{
    return vc().partnerProfile();
}

SchoolPicker &AppHarness::schoolPicker() const
{
    return vc().schoolPicker();
}

CohortPicker &AppHarness::cohortPicker() const
{
    return vc().cohortPicker();
}

InvitationScreen &AppHarness::invitation() const
{
    return vc().invitation();
}

RecruitReminder &AppHarness::recruitReminder() const
{
    return vc().recruitReminder();
}

RecruitHistory &AppHarness::recruitHistory() const
{
    return vc().recruitHistory();
}

CampaignTexts &AppHarness::campaignTexts() const
{
    return vc().campaignTexts();
}

DeviceRegistration &AppHarness::deviceRegistration() const
{
    return vc().device();
}

Persistence &AppHarness::persistence() const
{
    return vc().persistence();
}

BusyOverlay &AppHarness::busyOverlay() const
{
    return vc().busyOverlay();
}

SiteBrowser &AppHarness::siteBrowser() const
{
    return vc().browser();
}

Animator &AppHarness::animator() const
{
    return vc().toolkit().animator();
}

View &AppHarness::rootView() const
{
    return *vc().view();
}

void AppHarness::launch()
{
    Run &run = *m_run;
    run.delegate = std::make_unique<AppDelegate>(run.platform, run.settings);
    run.controller = std::make_unique<ViewController>(run.platform, run.settings);
    run.delegate->didFinishLaunching(false, QJsonObject());
    run.controller->viewDidLoad();
    run.clock.runPending();
}

void AppHarness::restart()
{
    m_run.reset();
    m_run = std::make_unique<Run>(m_options, *this);
    launch();
}

namespace {

QString visibleText(const View &view)
{
    if (const auto *label = dynamic_cast<const Label *>(&view))
        return label->text();
    if (const auto *button = dynamic_cast<const Button *>(&view))
        return button->currentTitle();
    if (const auto *field = dynamic_cast<const TextField *>(&view))
        return field->text().isEmpty() ? field->placeholder() : field->text();
    if (const auto *input = dynamic_cast<const TextInput *>(&view))
        return input->text();
    return {};
}

void collect(
    const Ref<View> &view, const std::function<bool(const View &)> &match, std::vector<Ref<View>> &out)
{
    if (match(*view))
        out.push_back(view);
    for (const auto &child : view->subviews())
        collect(child, match, out);
}

} // namespace

std::vector<Ref<View>> AppHarness::findAll(const QString &name) const
{
    return ViewQuery(*screen().window()).named(name);
}

FakeWebPage &AppHarness::webPage(const QString &name) const
{
    const auto views = web().webViews();
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        if ((*it)->name() == name)
            return FakeWebEngine::pageOf(**it);
    }
    const std::string problem = "no web view named \"" + name.toStdString() + "\"";
    ADD_FAILURE() << problem;
    throw std::runtime_error(problem);
}

bool AppHarness::tapSideMenuEntry(const QString &title)
{
    if (!tap(QStringLiteral("sideMenuButton")))
        return false;
    advance(0.5);
    for (const auto &entry : findAll(QStringLiteral("sideMenuEntry"))) {
        const auto *button = dynamic_cast<const Button *>(entry.get());
        if (!button || button->currentTitle().trimmed() != title)
            continue;
        // The lower entries lie below the screen until the member scrolls the menu up.
        if (auto menu = std::dynamic_pointer_cast<ScrollView>(find(QStringLiteral("sideMenuScroll")))) {
            const double bottom = entry->frame().bottom() - menu->frame().height();
            menu->setContentOffset(QPointF(0, std::max(0.0, bottom)));
        }
        return tap(entry);
    }
    return false;
}

void AppHarness::failFind(const QString &name, int index, const View *found, const char *wanted) const
{
    int status = 0;
    char *demangled = abi::__cxa_demangle(wanted, nullptr, nullptr, &status);
    const std::string type = status == 0 ? demangled : wanted;
    std::free(demangled);
    const std::string what = "the view \"" + name.toStdString() + "\""
        + (index ? " [" + std::to_string(index) + "]" : std::string());
    std::string problem;
    if (found) {
        problem = what + " is a " + found->typeName() + ", not a " + type;
    } else {
        const auto all = findAll(name);
        problem = all.empty() ? "no view named \"" + name.toStdString() + "\" in the window"
                              : "only " + std::to_string(all.size()) + " views named \"" + name.toStdString()
                + "\" in the window";
        // Names like it, for a view that was renamed or is not built yet.
        QStringList alike;
        std::vector<Ref<View>> views;
        collect(
            screen().window(),
            [&](const View &v) {
                return !v.name().isEmpty() && v.name() != name
                    && (v.name().contains(name, Qt::CaseInsensitive)
                        || name.contains(v.name(), Qt::CaseInsensitive));
            },
            views);
        for (const auto &view : views) {
            if (!alike.contains(view->name()))
                alike << view->name();
        }
        if (!alike.isEmpty())
            problem += "; views with names like it: " + alike.join(QStringLiteral(", ")).toStdString();
    }
    ADD_FAILURE() << problem;
    throw std::runtime_error(problem);
}

namespace {
// Whether the view paints over everything behind it: fully opaque, with a solid fill, a pattern or a picture.
bool paintsOpaque(const View &view)
{
    for (const View *v = &view; v; v = v->superview()) {
        if (v->alpha() < 0.99)
            return false;
    }
    if (view.backgroundColor().alpha() == 255 || !view.backgroundPattern().isEmpty())
        return true;
    const auto *image = dynamic_cast<const ImageView *>(&view);
    return image && !image->image().isNull();
}

// The views in drawing order: a view is drawn before its subviews, and a subview before its later siblings.
void drawingOrder(const Ref<View> &view, std::vector<Ref<View>> &out)
{
    out.push_back(view);
    for (const auto &child : view->subviews())
        drawingOrder(child, out);
}

// Rows of one list: siblings, or the like parts of rows that are themselves rows of one list.
bool areRowsOfOneList(const View &a, const View &b)
{
    const View *pa = a.superview();
    const View *pb = b.superview();
    if (pa == pb)
        return true;
    return pa && pb && !pa->name().isEmpty() && pa->name() == pb->name() && areRowsOfOneList(*pa, *pb);
}

bool isAncestorOf(const View &ancestor, const View &view)
{
    for (const View *v = view.superview(); v; v = v->superview()) {
        if (v == &ancestor)
            return true;
    }
    return false;
}
} // namespace

QStringList AppHarness::nameClashes() const
{
    const QRectF visibleArea(QPointF(), screen().size());
    std::vector<Ref<View>> order;
    drawingOrder(screen().window(), order);
    // A view counts when it is shown, on the screen, and no opaque view drawn after it covers its centre.
    // The rows of a list share their names and are told apart by index: a table's rows, and siblings.
    auto counts = [&](size_t index) {
        const View &view = *order[index];
        if (view.name().isEmpty() || !view.isVisibleOnScreen() || !view.rectInRoot().intersects(visibleArea))
            return false;
        for (const View *v = view.superview(); v; v = v->superview()) {
            if (dynamic_cast<const TableView *>(v))
                return false;
        }
        const QPointF centre = view.rectInRoot().center();
        for (size_t later = index + 1; later < order.size(); ++later) {
            const View &other = *order[later];
            if (isAncestorOf(view, other) || !other.isVisibleOnScreen() || !paintsOpaque(other))
                continue;
            if (other.rectInRoot().contains(centre))
                return false;
        }
        return true;
    };
    QMap<QString, std::vector<const View *>> seen;
    for (size_t i = 0; i < order.size(); ++i) {
        if (counts(i))
            seen[order[i]->name()].push_back(order[i].get());
    }
    QStringList clashes;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
        const auto &views = it.value();
        const bool rows = std::all_of(
            views.begin(), views.end(), [&](const View *v) { return areRowsOfOneList(*views.front(), *v); });
        if (!rows)
            clashes << it.key();
    }
    return clashes;
}

Ref<View> AppHarness::find(const QString &name, int index) const
{
    const auto all = findAll(name);
    return index < int(all.size()) ? all[size_t(index)] : nullptr;
}

Ref<View> AppHarness::findText(const QString &text) const
{
    std::vector<Ref<View>> found;
    collect(
        screen().window(), [&](const View &v) { return visibleText(v) == text && v.isVisibleOnScreen(); },
        found);
    // A button's title is drawn by a label inside it: the button is what a finger presses.
    for (const auto &view : found) {
        if (dynamic_cast<Button *>(view.get()))
            return view;
    }
    for (const auto &view : found) {
        if (auto *button = dynamic_cast<Button *>(view->superview()))
            return button->ref();
    }
    return found.empty() ? nullptr : found.front();
}

std::optional<QPointF> AppHarness::touchPoint(const Ref<View> &view) const
{
    if (!view || !view->isVisibleOnScreen())
        return std::nullopt;
    const QPointF point = view->rectInRoot().center();
    View *hit = screen().window()->hitTest(point);
    if (!hit || !hit->isDescendantOf(view.get()))
        return std::nullopt;
    return point;
}

bool AppHarness::tap(const Ref<View> &view)
{
    const auto at = touchPoint(view);
    if (!at)
        return false;
    const QPointF point = *at;
    screen().touches().touchBegan(point);
    screen().touches().touchEnded(point);
    clock().runPending();
    return true;
}

bool AppHarness::press(const QString &name)
{
    auto *control = dynamic_cast<Control *>(find(name).get());
    if (!control)
        return false;
    control->sendActions(ControlEvent::TouchUpInside);
    clock().runPending();
    return true;
}

bool AppHarness::longPress(const Ref<View> &view, double seconds)
{
    const auto at = touchPoint(view);
    if (!at)
        return false;
    const QPointF point = *at;
    screen().touches().touchBegan(point);
    advance(seconds);
    screen().touches().touchEnded(point);
    clock().runPending();
    return true;
}

bool AppHarness::type(const QString &name, const QString &text)
{
    const Ref<View> view = find(name);
    auto *input = dynamic_cast<TextInput *>(view.get());
    if (!input || !input->becomeFirstResponder())
        return false;
    for (const QChar c : text)
        input->insertText(QString(c));
    return input->text().endsWith(text);
}

QStringList AppHarness::alertTitles() const
{
    QStringList titles;
    for (const auto &alert : alerts().alerts())
        titles << alert->title();
    return titles;
}

bool AppHarness::pressAlertButton(const QString &buttonTitle, const QString &typed)
{
    const auto top = alerts().topAlert();
    if (!top)
        return false;
    const int index = top->buttonIndex(buttonTitle);
    if (index < 0)
        return false;
    if (top->textField() && !typed.isNull())
        top->textField()->replaceText(typed);
    top->pressButton(index);
    clock().runPending();
    return true;
}

std::optional<RecordedRequest> AppHarness::pending(Endpoint endpoint) const
{
    return http().pending(Endpoints::path(endpoint));
}

bool AppHarness::answer(Endpoint endpoint, const QByteArray &body, int status)
{
    const bool answered = http().answer(Endpoints::path(endpoint), body, status);
    clock().runPending();
    return answered;
}

bool AppHarness::fail(Endpoint endpoint)
{
    const bool failed = http().fail(Endpoints::path(endpoint));
    clock().runPending();
    return failed;
}

int AppHarness::requestCount(Endpoint endpoint) const
{
    return int(http().requestsTo(Endpoints::path(endpoint)).size());
}

QByteArray AppHarness::signInAnswer(const QJsonObject &overrides)
{
    QJsonObject answer {
        { QStringLiteral("myToken"), QStringLiteral("tok+en/1=") },
        { QStringLiteral("matches"),
            QJsonArray { QJsonObject { { QStringLiteral("matchID"), QStringLiteral("m1") },
                { QStringLiteral("userID"), QStringLiteral("7") },
                { QStringLiteral("userID1"), QStringLiteral("42") },
                { QStringLiteral("userID2"), QStringLiteral("7") },
                { QStringLiteral("profilepic"), QStringLiteral("http://match.test/php/images/imagea.jpg") },
                { QStringLiteral("displayname"), QStringLiteral("Ola") },
                { QStringLiteral("counter"), QStringLiteral("3") } } } },
        { QStringLiteral("images"),
            QJsonArray { QJsonObject { { QStringLiteral("imageID"), QStringLiteral("i1") },
                { QStringLiteral("imageURL"), QStringLiteral("http://match.test/php/images/imagei1.jpg") },
                { QStringLiteral("caption"), QStringLiteral("") }, { QStringLiteral("tag"), 1 } } } },
        { QStringLiteral("schools"),
            QJsonArray { QJsonObject { { QStringLiteral("name"), QStringLiteral("Ås vgs") } },
                QJsonObject { { QStringLiteral("name"), QStringLiteral("Ski vgs") } } } },
        { QStringLiteral("userID"), QStringLiteral("42") },
        { QStringLiteral("username"), QStringLiteral("kari@vako.no") },
        { QStringLiteral("displayname"), QStringLiteral("Kari") },
        { QStringLiteral("age"), QStringLiteral("19") },
        { QStringLiteral("sex"), QStringLiteral("jente") },
        { QStringLiteral("infotext"), QStringLiteral("Hei!") },
        { QStringLiteral("profilepic"), QStringLiteral("http://www.vakonett.test") },
        { QStringLiteral("vakokull"), QStringLiteral("Vako 2027") },
        { QStringLiteral("phone"), QStringLiteral("91234567") },
        { QStringLiteral("lat"), 59.91 },
        { QStringLiteral("lon"), QStringLiteral("10.75") },
        { QStringLiteral("school"), QStringLiteral("%C5s%20vgs") },
        { QStringLiteral("hasprofile"), 1 },
    };
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        answer.insert(it.key(), it.value());
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

void AppHarness::signIn(const QByteArray &answerBody, const QString &email, const QString &password)
{
    tapText(QStringLiteral("Logg inn med din Vakonett-konto"));
    advance(0.5);
    if (auto field = std::dynamic_pointer_cast<TextField>(find(QStringLiteral("usernameText"))))
        field->setText(email);
    if (auto field = std::dynamic_pointer_cast<TextField>(find(QStringLiteral("passwordText"))))
        field->setText(password);
    tap(QStringLiteral("loginButton"));
    answer(Endpoint::Login, answerBody);
    advance(1.0);
}

void AppHarness::signInAndAgree()
{
    signIn();
    pressAlertButton(QStringLiteral("Godtar"));
}

namespace {
const std::pair<Section, const char *> kSectionNames[] = {
    { Section::Home, "home" },
    { Section::VakoService, "vakoservice" },
    { Section::VakoDress, "vakodress" },
    { Section::Music, "musikk" },
    { Section::VakoMatch, "viewMatches" },
    { Section::Profile, "profile" },
    { Section::ProfileSetup1, "setup1" },
    { Section::ProfileSetup2, "setup2" },
    { Section::ProfileSetup3, "setup3" },
    { Section::EditProfile, "editProfile" },
    { Section::Matches, "matches" },
    { Section::ChatFromMatch, "chatFromMatch" },
    { Section::ChatFromMatches, "chatFromMatches" },
    { Section::MatchProfile, "matchProfile" },
    { Section::RecruitHistory, "verveOversikt" },
};
const std::pair<ViewMode, const char *> kViewModeNames[] = {
    { ViewMode::None, "" },
    { ViewMode::Match, "match" },
    { ViewMode::Profile, "profile" },
    { ViewMode::MatchProfile, "matchProfile" },
};

template<class E, size_t N> QString nameOf(const std::pair<E, const char *> (&names)[N], E value)
{
    for (const auto &[e, name] : names) {
        if (e == value)
            return QString::fromLatin1(name);
    }
    return {};
}

template<class E, size_t N> E valueOf(const std::pair<E, const char *> (&names)[N], const QString &name)
{
    for (const auto &[e, n] : names) {
        if (name == QLatin1String(n))
            return e;
    }
    ADD_FAILURE() << "no such name: " << name.toStdString();
    return names[0].first;
}
} // namespace

QString AppHarness::section() const
{
    return nameOf(kSectionNames, vc().navigator().section());
}

void AppHarness::setSection(const QString &name)
{
    vc().navigator().setSection(valueOf(kSectionNames, name));
}

QString AppHarness::viewMode() const
{
    return nameOf(kViewModeNames, vc().navigator().viewMode());
}

void AppHarness::setViewMode(const QString &name)
{
    vc().navigator().setViewMode(valueOf(kViewModeNames, name));
}

} // namespace vk
