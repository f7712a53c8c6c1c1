#pragma once
// Asks for the client's status record.

#include <QJsonObject>

struct ClientStatusRequest {
    qint64 requestId = 0;

    QJsonObject toJson() const;
    bool operator==(const ClientStatusRequest&) const = default;
};
