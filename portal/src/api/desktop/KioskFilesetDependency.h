#pragma once
// A fileset revision another fileset depends on.

#include <QJsonObject>

#include <optional>

struct KioskFilesetDependency {
    qint64 filesetRevisionId = -1;
    qint64 version = 0;
    std::optional<qint64> filesetId;

    static KioskFilesetDependency fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const KioskFilesetDependency&) const = default;
};
