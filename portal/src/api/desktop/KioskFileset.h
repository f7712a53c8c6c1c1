#pragma once
// A fileset as the daemon reports it, with its catalogue data. Every field is read and held,
// even those the portal never shows, because install requests send the fileset back as received.

#include "portal/src/api/desktop/ProtocolTypes.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

struct KioskInfoSize {
    qint64 value = 0;          // bytes
    QString displayValue;

    static KioskInfoSize fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const KioskInfoSize&) const = default;
};

struct KioskInfo {
    std::optional<qint64> categoryId;
    std::optional<QString> title;
    std::optional<QString> iconData;      // base64 image bytes, or an http(s) address
    std::optional<QString> description;   // HTML
    std::optional<double> rating;
    std::optional<QString> itunesStoreUrl;
    std::optional<KioskInfoFilesetType> filesetType;
    std::optional<qint64> mdmIconId;
    std::optional<QString> publisher;
    std::optional<QString> releaseDate;   // ISO-8601
    std::optional<QString> version;
    std::optional<KioskInfoSize> size;

    static KioskInfo fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const KioskInfo&) const = default;
};

struct KioskFilesetDependency {
    qint64 filesetRevisionId = -1;
    qint64 version = 0;
    std::optional<qint64> filesetId;

    static KioskFilesetDependency fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const KioskFilesetDependency&) const = default;
};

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
