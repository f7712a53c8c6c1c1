#include "portal/src/api/desktop/GetUserNotificationsRequest.h"

#include "portal/src/api/desktop/JsonFields.h"

using namespace JsonFields;

QJsonObject GetUserNotificationsRequest::toJson() const
{
    return QJsonObject{{QStringLiteral("requestId"), requestId}, {QStringLiteral("username"), username}};
}
