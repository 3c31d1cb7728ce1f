// QtLocationManager: the desktop permission, the fixed and NMEA sources, overrides and geodesic distance.
#include "support/WaitFor.h"

#include "platform/core/ManualClock.h"
#include "platform/core/QtRunLoop.h"
#include "platform/devices/QtLocationManager.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace vk {
namespace {

// One NMEA sentence with its checksum.
QByteArray nmea(const QByteArray &body)
{
    // The checksum is the XOR of every byte of the body, which is the part between '$' and '*' in
    // the finished sentence.
    quint8 sum = 0;
    for (const char c : body)
        sum ^= quint8(c);
    // The sum is written as two upper-case hex digits, so a sum of 0x5 becomes "05" through
    // rightJustified. Each sentence ends in CR LF, as a receiver's output does.
    return '$' + body + '*' + QByteArray::number(sum, 16).toUpper().rightJustified(2, '0') + "\r\n";
}

class QtLocationManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Each test gets its own permission file in a fresh temporary directory, so an answer
        // remembered by one test cannot leak into another.
        settings.authorizationFile = dir.filePath(QStringLiteral("location-permission"));
    }

    void track(LocationManager &manager)
    {
        // Updates and status changes are recorded in arrival order. They are members, so
        // assertions can inspect them after the clock has moved.
        manager.locationUpdated.connect([this](const LocationFix &fix) { fixes.push_back(fix); });
        manager.authorizationChanged.connect([this](AuthorizationStatus s) { statuses.push_back(s); });
    }

    QTemporaryDir dir;
    LocationSettings settings;
    std::vector<LocationFix> fixes;
    std::vector<AuthorizationStatus> statuses;
};

TEST_F(QtLocationManagerTest, FixedSourceDeliversEverySecondOnceAuthorisedUntilStopped)
{
    settings.source = QStringLiteral("fixed");
    settings.fixedLatitude = 59.911491;
    settings.fixedLongitude = 10.757933;
    settings.fixedAccuracy = 65;
    ManualClock clock;
    QtLocationManager manager(clock, settings);
    track(manager);
    // A fresh permission file means no answer has been given yet.
    EXPECT_EQ(manager.authorizationStatus(), AuthorizationStatus::NotDetermined);

    manager.startUpdatingLocation();
    // Updating was started before consent, so three seconds of manual time must pass without a
    // single update.
    clock.advance(3);
    EXPECT_TRUE(fixes.empty()) << "no fixes before the member has agreed";

    // The status changes during the call itself, before any time passes, and exactly one change is
    // signalled.
    manager.requestAlwaysAuthorization();
    EXPECT_EQ(manager.authorizationStatus(), AuthorizationStatus::AuthorizedAlways);
    // Advancing 2.5 seconds covers the ticks at 0, 1 and 2 but not the one at 3, so exactly three
    // updates arrive.
    clock.advance(2.5);
    EXPECT_EQ(statuses, std::vector<AuthorizationStatus> { AuthorizationStatus::AuthorizedAlways });
    ASSERT_EQ(fixes.size(), 3u); // at 0, 1 and 2 seconds after the answer
    EXPECT_DOUBLE_EQ(fixes[0].latitude, 59.911491);
    EXPECT_DOUBLE_EQ(fixes[0].longitude, 10.757933);
    EXPECT_DOUBLE_EQ(fixes[0].horizontalAccuracy, 65);

    manager.stopUpdatingLocation();
    // If the timer were still running, five more seconds would add five ticks; the count must stay
    // at three.
    clock.advance(5);
    EXPECT_EQ(fixes.size(), 3u);
}

TEST_F(QtLocationManagerTest, AnswerIsRememberedAcrossRunsAndRefusalDeliversNothing)
{
    settings.source = QStringLiteral("fixed");
    ManualClock clock;
    {
        // The first manager stores the answer in the permission file and is destroyed before the
        // second manager reads it.
        QtLocationManager first(clock, settings);
        first.requestAlwaysAuthorization();
    }
    QtLocationManager later(clock, settings);
    EXPECT_EQ(later.authorizationStatus(), AuthorizationStatus::AuthorizedAlways);

    QTemporaryDir otherDir;
    // A different permission file keeps the grant stored above from hiding the refusal.
    settings.authorizationFile = otherDir.filePath(QStringLiteral("location-permission"));
    settings.simulateDenied = true;
    QtLocationManager refusing(clock, settings);
    track(refusing);
    refusing.requestAlwaysAuthorization();
    refusing.startUpdatingLocation();
    clock.advance(3);
    EXPECT_EQ(refusing.authorizationStatus(), AuthorizationStatus::Denied);
    EXPECT_EQ(statuses, std::vector<AuthorizationStatus> { AuthorizationStatus::Denied });
    EXPECT_TRUE(fixes.empty());
    // A new manager on the same file reads back Denied, so a refusal is remembered just like a
    // grant.
    EXPECT_EQ(QtLocationManager(clock, settings).authorizationStatus(), AuthorizationStatus::Denied);
}

TEST_F(QtLocationManagerTest, OverrideReplacesTheSourceWhileUpdating)
{
    settings.source = QStringLiteral("fixed");
    settings.fixedLatitude = 1;
    ManualClock clock;
    QtLocationManager manager(clock, settings);
    track(manager);
    manager.requestAlwaysAuthorization();
    manager.startUpdatingLocation();
    // Half a second in, only the update at time 0 has arrived, from the fixed source with latitude
    // 1.
    clock.advance(0.5);

    LocationFix bergen;
    bergen.latitude = 60.3913;
    bergen.longitude = 5.3221;
    bergen.horizontalAccuracy = 30;
    manager.setOverride(bergen);
    // Reaching time 2 adds the ticks at 1 and 2. Whether setOverride also emits at once is left
    // open, so the test asks for at least three updates and checks only the first and the last.
    clock.advance(1.5);
    ASSERT_GE(fixes.size(), 3u);
    EXPECT_DOUBLE_EQ(fixes[0].latitude, 1);
    EXPECT_DOUBLE_EQ(fixes.back().latitude, 60.3913);
    EXPECT_DOUBLE_EQ(fixes.back().horizontalAccuracy, 30);
}

TEST_F(QtLocationManagerTest, NmeaFileDeliversFixesWithAccuracyFromTheDilution)
{
    const QString file = dir.filePath(QStringLiteral("track.nmea"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // Two fixes a second apart near Oslo, HDOP 1.2 and then 2.5.
        out.write(nmea("GPGGA,120000.00,5954.6894,N,01045.4760,E,1,08,1.2,23.0,M,39.0,M,,"));
        out.write(nmea("GPRMC,120000.00,A,5954.6894,N,01045.4760,E,0.0,0.0,100625,,,A"));
        out.write(nmea("GPGGA,120001.00,5954.6900,N,01045.4800,E,1,06,2.5,23.0,M,39.0,M,,"));
        out.write(nmea("GPRMC,120001.00,A,5954.6900,N,01045.4800,E,0.0,0.0,100625,,,A"));
        out.write(nmea("GPGGA,120002.00,5954.6910,N,01045.4810,E,1,06,2.5,23.0,M,39.0,M,,"));
        out.write(nmea("GPRMC,120002.00,A,5954.6910,N,01045.4810,E,0.0,0.0,100625,,,A"));
    }
    settings.source = QStringLiteral("nmea");
    settings.nmeaFile = file;
    // With a range error of 5 m, HDOP 1.2 gives 2 × 1.2 × 5 = 12 m and HDOP 2.5 gives 2 × 2.5 × 5
    // = 25 m.
    settings.nmeaRangeError = 5;
    // The NMEA source is driven by the real event loop, so this test uses QtRunLoop and waits up
    // to ten seconds instead of stepping a manual clock.
    QtRunLoop loop;
    QtLocationManager manager(loop, settings);
    track(manager);
    manager.requestAlwaysAuthorization();
    manager.startUpdatingLocation();

    ASSERT_TRUE(waitFor([&] { return fixes.size() >= 2; }, 10));
    // NMEA writes positions as degrees and minutes: 5954.6894 is 59 degrees plus 54.6894 minutes,
    // and the minutes are divided by 60 to give decimal degrees.
    EXPECT_NEAR(fixes[0].latitude, 59 + 54.6894 / 60, 1e-6);
    EXPECT_NEAR(fixes[0].longitude, 10 + 45.4760 / 60, 1e-6);
    // Qt gives the 95 % radius: 2 x HDOP x range error.
    EXPECT_DOUBLE_EQ(fixes[0].horizontalAccuracy, 12.0);
    EXPECT_DOUBLE_EQ(fixes[1].horizontalAccuracy, 25.0);
}

TEST_F(QtLocationManagerTest, MissingNmeaFileReportsAnError)
{
    settings.source = QStringLiteral("nmea");
    settings.nmeaFile = dir.filePath(QStringLiteral("absent.nmea"));
    ManualClock clock;
    QtLocationManager manager(clock, settings);
    QStringList errors;
    manager.failed.connect([&](const QString &error) { errors << error; });
    manager.requestAlwaysAuthorization();
    manager.startUpdatingLocation();
    // The error may come from scheduled work, so pending tasks are run before counting. It must be
    // reported exactly once.
    clock.runPending();
    EXPECT_EQ(errors.size(), 1);
}

TEST(LocationDistanceTest, MatchesTheGeodesicOnTheEllipsoid)
{
    struct Case
    {
        double lat1, lon1, lat2, lon2, geodesic; // reference values from Karney's geodesic algorithm
    };
    // The third pair lies almost opposite on the globe, where distance formulas are most sensitive
    // to rounding.
    const Case cases[] = {
        { 59.9139, 10.7522, 60.3913, 5.3221, 306164.975 }, // Oslo - Bergen
        { -33.8688, 151.2093, 51.5074, -0.1278, 16989295.771 }, // Sydney - London
        { 0, 0, 0.5, 179.7, 19944127.421 }, // nearly antipodal
    };
    for (const Case &c : cases) {
        const double d = LocationManager::distanceMeters(c.lat1, c.lon1, c.lat2, c.lon2);
        // The tolerance is 0.5 % of the reference, about 1531 m for the first pair. The second
        // check requires exactly the same result with the two points swapped.
        EXPECT_NEAR(d, c.geodesic, c.geodesic * 0.005) << c.lat1 << "," << c.lon1;
        EXPECT_DOUBLE_EQ(d, LocationManager::distanceMeters(c.lat2, c.lon2, c.lat1, c.lon1));
    }
    // For this pair the bound is one metre, far tighter than the loop's 0.5 %.
    EXPECT_NEAR(LocationManager::distanceMeters(59.9139, 10.7522, 60.3913, 5.3221), 306164.975, 1.0);
    // Identical points must give exactly zero, with no rounding residue.
    EXPECT_EQ(LocationManager::distanceMeters(59.9, 10.7, 59.9, 10.7), 0.0);
}

} // namespace
} // namespace vk
