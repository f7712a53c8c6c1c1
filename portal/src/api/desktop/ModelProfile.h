#pragma once
// A configuration-profile fileset of the device.

#include <QJsonObject>
#include <QString>

#include <optional>

struct ModelProfile {
    QString profileId;
    qint64 fsId = -1;   // matched against a fileset's revision id
    qint64 version = 0;
    std::optional<bool> reinstall;
    std::optional<qint64> forceReinstallCount;

    static ModelProfile fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const ModelProfile&) const = default;
};
