#pragma once
// The daemon's whole state of the catalogue, pushed again after every change.

#include "portal/src/api/desktop/DjangoServerData.h"
#include "portal/src/api/desktop/KioskCategoryResponse.h"
#include "portal/src/api/desktop/KioskFileset.h"
#include "portal/src/api/desktop/ModelProfile.h"
#include "portal/src/api/desktop/ProtocolTypes.h"
#include "portal/src/api/desktop/RebootStatus.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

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
