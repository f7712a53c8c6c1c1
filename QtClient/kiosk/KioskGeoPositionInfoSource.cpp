#include "QtClient/kiosk/KioskGeoPositionInfoSource.h"

#include "QtClient/kiosk/KioskServer.h"

#include <QTimerEvent>

#include <algorithm>

KioskGeoPositionInfoSource::KioskGeoPositionInfoSource(KioskServer* server, QObject* parent)
    : QGeoPositionInfoSource(parent)
    , m_retryTimer(this)
    , m_server(server)
{
    if (server)
        server->connectGeoPositionInfoSource(this);
    connect(&m_retryTimer, &RetryTimer::tryAgain, this, &KioskGeoPositionInfoSource::sendUpdateRequestAgain);
    connect(&m_retryTimer, &RetryTimer::noMoreRetries, this, &KioskGeoPositionInfoSource::geoLocationTimeout);
}

KioskGeoPositionInfoSource::~KioskGeoPositionInfoSource() = default;

void KioskGeoPositionInfoSource::setUpdateInterval(int msec)
{
    if (m_updateTimer)
        m_updateTimer->stop();
    QGeoPositionInfoSource::setUpdateInterval(msec);
    if (m_updateTimer)
        m_updateTimer->start(updateInterval(), Qt::CoarseTimer, this);
}

QGeoPositionInfo KioskGeoPositionInfoSource::lastKnownPosition(bool) const
{
    return m_lastKnownPosition;
}

QGeoPositionInfoSource::PositioningMethods KioskGeoPositionInfoSource::supportedPositioningMethods() const
{
    return AllPositioningMethods;
}

int KioskGeoPositionInfoSource::minimumUpdateInterval() const
{
    return kMinimumUpdateIntervalMs;
}

QGeoPositionInfoSource::Error KioskGeoPositionInfoSource::error() const
{
    return m_error;
}

void KioskGeoPositionInfoSource::startUpdates()
{
    if (m_updateTimer)
        return;
    m_updateTimer = std::make_unique<QBasicTimer>();
    // The base's default interval of 0 would ask continuously: never below the minimum.
    m_updateTimer->start(std::max(updateInterval(), minimumUpdateInterval()), Qt::CoarseTimer, this);
    requestUpdate(0);
}

void KioskGeoPositionInfoSource::stopUpdates()
{
    m_retryTimer.stopTrying();
    m_updateTimer.reset();
}

void KioskGeoPositionInfoSource::requestUpdate(int timeout)
{
    m_attemptIntervalMs = timeout > 0 ? timeout / m_retryTimer.attempts() : minimumUpdateInterval();
    m_retryTimer.startTrying(m_attemptIntervalMs);
}

void KioskGeoPositionInfoSource::timerEvent(QTimerEvent* event)
{
    if (m_updateTimer && event->timerId() == m_updateTimer->timerId())
        requestUpdate(0);
    else
        QGeoPositionInfoSource::timerEvent(event);
}

void KioskGeoPositionInfoSource::sendUpdateRequestAgain()
{
    if (KioskServer* server = m_server.data())
        server->requestGeoLocationUpdate();
}

void KioskGeoPositionInfoSource::updateGeoLocation(const QGeoPositionInfo& position)
{
    m_retryTimer.stopTrying();
    m_error = NoError;
    m_lastKnownPosition = position;
    Q_EMIT positionUpdated(position);
}

void KioskGeoPositionInfoSource::geoLocationError(QGeoPositionInfoSource::Error error)
{
    m_retryTimer.stopTrying();
    if (error == NoError || m_error != NoError)
        return;
    m_error = error;
    Q_EMIT errorOccurred(error);
}

void KioskGeoPositionInfoSource::geoLocationTimeout()
{
    if (m_portalUsers <= 0) {
        m_error = ClosedError;
        Q_EMIT errorOccurred(ClosedError);
        return;
    }
    // A portal is there but did not answer: the request ends as timed out, while error() stays
    // at no error (nothing went wrong with the source itself).
    Q_EMIT errorOccurred(UpdateTimeoutError);
}

void KioskGeoPositionInfoSource::userLogin()
{
    ++m_portalUsers;
}

void KioskGeoPositionInfoSource::userLogout()
{
    --m_portalUsers;
}

QGeoPositionInfoSource* GeoPositionInfoSourceFactory::createPlatformSource(KioskServer* server, QObject* parent)
{
    return new KioskGeoPositionInfoSource(server, parent);
}
