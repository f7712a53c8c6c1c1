#pragma once
// The answer to ClientStatusRequest: the status record as a map.

#include <QJsonObject>
#include <QVariantMap>

struct ClientStatusResponse {
    qint64 requestId = 0;
    QVariantMap clientStatus;   // "clientStatusJson" parsed; must be a JSON object

    static ClientStatusResponse fromJson(const QJsonObject& json);
    bool operator==(const ClientStatusResponse&) const = default;
};
