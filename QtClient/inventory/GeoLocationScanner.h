#pragma once
// Reports where the device is, when the server and the configuration allow it. Whether the
// location is tracked, and how often, follows the server's permission to collect user data, the
// device's tracking state and the configuration ("denyPersonalDataCollection",
// "locationRefreshInterval"); while tracking is on, a single-shot timer starts the next scan one
// interval after each tracking scan ends. An express scanner that runs on the thread pool.
//
// The position comes from a position source that asks the portal app (the daemon has no
// location access of its own). The source is made, one per scan on the pool thread, by the
// installed factory; without one the scan reports no location.

#include "core/inventory/InventoryScanner.h"

#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>

#include <atomic>
#include <functional>

class GeoLocationScanner : public InventoryScanner {
    Q_OBJECT
public:
    // Makes a new position source with the given parent; nullptr when there is none.
    using PositionSourceFactory = std::function<QGeoPositionInfoSource*(QObject* parent)>;

    explicit GeoLocationScanner(QObject* parent = nullptr);
    ~GeoLocationScanner() override;

    bool expressDelivery() const override;
    HXIMacOSClient runScanner() override;

    // Re-reads the permission, the device state and the configuration and switches tracking on
    // or off; true only when it started a scan.
    bool updateTrackingConfig(bool scanNow);
    bool enableTracking(int intervalMs, bool scanNow);
    bool disableTracking(bool scanNow);

    // One position request, waited for on the calling thread: it ends with a position, an
    // error, the application quitting or shutdown, and at the latest a little after the
    // request's own time-out.
    static QGeoPositionInfo blockingGetPosition();
    static void logPositioningError(QGeoPositionInfoSource::Error error);

    // Installed at start-up, before any scan (read from pool threads); an empty factory makes
    // no source.
    static void setPositionSourceFactory(PositionSourceFactory factory);
    // Tests only: the request's time-out and the margin after it (30000 and 5000 ms).
    static void setPositionTimeoutsForTests(int requestMs, int marginMs);

    bool isTrackingEnabled() const { return m_trackingEnabled.load(); }
    int refreshIntervalMs() const { return m_refreshIntervalMs; }
    bool isRefreshTimerRunning() const { return m_timerId != -1; }

public Q_SLOTS:
    void slotAllowedUserDataCollectionChanged(bool allowed) override;
    void resetTimer();

Q_SIGNALS:
    void needRestartTimer();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    std::atomic<bool> m_trackingEnabled{false};
    int m_refreshIntervalMs = -1;
    int m_timerId = -1;
};
