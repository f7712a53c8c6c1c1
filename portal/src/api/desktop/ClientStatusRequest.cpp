/*
 * Builds a JSON body holding just the requestId, a key the answer carries too.
 */
#include "portal/src/api/desktop/ClientStatusRequest.h"

#include "portal/src/api/desktop/JsonFields.h"

using namespace JsonFields;

QJsonObject ClientStatusRequest::toJson() const
{
    return QJsonObject{{QStringLiteral("requestId"), requestId}};
}
