#pragma once
// A protobuf message as the bytes of its binary wire form, and back, for code below the network
// layer (properties lists keep messages as data values). GPBUtilities of the network layer
// answers with the same functions. Stateless; any thread.

#include <QByteArray>
#include <QByteArrayView>

namespace google::protobuf {
class Message;
}

namespace HX {

// The binary form; empty for an empty message or one too large for a byte array. Required
// fields are not checked.
QByteArray gpbToBytes(const google::protobuf::Message& message);

// Decodes into message (cleared first) with a total limit of 2147483647 bytes.
// False when the bytes do not decode or a required field is missing; the message may then
// hold part of the data.
bool gpbFromBytes(google::protobuf::Message& message, QByteArrayView bytes);

} // namespace HX
