// QtPositioning sources behind the LocationManager interface, with a desktop stand-in for the permission.
#include "platform/devices/QtLocationManager.h"

#include <QFile>
#include <QGeoPositionInfoSource>
#include <QLoggingCategory>
#include <QNmeaPositionInfoSource>
#include <cmath>

namespace vk {

namespace {
Q_LOGGING_CATEGORY(lcLocation, "vk.location")

constexpr double kRepeatSeconds = 1.0;
const QString kRepeatTimer = QStringLiteral("vk.location.repeat");
} // namespace

// A remembered answer sets the status directly, with no authorizationChanged and no source
// started: "granted" becomes AuthorizedAlways unless simulateDenied is set, "denied" becomes
// Denied, and with nothing remembered the status stays NotDetermined.
QtLocationManager::QtLocationManager(RunLoop &loop, LocationSettings settings)
    : m_loop(loop)
    , m_settings(std::move(settings))
    , m_permission(m_settings.authorizationFile)
{
    const std::optional<QString> remembered = m_permission.answer();
    if (remembered)
        m_status = (*remembered == QLatin1String("granted") && !m_settings.simulateDenied)
            ? AuthorizationStatus::AuthorizedAlways
            : AuthorizationStatus::Denied;
}

QtLocationManager::~QtLocationManager()
{
    // Stops first so the repeat timer is cancelled; the source goes before the NMEA file it reads
    // through a raw pointer.
    stopSource();
    m_source.reset();
    m_nmeaDevice.reset();
}

void QtLocationManager::requestAlwaysAuthorization()
{
    if (m_status != AuthorizationStatus::NotDetermined)
        return; // asked once; later changes are the member's own, outside the app
    // The desktop has no permission prompt: the answer is granted unless simulateDenied, and it is
    // stored so later runs start with it.
    const bool granted = !m_settings.simulateDenied;
    m_permission.store(granted ? QStringLiteral("granted") : QStringLiteral("denied"));
    changeStatus(granted ? AuthorizationStatus::AuthorizedAlways : AuthorizationStatus::Denied);
}

void QtLocationManager::setAuthorizationOverride(AuthorizationStatus status)
{
    changeStatus(status);
}

void QtLocationManager::changeStatus(AuthorizationStatus status)
{
    // An unchanged status neither touches the source nor emits, so listeners see only real
    // changes.
    if (status == m_status)
        return;
    m_status = status;
    qCInfo(lcLocation) << "authorisation now" << int(status);
    // The source starts or stops at once; listeners hear of the change only when the posted call
    // runs, and not at all if m_alive has expired by then.
    updateSource();
    // Delivered like the platform's delegate call: later, on the main thread.
    m_loop.post([this, alive = std::weak_ptr<bool>(m_alive), status] {
        if (alive.lock())
            authorizationChanged(status);
    });
}

bool QtLocationManager::isAuthorized() const
{
    return m_status == AuthorizationStatus::AuthorizedAlways
        || m_status == AuthorizationStatus::AuthorizedWhenInUse;
}

void QtLocationManager::startUpdatingLocation()
{
    m_updating = true;
    updateSource();
}

void QtLocationManager::stopUpdatingLocation()
{
    m_updating = false;
    updateSource();
}

void QtLocationManager::setDesiredAccuracy(double metres)
{
    m_desiredAccuracy = metres;
    // Only a live source takes the setting; createQtSource applies the stored value when it makes
    // one. For example 0 (the best) or 10 asks for satellites only, while 50 allows every method.
    if (m_source)
        m_source->setPreferredPositioningMethods(metres <= 10
                ? QGeoPositionInfoSource::SatellitePositioningMethods
                : QGeoPositionInfoSource::AllPositioningMethods);
}

void QtLocationManager::setOverride(const LocationFix &fix)
{
    // The override replaces whichever source ran, so it starts when something ran before or when
    // updates are wanted and authorised.
    const bool wasRunning = m_sourceRunning;
    stopSource();
    m_override = fix;
    if (wasRunning || (m_updating && isAuthorized()))
        startSource();
}

void QtLocationManager::updateSource()
{
    const bool wanted = m_updating && isAuthorized();
    if (wanted && !m_sourceRunning)
        startSource();
    else if (!wanted && m_sourceRunning)
        stopSource();
}

void QtLocationManager::startSource()
{
    m_sourceRunning = true;
    // Sources are chosen in this order: an override, the fixed position from the settings, then a
    // Qt source made once and reused.
    if (m_override) {
        deliverRepeatedly(*m_override);
        return;
    }
    if (m_settings.source == QLatin1String("fixed")) {
        LocationFix fix;
        fix.latitude = m_settings.fixedLatitude;
        fix.longitude = m_settings.fixedLongitude;
        fix.horizontalAccuracy = m_settings.fixedAccuracy;
        deliverRepeatedly(fix);
        return;
    }
    // The failure is posted rather than emitted here, so a caller of startUpdatingLocation never
    // sees it within its own call.
    if (!m_source && !createQtSource()) {
        m_loop.post([this, alive = std::weak_ptr<bool>(m_alive)] {
            if (alive.lock())
                failed(QStringLiteral("no position source"));
        });
        return;
    }
    m_source->startUpdates();
}

void QtLocationManager::stopSource()
{
    m_sourceRunning = false;
    // Cancelling and clearing the timer means the next deliverRepeatedly delivers its first fix at
    // once.
    if (m_repeatTimer) {
        m_loop.cancel(*m_repeatTimer);
        m_repeatTimer.reset();
    }
    if (m_source)
        m_source->stopUpdates();
}

void QtLocationManager::deliverRepeatedly(const LocationFix &fix)
{
    // The first call, with no timer held, fires after 0 s; each fired call reschedules itself
    // while m_repeatTimer still holds a value, so later fixes come every 1 s, each stamped with
    // the current UTC time.
    m_repeatTimer = m_loop.after(m_repeatTimer ? kRepeatSeconds : 0, [this, fix] {
        // A stop between scheduling and firing drops this round and ends the chain.
        if (!m_sourceRunning)
            return;
        LocationFix now = fix;
        now.timestamp = QDateTime::currentDateTimeUtc();
        locationUpdated(now);
        deliverRepeatedly(fix);
    });
}

bool QtLocationManager::createQtSource()
{
    if (m_settings.source == QLatin1String("nmea")) {
        m_nmeaDevice = std::make_unique<QFile>(m_settings.nmeaFile);
        if (!m_nmeaDevice->open(QIODevice::ReadOnly)) {
            qCWarning(lcLocation).noquote() << "cannot read NMEA file" << m_settings.nmeaFile;
            m_nmeaDevice.reset();
            return false;
        }
        // SimulationMode replays the file's sentences at the pace of their own timestamps.
        auto nmea = std::make_unique<QNmeaPositionInfoSource>(QNmeaPositionInfoSource::SimulationMode);
        nmea->setUserEquivalentRangeError(m_settings.nmeaRangeError);
        nmea->setDevice(m_nmeaDevice.get());
        m_source = std::move(nmea);
    } else {
        m_source.reset(QGeoPositionInfoSource::createDefaultSource(nullptr));
        if (!m_source) {
            qCWarning(lcLocation) << "no system position source; available:"
                                  << QGeoPositionInfoSource::availableSources();
            return false;
        }
    }
    // The source is the connection context, so both connections end when it is destroyed.
    QObject::connect(m_source.get(), &QGeoPositionInfoSource::positionUpdated, m_source.get(),
        [this](const QGeoPositionInfo &info) { deliver(info); });
    QObject::connect(m_source.get(), &QGeoPositionInfoSource::errorOccurred, m_source.get(),
        [this](QGeoPositionInfoSource::Error error) {
            qCWarning(lcLocation) << "position source error" << error;
            failed(QStringLiteral("position source error %1").arg(int(error)));
        });
    // Applies the accuracy chosen before the source existed.
    setDesiredAccuracy(m_desiredAccuracy);
    return true;
}

void QtLocationManager::deliver(const QGeoPositionInfo &info)
{
    // Updates after a stop, or without a valid coordinate, are dropped; without an accuracy
    // attribute the fix keeps NaN.
    if (!m_sourceRunning || !info.coordinate().isValid())
        return;
    LocationFix fix;
    fix.latitude = info.coordinate().latitude();
    fix.longitude = info.coordinate().longitude();
    if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy))
        fix.horizontalAccuracy = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
    fix.timestamp = info.timestamp();
    locationUpdated(fix);
}

} // namespace vk
