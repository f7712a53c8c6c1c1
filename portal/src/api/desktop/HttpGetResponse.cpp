#include "portal/src/api/desktop/HttpGetResponse.h"

#include "portal/src/api/desktop/JsonFields.h"

using namespace JsonFields;

HttpGetResponse HttpGetResponse::fromJson(const QJsonObject& json)
{
    HttpGetResponse response;
    response.requestId = requiredInteger(json, u"requestId");
    response.error = text(json, u"error").value_or(QString());
    response.body = objectText(text(json, u"body").value_or(QStringLiteral("{}")), u"body");
    return response;
}
