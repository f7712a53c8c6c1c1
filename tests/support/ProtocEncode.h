#pragma once
// Encodes a text-form message with the protoc command, so that golden bytes do not come
// from the code under test.

#include <QByteArray>
#include <QString>

namespace hxtest {

// Runs "protoc --encode=<messageType> -I <schema root> <protoFile>" on text; protoFile is
// relative to the schema root (for example "halvex/hx_gpb/HXClientMessages.proto").
// Returns false (and the tool's message in error) when protoc fails. On success, warnings gets
// what protoc printed (it still encodes a message that lacks required fields, and says so).
bool protocEncode(const QString& protoFile, const QString& messageType, const QByteArray& text,
                  QByteArray* encoded, QString* error = nullptr, QString* warnings = nullptr);

// Reads a fixture below tests/ (see testDataPath); empty when it cannot be read.
QByteArray readTestData(const QString& relative);

} // namespace hxtest
