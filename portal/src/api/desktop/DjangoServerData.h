#pragma once
// A server endpoint record the state carries; the portal reads none of its fields.

#include <QJsonObject>
#include <QString>

#include <optional>

struct DjangoServerData {
    std::optional<QString> host;
    std::optional<qint64> serverSslPort;
    std::optional<QString> sharedSecret;
    std::optional<bool> enableServer;
    std::optional<QString> uuid;
    std::optional<QString> userData;
    std::optional<QString> machineId;

    static DjangoServerData fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const DjangoServerData&) const = default;
};
