#include "portal/src/api/desktop/StartTvSessionRequest.h"

#include "portal/src/api/desktop/JsonFields.h"

using namespace JsonFields;

StartTvSessionRequest StartTvSessionRequest::fromJson(const QJsonObject& json)
{
    return StartTvSessionRequest{text(json, u"url").value_or(QString())};
}
