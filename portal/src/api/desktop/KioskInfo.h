#pragma once
// What the catalogue shows of a fileset. Every field is held, also those the portal never shows,
// because install requests send the fileset back as it came.

#include "portal/src/api/desktop/KioskInfoSize.h"
#include "portal/src/api/desktop/ProtocolTypes.h"

#include <QJsonObject>
#include <QString>

#include <optional>

struct KioskInfo {
    std::optional<qint64> categoryId;
    std::optional<QString> title;
    std::optional<QString> iconData;      // base64 image bytes, or an http(s) address
    std::optional<QString> description;   // HTML
    std::optional<double> rating;
    std::optional<QString> itunesStoreUrl;
    std::optional<KioskInfoFilesetType> filesetType;
    std::optional<qint64> mdmIconId;
    std::optional<QString> publisher;
    std::optional<QString> releaseDate;   // ISO-8601
    std::optional<QString> version;
    std::optional<KioskInfoSize> size;

    static KioskInfo fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const KioskInfo&) const = default;
};
