#include "portal/src/services/LocationService.h"

QString KioskLocation::toString() const
{
    auto field = [](const char* name, double value) {
        return QStringLiteral(", ") + QLatin1String(name) + QStringLiteral(": ") + QString::number(value);
    };
    return QStringLiteral("KioskLocation(timestamp: ") + timestamp + field("latitude", latitude)
           + field("longitude", longitude) + field("altitude", altitude) + field("accuracy", accuracy)
           + field("altitudeAccuracy", altitudeAccuracy) + field("speed", speed) + field("heading", heading)
           + QStringLiteral(")");
}
