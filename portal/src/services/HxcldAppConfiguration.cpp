#include "portal/src/services/HxcldAppConfiguration.h"

#include <QStringList>

QString HxcldAppConfiguration::toString() const
{
    QStringList relays;
    for (const DravikConfig& relay : draviks)
        relays.append(relay.host + QLatin1Char(':') + QString::number(relay.port));
    return QStringLiteral("HxcldAppConfiguration(server: %1, kioskPort: %2, monitorPort: %3, primaryPort: %4, "
                          "debugLevel: %5, fileCheckInterval: %6, tickleInterval: %7, draviks: [%8])")
        .arg(server, QString::number(kioskPort), QString::number(monitorPort), QString::number(primaryPort),
             QString::number(debugLevel), QString::number(fileCheckInterval), QString::number(tickleInterval),
             relays.join(QStringLiteral(", ")));
}
