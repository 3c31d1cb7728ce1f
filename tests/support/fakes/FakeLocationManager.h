// Test LocationManager: the test sets the status, answers the request and delivers fixes.
#pragma once

#include "platform/devices/LocationManager.h"

#include <QList>
#include <optional>

namespace vk {

class FakeLocationManager final : public LocationManager
{
public:
    [[nodiscard]] AuthorizationStatus authorizationStatus() const override { return m_status; }
    // Answers at once with requestAnswer() while the status is NotDetermined (none: the request stays open).
    void requestAlwaysAuthorization() override
    {
        ++m_requestCount;
        if (m_status == AuthorizationStatus::NotDetermined && m_requestAnswer)
            setAuthorizationStatus(*m_requestAnswer);
    }
    void startUpdatingLocation() override
    {
        m_updating = true;
        ++m_startCount;
    }
    void stopUpdatingLocation() override
    {
        m_updating = false;
        ++m_stopCount;
    }
    [[nodiscard]] bool isUpdating() const override { return m_updating; }
    [[nodiscard]] double desiredAccuracy() const override { return m_accuracy; }
    void setDesiredAccuracy(double metres) override { m_accuracy = metres; }
    void setOverride(const LocationFix &fix) override { deliver(fix); }
    void setAuthorizationOverride(AuthorizationStatus status) override { setAuthorizationStatus(status); }

    // Test side.
    void setAuthorizationStatus(AuthorizationStatus status)
    {
        m_status = status;
        authorizationChanged(status);
    }
    void setRequestAnswer(std::optional<AuthorizationStatus> answer) { m_requestAnswer = answer; }
    // Delivers one fix as the platform would (whether or not updates run: the test decides).
    void deliver(const LocationFix &fix)
    {
        m_delivered << fix;
        locationUpdated(fix);
    }
    void deliver(double latitude, double longitude, double accuracy)
    {
        deliver(LocationFix { latitude, longitude, accuracy, {} });
    }

    [[nodiscard]] int requestCount() const { return m_requestCount; }
    [[nodiscard]] int startCount() const { return m_startCount; }
    [[nodiscard]] int stopCount() const { return m_stopCount; }

private:
    AuthorizationStatus m_status = AuthorizationStatus::NotDetermined;
    std::optional<AuthorizationStatus> m_requestAnswer = AuthorizationStatus::AuthorizedAlways;
    QList<LocationFix> m_delivered;
    double m_accuracy = 0;
    bool m_updating = false;
    int m_requestCount = 0;
    int m_startCount = 0;
    int m_stopCount = 0;
};

} // namespace vk
