// The location scanner: which permission, state and configuration switch tracking on, the
// refresh timer, the record made from a position, and how a position request ends (answer,
// error, silence, shutdown), over a position source the test scripts.

#include "QtClient/inventory/GeoLocationScanner.h"
#include "QtClient/inventory/InventorySources.h"
#include "QtClient/settings/PrefManager.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/ProcessFlags.h"

#include "support/LogFile.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cmath>

namespace {

// What the scripted source does when asked for a position.
struct Script {
    enum class Answer { Position, Error, Nothing };
    Answer answer = Answer::Position;
    QGeoPositionInfo position;
    QGeoPositionInfoSource::Error error = QGeoPositionInfoSource::NoError;
    std::atomic<int> requests{0};
    std::atomic<int> lastTimeout{0};
    std::atomic<int> alive{0};
};

// A position source answering from the script, later, from its own thread's event loop, as the
// portal link's source answers through queued connections.
class ScriptedSource : public QGeoPositionInfoSource {
public:
    ScriptedSource(Script* script, QObject* parent)
        : QGeoPositionInfoSource(parent)
        , m_script(script)
    {
        ++m_script->alive;
    }
    ~ScriptedSource() override { --m_script->alive; }

    void setUpdateInterval(int) override {}
    QGeoPositionInfo lastKnownPosition(bool) const override { return m_last; }
    PositioningMethods supportedPositioningMethods() const override { return AllPositioningMethods; }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return m_error; }
    void startUpdates() override {}
    void stopUpdates() override {}
    void requestUpdate(int timeout) override
    {
        ++m_script->requests;
        m_script->lastTimeout = timeout;
        QTimer::singleShot(0, this, [this] {
            switch (m_script->answer) {
            case Script::Answer::Position:
                m_last = m_script->position;
                Q_EMIT positionUpdated(m_last);
                break;
            case Script::Answer::Error:
                m_error = m_script->error;
                Q_EMIT errorOccurred(m_error);
                break;
            case Script::Answer::Nothing:
                break;
            }
        });
    }

private:
    Script* m_script;
    QGeoPositionInfo m_last;
    Error m_error = NoError;
};

HX::PrefManager* prefs()
{
    return HX::HXSingleton<HX::PrefManager>::instance();
}

// Every condition for tracking fulfilled, at the given interval in seconds.
void allowTracking(int intervalSeconds)
{
    {
        QMutexLocker lock(&HX::PrefManager::configLock());
        prefs()->server = QStringLiteral("mdm.test");
    }
    HX::InventorySources::instance()->allowedUserDataCollection = [] { return true; };
    prefs()->deviceState = HXIClient::EState::Tracked;
    prefs()->denyPersonalDataCollection = false;
    prefs()->locationRefreshInterval = intervalSeconds;
}

QGeoPositionInfo position(double altitude, bool accuracies)
{
    QGeoPositionInfo info(std::isnan(altitude) ? QGeoCoordinate(47.3769, 8.5417) : QGeoCoordinate(47.3769, 8.5417, altitude),
                          QDateTime(QDate(2024, 5, 1), QTime(8, 30, 15), Qt::UTC));
    if (accuracies) {
        info.setAttribute(QGeoPositionInfo::HorizontalAccuracy, 12.5);
        info.setAttribute(QGeoPositionInfo::VerticalAccuracy, 3.0);
    }
    return info;
}

class GeoLocationScan : public ::testing::Test {
protected:
    void SetUp() override
    {
        GeoLocationScanner::setPositionSourceFactory(
            [this](QObject* parent) -> QGeoPositionInfoSource* { return new ScriptedSource(&script, parent); });
        script.position = position(408.0, true);
    }

    // Runs one scan to its announcement; false when none came.
    static bool scanAndWait(GeoLocationScanner& scanner)
    {
        QSignalSpy spy(&scanner, &InventoryScanner::dataScanned);
        return scanner.startScan() && spy.wait(20000);
    }

    Script script;
};

TEST_F(GeoLocationScan, TheFirstReasonAgainstTrackingDecides)
{
    const struct {
        const char* name;
        const char* server;
        bool allowed;
        HXIClient::EState state;
        bool deny;
        int interval;
        bool tracking;
        const char* line;
    } rows[] = {
        {"the server does not allow it", "mdm.test", false, HXIClient::EState::Tracked, false, 60, false,
         "INFO User data collection is disabled. The user's location will not be tracked."},
        {"untracked wins over a positive interval", "mdm.test", true, HXIClient::EState::Untracked, false, 60, false,
         "INFO User device is in 'Untracked' state. The user's location will not be tracked."},
        {"the client denies it", "mdm.test", true, HXIClient::EState::Missing, true, 60, false,
         "INFO User data collection is disabled for this client. The user's location will not be tracked."},
        {"an interval of 0 is never", "mdm.test", true, HXIClient::EState::Tracked, false, 0, false,
         "INFO The location refresh interval is set to Never. The user's location will not be tracked."},
        {"a negative interval is never", "mdm.test", true, HXIClient::EState::Tracked, false, -5, false,
         "INFO The location refresh interval is set to Never. The user's location will not be tracked."},
        {"a computer nobody configured", "", true, HXIClient::EState::Tracked, false, 900, false,
         "INFO No server is set. The user's location will not be tracked until one is."},
        {"everything allows it", "mdm.test", true, HXIClient::EState::Tracked, false, 3660, true,
         "INFO User data collection is enabled. Tracking the user's location every 1 hours 1 minutes."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        HX::InventorySources::instance()->allowedUserDataCollection = [&row] { return row.allowed; };
        {
            QMutexLocker lock(&HX::PrefManager::configLock());
            prefs()->server = QString::fromUtf8(row.server);
        }
        prefs()->deviceState = row.state;
        prefs()->denyPersonalDataCollection = row.deny;
        prefs()->locationRefreshInterval = row.interval;
        hxtest::LogFile log(101, QStringLiteral("row-%1.log").arg(&row - rows));
        GeoLocationScanner scanner;
        EXPECT_EQ(scanner.isTrackingEnabled(), row.tracking);
        EXPECT_EQ(scanner.refreshIntervalMs(), row.tracking ? row.interval * 1000 : -1);
        EXPECT_EQ(scanner.isRefreshTimerRunning(), row.tracking);
        EXPECT_EQ(log.containing(QStringLiteral("INFO")), QStringList{QString::fromUtf8(row.line)});
        EXPECT_EQ(script.requests, 0) << "the constructor starts no scan";

        ASSERT_TRUE(scanAndWait(scanner));
        EXPECT_EQ(scanner.lastResult().getIs_tracking_enabled(), row.tracking);
        EXPECT_EQ(scanner.lastResult().m_data.contains(QStringLiteral("geo_locations")), row.tracking);
        script.requests = 0;
    }
}

TEST_F(GeoLocationScan, AnIntervalChangeRestartsTheTimerAndScansTheSameIntervalDoesNot)
{
    allowTracking(600);
    GeoLocationScanner scanner;
    QSignalSpy spy(&scanner, &InventoryScanner::dataScanned);
    ASSERT_TRUE(scanner.isRefreshTimerRunning());

    EXPECT_FALSE(scanner.updateTrackingConfig(true)) << "same interval: no scan";
    EXPECT_EQ(scanner.refreshIntervalMs(), 600000);
    EXPECT_TRUE(scanner.isRefreshTimerRunning());

    prefs()->locationRefreshInterval = 300;
    EXPECT_TRUE(scanner.updateTrackingConfig(true));
    EXPECT_EQ(scanner.refreshIntervalMs(), 300000);
    ASSERT_TRUE(spy.wait(20000));
    EXPECT_TRUE(scanner.lastResult().getIs_tracking_enabled());
    QCoreApplication::processEvents(); // the re-arm is queued from the pool thread
    EXPECT_TRUE(scanner.isRefreshTimerRunning());

    // The server withdraws the permission: off at once, and the record without location goes out.
    HX::InventorySources::instance()->allowedUserDataCollection = [] { return false; };
    scanner.slotAllowedUserDataCollectionChanged(true);
    EXPECT_FALSE(scanner.isTrackingEnabled());
    EXPECT_FALSE(scanner.isRefreshTimerRunning());
    ASSERT_TRUE(spy.wait(20000));
    EXPECT_FALSE(scanner.lastResult().getIs_tracking_enabled());
    EXPECT_FALSE(scanner.lastResult().m_data.contains(QStringLiteral("geo_locations")));
    QCoreApplication::processEvents();
    EXPECT_FALSE(scanner.isRefreshTimerRunning()) << "a scan without tracking arms nothing";
}

TEST_F(GeoLocationScan, TheRefreshTimerStartsTheNextScanAfterEachTrackingScan)
{
    allowTracking(1);
    GeoLocationScanner scanner;
    QSignalSpy spy(&scanner, &InventoryScanner::dataScanned);
    ASSERT_TRUE(spy.wait(20000)) << "the timer started a scan";
    ASSERT_TRUE(spy.wait(20000)) << "and, re-armed by that scan, the next";
    EXPECT_GE(script.requests, 2);
    EXPECT_EQ(script.lastTimeout, 30000);
}

TEST_F(GeoLocationScan, ARecordOfThePositionWithWhatItCarries)
{
    allowTracking(600);
    GeoLocationScanner scanner;
    const struct {
        const char* name;
        double altitude;
        bool accuracies;
        QStringList keys;
        const char* line;
    } rows[] = {
        {"altitude and accuracies", 408.0, true,
         {"altitude", "altitude_accuracy", "horizontal_accuracy", "latitude", "location_date", "longitude"}, "alt=408m"},
        {"no altitude", NAN, true, {"altitude_accuracy", "horizontal_accuracy", "latitude", "location_date", "longitude"},
         "alt=<unavailable>"},
        {"no accuracies", 12.25, false, {"altitude", "latitude", "location_date", "longitude"}, "alt=12.25m"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        script.position = position(row.altitude, row.accuracies);
        hxtest::LogFile log(101, QStringLiteral("row-%1.log").arg(&row - rows));
        ASSERT_TRUE(scanAndWait(scanner));
        const JsonObjectList<HXIGeoLocation> locations = scanner.lastResult().getGeo_locations();
        ASSERT_EQ(locations.size(), 1u);
        EXPECT_EQ(locations[0].m_data.keys(), row.keys);
        EXPECT_DOUBLE_EQ(locations[0].m_data.value("latitude").toDouble(), 47.3769);
        EXPECT_DOUBLE_EQ(locations[0].m_data.value("longitude").toDouble(), 8.5417);
        EXPECT_EQ(locations[0].m_data.value("location_date").toString(), QStringLiteral("2024-05-01T08:30:15Z"));
        EXPECT_TRUE(scanner.lastResult().getIs_tracking_enabled());
        const QStringList lines = log.containing(QStringLiteral("Enrich geolocation information with current position"));
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("DEBUG [virtual HXIPlatformClient GeoLocationScanner::runScanner()] "
                                                       "Enrich geolocation information with current position: lat=47.3769, "
                                                       "lon=8.5417, ")))
            << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains(QLatin1String(row.line))) << lines[0].toStdString();
        EXPECT_EQ(script.alive, 0) << "the source goes with the request";
    }
}

TEST_F(GeoLocationScan, FailedRequestsReportTrackingWithoutLocation)
{
    allowTracking(600);
    const QString where = QStringLiteral("DEBUG [static void GeoLocationScanner::logPositioningError(QGeoPositionInfoSource::Error)] ");
    const struct {
        const char* name;
        Script::Answer answer;
        QGeoPositionInfoSource::Error error;
        QString line;
    } rows[] = {
        {"access denied", Script::Answer::Error, QGeoPositionInfoSource::AccessError,
         where + "Geolocation not available: access denied."},
        {"portal not running: the source gives up", Script::Answer::Error, QGeoPositionInfoSource::ClosedError,
         where + "Geolocation not available: location services are switch off/unavailable."},
        {"anything else", Script::Answer::Error, QGeoPositionInfoSource::UnknownSourceError,
         where + "Geolocation not available: unknown reason."},
        {"a source that says nothing ends after the request's time-out and a margin", Script::Answer::Nothing,
         QGeoPositionInfoSource::NoError, "DEBUG Timeout while updating the user's location."},
    };
    GeoLocationScanner::setPositionTimeoutsForTests(200, 100);
    GeoLocationScanner scanner;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        script.answer = row.answer;
        script.error = row.error;
        hxtest::LogFile log(101, QStringLiteral("row-%1.log").arg(&row - rows));
        ASSERT_TRUE(scanAndWait(scanner));
        EXPECT_TRUE(scanner.lastResult().getIs_tracking_enabled());
        EXPECT_FALSE(scanner.lastResult().m_data.contains(QStringLiteral("geo_locations")));
        EXPECT_EQ(log.containing(QStringLiteral("Geolocation not available")).size()
                      + log.containing(QStringLiteral("Timeout while updating")).size(),
                  1);
        EXPECT_EQ(log.containing(row.line).size(), 1) << log.messages().join('\n').toStdString();
        EXPECT_EQ(log.containing(QStringLiteral("Tracking is enabled but the geolocation is unknown.")).size(), 1);
        QCoreApplication::processEvents();
        EXPECT_TRUE(scanner.isRefreshTimerRunning()) << "the next scan follows one interval after this one";
    }
}

TEST_F(GeoLocationScan, WithoutASourceOrDuringShutdownThereIsNoPosition)
{
    allowTracking(600);
    GeoLocationScanner::setPositionSourceFactory({});
    {
        hxtest::LogFile log;
        EXPECT_FALSE(GeoLocationScanner::blockingGetPosition().isValid());
        EXPECT_EQ(log.containing(QStringLiteral(
                      "DEBUG Could not get the user's location. No location plugin available for this platform.")).size(),
                  1);
    }
    GeoLocationScanner::setPositionSourceFactory(
        [this](QObject* parent) -> QGeoPositionInfoSource* { return new ScriptedSource(&script, parent); });
    script.answer = Script::Answer::Nothing;
    // The request would wait 30 s; shutdown ends it.
    QTimer::singleShot(300, [] { setShutdownRequested(); });
    QThread* worker = QThread::create([] { EXPECT_FALSE(GeoLocationScanner::blockingGetPosition().isValid()); });
    worker->start();
    while (!worker->wait(20))
        QCoreApplication::processEvents();
    delete worker;
    EXPECT_EQ(script.alive, 0);
    clearShutdownRequestedForTest();
}

} // namespace
