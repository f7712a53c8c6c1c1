#pragma once
// Small scripted stand-ins for the services the daemon client is built with.

#include "portal/src/services/AppConfigurationService.h"
#include "portal/src/services/HxcldAppConfiguration.h"
#include "portal/src/services/IpAddressFinder.h"
#include "portal/src/services/LocationService.h"
#include "portal/src/services/OpenUrlService.h"

#include <QStringList>

#include <exception>
#include <optional>

namespace portaltest {

// A fixed configuration (the fake daemon's port) without updates.
class FixedConfigurationService : public AppConfigurationService<HxcldAppConfiguration> {
public:
    explicit FixedConfigurationService(qint64 port) { configuration.kioskPort = port; }
    HxcldAppConfiguration getConfiguration() override { return configuration; }
    std::unique_ptr<ConfigurationWatch> onUpdate() override { return nullptr; }
    HxcldAppConfiguration configuration;
};

class RecordingOpenUrlService : public OpenUrlService {
public:
    // The URL is recorded before the completion runs, so the callback already finds it in opened.
    // An empty completion is allowed.
    void openUrl(const QString& url, Completion<NoValue> done) override
    {
        opened.append(url);
        if (done)
            done(Outcome<NoValue>::success({}));
    }
    QStringList opened;
};

class ScriptedLocationService : public LocationService {
public:
    void getCurrentPosition(Completion<KioskLocation> done) override
    {
        // A set failure wins over location; resetting it to null makes later requests succeed
        // again.
        if (failure)
            done(Outcome<KioskLocation>::failure(failure));
        else
            done(Outcome<KioskLocation>::success(location));
    }
    KioskLocation location;
    std::exception_ptr failure;
};

class NoAddressFinder : public IpAddressFinder {
protected:
    // Whatever interface is asked for, its display name is empty.
    QString _getInterfaceDisplayName(const QString&) override { return QString(); }
};

} // namespace portaltest
