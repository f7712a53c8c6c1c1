// Reads a status-protocol request and a reply header from the same bytes; a header that
// reads completely must write back to the bytes it came from, pad bytes aside.
#include "FuzzSupport.h"

#include "core/foundation/records/MonitorReply.h"
#include "core/foundation/records/MonitorRequest.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

namespace {
template <typename Record>
void check(const QByteArray& bytes, int padAt)
{
    QDataStream in(bytes);
    Record r;
    in >> r;
    if (in.status() != QDataStream::Ok)
        return;
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s << r;
    QByteArray expected = bytes.left(Record::kSize);
    expected.replace(padAt, 3, QByteArray(3, '\0'));
    if (out != expected)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    hxfuzz::initializeDaemon(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    check<MonitorRequest>(bytes, 13);
    check<MonitorReply>(bytes, 17);
    return 0;
}
