// The app's settings: addresses, codes and keys from the configuration file, never literals in code.
#pragma once

#include <QString>
#include <optional>

namespace vk {

struct Settings
{
    QString matchServiceBase; // http://host, no trailing slash
    QString memberSiteLiveBase; // http://host
    QString memberSiteTestBase;
    QString publicSiteHome; // with a trailing slash
    QString publicSiteBase; // without
    QString ticketSiteHome;
    QString serviceShopHome;
    QString dressShopHome;
    QString testModeCode;
    QString pushBackendBase;
    QString pushApplicationId;
    QString pushClientKey;
    QString analyticsKey;
    QString analyticsCollector;
    QString reachabilityHost;
    QString appApiUser;
    QString appApiPassword;
    QString keychainService;

    // Platform settings for the desktop: where fixes and contacts come from, the keyboard height.
    QString locationSource = QStringLiteral("fixed"); // "system", "nmea" or "fixed"
    QString locationNmeaFile;
    double fixedLatitude = 59.9139;
    double fixedLongitude = 10.7522;
    double fixedAccuracy = 30;
    bool locationRefused = false;
    QString contactsFile;
    double keyboardHeight = 0;
    double pictureCacheLifetime = 86400;

    // Reads a JSON configuration file; relative file paths are taken from the file's folder. None (and
    // `error` says why) when the file cannot be read or a required address is missing.
    static std::optional<Settings> load(const QString &path, QString *error = nullptr);
};

} // namespace vk
