/*
 * Builds the JSON body of the acknowledgement, which has no requestId to match an answer by.
 */
#include "portal/src/api/desktop/AckUserNotificationRequest.h"

#include "portal/src/api/desktop/JsonFields.h"

using namespace JsonFields;

QJsonObject AckUserNotificationRequest::toJson() const
{
    return QJsonObject{{QStringLiteral("username"), username}, {QStringLiteral("messageId"), messageId}};
}
