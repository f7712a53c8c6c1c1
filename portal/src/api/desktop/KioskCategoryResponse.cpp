#include "portal/src/api/desktop/KioskCategoryResponse.h"

#include "portal/src/api/desktop/JsonFields.h"

using namespace JsonFields;

KioskCategoryResponse KioskCategoryResponse::fromJson(const QJsonObject& json)
{
    return KioskCategoryResponse{records<KioskCategory>(json, u"categories", &KioskCategory::fromJson)};
}

QJsonObject KioskCategoryResponse::toJson() const
{
    return QJsonObject{{QStringLiteral("categories"), toArray(categories)}};
}
