#include "portal/src/api/desktop/KioskInfoSize.h"

#include "portal/src/api/desktop/JsonFields.h"

using namespace JsonFields;

KioskInfoSize KioskInfoSize::fromJson(const QJsonObject& json)
{
    KioskInfoSize size;
    size.value = int64Text(json, u"value").value_or(0);
    size.displayValue = text(json, u"displayValue").value_or(QString());
    return size;
}

QJsonObject KioskInfoSize::toJson() const
{
    return QJsonObject{{QStringLiteral("value"), value}, {QStringLiteral("displayValue"), displayValue}};
}
