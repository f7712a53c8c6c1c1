#pragma once
// Reads HxcldAppConfiguration from a key source its subclass loads: the daemon's property list,
// or an INI file. Missing or broken files give the defaults; nothing of the file is kept
// between calls.

#include "portal/src/services/AppConfigurationService.h"
#include "portal/src/services/HxcldAppConfiguration.h"
#include "portal/src/utils/LogWriter.h"

#include <QVariantMap>

class HxcldConfigurationService : public AppConfigurationService<HxcldAppConfiguration> {
public:
    HxcldConfigurationService();

    // Reads the file anew on every call; never fails for a missing or broken file.
    HxcldAppConfiguration getConfiguration() override;
    std::unique_ptr<ConfigurationWatch> onUpdate() override { return nullptr; }

    enum class Kind { Text, Integer };

protected:
    // Loads the key source; throws ConfigReaderException.
    virtual void loadSource() = 0;
    virtual void dropSource() = 0;
    // The key's value of the given kind; nothing when absent or (after a warning) of another kind.
    virtual std::optional<QVariant> readKey(const QString& key, Kind kind) = 0;

    std::shared_ptr<PrefixLogger> m_log;
};

class HxcldConfigurationServicePList : public HxcldConfigurationService {
public:
    static inline const QString kPath = QStringLiteral("/usr/local/etc/hxcld.plist");

    // Parses the file into the dictionary without building a record; throws ConfigReaderException.
    void open();
    // Watches the file's folder; every event for the file delivers a fresh configuration.
    std::unique_ptr<ConfigurationWatch> onUpdate() override;

    // The file as it is found below the system root.
    static QString filePath();

protected:
    void loadSource() override { open(); }
    void dropSource() override { m_dictionary.clear(); }
    std::optional<QVariant> readKey(const QString& key, Kind kind) override;

private:
    QVariantMap m_dictionary;
};

class HxcldConfigurationServiceIni : public HxcldConfigurationService {
public:
    // The first of these that exists; the last one when none does.
    static QString filePath();

protected:
    void loadSource() override;
    void dropSource() override { m_values.clear(); }
    std::optional<QVariant> readKey(const QString& key, Kind kind) override;

private:
    QMap<QString, QString> m_values;
};

// The defaults, and no updates: for where no daemon is present.
class MockAppConfigurationService : public AppConfigurationService<HxcldAppConfiguration> {
public:
    HxcldAppConfiguration getConfiguration() override { return {}; }
    std::unique_ptr<ConfigurationWatch> onUpdate() override { return nullptr; }
};
