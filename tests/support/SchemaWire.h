#pragma once
// Wire-level checks of schema messages that do not go through our generated code
// (protoc's own encoding of text fixtures is in ProtocEncode.h).

#include <string>
#include <vector>

namespace hxtest {

// The field numbers of the top-level fields of an encoded message, in the order written;
// empty with *ok false when the bytes are no valid encoding.
std::vector<int> wireFieldNumbers(const std::string& bytes, bool* ok = nullptr);

// Bytes from a hexadecimal text ("0a 02 18 00"; blanks ignored).
std::string hexBytes(const char* hex);
// Lowercase hexadecimal with a blank between bytes, for readable failures.
std::string toHex(const std::string& bytes);

} // namespace hxtest
