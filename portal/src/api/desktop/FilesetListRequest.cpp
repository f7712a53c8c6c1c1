#include "portal/src/api/desktop/FilesetListRequest.h"

#include "portal/src/api/desktop/JsonFields.h"

using namespace JsonFields;

FilesetListRequest FilesetListRequest::fromJson(const QJsonObject& json)
{
    return FilesetListRequest{records<KioskFileset>(json, u"filesets", &KioskFileset::fromJson)};
}

QJsonObject FilesetListRequest::toJson() const
{
    return QJsonObject{{QStringLiteral("filesets"), toArray(filesets)}};
}
