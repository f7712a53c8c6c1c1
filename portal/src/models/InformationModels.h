#pragma once
// What the daemon's answers say about the device, its organisation and its App Store
// invitations, as the information screen, the locked-device dialog and the invitations read them.
// Immutable values; fromJson throws MessageFormatError for what it cannot read.

#include "portal/src/services/HxcldAppConfiguration.h"
#include "portal/src/services/IpAddressFinder.h"

#include <QDateTime>
#include <QList>
#include <QString>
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

struct InformationScreenModel {
    QString organizationName;
    QString organizationShortName;
    QString organizationAddress;
    QString organizationEmail;
    QString organizationPhone;
    QString mdmServerHost;
    std::optional<QDateTime> lastVerified;   // local time

    static InformationScreenModel fromJson(const QVariantMap& json);
    bool isEmpty() const;
    bool operator==(const InformationScreenModel&) const = default;
};

struct OrganizationInformationModel {
    QString lostModeMessage;
    QString lostModeFootnote;
    QString phone;

    static OrganizationInformationModel fromJson(const QVariantMap& json);
    bool operator==(const OrganizationInformationModel&) const = default;
};

struct VppOrganization {
    QString organizationName;
    QString inviteUrl;

    static VppOrganization fromJson(const QVariantMap& json);
    bool operator==(const VppOrganization&) const = default;
};

struct VppInvitesModel {
    QString welcomeName;
    QList<VppOrganization> activeInvitations;      // "Registered" with an invite address
    QList<VppOrganization> retiredOrganizations;   // "Retired"

    static VppInvitesModel fromJson(const QVariantMap& json);
    bool operator==(const VppInvitesModel&) const = default;
};

const QVariantMap& emptyVppInvitesJsonData();
const VppInvitesModel& emptyVppInvites();
