#pragma once
// The daemon's one way to turn values into JSON text and back, and protobuf messages into
// their JSON mapping. Pure functions, safe on any thread; none throws.

#include <QByteArray>
#include <QJsonObject>
#include <QVariant>

namespace google::protobuf {
class Message;
}
namespace msg {
class Message;
}

// Compact JSON text of a value. Bare scalars (a boolean, a number, a string) get a form of
// their own that jsonParse reads back; an invalid value, or one that no JSON document can
// hold (a date, say), gives an empty array.
QByteArray jsonSerialize(const QVariant& value);
QByteArray jsonSerialize(const QJsonObject& object);

// An object gives a QVariantMap, an array a QVariantList; otherwise the trimmed text is read
// as a bare scalar: a quoted string, a double (text with a dot), a 64-bit integer, true or
// false. Anything else gives an invalid QVariant.
QVariant jsonParse(const QByteArray& bytes);

// The message in the protobuf JSON mapping, compact, with the schema's own field names,
// enumerations as numbers, and only the fields that are set (fields without presence: only
// when not at their default). 64-bit integers are quoted unless bareInt64 is true and a double
// holds the value exactly. Required fields are not checked. Empty on failure (logged).
QByteArray toJson(const google::protobuf::Message& message, bool bareInt64);

// The payload's JSON object; empty when the payload is no JSON object.
// Defined beside msg::Message (core/messaging), which this ground-floor header cannot include.
QJsonObject jsonParseMessage(const msg::Message& message);
