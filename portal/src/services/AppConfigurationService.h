#pragma once
// Where the portal gets the daemon's configuration: the current value, and a watch that
// delivers a fresh one after every change of its source.

#include "portal/src/services/ConfigurationWatch.h"

#include <memory>

template <typename Configuration>
class AppConfigurationService {
public:
    virtual ~AppConfigurationService() = default;
    virtual Configuration getConfiguration() = 0;
    // A new watch for every subscriber; null when the source cannot be watched.
    virtual std::unique_ptr<ConfigurationWatch> onUpdate() = 0;
};
