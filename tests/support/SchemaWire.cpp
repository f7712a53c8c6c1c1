#include "support/SchemaWire.h"

#include "support/Peer.h"
#include "support/TestRoot.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/wire_format_lite.h>

#include <QFile>
#include <QStandardPaths>

namespace hxtest {

ProtocOutput protocEncodeText(const QString& protoFile, const QString& messageType, const QByteArray& text)
{
    ProtocOutput result;
    const QString protoc = QStandardPaths::findExecutable(QStringLiteral("protoc"));
    if (protoc.isEmpty()) {
        result.errors = QStringLiteral("protoc not found on PATH");
        return result;
    }
    QByteArray out;
    QByteArray err;
    result.exitCode = runProgram(protoc,
                                 {QStringLiteral("--encode=") + messageType,
                                  QStringLiteral("-I"), QStringLiteral(HX_GPB_PROTO_DIR), protoFile},
                                 &out, &err, 60000, text);
    result.bytes = out.toStdString();
    result.errors = QString::fromUtf8(err);
    return result;
}

ProtocOutput protocEncodeFixture(const QString& protoFile, const QString& messageType, const QString& fixture)
{
    QFile file(testDataPath(fixture));
    if (!file.open(QIODevice::ReadOnly)) {
        ProtocOutput result;
        result.errors = QStringLiteral("cannot read fixture ") + file.fileName();
        return result;
    }
    return protocEncodeText(protoFile, messageType, file.readAll());
}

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
