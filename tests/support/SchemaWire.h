#pragma once
// Wire-level checks of schema messages that do not go through our generated code:
// protoc encodes text-form fixtures, and a small reader lists the fields of encoded bytes.

#include <QByteArray>
#include <QString>

#include <string>
#include <vector>

namespace hxtest {

struct ProtocOutput {
    int exitCode = -1;     // -1 when protoc could not be run or did not finish
    std::string bytes;     // the encoded message
    QString errors;        // protoc's warnings and errors
    bool missingRequired() const { return errors.contains(QLatin1String("missing required fields")); }
};

// Runs "protoc --encode=<messageType> -I <schema root> <protoFile>" on the text form.
// protoFile is relative to the schema root ("halvex/hx_gpb/HXServerMessages.proto").
ProtocOutput protocEncodeText(const QString& protoFile, const QString& messageType, const QByteArray& text);
// The same on a fixture file below tests/ ("hx_gpb/testdata/x.txtpb").
ProtocOutput protocEncodeFixture(const QString& protoFile, const QString& messageType, const QString& fixture);

// The field numbers of the top-level fields of an encoded message, in the order written;
// empty with *ok false when the bytes are no valid encoding.
std::vector<int> wireFieldNumbers(const std::string& bytes, bool* ok = nullptr);

// Bytes from a hexadecimal text ("0a 02 18 00"; blanks ignored).
std::string hexBytes(const char* hex);
// Lowercase hexadecimal with a blank between bytes, for readable failures.
std::string toHex(const std::string& bytes);

} // namespace hxtest
