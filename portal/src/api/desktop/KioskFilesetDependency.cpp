#include "portal/src/api/desktop/KioskFilesetDependency.h"

#include "portal/src/api/desktop/JsonFields.h"

using namespace JsonFields;

KioskFilesetDependency KioskFilesetDependency::fromJson(const QJsonObject& json)
{
    KioskFilesetDependency dependency;
    dependency.filesetRevisionId = integer(json, u"filesetRevisionId").value_or(-1);
    dependency.version = integer(json, u"version").value_or(0);
    dependency.filesetId = integer(json, u"filesetId");
    return dependency;
}

QJsonObject KioskFilesetDependency::toJson() const
{
    return QJsonObject{{QStringLiteral("filesetRevisionId"), filesetRevisionId},
                       {QStringLiteral("version"), version},
                       {QStringLiteral("filesetId"), orNull(filesetId)}};
}
