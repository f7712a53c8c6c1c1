#pragma once
// The daemon's configuration property list "/usr/local/etc/hxcld.plist" (XML or binary), read
// anew on every call and watched for changes. Values keep the list's types.

#include "portal/src/services/HxcldConfigurationService.h"

#include <QVariantMap>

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
