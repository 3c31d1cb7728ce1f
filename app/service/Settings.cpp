// Reading the configuration file.
#include "app/service/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace vk {

std::optional<Settings> Settings::load(const QString &path, QString *error)
{
    // Every failure returns through fail, which writes the reason only when the caller passed an
    // error pointer.
    auto fail = [&](const QString &why) -> std::optional<Settings> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    // Empty input, malformed JSON and a well-formed top-level array all end here; for an array the
    // parse error itself reports no error.
    if (!doc.isObject())
        return fail(QStringLiteral("%1 is not a JSON object: %2").arg(path, parseError.errorString()));
    const QJsonObject o = doc.object();
    // Relative paths resolve against the configuration file's own folder, not the process's
    // working directory.
    const QDir base = QFileInfo(path).absoluteDir();
    auto text = [&](const char *key) { return o.value(QLatin1String(key)).toString(); };
    auto filePath = [&](const char *key) {
        const QString value = text(key);
        // An empty value stays empty so an unset path does not become the folder itself;
        // "data/contacts.json" beside /etc/vk/app.json becomes /etc/vk/data/contacts.json, with
        // any ".." cleaned away.
        return value.isEmpty() ? value : QDir::cleanPath(base.absoluteFilePath(value));
    };
    auto stripSlash = [](QString s) {
        while (s.endsWith(QLatin1Char('/')))
            s.chop(1);
        return s;
    };

    Settings s;
    s.matchServiceBase = stripSlash(text("matchServiceBase"));
    s.memberSiteLiveBase = stripSlash(text("memberSiteLiveBase"));
    s.memberSiteTestBase = stripSlash(text("memberSiteTestBase"));
    s.publicSiteHome = text("publicSiteHome");
    s.publicSiteBase = stripSlash(text("publicSiteBase"));
    s.ticketSiteHome = text("ticketSiteHome");
    s.serviceShopHome = text("serviceShopHome");
    s.dressShopHome = text("dressShopHome");
    s.testModeCode = text("testModeCode");
    s.pushBackendBase = stripSlash(text("pushBackendBase"));
    s.pushApplicationId = text("pushApplicationId");
    s.pushClientKey = text("pushClientKey");
    s.analyticsKey = text("analyticsKey");
    s.analyticsCollector = text("analyticsCollector");
    s.reachabilityHost = text("reachabilityHost");
    s.appApiUser = text("appApiUser");
    s.appApiPassword = text("appApiPassword");
    s.keychainService = text("keychainService");
    // Both an absent key and an empty string fall back to the built-in service name.
    if (s.keychainService.isEmpty())
        s.keychainService = QStringLiteral("vakonett");

    const QJsonObject location = o.value(QLatin1String("location")).toObject();
    // Without a location object, or with an empty one, every location field keeps the struct's
    // default.
    if (!location.isEmpty()) {
        s.locationSource = location.value(QLatin1String("source")).toString(s.locationSource);
        const QString nmea = location.value(QLatin1String("nmeaFile")).toString();
        s.locationNmeaFile = nmea.isEmpty() ? nmea : QDir::cleanPath(base.absoluteFilePath(nmea));
        s.fixedLatitude = location.value(QLatin1String("latitude")).toDouble(s.fixedLatitude);
        s.fixedLongitude = location.value(QLatin1String("longitude")).toDouble(s.fixedLongitude);
        s.fixedAccuracy = location.value(QLatin1String("accuracy")).toDouble(s.fixedAccuracy);
        // Only the exact text "denied" sets the flag; any other value, or none, leaves it false.
        s.locationRefused
            = location.value(QLatin1String("authorization")).toString() == QLatin1String("denied");
    }
    s.contactsFile = filePath("contactsFile");
    s.keyboardHeight = o.value(QLatin1String("keyboardHeight")).toDouble(0);
    // The fallback equals the struct's default, so a missing key changes nothing.
    s.pictureCacheLifetime = o.value(QLatin1String("pictureCacheLifetime")).toDouble(86400);

    // The three base addresses are checked after slash stripping; the loop returns at the first
    // bad one, so the error names only that key.
    for (const auto &[key, value] : { std::pair { "matchServiceBase", s.matchServiceBase },
             std::pair { "memberSiteLiveBase", s.memberSiteLiveBase },
             std::pair { "memberSiteTestBase", s.memberSiteTestBase } }) {
        // A missing key reads as empty and fails here, which makes these three the required
        // addresses; only the "http" prefix is tested, so https addresses pass too.
        if (!value.startsWith(QLatin1String("http")))
            return fail(QStringLiteral("%1: \"%2\" must be an http address").arg(path, QLatin1String(key)));
    }
    return s;
}

} // namespace vk
