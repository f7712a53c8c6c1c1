#pragma once
// A fileset as the daemon reports it, with its state. Sent back unchanged inside install,
// uninstall and reinstall requests, so every field is read and held.

#include "portal/src/api/desktop/KioskFilesetDependency.h"
#include "portal/src/api/desktop/KioskInfo.h"
#include "portal/src/api/desktop/ProtocolTypes.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

struct KioskFileset {
    qint64 filesetId = -1;           // -1: the daemon sent none
    qint64 filesetRevisionId = -1;   // identifies the fileset everywhere in the portal
    KioskFilesetStatus status = KioskFilesetStatus::invalid;
    std::optional<qint64> statusTime;
    std::optional<double> progress;
    std::optional<qint64> version;
    std::optional<qint64> downloadCount;
    std::optional<bool> package;
    std::optional<bool> update;
    std::optional<bool> updateAvailable;
    std::optional<bool> isVpp;
    KioskInfo kioskInfo;
    std::optional<QString> errorMessage;
    std::optional<bool> packageUninstallable;
    std::optional<KioskFilesetInstallability> installability;
    std::optional<KioskFilesetInstallability> uninstallability;
    std::optional<KioskFilesetInstallability> reinstallability;
    std::optional<KioskFilesetRebootMode> rebootMode;
    QList<KioskFilesetDependency> dependencies;
    std::optional<bool> dependentFilesetInstalled;
    LicenseAssignmentType licenseAssignment = LicenseAssignmentType::assignLicenseToUser;
    std::optional<qint64> rebootDeadlineDate;
    std::optional<qint64> triggerAssociationId;
    std::optional<qint64> distance;

    // "kioskInfo" is required.
    static KioskFileset fromJson(const QJsonObject& json);
    // All 24 keys; what was read as none goes back as null.
    QJsonObject toJson() const;
    bool operator==(const KioskFileset&) const = default;
};
