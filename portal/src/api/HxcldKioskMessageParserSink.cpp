/*
 * Hands the base class a parser that belongs to this sink alone.
 */
#include "portal/src/api/HxcldKioskMessageParserSink.h"

HxcldKioskMessageParserSink::HxcldKioskMessageParserSink(MessageSinkOutput<QJsonObject> output)
    : MessageParserSink(std::move(output), std::make_unique<HxcldKioskMessageParser>(),
                        getPrefixLogger(QStringLiteral("[HXCLD] ")))
{
}
