#include "portal/src/api/desktop/GetUserNotificationsResponse.h"

#include "portal/src/api/desktop/JsonFields.h"

using namespace JsonFields;

GetUserNotificationsResponse GetUserNotificationsResponse::fromJson(const QJsonObject& json)
{
    GetUserNotificationsResponse response;
    response.notifications = records<UserNotificationMessage>(json, u"notifications", &UserNotificationMessage::fromJson);
    response.requestId = integer(json, u"requestId").value_or(0);
    return response;
}
