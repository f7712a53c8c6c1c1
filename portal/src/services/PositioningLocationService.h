#pragma once
// LocationService over Qt Positioning's default source of the machine. Without a source (no
// location service on this machine) it fails with NoGeolocationService.

#include "portal/src/services/LocationService.h"

class PositioningLocationService : public LocationService {
public:
    void getCurrentPosition(Completion<KioskLocation> done) override;
};
