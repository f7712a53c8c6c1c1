#pragma once
// Reads HxcldAppConfiguration from a key source its subclass loads: the daemon's property list
// (HxcldConfigurationServicePList) or an INI file (HxcldConfigurationServiceIni). Missing or broken files give the defaults; nothing of the file is kept
// between calls.

#include "portal/src/services/AppConfigurationService.h"
#include "portal/src/services/HxcldAppConfiguration.h"
#include "portal/src/utils/PrefixLogger.h"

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

    // The file's bytes; throws ConfigReaderException naming the path.
    static QByteArray readFileBytes(const QString& path);
    // Throws ConfigReaderException for bytes that are not UTF-8.
    static QString decodeUtf8(const QByteArray& bytes);
    static QString wrongKindText(const QString& key, Kind kind);

    std::shared_ptr<PrefixLogger> m_log;
};
