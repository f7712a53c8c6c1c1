/*
 * Assembles the information screen's data from two sources: addresses, ports and intervals come
 * from the daemon configuration, while identity, state and version come from the status map.
 * fromSources reads the map by key, and versionText formats the packed version number found there.
 * The machine's addresses pass through unchanged.
 */
#include "portal/src/models/DesktopInformationModel.h"

#include "portal/src/models/VariantFields.h"

using namespace VariantFields;

QString DesktopInformationModel::versionText(qint64 packed, const std::optional<QString>& revision)
{
    // Each part is one byte, from bit 24 downwards: 0x0E020103 gives "14.2.1". The lowest byte is
    // not shown.
    QString text = QStringLiteral("%1.%2.%3")
                       .arg(QString::number((packed >> 24) & 0xff), QString::number((packed >> 16) & 0xff),
                            QString::number((packed >> 8) & 0xff));
    if (revision)
        text += QStringLiteral(" (Rev. ") + *revision + QLatin1Char(')');
    return text;
}

DesktopInformationModel DesktopInformationModel::fromSources(const HxcldAppConfiguration& configuration,
                                                             const QVariantMap& status, const QList<IpAddress>& addresses)
{
    DesktopInformationModel model;
    // Relays that are not set are skipped, so the list can be shorter than the configured one, or
    // empty.
    for (const DravikConfig& relay : configuration.draviks) {
        if (relay.isSet())
            model.relays.append(relay.host + QLatin1Char(':') + QString::number(relay.port));
    }
    model.serverAddress = configuration.server + QLatin1Char(':') + QString::number(configuration.primaryPort);
    // A key missing from the status map does not fail: it reads as an empty string, false or 0.
    model.clientName = status.value(QStringLiteral("clientName")).toString();
    model.currentStatus = status.value(QStringLiteral("currentStatus")).toString();
    model.connectedToServer = status.value(QStringLiteral("connectedToServer")).toBool();
    model.updatesFound = status.value(QStringLiteral("updatesFound")).toBool();
    const qint64 last = status.value(QStringLiteral("lastSuccessfulConnection")).toLongLong();
    // 0 means no successful connection yet; the field then stays empty instead of showing a time
    // in 1970.
    if (last != 0)
        model.lastSuccessfulConnection = QDateTime::fromSecsSinceEpoch(last).toLocalTime();
    model.ipAddresses = addresses;
    // Without a revision the optional stays empty, so versionText leaves off the whole suffix
    // rather than printing empty brackets.
    std::optional<QString> revision;
    if (present(status, QStringLiteral("revision")))
        revision = status.value(QStringLiteral("revision")).toString();
    model.clientVersion = versionText(status.value(QStringLiteral("versionNumber")).toLongLong(), revision);
    model.platform = status.value(QStringLiteral("platform")).toString();
    model.modelNumber = status.value(QStringLiteral("modelNumber")).toLongLong();
    model.archived = status.value(QStringLiteral("isArchived")).toBool();
    model.heartbeatInterval = configuration.tickleInterval;
    model.fileCheckInterval = configuration.fileCheckInterval;
    return model;
}
