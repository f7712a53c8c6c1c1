#pragma once
// Device and server data for the information screen, assembled from the daemon configuration,
// one client status record and the machine's addresses. Built by the daemon client; no fromJson.

#include "portal/src/services/HxcldAppConfiguration.h"
#include "portal/src/services/IpAddress.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

struct DesktopInformationModel {
    QStringList relays;   // "host:port" per configured relay
    QString serverAddress;
    QString clientName;
    QString currentStatus;
    bool connectedToServer = false;
    bool updatesFound = false;
    std::optional<QDateTime> lastSuccessfulConnection;   // local time
    QList<IpAddress> ipAddresses;
    QString clientVersion;
    QString platform;
    qint64 modelNumber = 0;
    bool archived = false;
    qint64 heartbeatInterval = 0;   // seconds
    qint64 fileCheckInterval = 0;   // seconds

    // From the daemon configuration, one client status record and the machine's addresses.
    static DesktopInformationModel fromSources(const HxcldAppConfiguration& configuration, const QVariantMap& status,
                                               const QList<IpAddress>& addresses);
    // "major.minor.patch" of the packed version, with " (Rev. revision)" when a revision is given.
    static QString versionText(qint64 packed, const std::optional<QString>& revision);
    bool operator==(const DesktopInformationModel&) const = default;
};
