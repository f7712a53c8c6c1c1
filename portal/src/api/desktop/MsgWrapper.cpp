#include "portal/src/api/desktop/MsgWrapper.h"

#include "portal/src/api/desktop/JsonFields.h"

using namespace JsonFields;

namespace {

template <typename T>
QJsonValue body(const std::optional<T>& value)
{
    return value ? QJsonValue(value->toJson()) : QJsonValue(QJsonValue::Null);
}

template <typename T>
void readBody(const QJsonObject& json, QStringView key, std::optional<T>& out)
{
    if (const auto value = object(json, key))
        out = T::fromJson(*value);
}

template <typename T>
void readListBody(const QJsonObject& json, QStringView key, std::optional<T>& out)
{
    if (const auto value = object(json, key))
        out = T{FilesetListRequest::fromJson(*value)};
}

} // namespace

MsgWrapper MsgWrapper::fromJson(const QJsonObject& json)
{
    MsgWrapper wrapper;
    wrapper.msgType = msgTypeFromString(requiredText(json, u"msgType"));
    readBody(json, u"controllerState", wrapper.controllerState);
    readBody(json, u"geoLocationResp", wrapper.geoLocationResp);
    readBody(json, u"filesetReq", wrapper.filesetReq);
    readListBody(json, u"uninstallReq", wrapper.uninstallReq);
    readListBody(json, u"installReq", wrapper.installReq);
    readListBody(json, u"reinstallReq", wrapper.reinstallReq);
    readBody(json, u"getUserNotificationsResp", wrapper.getUserNotificationsResp);
    // Accepted and dropped: the type alone is the signal.
    std::optional<NewUserNotifications> newUserNotifications;
    readBody(json, u"newUserNotifications", newUserNotifications);
    readBody(json, u"clientStatusResp", wrapper.clientStatusResp);
    readBody(json, u"httpGetReq", wrapper.httpGetReq);
    readBody(json, u"httpGetResp", wrapper.httpGetResp);
    readBody(json, u"startTvSessionReq", wrapper.startTvSessionReq);
    return wrapper;
}

QJsonObject MsgWrapper::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("msgType"), msgTypeToString(msgType).value_or(QString()));
    json.insert(QStringLiteral("controllerState"), body(controllerState));
    json.insert(QStringLiteral("geoLocationResp"), body(geoLocationResp));
    json.insert(QStringLiteral("filesetReq"), body(filesetReq));
    json.insert(QStringLiteral("uninstallReq"), body(uninstallReq));
    json.insert(QStringLiteral("installReq"), body(installReq));
    json.insert(QStringLiteral("reinstallReq"), body(reinstallReq));
    json.insert(QStringLiteral("getUserNotificationsReq"), body(getUserNotificationsReq));
    json.insert(QStringLiteral("ackUserNotificationReq"), body(ackUserNotificationReq));
    json.insert(QStringLiteral("clientStatusReq"), body(clientStatusReq));
    json.insert(QStringLiteral("httpGetReq"), body(httpGetReq));
    return json;
}
