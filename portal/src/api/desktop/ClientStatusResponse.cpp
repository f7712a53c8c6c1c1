/*
 * Decodes the answer in two stages: the outer object yields requestId and a string, and that
 * string is itself JSON that becomes the map.
 */
#include "portal/src/api/desktop/ClientStatusResponse.h"

#include "portal/src/api/desktop/JsonFields.h"

using namespace JsonFields;

ClientStatusResponse ClientStatusResponse::fromJson(const QJsonObject& json)
{
    ClientStatusResponse response;
    response.requestId = requiredInteger(json, u"requestId");
    response.clientStatus = objectText(requiredText(json, u"clientStatusJson"), u"clientStatusJson");
    return response;
}
