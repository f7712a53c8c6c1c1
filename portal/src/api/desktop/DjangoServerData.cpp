#include "portal/src/api/desktop/DjangoServerData.h"

#include "portal/src/api/desktop/JsonFields.h"

using namespace JsonFields;

DjangoServerData DjangoServerData::fromJson(const QJsonObject& json)
{
    DjangoServerData data;
    data.host = text(json, u"host");
    data.serverSslPort = integer(json, u"serverSslPort");
    data.sharedSecret = text(json, u"sharedSecret");
    data.enableServer = flag(json, u"enableServer");
    data.uuid = text(json, u"uuid");
    data.userData = text(json, u"userData");
    data.machineId = text(json, u"machineId");
    return data;
}

QJsonObject DjangoServerData::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("host"), orNull(host));
    json.insert(QStringLiteral("serverSslPort"), orNull(serverSslPort));
    json.insert(QStringLiteral("sharedSecret"), orNull(sharedSecret));
    json.insert(QStringLiteral("enableServer"), orNull(enableServer));
    json.insert(QStringLiteral("uuid"), orNull(uuid));
    json.insert(QStringLiteral("userData"), orNull(userData));
    json.insert(QStringLiteral("machineId"), orNull(machineId));
    return json;
}
