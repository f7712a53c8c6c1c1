#include "portal/src/api/desktop/KioskCategory.h"

#include "portal/src/api/desktop/JsonFields.h"

using namespace JsonFields;

KioskCategory KioskCategory::fromJson(const QJsonObject& json)
{
    KioskCategory category;
    category.id = integer(json, u"id").value_or(-1);
    category.parentId = integer(json, u"parentId").value_or(-1);
    category.name = text(json, u"name").value_or(QString());
    category.iconData = text(json, u"iconData");
    category.description = text(json, u"description");
    return category;
}

QJsonObject KioskCategory::toJson() const
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("parentId"), parentId},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("iconData"), orNull(iconData)},
                       {QStringLiteral("description"), orNull(description)}};
}
