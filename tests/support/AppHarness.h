// The whole app on the fake platform and the manual clock, with the steps a scenario test takes:
// find views, tap, press, type, answer alerts and requests, move time, restart the process.
#pragma once

#include "app/AppDelegate.h"
#include "app/ViewController.h"
#include "app/matching/CandidateSearch.h"
#include "app/model/Records.h"
#include "app/service/Endpoint.h"
#include "app/service/Settings.h"
#include "fakes/FakeAddressBook.h"
#include "fakes/FakeAnalytics.h"
#include "fakes/FakeCookieStore.h"
#include "fakes/FakeExternalBrowser.h"
#include "fakes/FakeHttpClient.h"
#include "fakes/FakeLocationManager.h"
#include "fakes/FakePhotoAlbum.h"
#include "fakes/FakePictureCache.h"
#include "fakes/FakePicturePicker.h"
#include "fakes/FakeProcessControl.h"
#include "fakes/FakePushClient.h"
#include "fakes/FakeReachability.h"
#include "fakes/FakeWebEngine.h"
#include "fakes/MemoryKeychain.h"
#include "platform/core/ManualClock.h"
#include "platform/storage/Preferences.h"
#include "platform/ui/AlertCenter.h"
#include "platform/ui/ImageLibrary.h"
#include "platform/ui/Screen.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>
#include <typeinfo>

namespace vk {

// The features the harness hands out are declared by app/ViewController.h; the animator is not.
class Animator;

class AppHarness final
{
public:
    // Services that reach the network; any left empty stays the fake.
    struct Network
    {
        std::unique_ptr<HttpClient> http;
        std::unique_ptr<PictureCache> pictures;
        std::unique_ptr<PushClient> push;
        std::unique_ptr<Analytics> analytics;
    };
    // A member who signed in on an earlier run and accepted the terms: what a signed-in start finds stored.
    struct SignedIn
    {
        MyUser member = [] {
            MyUser user;
            user.userID = QStringLiteral("42");
            return user;
        }();
        // The site token, in the keychain.
        QString token = QStringLiteral("tok");
        // Whether the member has recruited (no more reminders), and the starts counted towards the reminder.
        bool recruited = true;
        std::optional<int> reminderCounter = {};
        // The member's consent to location use (the platform's permission is the test's to set).
        bool locationConsent = false;
        // What activating the match profile stored.
        std::optional<SearchPreferences> search = {};
        QList<MyMatch> matches = {};
    };
    struct Options
    {
        QSizeF screen { 375, 667 };
        QDateTime now = QDateTime(QDate(2026, 6, 1), QTime(12, 0));
        bool launch = true;
        // The configuration in place of testSettings().
        std::optional<Settings> settings = {};
        // A preferences file in place of the in-memory store: what is flushed can be read back.
        QString preferencesFile = {};
        // The real network side in place of the fakes, made anew for each run on that run's clock.
        std::function<Network(RunLoop &)> network = {};
        // Whether the fake match service offers the candidate search; without, it answers the search 404 at
        // once, as a service that has only the user list does.
        bool candidateSearch = false;
        // Stored before the first start, so that it is a signed-in start.
        std::optional<SignedIn> signedInAs = {};
    };
    explicit AppHarness(Options options);
    AppHarness()
        : AppHarness(Options())
    {
    }
    ~AppHarness();

    // Starts the app: the delegate's launch, then the controller's start-up sequence.
    void launch();
    // A new process: what was stored (preferences, keychain, cookies) stays; everything else is new.
    void restart();

    // The configuration every scenario runs with.
    [[nodiscard]] static Settings testSettings();

    [[nodiscard]] ViewController &vc() const { return *m_run->controller; }
    [[nodiscard]] Session &session() const { return m_run->controller->session(); }
    [[nodiscard]] MemberLists &member() const { return m_run->controller->member(); }
    [[nodiscard]] ScreenState &screenState() const { return m_run->controller->screenState(); }
    // The section and view mode by the names the app's screens were specified with ("viewMatches",
    // "chatFromMatches", "match" …), so tests read as the screens' descriptions do.
    [[nodiscard]] QString section() const;
    void setSection(const QString &name);
    [[nodiscard]] QString viewMode() const;
    void setViewMode(const QString &name);
    [[nodiscard]] AppDelegate &delegate() const { return *m_run->delegate; }
    [[nodiscard]] ManualClock &clock() const { return m_run->clock; }
    [[nodiscard]] Screen &screen() const { return m_run->screen; }
    [[nodiscard]] AlertCenter &alerts() const { return m_run->alerts; }
    [[nodiscard]] FakeHttpClient &http() const { return m_run->http; }
    [[nodiscard]] FakePictureCache &pictures() const { return m_run->pictures; }
    [[nodiscard]] FakeWebEngine &web() const { return m_run->web; }
    [[nodiscard]] FakeLocationManager &location() const { return m_run->location; }
    [[nodiscard]] FakeProcessControl &process() const { return m_run->process; }
    [[nodiscard]] FakePushClient &push() const { return m_run->push; }
    [[nodiscard]] FakeAnalytics &analytics() const { return m_run->analytics; }
    [[nodiscard]] FakeAddressBook &addressBook() const { return m_run->addressBook; }
    [[nodiscard]] Platform &platform() const { return m_run->platform; }
    [[nodiscard]] FakeReachability &reachability() const { return m_run->reachability; }
    [[nodiscard]] FakeExternalBrowser &browser() const { return m_run->browser; }
    [[nodiscard]] FakePicturePicker &picker() const { return m_run->picker; }
    [[nodiscard]] FakePhotoAlbum &album() const { return m_run->album; }
    [[nodiscard]] Preferences &prefs() { return m_prefs; }
    [[nodiscard]] MemoryKeychain &keychain() { return m_keychain; }
    [[nodiscard]] FakeCookieStore &cookies() { return m_cookies; }
    // The documents directory (a fresh temporary one per harness, kept across restarts).
    [[nodiscard]] QString documentsDir() const { return m_documents.path(); }
    [[nodiscard]] bool hasExited() const { return m_run->process.hasExited(); }

    // What no view shows: the features whose operations and state scenarios still use directly, and the
    // controller's root view for stand-in views. Reached here alone, so that when a feature changes hands
    // only the harness follows.
    [[nodiscard]] CandidateSearch &search() const;
    [[nodiscard]] LocationUpload &locationUpload() const;
    [[nodiscard]] CandidateCards &cards() const;
    [[nodiscard]] Verdicts &verdicts() const;
    [[nodiscard]] MatchList &matchList() const;
    [[nodiscard]] MatchScreen &matchScreen() const;
    [[nodiscard]] ChatScreen &chat() const;
    [[nodiscard]] SiteToken &siteToken() const;
    [[nodiscard]] Gallery &gallery() const;
    [[nodiscard]] OwnProfile &ownProfile() const;
    [[nodiscard]] VakoMatchEntry &vakoMatch() const;
    [[nodiscard]] CandidateReport &candidateReport() const;
    [[nodiscard]] PartnerProfile &partnerProfile() const;
    [[nodiscard]] SchoolPicker &schoolPicker() const;
    [[nodiscard]] CohortPicker &cohortPicker() const;
    [[nodiscard]] InvitationScreen &invitation() const;
    [[nodiscard]] RecruitReminder &recruitReminder() const;
    [[nodiscard]] RecruitHistory &recruitHistory() const;
    [[nodiscard]] CampaignTexts &campaignTexts() const;
    [[nodiscard]] DeviceRegistration &deviceRegistration() const;
    [[nodiscard]] Persistence &persistence() const;
    [[nodiscard]] BusyOverlay &busyOverlay() const;
    [[nodiscard]] SiteBrowser &siteBrowser() const;
    [[nodiscard]] Animator &animator() const;
    [[nodiscard]] View &rootView() const;

    // Views in the window, by name (the field that holds the view) in tree order, as the automation driver
    // finds them. find(name) answers whether the view is there (null when not); find<T>(name) is the view a
    // step needs: a missing view, or one of another type, fails the test with what was found instead.
    [[nodiscard]] Ref<View> find(const QString &name, int index = 0) const;
    template<class T> [[nodiscard]] T &find(const QString &name, int index = 0) const
    {
        const Ref<View> view = find(name, index);
        if (auto *found = dynamic_cast<T *>(view.get()))
            return *found;
        failFind(name, index, view.get(), typeid(T).name());
    }
    [[nodiscard]] std::vector<Ref<View>> findAll(const QString &name) const;
    // The page of the newest web view with that name, in the window or not (the hidden web sign-in's);
    // fails the test when there is none.
    [[nodiscard]] FakeWebPage &webPage(const QString &name) const;
    // The side menu opened and its entry with that title (without the leading spaces) tapped.
    bool tapSideMenuEntry(const QString &title);
    // A view by its visible text (label, title, placeholder).
    [[nodiscard]] Ref<View> findText(const QString &text) const;
    // Names carried by two or more views that are visible on the screen at once: shown, on the screen and
    // not covered by an opaque view. The rows of one list share their names and are told apart by index.
    [[nodiscard]] QStringList nameClashes() const;

    // A finger on the view's visible centre; false when something else lies on top of it there.
    bool tap(const Ref<View> &view);
    bool tap(const QString &name) { return tap(find(name)); }
    bool tapText(const QString &text) { return tap(findText(text)); }
    // The control's touch-up-inside actions without a finger on it, for a control another view covers (a card
    // behind the front one, a tab under the searching screen); false when there is no such control.
    bool press(const QString &name);
    bool longPress(const Ref<View> &view, double seconds);
    // Types into a text input (it takes the focus first) as a keyboard would, one key at a time.
    bool type(const QString &name, const QString &text);

    [[nodiscard]] Ref<AlertView> alert(const QString &title) const { return alerts().findByTitle(title); }
    [[nodiscard]] QStringList alertTitles() const;
    // Presses the button of the top alert with that title (typing into its text field first).
    bool pressAlertButton(const QString &buttonTitle, const QString &typed = {});

    // The oldest pending request to the endpoint, answered or failed.
    [[nodiscard]] std::optional<RecordedRequest> pending(Endpoint endpoint) const;
    bool answer(Endpoint endpoint, const QByteArray &body, int status = 200);
    bool fail(Endpoint endpoint);
    [[nodiscard]] int requestCount(Endpoint endpoint) const;

    void advance(double seconds) { m_run->clock.advance(seconds); }

    // A sign-in answer with every key; `overrides` replace or add keys.
    [[nodiscard]] static QByteArray signInAnswer(const QJsonObject &overrides = {});
    // The member's way in: the welcome button, the two fields, "Logg inn", the answer; then the
    // animations run out.
    void signIn(const QByteArray &answer = signInAnswer(),
        const QString &email = QStringLiteral("kari@vako.no"),
        const QString &password = QStringLiteral("hemmelig"));
    // Signs in and accepts the terms: the main screen is up.
    void signInAndAgree();

private:
    // Fails the test: the view a step needed is missing or of another type.
    [[noreturn]] void failFind(const QString &name, int index, const View *found, const char *wanted) const;
    void storeSignedIn(const SignedIn &signedIn);
    // The view's visible centre on screen, when a finger there would touch it.
    [[nodiscard]] std::optional<QPointF> touchPoint(const Ref<View> &view) const;

    struct Run
    {
        Run(const Options &options, AppHarness &harness);
        ManualClock clock;
        Screen screen;
        AlertCenter alerts;
        ImageLibrary images;
        FakeWebEngine web;
        FakeHttpClient http;
        FakePictureCache pictures;
        FakeLocationManager location;
        FakeAddressBook addressBook;
        FakePicturePicker picker;
        FakePhotoAlbum album;
        FakeExternalBrowser browser;
        FakeProcessControl process;
        FakePushClient push;
        FakeAnalytics analytics;
        FakeReachability reachability;
        Network network;
        Platform platform;
        Settings settings;
        std::unique_ptr<AppDelegate> delegate;
        std::unique_ptr<ViewController> controller;
    };

    Options m_options;
    Preferences m_prefs;
    MemoryKeychain m_keychain;
    FakeCookieStore m_cookies;
    QTemporaryDir m_documents;
    std::unique_ptr<Run> m_run;
};

} // namespace vk
