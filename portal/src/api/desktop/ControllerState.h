#pragma once
// The daemon's whole state of the catalogue, pushed after every change, with its parts: the
// reboot status (read from the same object), categories, profiles and server records.

#include "portal/src/api/desktop/KioskFileset.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <limits>
#include <optional>

struct RebootStatus {
    // Seconds since the epoch; this value means no deadline.
    static constexpr qint64 kNoDeadline = std::numeric_limits<qint64>::max();

    std::optional<bool> shouldReboot;
    std::optional<QString> statusText;
    std::optional<double> progress;
    std::optional<QString> message;
    std::optional<QString> messageDetail;
    qint64 softRebootDeadline = kNoDeadline;
    qint64 forcedRebootDeadline = kNoDeadline;
    bool rebootInstallRunning = false;

    static RebootStatus fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const RebootStatus&) const = default;

    // Each asked against the portal's clock at the moment of the call.
    bool pastSoftDeadline() const;
    bool pastForcedDeadline() const;
    bool pastDeadline() const;
    bool deadlineIsForced() const;
};

struct KioskCategory {
    qint64 id = -1;
    qint64 parentId = -1;   // 0: a top-level category
    QString name;
    std::optional<QString> iconData;
    std::optional<QString> description;

    static KioskCategory fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const KioskCategory&) const = default;
};

struct KioskCategoryResponse {
    QList<KioskCategory> categories;

    static KioskCategoryResponse fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const KioskCategoryResponse&) const = default;
};

struct ModelProfile {
    QString profileId;
    qint64 fsId = -1;   // matched against a fileset's revision id
    qint64 version = 0;
    std::optional<bool> reinstall;
    std::optional<qint64> forceReinstallCount;

    static ModelProfile fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const ModelProfile&) const = default;
};

// Carried only; the portal reads none of its fields.
struct DjangoServerData {
    std::optional<QString> host;
    std::optional<qint64> serverSslPort;
    std::optional<QString> sharedSecret;
    std::optional<bool> enableServer;
    std::optional<QString> uuid;
    std::optional<QString> userData;
    std::optional<QString> machineId;

    static DjangoServerData fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const DjangoServerData&) const = default;
};

struct ControllerState {
    QList<KioskFileset> fileset;
    RebootStatus rebootStatus;
    std::optional<KioskCategoryResponse> categoryResponse;
    std::optional<QString> itunesVppUrl;
    std::optional<bool> allowUserDataCollection;
    QList<ModelProfile> profiles;
    std::optional<bool> connected;
    std::optional<DjangoServerData> inventorySettings;
    std::optional<DjangoServerData> mdmSettings;
    std::optional<QString> vppOrganizationName;
    std::optional<bool> ignoreProfilesInfo;
    std::optional<bool> lockedStatus;
    std::optional<bool> enrolled;
    std::optional<QString> deviceId;
    std::optional<TrackingState> trackingState = TrackingState::untracked;

    static ControllerState fromJson(const QJsonObject& json);
    // For log lines. The shared secrets of the server records are left out.
    QJsonObject toJson() const;
    bool operator==(const ControllerState&) const = default;
};
