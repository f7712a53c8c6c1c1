#include "support/SchemaWire.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/wire_format_lite.h>

namespace hxtest {

std::vector<int> wireFieldNumbers(const std::string& bytes, bool* ok)
{
    using google::protobuf::internal::WireFormatLite;
    std::vector<int> numbers;
    google::protobuf::io::CodedInputStream in(reinterpret_cast<const uint8_t*>(bytes.data()),
                                              static_cast<int>(bytes.size()));
    bool good = true;
    while (true) {
        const uint32_t tag = in.ReadTag();
        if (tag == 0) {
            good = in.ConsumedEntireMessage();
            break;
        }
        numbers.push_back(static_cast<int>(WireFormatLite::GetTagFieldNumber(tag)));
        if (!WireFormatLite::SkipField(&in, tag)) {
            good = false;
            break;
        }
    }
    if (!good)
        numbers.clear();
    if (ok)
        *ok = good;
    return numbers;
}

std::string hexBytes(const char* hex)
{
    std::string bytes;
    int high = -1;
    for (const char* p = hex; *p; ++p) {
        int v;
        if (*p >= '0' && *p <= '9') v = *p - '0';
        else if (*p >= 'a' && *p <= 'f') v = *p - 'a' + 10;
        else if (*p >= 'A' && *p <= 'F') v = *p - 'A' + 10;
        else continue;
        if (high < 0) {
            high = v;
        } else {
            bytes.push_back(static_cast<char>(high * 16 + v));
            high = -1;
        }
    }
    return bytes;
}

std::string toHex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i)
            text.push_back(' ');
        const auto b = static_cast<unsigned char>(bytes[i]);
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 15]);
    }
    return text;
}

} // namespace hxtest
