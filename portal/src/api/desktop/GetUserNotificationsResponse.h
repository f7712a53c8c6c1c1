#pragma once
// The answer to GetUserNotificationsRequest.

#include "portal/src/api/desktop/UserNotificationMessage.h"

#include <QJsonObject>
#include <QList>

struct GetUserNotificationsResponse {
    qint64 requestId = 0;
    QList<UserNotificationMessage> notifications;

    static GetUserNotificationsResponse fromJson(const QJsonObject& json);
    bool operator==(const GetUserNotificationsResponse&) const = default;
};
