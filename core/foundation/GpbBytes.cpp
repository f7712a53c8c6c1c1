/*
 * Converts protobuf messages to and from byte arrays; required fields are checked only when
 * decoding.
 */
#include "core/foundation/GpbBytes.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/message.h>

#include <climits>

namespace HX {

QByteArray gpbToBytes(const google::protobuf::Message& message)
{
    const size_t size = message.ByteSizeLong();
    if (size == 0 || size > size_t(INT_MAX))
        return QByteArray();
    // Skipping the zero fill is fine because serialization writes exactly the computed size.
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    if (!message.SerializePartialToArray(bytes.data(), int(size)))
        return QByteArray();
    return bytes;
}

bool gpbFromBytes(google::protobuf::Message& message, QByteArrayView bytes)
{
    // Must precede the narrowing to int below, which would otherwise cut the size.
    if (bytes.size() > qsizetype(INT_MAX))
        return false;
    google::protobuf::io::CodedInputStream coded(reinterpret_cast<const quint8*>(bytes.data()), int(bytes.size()));
    coded.SetTotalBytesLimit(INT_MAX);
    // Partial parse and our own check: the library's check logs to standard error.
    return message.ParsePartialFromCodedStream(&coded) && coded.ConsumedEntireMessage() && message.IsInitialized();
}

} // namespace HX
