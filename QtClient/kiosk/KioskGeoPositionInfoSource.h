#pragma once
// The device's position as the portal app sees it: the daemon has no location service of its
// own, so this source asks every connected portal over the portal link, up to three times in
// one request's time-out, and reports the first answer or an error. Only the first error after
// a success (or after creation) is reported.
//
// Lives in its creator's thread (the inventory's location scanner); the listener thread's
// answers reach it queued. Its timers run in that thread.

#include "QtClient/kiosk/RetryTimer.h"

#include <QBasicTimer>
#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QPointer>

#include <memory>

class KioskServer;

class KioskGeoPositionInfoSource : public QGeoPositionInfoSource {
    Q_OBJECT
public:
    static constexpr int kMinimumUpdateIntervalMs = 5000;

    // Connects itself to server's portal link; without a server (or once it is gone) no portal
    // is asked and a request ends closed.
    explicit KioskGeoPositionInfoSource(KioskServer* server, QObject* parent = nullptr);
    ~KioskGeoPositionInfoSource() override;

    void setUpdateInterval(int msec) override;
    QGeoPositionInfo lastKnownPosition(bool fromSatellitePositioningMethodsOnly = false) const override;
    PositioningMethods supportedPositioningMethods() const override;
    int minimumUpdateInterval() const override;
    Error error() const override;

    // The interval between the attempts of the running request (0 when none ran yet).
    int attemptIntervalMs() const { return m_attemptIntervalMs; }
    bool runsPeriodicUpdates() const { return m_updateTimer != nullptr; }

public Q_SLOTS:
    void startUpdates() override;
    void stopUpdates() override;
    void requestUpdate(int timeout = 0) override;

    void geoLocationError(QGeoPositionInfoSource::Error error);
    void geoLocationTimeout();
    void updateGeoLocation(const QGeoPositionInfo& position);
    void userLogin();
    void userLogout();

protected:
    void timerEvent(QTimerEvent* event) override;

private Q_SLOTS:
    void sendUpdateRequestAgain();

private:
    Error m_error = NoError;
    QGeoPositionInfo m_lastKnownPosition;
    std::unique_ptr<QBasicTimer> m_updateTimer;
    RetryTimer m_retryTimer;
    int m_portalUsers = 0;
    int m_attemptIntervalMs = 0;
    QPointer<KioskServer> m_server;
};

namespace GeoPositionInfoSourceFactory {
// A new source backed by server's portals, with that parent; the caller owns it.
QGeoPositionInfoSource* createPlatformSource(KioskServer* server, QObject* parent);
} // namespace GeoPositionInfoSourceFactory
