// The app's entry point: reads the command line and the configuration, creates the real platform, the
// delegate, the main controller and the renderer window, and runs.
#include "app/AppDelegate.h"
#include "app/LibraryFileDialog.h"
#include "app/ViewController.h"
#include "app/service/Settings.h"
#include "platform/automation/AutomationServer.h"
#include "platform/core/QtRunLoop.h"
#include "platform/devices/QtExternalBrowser.h"
#include "platform/devices/QtLocationManager.h"
#include "platform/devices/QtPhotoAlbum.h"
#include "platform/devices/QtPicturePicker.h"
#include "platform/devices/QtProcessControl.h"
#include "platform/devices/VCardAddressBook.h"
#include "platform/net/QtHttpClient.h"
#include "platform/net/QtPictureCache.h"
#include "platform/net/SharedCookieStore.h"
#include "platform/render/QuickRenderer.h"
#include "platform/render/QuickWebEngine.h"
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
#include <QGuiApplication>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QWebEngineProfile>
#include <cstdio>
#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcMain, "vk.main")

using namespace vk;

namespace {

struct Options
{
    QString configPath;
    QString dataDir;
    QSizeF screen { 375, 667 };
    int automationPort = 0;
    double timeScale = 1;
};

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
    parser.addOptions({ config, dataDir, screen, automation, timeScale });
    parser.process(app);

    Options options;
    options.configPath = parser.value(config);
    if (options.configPath.isEmpty())
        options.configPath = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
            + QStringLiteral("/config.json");
    options.dataDir = parser.value(dataDir);
    const QStringList size = parser.value(screen).split(QLatin1Char('x'));
    bool okW = false;
    bool okH = false;
    if (size.size() == 2)
        options.screen = QSizeF(size[0].toDouble(&okW), size[1].toDouble(&okH));
    if (!okW || !okH || options.screen.width() < 200 || options.screen.height() < 300) {
        std::fprintf(stderr, "vakonett: --screen wants WxH in points, at least 200x300\n");
        return std::nullopt;
    }
    if (parser.isSet(automation)) {
        bool ok = false;
        options.automationPort = parser.value(automation).toInt(&ok);
        if (!ok || options.automationPort <= 0 || options.automationPort > 65535) {
            std::fprintf(stderr, "vakonett: --automation wants a port number\n");
            return std::nullopt;
        }
    }
    bool ok = false;
    options.timeScale = parser.value(timeScale).toDouble(&ok);
    if (!ok || options.timeScale <= 0) {
        std::fprintf(stderr, "vakonett: --time-scale wants a positive number\n");
        return std::nullopt;
    }
    return options;
}

} // namespace

int main(int argc, char **argv)
{
    // Everything the app and Qt create from here on (preferences, state files, the picture cache and its
    // folders, the web engine's helpers) is the member's alone; files of earlier runs are closed below.
    ::umask(S_IRWXG | S_IRWXO);
    QuickRenderer::prepareApplication();
    QGuiApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("vakonett"));
    app.setOrganizationName(QStringLiteral("Vakonett"));
    const auto options = parseOptions(app);
    if (!options)
        return 2;
    QString error;
    const auto settings = Settings::load(options->configPath, &error);
    if (!settings) {
        std::fprintf(stderr, "vakonett: %s\n", qPrintable(error));
        return 2;
    }
    const AppDirectories dirs = AppDirectories::standard(options->dataDir);
    if (!dirs.create()) {
        std::fprintf(
            stderr, "vakonett: cannot create the data directories under %s\n", qPrintable(dirs.data));
        return 2;
    }

    QtRunLoop loop(options->timeScale);
    Screen screen(loop, options->screen);
    screen.setKeyboardHeight(settings->keyboardHeight);
    ImageLibrary images;
    QuickRenderer renderer(screen, images);
    AlertCenter alerts(screen);

    SharedCookieStore cookies(QWebEngineProfile::defaultProfile());
    QtHttpClient http(loop, cookies.jar());
    QtPictureCache pictures(
        http, loop, dirs.cache + QStringLiteral("/pictures"), settings->pictureCacheLifetime);
    Preferences preferences(dirs.preferencesFile());
    SecretKeychain keychain(settings->keychainService, loop);

    LocationSettings locationSettings;
    locationSettings.source = settings->locationSource;
    locationSettings.nmeaFile = settings->locationNmeaFile;
    locationSettings.fixedLatitude = settings->fixedLatitude;
    locationSettings.fixedLongitude = settings->fixedLongitude;
    locationSettings.fixedAccuracy = settings->fixedAccuracy;
    locationSettings.simulateDenied = settings->locationRefused;
    locationSettings.authorizationFile = dirs.data + QStringLiteral("/location-permission");
    QtLocationManager location(loop, locationSettings);

    AddressBookSettings contactSettings;
    contactSettings.path = settings->contactsFile;
    contactSettings.authorizationFile = dirs.data + QStringLiteral("/contacts-permission");
    VCardAddressBook addressBook(loop, contactSettings);

    QtPicturePicker picker(loop, LibraryFileDialog::chooser(renderer.engine(), renderer.window()));
    QtPhotoAlbum album;
    QtExternalBrowser browser;
    QtProcessControl process([&preferences] { preferences.flush(); });
    DesktopNotifier notifier;
    PushSettings pushSettings;
    pushSettings.baseUrl = QUrl(settings->pushBackendBase);
    pushSettings.applicationId = settings->pushApplicationId;
    pushSettings.clientKey = settings->pushClientKey;
    pushSettings.stateFile = dirs.data + QStringLiteral("/push-installation.json");
    HttpPushClient push(http, loop, notifier, pushSettings);
    AnalyticsSettings analyticsSettings;
    analyticsSettings.eventFile = dirs.data + QStringLiteral("/analytics.jsonl");
    analyticsSettings.collectorUrl = QUrl(settings->analyticsCollector);
    HttpAnalytics analytics(http, loop, analyticsSettings);
    ReachabilitySettings reachabilitySettings;
    reachabilitySettings.probeHost = settings->reachabilityHost;
    QtReachability reachability(loop, reachabilitySettings);

    Platform platform { loop, screen, alerts, images, renderer.webEngine(), http, pictures, cookies,
        preferences, keychain, location, addressBook, picker, album, browser, process, push, analytics,
        reachability, dirs.documents };

    AppDelegate delegate(platform, *settings);
    ViewController controller(platform, *settings);
    delegate.didFinishLaunching(false, QJsonObject());
    controller.viewDidLoad();
    renderer.onClosed = [&delegate] { delegate.applicationDidEnterBackground(); };
    // A notification that arrives while the window is not in front counts as one the member opens the app
    // from.
    push.notificationReceived.connect([&delegate, &renderer](const QJsonObject &notification) {
        delegate.didReceiveRemoteNotification(
            notification.value(QStringLiteral("payload")).toObject(), !renderer.window().isActive());
    });

    std::unique_ptr<AutomationServer> automation;
    if (options->automationPort > 0) {
        AutomationHooks hooks;
        hooks.setLocation = [&location](const QJsonObject &r) {
            LocationFix fix;
            fix.latitude = r.value(QStringLiteral("latitude")).toDouble();
            fix.longitude = r.value(QStringLiteral("longitude")).toDouble();
            fix.horizontalAccuracy = r.value(QStringLiteral("accuracy")).toDouble(10);
            fix.timestamp = QDateTime::currentDateTimeUtc();
            location.setOverride(fix);
            return QJsonObject();
        };
        hooks.authorize = [&location, &addressBook](const QJsonObject &r) {
            const QString service = r.value(QStringLiteral("service")).toString();
            const bool granted = r.value(QStringLiteral("granted")).toBool();
            if (service == QLatin1String("location"))
                location.setAuthorizationOverride(
                    granted ? AuthorizationStatus::AuthorizedAlways : AuthorizationStatus::Denied);
            else if (service == QLatin1String("contacts"))
                addressBook.setAuthorizationOverride(
                    granted ? ContactsAuthorization::Authorized : ContactsAuthorization::Denied);
            else
                return QJsonObject { { QStringLiteral("error"), QStringLiteral("unknown service") } };
            return QJsonObject();
        };
        hooks.setContacts = [&addressBook](const QJsonObject &r) {
            QList<AddressBookPerson> people;
            for (const QJsonValue &c : r.value(QStringLiteral("contacts")).toArray()) {
                AddressBookPerson person;
                person.firstName = c[QLatin1String("firstName")].toString();
                person.lastName = c[QLatin1String("lastName")].toString();
                for (const QJsonValue &phone : c[QLatin1String("phones")].toArray())
                    person.phoneNumbers << phone.toString();
                people << person;
            }
            addressBook.setOverride(people);
            return QJsonObject();
        };
        hooks.pickPicture = [&picker](const QJsonObject &r) {
            picker.setOverride(r.value(QStringLiteral("cancel")).toBool()
                    ? QString()
                    : r.value(QStringLiteral("path")).toString());
            return QJsonObject();
        };
        hooks.background = [&delegate](const QJsonObject &) {
            delegate.applicationDidEnterBackground();
            return QJsonObject();
        };
        automation = std::make_unique<AutomationServer>(screen, alerts, renderer, std::move(hooks));
        if (!automation->listen(quint16(options->automationPort))) {
            std::fprintf(stderr, "vakonett: cannot listen on 127.0.0.1:%d\n", options->automationPort);
            return 2;
        }
        qCInfo(lcMain) << "automation driver on 127.0.0.1 port" << options->automationPort;
    }

    renderer.show();
    delegate.applicationDidBecomeActive();
    return app.exec();
}
