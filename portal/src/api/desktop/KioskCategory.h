#pragma once
// One category of the catalogue's tree.

#include <QJsonObject>
#include <QString>

#include <optional>

struct KioskCategory {
    qint64 id = -1;
    qint64 parentId = -1;   // 0: a top-level category
    QString name;
    std::optional<QString> iconData;
    std::optional<QString> description;

    static KioskCategory fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const KioskCategory&) const = default;
};
