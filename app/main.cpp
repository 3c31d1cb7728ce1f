// The app's entry point: reads the command line and the configuration, creates the real platform, the
// delegate, the main controller and the renderer window, and runs.
#include "app/AppDelegate.h"
#include "app/LibraryFileDialog.h"
#include "app/ViewController.h"
#include "app/service/Settings.h"
#include "platform/automation/AutomationServer.h"
#include "platform/core/QtRunLoop.h"
#include "platform/core/StartupProfile.h"
#include "platform/devices/QtExternalBrowser.h"
#include "platform/devices/QtLocationManager.h"
#include "platform/devices/QtPhotoAlbum.h"
#include "platform/devices/QtPicturePicker.h"
#include "platform/devices/QtProcessControl.h"
#include "platform/devices/VCardAddressBook.h"
#include "platform/net/QtHttpClient.h"
#include "platform/net/QtPictureCache.h"
#include "platform/net/SharedCookieStore.h"
#include "platform/net/WebCookieMirror.h"
#include "platform/render/QuickRenderer.h"
#include "platform/render/QuickWebEngine.h"
#include "platform/render/WebEngineModule.h"
#include "platform/services/DesktopNotifier.h"
#include "platform/services/HttpAnalytics.h"
#include "platform/services/HttpPushClient.h"
#include "platform/services/QtReachability.h"
#include "platform/storage/AppDirectories.h"
#include "platform/storage/Preferences.h"
#include "platform/storage/SecretKeychain.h"
#include "platform/ui/AlertCenter.h"
#include "platform/ui/ImageLibrary.h"
#include "platform/ui/Screen.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QStandardPaths>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcMain, "vk.main")

using namespace vk;

namespace {

// Command-line values with their defaults: a 375×667 screen, port 0 meaning no automation driver,
// and a clock that is not sped up.
struct Options
{
    QString configPath;
    QString dataDir;
    QSizeF screen { 375, 667 };
    int automationPort = 0;
    double timeScale = 1;
};

// Returns none after printing why an option is unusable. QCommandLineParser::process handles
// --help and unknown options itself by exiting the process.
std::optional<Options> parseOptions(const QGuiApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Vakonett: the community's companion app."));
    parser.addHelpOption();
    const QCommandLineOption config(
        QStringLiteral("config"), QStringLiteral("Configuration file (JSON)."), QStringLiteral("file"));
    const QCommandLineOption dataDir(QStringLiteral("data-dir"),
        QStringLiteral("Keep preferences, caches and pictures here."), QStringLiteral("dir"));
    const QCommandLineOption screen(QStringLiteral("screen"),
        QStringLiteral("Screen size in points, e.g. 320x568."), QStringLiteral("WxH"),
        QStringLiteral("375x667"));
    const QCommandLineOption automation(QStringLiteral("automation"),
        QStringLiteral("Listen for the automation driver on 127.0.0.1:PORT."), QStringLiteral("port"));
    const QCommandLineOption timeScale(QStringLiteral("time-scale"),
        QStringLiteral("Run the app's clock this many times faster."), QStringLiteral("factor"),
        QStringLiteral("1"));
    const QCommandLineOption profile(QStringLiteral("startup-profile"),
        QStringLiteral("Print each start-up step with its time since the process started to stderr."));
    parser.addOptions({ config, dataDir, screen, automation, timeScale, profile });
    parser.process(app);

    Options options;
    options.configPath = parser.value(config);
    // The configuration is looked for in this order: --config, then config.json in the app's
    // config location, then an installed vakonett/config.json. If none exists, the app config path
    // stays, and Settings::load reports the failure.
    if (options.configPath.isEmpty()) {
        options.configPath = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
            + QStringLiteral("/config.json");
        // Until the member has settings of their own, those installed with the app (/usr/share/vakonett).
        if (!QFileInfo::exists(options.configPath)) {
            const QString installed = QStandardPaths::locate(
                QStandardPaths::GenericDataLocation, QStringLiteral("vakonett/config.json"));
            if (!installed.isEmpty())
                options.configPath = installed;
        }
    }
    options.dataDir = parser.value(dataDir);
    // "320x568" splits into two numbers and gives 320×568. "320", "axb" or "150x568" leave a flag
    // false or fall under the 200×300 minimum, and are rejected.
    const QStringList size = parser.value(screen).split(QLatin1Char('x'));
    bool okW = false;
    bool okH = false;
    if (size.size() == 2)
        options.screen = QSizeF(size[0].toDouble(&okW), size[1].toDouble(&okH));
    if (!okW || !okH || options.screen.width() < 200 || options.screen.height() < 300) {
        std::fprintf(stderr, "vakonett: --screen wants WxH in points, at least 200x300\n");
        return std::nullopt;
    }
    // The port is checked only when --automation is given. Non-numbers, 0, negatives and anything
    // over 65535 are rejected.
    if (parser.isSet(automation)) {
        bool ok = false;
        options.automationPort = parser.value(automation).toInt(&ok);
        if (!ok || options.automationPort <= 0 || options.automationPort > 65535) {
            std::fprintf(stderr, "vakonett: --automation wants a port number\n");
            return std::nullopt;
        }
    }
    bool ok = false;
    // The default is "1". "0", "-2" or "fast" are rejected, since the run loop is given this
    // factor.
    options.timeScale = parser.value(timeScale).toDouble(&ok);
    if (!ok || options.timeScale <= 0) {
        std::fprintf(stderr, "vakonett: --time-scale wants a positive number\n");
        return std::nullopt;
    }
    return options;
}

LocationSettings locationSettings(const Settings &settings, const AppDirectories &dirs)
{
    LocationSettings location;
    location.source = settings.locationSource;
    location.nmeaFile = settings.locationNmeaFile;
    location.fixedLatitude = settings.fixedLatitude;
    location.fixedLongitude = settings.fixedLongitude;
    location.fixedAccuracy = settings.fixedAccuracy;
    location.simulateDenied = settings.locationRefused;
    // The location permission state is kept as a file in the data directory.
    location.authorizationFile = dirs.data + QStringLiteral("/location-permission");
    return location;
}

AddressBookSettings addressBookSettings(const Settings &settings, const AppDirectories &dirs)
{
    AddressBookSettings contacts;
    contacts.path = settings.contactsFile;
    contacts.authorizationFile = dirs.data + QStringLiteral("/contacts-permission");
    return contacts;
}

PushSettings pushSettings(const Settings &settings, const AppDirectories &dirs)
{
    PushSettings push;
    // The push backend, application ID and client key come straight from the configuration; the
    // installation state is a JSON file in the data directory.
    push.baseUrl = QUrl(settings.pushBackendBase);
    push.applicationId = settings.pushApplicationId;
    push.clientKey = settings.pushClientKey;
    push.stateFile = dirs.data + QStringLiteral("/push-installation.json");
    return push;
}

AnalyticsSettings analyticsSettings(const Settings &settings, const AppDirectories &dirs)
{
    AnalyticsSettings analytics;
    // Analytics events go to a JSON-lines file in the data directory, and the collector URL comes
    // from the configuration.
    analytics.eventFile = dirs.data + QStringLiteral("/analytics.jsonl");
    analytics.collectorUrl = QUrl(settings.analyticsCollector);
    return analytics;
}

ReachabilitySettings reachabilitySettings(const Settings &settings)
{
    ReachabilitySettings reachability;
    reachability.probeHost = settings.reachabilityHost;
    return reachability;
}

// The settings from the configuration file, or none after telling why.
std::optional<Settings> loadSettings(const Options &options)
{
    QString error;
    auto settings = Settings::load(options.configPath, &error);
    if (!settings)
        std::fprintf(stderr, "vakonett: %s\n", qPrintable(error));
    return settings;
}

// The data directories, or none after telling why they could not be made.
std::optional<AppDirectories> createDirectories(const Options &options)
{
    const AppDirectories dirs = AppDirectories::standard(options.dataDir);
    if (!dirs.create()) {
        std::fprintf(
            stderr, "vakonett: cannot create the data directories under %s\n", qPrintable(dirs.data));
        return std::nullopt;
    }
    return dirs;
}

QJsonObject setLocation(QtLocationManager &location, const QJsonObject &request)
{
    LocationFix fix;
    fix.latitude = request.value(QStringLiteral("latitude")).toDouble();
    fix.longitude = request.value(QStringLiteral("longitude")).toDouble();
    fix.horizontalAccuracy = request.value(QStringLiteral("accuracy")).toDouble(10);
    fix.timestamp = QDateTime::currentDateTimeUtc();
    location.setOverride(fix);
    return QJsonObject();
}

// Only "location" and "contacts" are known services; any other name returns an error object. A
// successful call returns an empty object, as the other hooks do.
QJsonObject authorize(QtLocationManager &location, VCardAddressBook &addressBook, const QJsonObject &request)
{
    const QString service = request.value(QStringLiteral("service")).toString();
    const bool granted = request.value(QStringLiteral("granted")).toBool();
    if (service == QLatin1String("location"))
        location.setAuthorizationOverride(
            granted ? AuthorizationStatus::AuthorizedAlways : AuthorizationStatus::Denied);
    else if (service == QLatin1String("contacts"))
        addressBook.setAuthorizationOverride(
            granted ? ContactsAuthorization::Authorized : ContactsAuthorization::Denied);
    else
        return QJsonObject { { QStringLiteral("error"), QStringLiteral("unknown service") } };
    return QJsonObject();
}

// The whole contact list is replaced by the given one. Missing names read as empty strings, and a
// missing "phones" array gives a person with no numbers.
QJsonObject setContacts(VCardAddressBook &addressBook, const QJsonObject &request)
{
    QList<AddressBookPerson> people;
    for (const QJsonValue &c : request.value(QStringLiteral("contacts")).toArray()) {
        AddressBookPerson person;
        person.firstName = c[QLatin1String("firstName")].toString();
        person.lastName = c[QLatin1String("lastName")].toString();
        for (const QJsonValue &phone : c[QLatin1String("phones")].toArray())
            person.phoneNumbers << phone.toString();
        people << person;
    }
    addressBook.setOverride(people);
    return QJsonObject();
}

// A true "cancel" hands the picker an empty path in place of the given one.
QJsonObject pickPicture(QtPicturePicker &picker, const QJsonObject &request)
{
    picker.setOverride(request.value(QStringLiteral("cancel")).toBool()
            ? QString()
            : request.value(QStringLiteral("path")).toString());
    return QJsonObject();
}

// The app's own commands of the automation driver: the devices' stand-ins and going to the background.
AutomationHooks automationHooks(QtLocationManager &location, VCardAddressBook &addressBook,
    QtPicturePicker &picker, AppDelegate &delegate)
{
    // Each hook captures references to objects that are locals of main, declared before the server
    // that calls them.
    AutomationHooks hooks;
    hooks.setLocation = [&location](const QJsonObject &r) { return setLocation(location, r); };
    hooks.authorize
        = [&location, &addressBook](const QJsonObject &r) { return authorize(location, addressBook, r); };
    hooks.setContacts = [&addressBook](const QJsonObject &r) { return setContacts(addressBook, r); };
    hooks.pickPicture = [&picker](const QJsonObject &r) { return pickPicture(picker, r); };
    hooks.background = [&delegate](const QJsonObject &) {
        delegate.applicationDidEnterBackground();
        return QJsonObject();
    };
    return hooks;
}

// The driver listening on the port, or none after telling why it cannot.
std::unique_ptr<AutomationServer> startAutomation(
    int port, Screen &screen, AlertCenter &alerts, QuickRenderer &renderer, AutomationHooks hooks)
{
    auto automation = std::make_unique<AutomationServer>(screen, alerts, renderer, std::move(hooks));
    if (!automation->listen(quint16(port))) {
        std::fprintf(stderr, "vakonett: cannot listen on 127.0.0.1:%d\n", port);
        return nullptr;
    }
    qCInfo(lcMain) << "automation driver on 127.0.0.1 port" << port;
    return automation;
}

// Whether the start-up is profiled; known before Qt reads the command line, so its first steps count too.
bool wantsStartupProfile(int argc, char **argv)
{
    // argv[0] is skipped, and only the exact spelling "--startup-profile" counts.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--startup-profile") == 0)
            return true;
    }
    return false;
}

// The web pages' profile shares the HTTP client's cookies once WebEngine has started (with the first page).
void connectWebEngine(QuickWebEngine &web, SharedCookieStore &cookies, const StartupProfile &profile)
{
    web.started.connect([&cookies, &profile](WebEngineModule &module) {
        cookies.attachWeb(module.cookies());
        profile.mark("web engine started");
    });
    if (profile.isEnabled()) {
        // The shared flag makes only the first page load be marked. The handler is connected only
        // when profiling is enabled.
        auto marked = std::make_shared<bool>(false);
        web.pageLoaded.connect([&profile, marked](WebView &) {
            if (!std::exchange(*marked, true))
                profile.mark("first web page loaded");
        });
    }
}

// The delegate hears of the window closing and of notifications. One that arrives while the window is not
// in front counts as one the member opens the app from.
void connectDelegate(AppDelegate &delegate, QuickRenderer &renderer, HttpPushClient &push)
{
    // Closing the window is treated as going to the background.
    renderer.onClosed = [&delegate] { delegate.applicationDidEnterBackground(); };
    push.notificationReceived.connect([&delegate, &renderer](const QJsonObject &notification) {
        // The second argument is true when the window is not active, meaning the member opens the
        // app from this notification.
        delegate.didReceiveRemoteNotification(
            notification.value(QStringLiteral("payload")).toObject(), !renderer.window().isActive());
    });
}

} // namespace

int main(int argc, char **argv)
{
    // Everything the app and Qt create from here on (preferences, state files, the picture cache and its
    // folders, the web engine's helpers) is the member's alone; files of earlier runs are closed below.
    ::umask(S_IRWXG | S_IRWXO);
    // The profile is made from the raw argv before Qt starts, so that the "main" and
    // QGuiApplication steps are timed too.
    const StartupProfile profile(wantsStartupProfile(argc, argv));
    profile.mark("main");
    QuickRenderer::prepareApplication();
    profile.mark("prepareApplication");
    QGuiApplication app(argc, argv);
    profile.mark("QGuiApplication");
    app.setApplicationName(QStringLiteral("vakonett"));
    app.setOrganizationName(QStringLiteral("Vakonett"));
    // Each step runs only if the one before it succeeded. Bad options, an unreadable configuration
    // or uncreatable directories all end in exit code 2 after their own message.
    const auto options = parseOptions(app);
    const auto settings = options ? loadSettings(*options) : std::nullopt;
    const auto dirs = settings ? createDirectories(*options) : std::nullopt;
    if (!dirs)
        return 2;
    profile.mark("options, settings, directories");

    // Every later service takes this loop, so the time scale applies to all of their timers.
    QtRunLoop loop(options->timeScale);
    Screen screen(loop, options->screen);
    screen.setKeyboardHeight(settings->keyboardHeight);
    ImageLibrary images;
    // The first screen's background, the one large picture a start draws (the welcome screen's, under the
    // main screen too), decodes on another core while the renderer and the services are made.
    images.prefetch({ QStringLiteral("welcomeback.png") });
    QuickRenderer renderer(screen, images);
    AlertCenter alerts(screen);
    profile.mark("renderer");

    SharedCookieStore cookies;
    connectWebEngine(renderer.webEngine(), cookies, profile);
    QtHttpClient http(loop, cookies.jar());
    // Pictures are cached in a "pictures" folder under the cache directory and expire after the
    // configured lifetime.
    QtPictureCache pictures(
        http, loop, dirs->cache + QStringLiteral("/pictures"), settings->pictureCacheLifetime);
    Preferences preferences(dirs->preferencesFile());
    SecretKeychain keychain(settings->keychainService, loop);
    QtLocationManager location(loop, locationSettings(*settings, *dirs));
    VCardAddressBook addressBook(loop, addressBookSettings(*settings, *dirs));
    QtPicturePicker picker(loop, LibraryFileDialog::chooser(renderer.engine(), renderer.window()));
    QtPhotoAlbum album;
    QtExternalBrowser browser;
    // The process-control object is given a callback that flushes the preferences file.
    QtProcessControl process([&preferences] { preferences.flush(); });
    DesktopNotifier notifier;
    HttpPushClient push(http, loop, notifier, pushSettings(*settings, *dirs));
    HttpAnalytics analytics(http, loop, analyticsSettings(*settings, *dirs));
    QtReachability reachability(loop, reachabilitySettings(*settings));
    profile.mark("platform services");

    // The platform bundles references to the objects above. They are all locals of main declared
    // earlier, so they outlive the delegate and the controller made from it.
    Platform platform { loop, screen, alerts, images, renderer.webEngine(), http, pictures, cookies,
        preferences, keychain, location, addressBook, picker, album, browser, process, push, analytics,
        reachability, dirs->documents };
    platform.startupProfile = &profile;

    AppDelegate delegate(platform, *settings);
    ViewController controller(platform, *settings);
    profile.mark("delegate and controller");
    // Launch runs first, then the controller's view loading; the window-closed and notification
    // handlers are connected only after both.
    delegate.didFinishLaunching(false, QJsonObject());
    profile.mark("didFinishLaunching");
    controller.viewDidLoad();
    profile.mark("viewDidLoad");
    connectDelegate(delegate, renderer, push);

    std::unique_ptr<AutomationServer> automation;
    // An automation port that cannot be listened on ends the app with code 2, as bad options do.
    if (options->automationPort > 0) {
        automation = startAutomation(options->automationPort, screen, alerts, renderer,
            automationHooks(location, addressBook, picker, delegate));
        if (!automation)
            return 2;
    }

    // The first-frame mark is connected before show(), so the first frame cannot be drawn before
    // it is heard.
    if (profile.isEnabled()) {
        QObject::connect(
            &renderer, &QuickRenderer::firstFrameDrawn, [&profile] { profile.mark("first frame"); });
    }
    renderer.show();
    profile.mark("show");
    // The app is reported active once the window is shown. The event loop's return value becomes
    // the exit code.
    delegate.applicationDidBecomeActive();
    return app.exec();
}
