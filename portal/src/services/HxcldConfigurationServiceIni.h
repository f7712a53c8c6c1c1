#pragma once
// The same keys read as texts from the "[General]" section of an INI-style file (and from keys
// before the first section).

#include "portal/src/services/HxcldConfigurationService.h"

#include <QMap>
#include <QString>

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
