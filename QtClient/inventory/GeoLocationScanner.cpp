#include "QtClient/inventory/GeoLocationScanner.h"

#include "QtClient/inventory/InventorySources.h"
#include "QtClient/settings/PrefManager.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/TimespanField.h"

#include "model/HXIGeoLocation.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

const char* const kRunScanner = "virtual HXIPlatformClient GeoLocationScanner::runScanner()";
const char* const kLogPositioningError = "static void GeoLocationScanner::logPositioningError(QGeoPositionInfoSource::Error)";

QMutex s_factoryMutex;
GeoLocationScanner::PositionSourceFactory s_factory;
std::atomic<int> s_requestTimeoutMs{30000};
std::atomic<int> s_marginMs{5000};

QGeoPositionInfoSource* makeSource()
{
    GeoLocationScanner::PositionSourceFactory factory;
    {
        QMutexLocker lock(&s_factoryMutex);
        factory = s_factory;
    }
    return factory ? factory(nullptr) : nullptr;
}

} // namespace

GeoLocationScanner::GeoLocationScanner(QObject* parent)
    : InventoryScanner(parent)
{
    connect(this, &GeoLocationScanner::needRestartTimer, this, &GeoLocationScanner::resetTimer);
    updateTrackingConfig(false);
}

GeoLocationScanner::~GeoLocationScanner()
{
    waitForScan();
}

bool GeoLocationScanner::expressDelivery() const
{
    return true;
}

void GeoLocationScanner::setPositionSourceFactory(PositionSourceFactory factory)
{
    QMutexLocker lock(&s_factoryMutex);
    s_factory = std::move(factory);
}

void GeoLocationScanner::setPositionTimeoutsForTests(int requestMs, int marginMs)
{
    s_requestTimeoutMs = requestMs;
    s_marginMs = marginMs;
}

void GeoLocationScanner::slotAllowedUserDataCollectionChanged(bool)
{
    // The permission is read again, with everything else that decides.
    updateTrackingConfig(true);
}

bool GeoLocationScanner::updateTrackingConfig(bool scanNow)
{
    HX::PrefManager* prefs = HX::HXSingleton<HX::PrefManager>::instance();
    HXIClient::EState deviceState;
    bool denied = false;
    qint64 intervalSeconds = 0;
    bool serverSet = false;
    {
        QMutexLocker lock(&HX::PrefManager::configLock());
        serverSet = prefs->server.isSet();
        deviceState = prefs->deviceState;
        denied = prefs->denyPersonalDataCollection;
        intervalSeconds = prefs->locationRefreshInterval;
    }
    const char* reason = nullptr;
    // Nobody has configured this computer: no server has allowed anything, nor would receive it.
    if (!serverSet)
        reason = "No server is set. The user's location will not be tracked until one is.";
    else if (!HX::InventorySources::instance()->allowedUserDataCollection())
        reason = "User data collection is disabled. The user's location will not be tracked.";
    else if (deviceState == HXIClient::EState::Untracked)
        reason = "User device is in 'Untracked' state. The user's location will not be tracked.";
    else if (denied)
        reason = "User data collection is disabled for this client. The user's location will not be tracked.";
    else if (intervalSeconds < 1)
        reason = "The location refresh interval is set to Never. The user's location will not be tracked.";
    if (reason != nullptr) {
        const bool started = disableTracking(scanNow);
        LOG_INFO(reason);
        return started;
    }
    // Timers count milliseconds in an int: a longer interval is cut to the longest they take.
    const int intervalMs = int(std::min<qint64>(intervalSeconds * 1000, INT_MAX));
    const bool started = enableTracking(intervalMs, scanNow);
    LOG_INFO("User data collection is enabled. Tracking the user's location every %1.",
             TimespanField(quint64(intervalSeconds)).toString());
    return started;
}

bool GeoLocationScanner::enableTracking(int intervalMs, bool scanNow)
{
    m_trackingEnabled = true;
    if (intervalMs == m_refreshIntervalMs)
        return false;
    m_refreshIntervalMs = intervalMs;
    resetTimer();
    return scanNow ? startScan() : false;
}

bool GeoLocationScanner::disableTracking(bool scanNow)
{
    m_trackingEnabled = false;
    m_refreshIntervalMs = -1;
    resetTimer();
    // The record without a location goes out.
    return scanNow ? startScan() : false;
}

void GeoLocationScanner::resetTimer()
{
    if (m_timerId != -1) {
        killTimer(m_timerId);
        m_timerId = -1;
    }
    if (m_trackingEnabled && m_refreshIntervalMs > 0)
        m_timerId = startTimer(m_refreshIntervalMs, Qt::CoarseTimer);
}

void GeoLocationScanner::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId || m_timerId == -1) {
        QObject::timerEvent(event);
        return;
    }
    killTimer(m_timerId);
    m_timerId = -1;
    startScan();
}

HXIMacOSClient GeoLocationScanner::runScanner()
{
    const bool tracking = m_trackingEnabled.load();
    HXIMacOSClient record;
    if (tracking) {
        const QGeoPositionInfo position = blockingGetPosition();
        if (position.isValid()) {
            const QGeoCoordinate coordinate = position.coordinate();
            HXIGeoLocation location;
            location.setLatitude(coordinate.latitude());
            location.setLongitude(coordinate.longitude());
            const double altitude = coordinate.altitude();
            if (!std::isnan(altitude))
                location.setAltitude(altitude);
            if (position.hasAttribute(QGeoPositionInfo::HorizontalAccuracy))
                location.setHorizontal_accuracy(position.attribute(QGeoPositionInfo::HorizontalAccuracy));
            if (position.hasAttribute(QGeoPositionInfo::VerticalAccuracy))
                location.setAltitude_accuracy(position.attribute(QGeoPositionInfo::VerticalAccuracy));
            location.setLocation_date(position.timestamp());
            record.setGeo_locations(JsonObjectList<HXIGeoLocation>{location});
            LOG_DEBUG("[%1] Enrich geolocation information with current position: lat=%2, lon=%3, alt=%4, timestamp=%5",
                      kRunScanner, coordinate.latitude(), coordinate.longitude(),
                      std::isnan(altitude)
                          ? QStringLiteral("<unavailable>")
                          : QString::number(altitude, 'g', QLocale::FloatingPointShortest) + QLatin1Char('m'),
                      QLocale().toString(position.timestamp().toLocalTime(), QLocale::ShortFormat));
        } else {
            LOG_DEBUG("[%1] Tracking is enabled but the geolocation is unknown.", kRunScanner);
        }
        // The next interval counts from the end of this scan, on the scanner's thread.
        Q_EMIT needRestartTimer();
    } else {
        LOG_DEBUG("[%1] Tracking is disabled. Geolocation information is not available.", kRunScanner);
    }
    record.setIs_tracking_enabled(tracking);
    return record;
}

QGeoPositionInfo GeoLocationScanner::blockingGetPosition()
{
    QGeoPositionInfoSource* source = makeSource();
    if (source == nullptr) {
        LOG_DEBUG("Could not get the user's location. No location plugin available for this platform.");
        return QGeoPositionInfo();
    }
    QEventLoop loop;
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
    QObject::connect(source, &QGeoPositionInfoSource::errorOccurred, &loop, &QEventLoop::quit);
    QObject::connect(source, &QGeoPositionInfoSource::positionUpdated, &loop, &QEventLoop::quit);
    // A source that gives up silently (a portal user logged in meanwhile) must not hold the
    // scan for ever; nor may a request outlive the daemon's shutdown.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer shutdownCheck;
    QObject::connect(&shutdownCheck, &QTimer::timeout, &loop, [&loop] {
        if (isShutdownRequested())
            loop.quit();
    });

    const int requestMs = s_requestTimeoutMs.load();
    source->requestUpdate(requestMs);
    deadline.start(requestMs + s_marginMs.load());
    shutdownCheck.start(200);
    if (!isShutdownRequested())
        loop.exec();

    QGeoPositionInfo result;
    const QGeoPositionInfoSource::Error error = source->error();
    if (error == QGeoPositionInfoSource::NoError) {
        result = source->lastKnownPosition(false);
        if (!result.isValid())
            LOG_DEBUG("Timeout while updating the user's location.");
    } else {
        logPositioningError(error);
    }
    delete source;
    return result.isValid() ? result : QGeoPositionInfo();
}

void GeoLocationScanner::logPositioningError(QGeoPositionInfoSource::Error error)
{
    switch (error) {
    case QGeoPositionInfoSource::NoError:
        return;
    case QGeoPositionInfoSource::AccessError:
        LOG_DEBUG("[%1] Geolocation not available: access denied.", kLogPositioningError);
        return;
    case QGeoPositionInfoSource::ClosedError:
        LOG_DEBUG("[%1] Geolocation not available: location services are switch off/unavailable.", kLogPositioningError);
        return;
    default:
        LOG_DEBUG("[%1] Geolocation not available: unknown reason.", kLogPositioningError);
        return;
    }
}
