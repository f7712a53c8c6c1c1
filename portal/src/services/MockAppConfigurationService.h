#pragma once
// The defaults, and no updates: for where no daemon is present.

#include "portal/src/services/AppConfigurationService.h"
#include "portal/src/services/HxcldAppConfiguration.h"

class MockAppConfigurationService : public AppConfigurationService<HxcldAppConfiguration> {
public:
    HxcldAppConfiguration getConfiguration() override { return {}; }
    std::unique_ptr<ConfigurationWatch> onUpdate() override { return nullptr; }
};
