// The app against servers that let it down: every request type the app sends, through the real transport,
// with every fault a server can produce. Each time the app stays up, shows what it shows for that failure
// (or nothing), and what it has stored still loads and agrees with what it holds.
#include "AppHarness.h"
#include "FaultyNetwork.h"
#include "WaitFor.h"
#include "app/chat/ChatConversation.h"
#include "app/chat/ChatScreen.h"
#include "app/chat/MatchBanner.h"
#include "app/chat/MatchList.h"
#include "app/chat/PartnerProfile.h"
#include "app/matching/CandidateCards.h"
#include "app/matching/CandidateReport.h"
#include "app/matching/CandidateSearch.h"
#include "app/model/PreferenceKeys.h"
#include "app/model/RecordArchive.h"
#include "app/profile/Gallery.h"
#include "app/profile/SchoolPicker.h"
#include "app/profile/VakoMatchEntry.h"
#include "app/recruitment/InvitationScreen.h"
#include "app/recruitment/RecruitHistory.h"
#include "platform/net/QtPictureCache.h"
#include "platform/services/DesktopNotifier.h"
#include "platform/services/HttpAnalytics.h"
#include "platform/services/HttpPushClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSet>
#include <QTimer>
#include <gtest/gtest.h>

namespace vk::test {
namespace {

constexpr double kOsloLat = 59.9139;
constexpr double kOsloLon = 10.7522;

// Notifications go nowhere: the desktop's notification service is not part of the test.
class SilentNotifier final : public DesktopNotifier
{
public:
    bool show(const QString &, const QString &) override { return false; }
};

QByteArray png()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

ScriptedAnswer text(QByteArray body)
{
    return ScriptedAnswer { std::move(body) };
}

ScriptedAnswer json(const QJsonDocument &document, int status = 200)
{
    return ScriptedAnswer { document.toJson(QJsonDocument::Compact), "application/json", status };
}

QJsonObject user(const QString &base, int id)
{
    const QString n = QString::number(id);
    return QJsonObject { { "randId", "r" + n }, { "userId", n }, { "userName", n + "@vako.no" },
        { "displayName", "Navn" + n }, { "age", "19" }, { "sex", "jente" }, { "infoText", "Om " + n },
        { "profilePic", base + "/php/images/p" + n + ".jpg" }, { "lat", "59.913900" }, { "lon", kOsloLon },
        { "school", "Ås vgs" }, { "vakoKull", "Vako 2027" }, { "deviceToken", "" },
        { "pictures", base + "/php/images/g" + n + ".jpg" } };
}

// A match of member 42 with `partner`, as the match poll lists it.
QJsonObject matchObject(
    const QString &base, const QString &matchID, const QString &partner, const QString &name, int counter)
{
    return QJsonObject { { "matchID", matchID }, { "userID", partner }, { "userID1", "42" },
        { "userID2", partner }, { "profilepic", base + "/php/images/m" + partner + ".jpg" },
        { "displayname", name }, { "counter", QString::number(counter) }, { "newmessages", 0 } };
}

QJsonObject messageObject(const QString &from, const QString &to, int counter, const QString &escaped)
{
    return QJsonObject { { "fromID", from }, { "toID", to }, { "counter", counter }, { "message", escaped } };
}

// What a well-behaved match service, member site, push backend and collector answer.
void answerWell(ScriptedServer &server)
{
    const QString base = server.base();
    server.answer(".*", text("ok"));
    QJsonObject signIn = QJsonDocument::fromJson(AppHarness::signInAnswer()).object();
    signIn.insert("profilepic", base + "/php/images/me.jpg");
    signIn.insert("matches",
        QJsonArray { QJsonObject { { "matchID", "m1" }, { "userID", "7" }, { "userID1", "42" },
            { "userID2", "7" }, { "profilepic", base + "/php/images/m7.jpg" }, { "displayname", "Ola" },
            { "counter", "3" } } });
    signIn.insert("images",
        QJsonArray { QJsonObject { { "imageID", "i1" }, { "imageURL", base + "/php/images/imagei1.jpg" },
            { "caption", "" }, { "tag", 1 } } });
    server.answer("^GET /php/tarvik_login\\.php$", json(QJsonDocument(signIn)));
    server.answer("^GET /php/getToken\\.php$", text("tok-123"));
    server.answer("^GET /php/encryptUserId\\.php$", text("enc-42"));
    server.answer("^POST /appapi/eval_login/$",
        json(QJsonDocument(QJsonObject { { "message", "SUCCESS" }, { "data", "enc-mail" } })));
    server.answer("^GET /php/decryptUserEmail\\.php$", text("kari@vako.no"));
    server.answer("^GET /php/getCurrentHappening\\.php$", text("http://public.test/treff"));
    server.answer("^GET /php/getAllUsers\\.php$",
        json(QJsonDocument(QJsonObject { { "users", QJsonArray { user(base, 100), user(base, 101) } } })));
    server.answer("^GET /php/addLike\\.php$", text("ismatch"));
    server.answer(
        "^GET /php/addMatch\\.php$", text("17,42,100," + base.toUtf8() + "/php/images/p100.jpg,Navn100"));
    server.answer("^GET /php/getSchools\\.php$",
        json(QJsonDocument(QJsonObject { { "schools",
            QJsonArray { QJsonObject { { "name", "Ås vgs" } }, QJsonObject { { "name", "Ski vgs" } },
                QJsonObject { { "name", "Oslo katedralskole" } } } } })));
    server.answer("^POST /php/uploadPhoto\\.php$", text("SUCCESS"));
    server.answer("^GET /php/images/", ScriptedAnswer { png(), "image/png" });
    server.answer("^GET /kampanje\\.png$", ScriptedAnswer { png(), "image/png" });
    server.answer("^GET /php/getMatchProfile\\.php$",
        json(QJsonDocument(QJsonObject { { "userInfo",
            QJsonArray { QJsonObject { { "userID", "7" }, { "displayName", "Ola" },
                { "profilePic", base + "/php/images/m7.jpg" }, { "infoText", "Hei" },
                { "images", base + "/php/images/g7.jpg" }, { "age", "20" }, { "lat", "59.9139" },
                { "lon", "10.7522" } } } } })));
    server.answer("^GET /php/reportUser\\.php$", text("SUCCESS"));
    // The member's one match, as stored, and its conversation so far.
    server.answer("^GET /php/getMyMatches\\.php$",
        json(QJsonDocument(QJsonArray { matchObject(base, "m1", "7", "Ola", 0) })));
    server.answer("^GET /php/getChatMessages\\.php$",
        json(QJsonDocument(QJsonArray {
            messageObject("7", "42", 1, "Hei Kari"), messageObject("42", "7", 2, "Hei p\\345 deg") })));
    QJsonObject campaign;
    // Texts and pictures of the first variant have no suffix, its numbers "1".
    for (const QString variant : { "", "1", "2", "Default" }) {
        campaign.insert("screen1Header" + variant, "Verv en venn");
        campaign.insert("screen1Image" + variant, base + "/kampanje.png");
        campaign.insert("minimumReq" + variant, 20);
        campaign.insert("alertBoxTitle" + variant, "Takk!");
        campaign.insert("alertBoxText" + variant, "Invitasjonene er sendt.");
        campaign.insert("successMsg" + variant, "Du har vunnet vervepremien!");
    }
    server.answer("^GET /php/getRecruitmentTexts\\.php$", json(QJsonDocument(campaign)));
    server.answer("^POST /php/recruitment1\\.php$",
        json(QJsonDocument(QJsonObject { { "data", "41234567,92004712" } })));
    server.answer("^GET /php/recruitment2\\.php$", text("ok: Success"));
    const auto recruits = [](int firstId, const QStringList &names) {
        QJsonArray list;
        for (const QString &name : names)
            list.append(QJsonObject { { "data",
                QJsonObject { { "recruitment_ok_id", QString::number(firstId++) },
                    { "recruit_first_name", name }, { "recruit_last_name", "Hansen" } } } });
        return list;
    };
    server.answer("^GET /php/getRecruitments\\.php$",
        json(QJsonDocument(QJsonObject { { "data", recruits(7, { "Åse" }) },
            { "data_all", recruits(1, { "Per", "Åse" }) }, { "recruitments_total_count", "2" } })));
    server.answer("^POST /push/installations$",
        json(QJsonDocument(QJsonObject { { "installationId", "inst-1" }, { "deviceToken", "ab12" },
                 { "deviceType", "desktop" }, { "badge", 0 } }),
            201));
    // A long poll that has nothing to tell within a row.
    server.answer("^GET /push/installations/[^/]+/notifications$", ScriptedAnswer { {}, {}, 200, true });
    server.answer("^POST /push/events/opened$", json(QJsonDocument(QJsonObject {})));
    server.answer("^POST /collector$", json(QJsonDocument(QJsonObject {})));
}

// One app on the scripted server: its own data directory, the real transport, picture cache, push
// client and analytics, and the fakes for the rest of the platform.
class Rig
{
public:
    Rig(ScriptedServer &server, bool signedIn)
        : m_server(server)
    {
        AppHarness::Options options;
        options.launch = false;
        options.preferencesFile = m_dir.filePath(QStringLiteral("preferences.cbor"));
        Settings settings = AppHarness::testSettings();
        settings.matchServiceBase = server.base();
        settings.memberSiteLiveBase = server.base();
        settings.memberSiteTestBase = server.base();
        options.settings = settings;
        options.network = [this](RunLoop &loop) { return network(loop); };
        if (signedIn)
            options.signedInAs = member();
        m_app = std::make_unique<AppHarness>(std::move(options));
        if (signedIn)
            storeMore();
        m_app->location().setAuthorizationStatus(AuthorizationStatus::AuthorizedAlways);
        m_app->launch();
        settle(1);
    }

    [[nodiscard]] AppHarness &app() const { return *m_app; }
    [[nodiscard]] FaultyTransport &transport() const { return *m_transport; }
    [[nodiscard]] QString preferencesFile() const { return m_app->prefs().filePath(); }

    // Lets the network answer what is under way, then moves the app's clock in steps, doing the same.
    void settle(double appSeconds)
    {
        pump();
        for (double t = 0; t < appSeconds; t += 1) {
            m_app->advance(std::min(1.0, appSeconds - t));
            pump();
        }
    }

    // A new process on what this one stored, brought up to its main screen.
    void restart()
    {
        m_app->restart();
        m_app->advance(1);
    }

private:
    AppHarness::Network network(RunLoop &loop)
    {
        AppHarness::Network n;
        auto transport = std::make_unique<FaultyTransport>(loop, m_server);
        m_transport = transport.get();
        n.pictures
            = std::make_unique<QtPictureCache>(*transport, loop, m_dir.filePath(QStringLiteral("cache")));
        PushSettings push;
        push.baseUrl = QUrl(m_server.base());
        push.applicationId = QStringLiteral("app-id");
        push.clientKey = QStringLiteral("client-key");
        push.stateFile = m_dir.filePath(QStringLiteral("push-installation.json"));
        n.push = std::make_unique<HttpPushClient>(*transport, loop, m_notifier, push);
        AnalyticsSettings analytics;
        analytics.eventFile = m_dir.filePath(QStringLiteral("analytics.jsonl"));
        analytics.collectorUrl = QUrl(m_server.base() + QStringLiteral("/collector"));
        analytics.batchSeconds = 1;
        n.analytics = std::make_unique<HttpAnalytics>(*transport, loop, analytics);
        n.http = std::move(transport);
        return n;
    }

    // Signed in as member 42 with a match profile and a match; the terms accepted.
    [[nodiscard]] AppHarness::SignedIn member() const
    {
        const QString base = m_server.base();
        MyUser me;
        me.userID = QStringLiteral("42");
        me.userName = QStringLiteral("kari@vako.no");
        me.displayName = QStringLiteral("Kari");
        me.age = 19;
        me.sex = QStringLiteral("gutt");
        me.school = QStringLiteral("Ås vgs");
        me.vakoKull = QStringLiteral("Vako 2027");
        me.phoneNo = QStringLiteral("91234567");
        me.hasProfile = true;
        me.profilePic = base + QStringLiteral("/php/images/me.jpg");
        MyMatch match;
        match.matchID = QStringLiteral("m1");
        match.userID = QStringLiteral("7");
        match.userID1 = QStringLiteral("42");
        match.userID2 = QStringLiteral("7");
        match.displayName = QStringLiteral("Ola");
        match.profilePic = base + QStringLiteral("/php/images/m7.jpg");
        return { .member = me,
            .locationConsent = true,
            .search = SearchPreferences { QStringLiteral("jente"), 200, QStringLiteral("Alle"),
                QStringLiteral("Alle skoler") },
            .matches = { match } };
    }

    // What signing in by hand also stored: the e-mail address, the password and a gallery picture.
    void storeMore()
    {
        Preferences &prefs = m_app->prefs();
        prefs.setText(keys::username, QStringLiteral("kari@vako.no"));
        m_app->keychain().setPassword(keys::password, QStringLiteral("hemmelig"));
        GalleryImage image;
        image.imageID = QStringLiteral("i1");
        image.imageURL = m_server.base() + QStringLiteral("/php/images/imagei1.jpg");
        image.myTag = 1;
        prefs.setData(keys::myGallery, RecordArchive::encode(QList<GalleryImage> { image }));
        prefs.flush();
    }

    void pump()
    {
        QDeadlineTimer deadline(qint64(10000 * testTimeFactor()));
        QCoreApplication::processEvents();
        m_app->clock().runPending();
        while (m_transport->openRequests() > 0 && !deadline.hasExpired()) {
            // Sleeps until the network has something; the guard wakes it for calls posted to the app's clock.
            QTimer guard;
            guard.start(25);
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            m_app->clock().runPending();
        }
    }

    ScriptedServer &m_server;
    // In memory when the machine has it: every write of the app syncs the preferences file to the disk.
    QTemporaryDir m_dir { QFileInfo(QStringLiteral("/dev/shm")).isWritable()
            ? QStringLiteral("/dev/shm/vk-faults-XXXXXX")
            : QDir::tempPath() + QStringLiteral("/vk-faults-XXXXXX") };
    SilentNotifier m_notifier;
    std::unique_ptr<AppHarness> m_app;
    FaultyTransport *m_transport = nullptr;
};

// --- How the app is made to send each request type --------------------------------------------------

void runOnItsOwn(Rig &) { }

void waitForTheRecruitsCheck(Rig &rig)
{
    rig.app().advance(28); // the first check is due 30 s after the start
    rig.settle(3);
}

void closeTheRecruitsNews(Rig &rig)
{
    waitForTheRecruitsCheck(rig);
    rig.app().tap(QStringLiteral("recruitCloseButton"));
}

void signInByHand(Rig &rig)
{
    AppHarness &app = rig.app();
    app.tapText(QStringLiteral("Logg inn med din Vakonett-konto"));
    rig.settle(0.5);
    if (auto field = std::dynamic_pointer_cast<TextField>(app.find(QStringLiteral("usernameText"))))
        field->setText(QStringLiteral("kari@vako.no"));
    if (auto field = std::dynamic_pointer_cast<TextField>(app.find(QStringLiteral("passwordText"))))
        field->setText(QStringLiteral("hemmelig"));
    app.tap(QStringLiteral("loginButton"));
}

void searchFromOslo(Rig &rig)
{
    AppHarness &app = rig.app();
    app.setSection(QStringLiteral("viewMatches"));
    app.setViewMode(QStringLiteral("match"));
    app.search().showLoadingScreen();
    app.location().deliver(kOsloLat, kOsloLon, 10);
    rig.settle(3);
}

void verdictOnFrontCard(Rig &rig, bool like)
{
    searchFromOslo(rig);
    const int front = rig.app().cards().activeView() == 2 ? 2 : 1;
    rig.app().tap((like ? QStringLiteral("likeButton%1") : QStringLiteral("dislikeButton%1")).arg(front));
}

void likeFrontCard(Rig &rig)
{
    verdictOnFrontCard(rig, true);
}

void dislikeFrontCard(Rig &rig)
{
    verdictOnFrontCard(rig, false);
}

void reportFrontCard(Rig &rig)
{
    searchFromOslo(rig);
    rig.app().candidateReport().reportUser();
}

const QString kSent = QStringLiteral("Ses på Vakotreff?");
const QString kNotSent = QStringLiteral("Ikke sendt. Trykk for å sende på nytt.");

void openMatchGrid(Rig &rig)
{
    rig.app().matchList().gotoMyMatches();
    rig.settle(0.5);
}

Ref<View> firstMatchCell(const Rig &rig)
{
    const std::vector<Ref<View>> cells = rig.app().findAll(QStringLiteral("matchCell"));
    return cells.empty() ? Ref<View>() : cells.front();
}

void openChat(Rig &rig)
{
    openMatchGrid(rig);
    rig.app().tap(firstMatchCell(rig));
    rig.settle(0.5);
}

void sendChatMessage(Rig &rig)
{
    openChat(rig);
    rig.app().type(QStringLiteral("chatMessageText"), kSent);
    rig.app().tap(QStringLiteral("sendChatMessageButton"));
}

// A message sent, then the refresh 5 s later.
void sendThenRefresh(Rig &rig)
{
    sendChatMessage(rig);
    rig.settle(5);
}

void deleteMatch(Rig &rig)
{
    openMatchGrid(rig);
    rig.app().longPress(firstMatchCell(rig), 1.0);
    rig.app().pressAlertButton(QStringLiteral("Slett match"));
}

void openMatchProfileFromChat(Rig &rig)
{
    rig.app().member().currMatch = rig.app().member().myMatches.value(0);
    rig.app().partnerProfile().showMatchFromChat();
}

void updateProfile(Rig &rig)
{
    rig.app().vakoMatch().updateProfile();
}

void deactivate(Rig &rig)
{
    rig.app().vakoMatch().doDeactivateAccount();
}

void openSchoolPicker(Rig &rig)
{
    AppHarness &app = rig.app();
    app.setSection(QStringLiteral("profile"));
    const Ref<Button> sender = Button::create(QRectF(0, 0, 100, 30));
    sender->setName(QStringLiteral("smallSchoolButton"));
    app.rootView().addSubview(sender);
    app.schoolPicker().showSchoolView(*sender);
}

// The wizard's picture step with its slots, as the gallery scenarios build it.
void showPictureStep(Rig &rig)
{
    AppHarness &app = rig.app();
    const Ref<View> step2 = View::create(QRectF(0, 0, 375, 667));
    step2->setName(QStringLiteral("setUpView2"));
    app.rootView().addSubview(step2);
    app.gallery().buildSlots(*step2, 300);
    app.gallery().populateGallery();
}

void uploadGalleryPicture(Rig &rig)
{
    AppHarness &app = rig.app();
    showPictureStep(rig);
    app.tap(QStringLiteral("gallButton2"));
    app.pressAlertButton(QStringLiteral("Fra bibliotek"));
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    app.picker().answer(picture);
}

void deleteGalleryPicture(Rig &rig)
{
    AppHarness &app = rig.app();
    showPictureStep(rig);
    app.tap(QStringLiteral("gallSubButton1"));
    app.pressAlertButton(QStringLiteral("Slett"));
    app.pressAlertButton(QStringLiteral("Slett bilde"));
}

void openInvitation(Rig &rig)
{
    AppHarness &app = rig.app();
    auto &book = app.addressBook();
    book.setAuthorizationStatus(ContactsAuthorization::Authorized);
    book.setPeople(
        { { "Kari", "Nordmann", { "+47 41 23 45 67" } }, { "Øystein", "Lie", { "0047 92004712" } } });
    app.tap(QStringLiteral("mainVerveButton"));
    rig.settle(0.5);
    app.tap(QStringLiteral("giTilgangButton"));
}

void sendInvitations(Rig &rig)
{
    AppHarness &app = rig.app();
    openInvitation(rig);
    rig.settle(1);
    if (const auto table = std::dynamic_pointer_cast<TableView>(app.find(QStringLiteral("contactsTable")))) {
        table->scrollToRow({ 0, 0 }, false);
        app.tap(table->visibleCell({ 0, 0 }));
    }
    app.tap(QStringLiteral("nesteButton"));
    rig.settle(1);
    if (const auto greeting = std::dynamic_pointer_cast<TextView>(app.find(QStringLiteral("greetingText")))) {
        greeting->setText(QStringLiteral("Hei på deg! Bli med på Vakonett"));
        greeting->onTextChanged();
    }
    app.tap(QStringLiteral("fullforButton"));
}

void openRecruitHistory(Rig &rig)
{
    rig.app().tapSideMenuEntry(QStringLiteral("Din verveoversikt"));
}

void tapNotification(Rig &rig)
{
    rig.app().delegate().didReceiveRemoteNotification(QJsonObject { { "type", "match" } }, true);
}

void trackEvent(Rig &rig)
{
    rig.app().platform().analytics.track(QStringLiteral("Search for matches"));
}

// --- What the member must see beyond alerts ----------------------------------------------------------

// An answer that says nothing the app can read as what it asked for.
bool unreadable(Fault fault)
{
    switch (fault) {
    case Fault::Html500:
    case Fault::TruncatedJson:
    case Fault::ObjectForArray:
    case Fault::NullsEverywhere:
    case Fault::DeepNesting:
        return true;
    default:
        return isNoAnswer(fault);
    }
}

QStringList matchIds(const QList<MyMatch> &matches)
{
    QStringList ids;
    for (const MyMatch &m : matches)
        ids.append(m.matchID);
    return ids;
}

QStringList bubbleTexts(const Rig &rig)
{
    QStringList texts;
    if (const auto area
        = std::dynamic_pointer_cast<ScrollView>(rig.app().find(QStringLiteral("chatScrollView")))) {
        for (const Ref<View> &v : area->subviews()) {
            if (auto bubble = std::dynamic_pointer_cast<TextView>(v))
                texts.append(bubble->text());
        }
    }
    return texts;
}

// The poll's answer brings new messages in m1 and a new match m2; without a readable answer the member's
// list stays as it was and no banner comes.
void expectMatchList(const Rig &rig, Fault fault)
{
    const MemberLists &s = rig.app().member();
    const bool banner = rig.app().matchList().banner().isRunning();
    if (fault == Fault::None) {
        EXPECT_EQ(matchIds(s.myMatches), QStringList({ "m1", "m2" }));
        EXPECT_EQ(s.myMatches.value(0).newMessages, 1);
        EXPECT_TRUE(banner);
    } else if (unreadable(fault)) {
        EXPECT_EQ(matchIds(s.myMatches), QStringList({ "m1" }));
        EXPECT_EQ(s.myMatches.value(0).counter, 0);
        EXPECT_EQ(s.myMatches.value(0).newMessages, 0);
        EXPECT_FALSE(banner);
    }
}

// The refresh replaces the conversation with the service's; an answer without one leaves the screen as
// it was, the message just sent included.
void expectConversation(const Rig &rig, Fault fault)
{
    if (fault == Fault::None) {
        EXPECT_EQ(bubbleTexts(rig), QStringList({ "Hei Kari", "Hei på deg" }));
    } else if (unreadable(fault)) {
        EXPECT_EQ(bubbleTexts(rig), QStringList({ kSent }));
    }
}

// A message is never lost silently: the service took it (any complete answer but an error status), or it
// stays on screen marked as not sent, to be sent again.
void expectMessageKept(const Rig &rig, Fault fault)
{
    const ChatConversation &chat = rig.app().chat().conversation();
    const bool refused = isNoAnswer(fault) || fault == Fault::Html500;
    EXPECT_TRUE(bubbleTexts(rig).contains(kSent));
    const auto outgoing = std::find_if(chat.outbox().cbegin(), chat.outbox().cend(),
        [](const ChatConversation::Outgoing &o) { return o.message.msg == kSent; });
    if (refused) {
        ASSERT_NE(outgoing, chat.outbox().cend());
        EXPECT_TRUE(outgoing->failed);
        EXPECT_TRUE(rig.app().findText(kNotSent));
    } else {
        EXPECT_EQ(outgoing, chat.outbox().cend());
        EXPECT_TRUE(std::any_of(chat.messagesArray().cbegin(), chat.messagesArray().cend(),
            [](const ChatMessage &m) { return m.msg == kSent && m.fromID == QLatin1String("42"); }));
        EXPECT_FALSE(rig.app().findText(kNotSent));
    }
}

// A deleted match is gone from the list, its grid and its store whatever the service answered.
void expectMatchDeleted(const Rig &rig, Fault)
{
    EXPECT_TRUE(rig.app().member().myMatches.isEmpty());
    EXPECT_FALSE(firstMatchCell(rig)) << "the grid is rebuilt without it";
}

// --- The table ---------------------------------------------------------------------------------------

struct RequestType
{
    const char *name;
    QString pattern; // "METHOD /path"
    bool signedIn;
    void (*trigger)(Rig &);
    // Alerts the request's outcome shows: on the good answer, without an answer, on a bad answer.
    QString goodAlert = {};
    QString noAnswerAlert = {};
    QString badAnswerAlert = {};
    // Good answers elsewhere that this row needs (pattern, answer).
    QList<QPair<QString, ScriptedAnswer>> overrides = {};
    // Faults whose alerts differ from the rule above: the alerts they show instead.
    QList<QPair<Fault, QStringList>> special = {};
    // What else the member must see, checked after every fault and the good answer.
    void (*expect)(const Rig &, Fault) = nullptr;
};

const QString kTerms = QStringLiteral("Bruksvilkår");
const QString kNoCandidate = QStringLiteral("Ingen nye matcher");
const QString kNoSchools = QStringLiteral("Skoleliste");
const QString kUploadFailed = QStringLiteral("Opplasting mislyktes");

QList<RequestType> requestTypes(const QString &base)
{
    return {
        // An answer without the member's id is a failed sign-in: the view shakes, nothing is shown. Numbers
        // for texts still carry an id (12345), and a user name that is no e-mail address, which the
        // e-mail check then corrects, signing the member out.
        { "sign-in", "^GET /php/tarvik_login\\.php$", false, signInByHand, kTerms, {}, {}, {},
            { { Fault::NumbersForTexts, { kTerms, "Du har blitt logget ut" } },
                { Fault::TenMegabytes, { kTerms } }, { Fault::WrongContentType, { kTerms } } } },
        { "site token", "^GET /php/getToken\\.php$", true, runOnItsOwn },
        { "encrypted user id", "^GET /php/encryptUserId\\.php$", true, runOnItsOwn },
        { "member-site e-mail lookup", "^POST /appapi/eval_login/$", true, runOnItsOwn },
        { "e-mail decryption", "^GET /php/decryptUserEmail\\.php$", true, runOnItsOwn },
        { "e-mail update", "^GET /php/updateUserEmail\\.php$", true, runOnItsOwn, "Du har blitt logget ut",
            {}, "Du har blitt logget ut", { { "^GET /php/decryptUserEmail\\.php$", text("ny@vako.no") } } },
        { "current happening", "^GET /php/getCurrentHappening\\.php$", true, runOnItsOwn },
        { "device token", "^GET /php/updateDeviceToken\\.php$", true, runOnItsOwn },
        // A list of members without usable fields leaves no candidate.
        { "user list", "^GET /php/getAllUsers\\.php$", true, searchFromOslo, {}, {}, {}, {},
            { { Fault::NumbersForTexts, { kNoCandidate } }, { Fault::NullsEverywhere, { kNoCandidate } } } },
        { "location upload", "^GET /php/updateLocation\\.php$", true, searchFromOslo },
        { "card pictures", "^GET /php/images/p10[01]\\.jpg$", true, searchFromOslo },
        { "like", "^GET /php/addLike\\.php$", true, likeFrontCard },
        { "add match", "^GET /php/addMatch\\.php$", true, likeFrontCard },
        { "member push", "^GET /php/sendPush\\.php$", true, likeFrontCard },
        { "dislike", "^GET /php/addDislike\\.php$", true, dislikeFrontCard },
        { "report", "^GET /php/reportUser\\.php$", true, reportFrontCard, "Rapportering vellykket",
            "Rapportering mislyktes", "Rapportering vellykket" },
        { "match poll", "^GET /php/getMyMatches\\.php$", true, runOnItsOwn, {}, {}, {},
            { { "^GET /php/getMyMatches\\.php$",
                json(QJsonDocument(QJsonArray {
                    matchObject(base, "m1", "7", "Ola", 3), matchObject(base, "m2", "8", "Nora", 0) })) } },
            {}, expectMatchList },
        { "conversation", "^GET /php/getChatMessages\\.php$", true, sendThenRefresh, {}, {}, {}, {}, {},
            expectConversation },
        { "chat message", "^POST /php/sendMessage\\.php$", true, sendChatMessage, {}, {}, {}, {}, {},
            expectMessageKept },
        { "match deletion", "^GET /php/deleteMatch\\.php$", true, deleteMatch, {}, {}, {}, {}, {},
            expectMatchDeleted },
        { "match profile", "^GET /php/getMatchProfile\\.php$", true, openMatchProfileFromChat },
        { "profile pictures", "^GET /php/images/[gm]7\\.jpg$", true, openMatchProfileFromChat },
        { "profile update", "^GET /php/updateProfile\\.php$", true, updateProfile },
        { "deactivation", "^GET /php/deactivateAccount\\.php$", true, deactivate, "VakoMatch deaktivert",
            "Deaktivering mislyktes", "VakoMatch deaktivert" },
        // The picker waits under a busy overlay; when no list comes of it, the member is told so.
        { "school list", "^GET /php/getSchools\\.php$", true, openSchoolPicker, {}, kNoSchools, kNoSchools,
            {},
            { { Fault::NumbersForTexts, {} }, { Fault::NullsEverywhere, {} }, { Fault::TenMegabytes, {} },
                { Fault::WrongContentType, {} } } },
        // A picture the service did not get (no answer, an error status) is taken back, and the member told.
        { "picture upload", "^POST /php/uploadPhoto\\.php$", true, uploadGalleryPicture, {}, kUploadFailed,
            {}, {}, { { Fault::Html500, { kUploadFailed } } } },
        { "picture deletion", "^GET /php/deleteImage\\.php$", true, deleteGalleryPicture },
        { "gallery pictures", "^GET /php/images/imagei1\\.jpg$", true, showPictureStep },
        { "campaign texts", "^GET /php/getRecruitmentTexts\\.php$", true, runOnItsOwn },
        { "campaign picture", "^GET /kampanje\\.png$", true, runOnItsOwn },
        // An answer without a list of numbers tells the member what the service said (its beginning).
        { "contact numbers", "^POST /php/recruitment1\\.php$", true, openInvitation, {}, "Noe gikk galt",
            "Ingen kvalifiserte kontakter", {},
            { { Fault::TenMegabytes, {} }, { Fault::WrongContentType, {} } } },
        // Any answer with "SUCCESS" near its start is a success, an object saying "success" too.
        { "invitations", "^GET /php/recruitment2\\.php$", true, sendInvitations, "Takk!", "Noe gikk galt",
            "Noe gikk galt", {}, { { Fault::ObjectForArray, { "Takk!" } } } },
        { "recruits check", "^GET /php/getRecruitments\\.php$", true, waitForTheRecruitsCheck },
        { "recruits shown", "^GET /php/setShownRecruitments\\.php$", true, closeTheRecruitsNews },
        { "recruit message", "^GET /php/saveRecMessage\\.php$", true, waitForTheRecruitsCheck },
        // An answer without recruits is a history without any.
        { "recruitment history", "^GET /php/getRecruitments\\.php$", true, openRecruitHistory, {}, {},
            "Ingen vervinger", {},
            { { Fault::NumbersForTexts, {} }, { Fault::NullsEverywhere, {} }, { Fault::TenMegabytes, {} },
                { Fault::WrongContentType, {} } } },
        { "push registration", "^POST /push/installations$", true, runOnItsOwn },
        { "push poll", "^GET /push/installations/[^/]+/notifications$", true, runOnItsOwn, {}, {}, {},
            { { "^GET /push/installations/[^/]+/notifications$",
                json(QJsonDocument(QJsonObject { { "notifications", QJsonArray {} } })) } } },
        { "push opened", "^POST /push/events/opened$", true, tapNotification },
        { "analytics", "^POST /collector$", true, trackEvent },
    };
}

constexpr Fault kFaults[] = { Fault::Silent, Fault::Refused, Fault::ResetMidBody, Fault::Html500,
    Fault::TruncatedJson, Fault::ObjectForArray, Fault::NumbersForTexts, Fault::NullsEverywhere,
    Fault::DeepNesting, Fault::TenMegabytes, Fault::WrongContentType };

struct Outcome
{
    QSet<QString> alerts;
    bool exited = false;
    bool heard = false; // the app's handler for the request under test ran
};

// The lists the app holds agree with what it stored, and the stored ones decode.
void expectStoredAgrees(const Rig &rig)
{
    const Preferences stored(rig.preferencesFile());
    const MemberLists &s = rig.app().member();
    const auto archive = [&](const QString &key) { return stored.dataValue(key).value_or(QByteArray()); };
    EXPECT_EQ(RecordArchive::decodeUsers(archive(keys::myUser)), s.myUserArray);
    // A match recorded since the last save stays in memory until the next one; the service holds it too.
    const QList<MyMatch> matches = RecordArchive::decodeMatches(archive(keys::myMatches));
    EXPECT_EQ(matches, s.myMatches.mid(0, matches.size()));
    EXPECT_EQ(RecordArchive::decodeGallery(archive(keys::myGallery)), s.myGalleryArray);
    EXPECT_EQ(RecordArchive::decodeViewedUsers(archive(keys::likes)), s.likesArray);
    EXPECT_EQ(RecordArchive::decodeViewedUsers(archive(keys::dislikes)), s.dislikesArray);
}

Outcome run(ScriptedServer &server, const RequestType &type, Fault fault)
{
    server.setFault(type.pattern, fault);
    for (const auto &[pattern, answer] : type.overrides)
        server.override(pattern, answer);
    Rig rig(server, type.signedIn);
    type.trigger(rig);
    rig.settle(2);

    if (type.expect)
        type.expect(rig, fault);
    Outcome outcome;
    outcome.heard = rig.transport().finishedFaulted() > 0;
    outcome.exited = rig.app().hasExited();
    for (const QString &title : rig.app().alertTitles())
        outcome.alerts.insert(title);
    expectStoredAgrees(rig);

    // A new start on what was stored: it loads, and the app comes up on it.
    if (!outcome.exited) {
        const MemberLists before = rig.app().member();
        rig.restart();
        EXPECT_FALSE(rig.app().hasExited() && !before.myUserArray.value(0).userID.isEmpty());
        EXPECT_EQ(rig.app().member().myUserArray, before.myUserArray);
        EXPECT_EQ(rig.app().member().myMatches, before.myMatches.mid(0, rig.app().member().myMatches.size()));
        EXPECT_EQ(rig.app().member().myGalleryArray, before.myGalleryArray);
        EXPECT_EQ(rig.app().member().likesArray, before.likesArray);
    }
    return outcome;
}

std::string describe(const QSet<QString> &alerts)
{
    QStringList list(alerts.begin(), alerts.end());
    list.sort();
    return (QLatin1Char('{') + list.join(QStringLiteral(", ")) + QLatin1Char('}')).toStdString();
}

// VAKONETT_FAULT_ONLY="sign-in,like" runs those request types only, VAKONETT_FAULT_LOG=1 keeps the app's log.
TEST(NetworkFaults, EveryRequestTypeSurvivesEveryFault)
{
    if (qEnvironmentVariableIsEmpty("VAKONETT_FAULT_LOG"))
        QLoggingCategory::setFilterRules(QStringLiteral("vk.*=false"));
    ScriptedServer server;
    answerWell(server);
    const QString only = qEnvironmentVariable("VAKONETT_FAULT_ONLY");
    for (const RequestType &type : requestTypes(server.base())) {
        if (!only.isEmpty() && !only.split(QLatin1Char(',')).contains(QLatin1String(type.name)))
            continue;
        SCOPED_TRACE(type.name);
        const Outcome good = run(server, type, Fault::None);
        ASSERT_TRUE(good.heard) << type.name << ": the app never sent the request, or never heard back";
        ASSERT_FALSE(good.exited);
        if (!type.goodAlert.isEmpty()) {
            EXPECT_TRUE(good.alerts.contains(type.goodAlert)) << describe(good.alerts);
        }
        for (const Fault fault : kFaults) {
            SCOPED_TRACE(faultName(fault));
            QElapsedTimer took;
            took.start();
            const Outcome outcome = run(server, type, fault);
            std::printf(
                "%s × %s: %lld ms\n", type.name, faultName(fault), static_cast<long long>(took.elapsed()));
            std::fflush(stdout);
            EXPECT_TRUE(outcome.heard) << "the request never ended";
            EXPECT_FALSE(outcome.exited);
            QSet<QString> expected = good.alerts;
            expected.remove(type.goodAlert);
            const auto special = std::find_if(type.special.begin(), type.special.end(),
                [fault](const auto &s) { return s.first == fault; });
            if (special != type.special.end()) {
                for (const QString &alert : special->second)
                    expected.insert(alert);
            } else if (const QString alert = isNoAnswer(fault) ? type.noAnswerAlert : type.badAnswerAlert;
                       !alert.isEmpty()) {
                expected.insert(alert);
            }
            EXPECT_EQ(describe(outcome.alerts), describe(expected));
        }
    }
}

} // namespace
} // namespace vk::test
