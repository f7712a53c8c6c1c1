#include "portal/src/api/desktop/HttpGetRequest.h"

#include "portal/src/api/desktop/JsonFields.h"

using namespace JsonFields;

HttpGetRequest HttpGetRequest::fromJson(const QJsonObject& json)
{
    return HttpGetRequest{requiredInteger(json, u"requestId"), requiredText(json, u"kind")};
}

QJsonObject HttpGetRequest::toJson() const
{
    return QJsonObject{{QStringLiteral("requestId"), requestId}, {QStringLiteral("kind"), kind}};
}
