#include "portal/src/api/desktop/KioskInfo.h"

#include "portal/src/api/desktop/JsonFields.h"

using namespace JsonFields;

KioskInfo KioskInfo::fromJson(const QJsonObject& json)
{
    KioskInfo info;
    info.categoryId = integer(json, u"categoryId");
    info.title = text(json, u"title");
    info.iconData = text(json, u"iconData");
    info.description = text(json, u"description");
    info.rating = number(json, u"rating");
    info.itunesStoreUrl = text(json, u"itunesStoreUrl");
    if (const auto type = text(json, u"filesetType"))
        info.filesetType = filesetTypeFromString(*type);
    info.mdmIconId = integer(json, u"mdmIconId");
    info.publisher = text(json, u"publisher");
    info.releaseDate = text(json, u"releaseDate");
    info.version = text(json, u"version");
    if (const auto size = object(json, u"size"))
        info.size = KioskInfoSize::fromJson(*size);
    return info;
}

QJsonObject KioskInfo::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("categoryId"), orNull(categoryId));
    json.insert(QStringLiteral("title"), orNull(title));
    json.insert(QStringLiteral("iconData"), orNull(iconData));
    json.insert(QStringLiteral("description"), orNull(description));
    json.insert(QStringLiteral("rating"), orNull(rating));
    json.insert(QStringLiteral("itunesStoreUrl"), orNull(itunesStoreUrl));
    json.insert(QStringLiteral("filesetType"), orNull(filesetTypeToString(filesetType)));
    json.insert(QStringLiteral("mdmIconId"), orNull(mdmIconId));
    json.insert(QStringLiteral("publisher"), orNull(publisher));
    json.insert(QStringLiteral("releaseDate"), orNull(releaseDate));
    json.insert(QStringLiteral("version"), orNull(version));
    json.insert(QStringLiteral("size"), size ? QJsonValue(size->toJson()) : QJsonValue(QJsonValue::Null));
    return json;
}
