#pragma once
// Where the portal gets the daemon's configuration: the current value, and a watch that
// delivers a fresh one after every change of its source.

#include <QObject>

#include <memory>

struct HxcldAppConfiguration;

// One subscription to configuration changes; cancelled by destroying it.
class ConfigurationWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void updated(const HxcldAppConfiguration& configuration);
};

template <typename Configuration>
class AppConfigurationService {
public:
    virtual ~AppConfigurationService() = default;
    virtual Configuration getConfiguration() = 0;
    // A new watch for every subscriber; null when the source cannot be watched.
    virtual std::unique_ptr<ConfigurationWatch> onUpdate() = 0;
};
