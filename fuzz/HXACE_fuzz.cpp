// Reads a security descriptor as a list of access-control entries; each entry that reads
// completely must serialize back to the bytes it came from.
#include "FuzzSupport.h"

#include "core/foundation/records/HXACE.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    hxfuzz::initializeDaemon(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    while (!buffer.atEnd()) {
        const qint64 start = buffer.pos();
        HXACE ace;
        ace.fromStream(in);
        if (in.status() != QDataStream::Ok)
            break;
        QByteArray again;
        QDataStream out(&again, QIODevice::WriteOnly);
        ace.toStream(out);
        if (again != bytes.mid(start, buffer.pos() - start))
            __builtin_trap();
    }
    return 0;
}
