// The platform bundle: every service the app reaches the outside world through, real or fake.
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

namespace vk {

class AddressBook;
class AlertCenter;
class Analytics;
class CookieStore;
class ExternalBrowser;
class HttpClient;
class ImageLibrary;
class Keychain;
class LocationManager;
class PhotoAlbum;
class PictureCache;
class PicturePicker;
class Preferences;
class ProcessControl;
class PushClient;
class Reachability;
class RunLoop;
class Screen;
class StartupProfile;
class WebEngine;

struct Platform
{
    RunLoop &runLoop;
    Screen &screen;
    AlertCenter &alerts;
    ImageLibrary &images;
    WebEngine &web;
    HttpClient &http;
    PictureCache &pictures;
    CookieStore &cookies;
    Preferences &preferences;
    Keychain &keychain;
    LocationManager &location;
    AddressBook &addressBook;
    PicturePicker &picker;
    PhotoAlbum &album;
    ExternalBrowser &browser;
    ProcessControl &process;
    PushClient &push;
    Analytics &analytics;
    Reachability &reachability;
    QString documentsDir;
    // The calendar date and time (the run loop's clock only measures intervals).
    std::function<QDateTime()> currentTime = [] { return QDateTime::currentDateTime(); };
    // Where the start-up's steps are marked (`--startup-profile`); none in tests.
    const StartupProfile *startupProfile = nullptr;
};

} // namespace vk
