#include "portal/src/services/PositioningLocationService.h"

#include <QDateTime>
#include <QGeoPositionInfoSource>

#include <memory>

void PositioningLocationService::getCurrentPosition(Completion<KioskLocation> done)
{
    QGeoPositionInfoSource* source = QGeoPositionInfoSource::createDefaultSource(nullptr);
    if (!source) {
        done(Outcome<KioskLocation>::failure(NoGeolocationService()));
        return;
    }
    auto settled = std::make_shared<bool>(false);
    QObject::connect(source, &QGeoPositionInfoSource::positionUpdated, source, [source, done, settled](const QGeoPositionInfo& info) {
        if (std::exchange(*settled, true))
            return;
        KioskLocation fix;
        fix.timestamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        fix.latitude = info.coordinate().latitude();
        fix.longitude = info.coordinate().longitude();
        fix.altitude = info.coordinate().altitude();
        fix.accuracy = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
        fix.altitudeAccuracy = info.attribute(QGeoPositionInfo::VerticalAccuracy);
        fix.speed = info.attribute(QGeoPositionInfo::GroundSpeed);
        fix.heading = info.attribute(QGeoPositionInfo::Direction);
        source->deleteLater();
        done(Outcome<KioskLocation>::success(fix));
    });
    QObject::connect(source, &QGeoPositionInfoSource::errorOccurred, source,
                     [source, done, settled](QGeoPositionInfoSource::Error error) {
                         if (std::exchange(*settled, true))
                             return;
                         source->deleteLater();
                         if (error == QGeoPositionInfoSource::AccessError)
                             done(Outcome<KioskLocation>::failure(NoGeolocationPermission()));
                         else if (error == QGeoPositionInfoSource::ClosedError)
                             done(Outcome<KioskLocation>::failure(NoGeolocationService()));
                         else
                             done(Outcome<KioskLocation>::failure(GeolocationFailure()));
                     });
    source->requestUpdate(30000);
}
