// The product's location manager on QtPositioning: the system source, an NMEA file, or a fixed position.
#pragma once

#include "platform/core/RunLoop.h"
#include "platform/devices/LocationManager.h"
#include "platform/devices/PermissionFile.h"

#include <QString>
#include <memory>
#include <optional>

class QFile;
class QGeoPositionInfo;
class QGeoPositionInfoSource;

namespace vk {

struct LocationSettings
{
    QString source = QStringLiteral("system"); // "system", "nmea" or "fixed"
    QString nmeaFile; // for "nmea": replayed in real time
    double nmeaRangeError = 5.0; // metres per unit of HDOP; Qt reports 2 x HDOP x this (95 %)
    double fixedLatitude = 0; // for "fixed"
    double fixedLongitude = 0;
    double fixedAccuracy = 10;
    bool simulateDenied = false; // the member refuses when asked
    QString authorizationFile; // where the answer is remembered across runs
};

class QtLocationManager final : public LocationManager
{
public:
    QtLocationManager(RunLoop &loop, LocationSettings settings);
    ~QtLocationManager() override;

    [[nodiscard]] AuthorizationStatus authorizationStatus() const override { return m_status; }
    void requestAlwaysAuthorization() override;
    void startUpdatingLocation() override;
    void stopUpdatingLocation() override;
    [[nodiscard]] bool isUpdating() const override { return m_updating; }
    [[nodiscard]] double desiredAccuracy() const override { return m_desiredAccuracy; }
    void setDesiredAccuracy(double metres) override;
    void setOverride(const LocationFix &fix) override;
    void setAuthorizationOverride(AuthorizationStatus status) override;

private:
    [[nodiscard]] bool isAuthorized() const;
    void changeStatus(AuthorizationStatus status);
    // Starts or stops the source so that it runs exactly while updating and authorised.
    void updateSource();
    void startSource();
    void stopSource();
    void deliverRepeatedly(const LocationFix &fix);
    void deliver(const QGeoPositionInfo &info);
    bool createQtSource();

    RunLoop &m_loop;
    LocationSettings m_settings;
    PermissionFile m_permission;
    AuthorizationStatus m_status = AuthorizationStatus::NotDetermined;
    std::unique_ptr<QFile> m_nmeaDevice;
    std::unique_ptr<QGeoPositionInfoSource> m_source;
    std::optional<LocationFix> m_override;
    std::optional<TimerId> m_repeatTimer;
    double m_desiredAccuracy = 0;
    bool m_updating = false;
    bool m_sourceRunning = false;
    // Posted calls check it, so none runs after the manager is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vk
