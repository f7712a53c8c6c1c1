#pragma once
// The envelope of every message on the portal link: a type and at most one body.

#include "portal/src/api/desktop/AckUserNotificationRequest.h"
#include "portal/src/api/desktop/ClientStatusRequest.h"
#include "portal/src/api/desktop/ClientStatusResponse.h"
#include "portal/src/api/desktop/ControllerState.h"
#include "portal/src/api/desktop/FilesetListRequest.h"
#include "portal/src/api/desktop/FilesetRequest.h"
#include "portal/src/api/desktop/GeolocationResponse.h"
#include "portal/src/api/desktop/GetUserNotificationsRequest.h"
#include "portal/src/api/desktop/GetUserNotificationsResponse.h"
#include "portal/src/api/desktop/HttpGetRequest.h"
#include "portal/src/api/desktop/HttpGetResponse.h"
#include "portal/src/api/desktop/NewUserNotifications.h"
#include "portal/src/api/desktop/ProtocolTypes.h"
#include "portal/src/api/desktop/StartTvSessionRequest.h"

#include <QJsonObject>

#include <optional>

struct MsgWrapper {
    MsgType msgType = MsgType::unknown;
    std::optional<ControllerState> controllerState;
    std::optional<GeolocationResponse> geoLocationResp;
    std::optional<FilesetRequest> filesetReq;
    std::optional<UninstallRequest> uninstallReq;
    std::optional<InstallRequest> installReq;
    std::optional<ReinstallRequest> reinstallReq;
    std::optional<GetUserNotificationsRequest> getUserNotificationsReq;
    std::optional<GetUserNotificationsResponse> getUserNotificationsResp;
    std::optional<AckUserNotificationRequest> ackUserNotificationReq;
    std::optional<ClientStatusRequest> clientStatusReq;
    std::optional<ClientStatusResponse> clientStatusResp;
    std::optional<HttpGetRequest> httpGetReq;
    std::optional<HttpGetResponse> httpGetResp;
    std::optional<StartTvSessionRequest> startTvSessionReq;

    // "msgType" is required; an unknown type is logged and read as unknown.
    static MsgWrapper fromJson(const QJsonObject& json);
    // "msgType" and the ten request bodies, each its JSON form or null.
    QJsonObject toJson() const;
};
