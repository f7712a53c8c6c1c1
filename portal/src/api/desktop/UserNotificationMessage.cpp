#include "portal/src/api/desktop/UserNotificationMessage.h"

#include "portal/src/api/desktop/JsonFields.h"

using namespace JsonFields;

UserNotificationMessage UserNotificationMessage::fromJson(const QJsonObject& json)
{
    return UserNotificationMessage{integer(json, u"messageId").value_or(0),
                                   text(json, u"jsonMessage").value_or(QString())};
}
