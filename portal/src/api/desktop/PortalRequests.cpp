#include "portal/src/api/desktop/PortalRequests.h"

#include "portal/src/api/desktop/JsonFields.h"

#include <QJsonArray>

using namespace JsonFields;

FilesetRequest FilesetRequest::fromJson(const QJsonObject& json)
{
    return FilesetRequest{requiredText(json, u"logged_in_user_name"), flag(json, u"has_logged_out")};
}

QJsonObject FilesetRequest::toJson() const
{
    return QJsonObject{{QStringLiteral("logged_in_user_name"), loggedInUserName},
                       {QStringLiteral("has_logged_out"), hasLoggedOut.value_or(false)},
                       {QStringLiteral("filesets_to_modify"), QJsonArray()}};
}

FilesetListRequest FilesetListRequest::fromJson(const QJsonObject& json)
{
    return FilesetListRequest{records<KioskFileset>(json, u"filesets", &KioskFileset::fromJson)};
}

QJsonObject FilesetListRequest::toJson() const
{
    return QJsonObject{{QStringLiteral("filesets"), toArray(filesets)}};
}

QJsonObject GetUserNotificationsRequest::toJson() const
{
    return QJsonObject{{QStringLiteral("requestId"), requestId}, {QStringLiteral("username"), username}};
}

QJsonObject AckUserNotificationRequest::toJson() const
{
    return QJsonObject{{QStringLiteral("username"), username}, {QStringLiteral("messageId"), messageId}};
}

QJsonObject ClientStatusRequest::toJson() const
{
    return QJsonObject{{QStringLiteral("requestId"), requestId}};
}

HttpGetRequest HttpGetRequest::fromJson(const QJsonObject& json)
{
    return HttpGetRequest{requiredInteger(json, u"requestId"), requiredText(json, u"kind")};
}

QJsonObject HttpGetRequest::toJson() const
{
    return QJsonObject{{QStringLiteral("requestId"), requestId}, {QStringLiteral("kind"), kind}};
}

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
