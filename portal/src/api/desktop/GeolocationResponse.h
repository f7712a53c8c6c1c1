#pragma once
// The position fix the portal answers the daemon's location request with.

#include "portal/src/api/desktop/ProtocolTypes.h"

#include <QJsonObject>

#include <optional>

struct GeolocationResponse {
    GeolocationError error = GeolocationError::noError;
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<double> altitude;
    std::optional<qint64> timestamp;   // milliseconds since the epoch
    std::optional<double> horizontalAccuracy;
    std::optional<double> verticalAccuracy;

    static GeolocationResponse fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const GeolocationResponse&) const = default;
};
