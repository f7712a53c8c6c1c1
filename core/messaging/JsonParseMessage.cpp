/*
 * Free-function form of Message::jsonObject, with the same empty result for non-object payloads.
 */
#include "core/foundation/JsonHelpers.h"
#include "core/messaging/Message.h"

QJsonObject jsonParseMessage(const msg::Message& message)
{
    return message.jsonObject();
}
