#include "portal/src/api/desktop/GeolocationResponse.h"

#include "portal/src/api/desktop/JsonFields.h"

using namespace JsonFields;

GeolocationResponse GeolocationResponse::fromJson(const QJsonObject& json)
{
    GeolocationResponse response;
    response.error = codeToError(requiredInteger(json, u"error"));
    response.latitude = number(json, u"latitude");
    response.longitude = number(json, u"longitude");
    response.altitude = number(json, u"altitude");
    response.timestamp = integer(json, u"timestamp");
    response.horizontalAccuracy = number(json, u"horizontalAccuracy");
    response.verticalAccuracy = number(json, u"verticalAccuracy");
    return response;
}

QJsonObject GeolocationResponse::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("error"), int(error));
    json.insert(QStringLiteral("latitude"), orNull(latitude));
    json.insert(QStringLiteral("longitude"), orNull(longitude));
    json.insert(QStringLiteral("altitude"), orNull(altitude));
    json.insert(QStringLiteral("timestamp"), orNull(timestamp));
    json.insert(QStringLiteral("horizontalAccuracy"), orNull(horizontalAccuracy));
    json.insert(QStringLiteral("verticalAccuracy"), orNull(verticalAccuracy));
    return json;
}
