#pragma once
// The values of the daemon's configuration that the portal uses, with the daemon's defaults.

#include "portal/src/services/DravikConfig.h"

#include <QList>
#include <QString>

struct HxcldAppConfiguration {
    static constexpr int kRelayCount = 5;

    QString server = QStringLiteral("no.server.set");
    qint64 kioskPort = 20020;
    qint64 monitorPort = 20010;
    qint64 primaryPort = 20015;
    qint64 debugLevel = 10;
    qint64 fileCheckInterval = 86400;   // seconds
    qint64 tickleInterval = 120;        // seconds
    QList<DravikConfig> draviks = QList<DravikConfig>(kRelayCount);   // relay 1 first

    bool operator==(const HxcldAppConfiguration&) const = default;
    QString toString() const;
};
