#pragma once
// The portal link's reader: MessageParserSink over HxcldKioskMessageParser, logging as "[HXCLD] ".

#include "portal/src/api/HxcldKioskMessageParser.h"
#include "portal/src/api/MessageParserSink.h"

class HxcldKioskMessageParserSink : public MessageParserSink<qint32, QJsonObject> {
public:
    explicit HxcldKioskMessageParserSink(MessageSinkOutput<QJsonObject> output);
};
