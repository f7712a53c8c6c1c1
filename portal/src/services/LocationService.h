#pragma once
// The device's position, for the daemon's location requests.

#include "portal/src/utils/Outcome.h"

#include <QString>

#include <stdexcept>

struct KioskLocation {
    QString timestamp;   // UTC, ISO-8601 with "Z"
    double latitude = 0;
    double longitude = 0;
    double altitude = 0;
    double accuracy = 0;
    double altitudeAccuracy = 0;
    double speed = 0;
    double heading = 0;

    QString toString() const;
};

class GeolocationFailure : public std::runtime_error {
public:
    explicit GeolocationFailure(const QString& what = QStringLiteral("GeolocationFailure"))
        : std::runtime_error(what.toStdString()) {}
};
class NoGeolocationPermission : public GeolocationFailure {
public:
    NoGeolocationPermission() : GeolocationFailure(QStringLiteral("NoGeolocationPermission")) {}
};
class NoGeolocationService : public GeolocationFailure {
public:
    NoGeolocationService() : GeolocationFailure(QStringLiteral("NoGeolocationService")) {}
};

class LocationService {
public:
    virtual ~LocationService() = default;
    virtual void getCurrentPosition(Completion<KioskLocation> done) = 0;
};
