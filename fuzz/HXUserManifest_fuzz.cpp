// Reads a binary manifest the way its consumers walk it: header, fileset records, names,
// restriction records. The first input byte picks the record reader version.
#include "FuzzSupport.h"

#include "core/foundation/records/HXUserManifestFilesetRecord.h"
#include "core/foundation/records/HXUserManifestHeader.h"
#include "core/foundation/records/HXUserManifestRestrictionRecord.h"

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
    if (size < 1)
        return 0;
    // Gives 0, 1 or 2: a first byte of 7 gives 1 and so the V2 record.
    const int version = data[0] % 3;
    QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    HXUserManifestHeader header;
    in >> header;
    // The count comes from the input, so the status check is what ends the loop once a record is
    // cut short.
    for (quint32 i = 0; i < header.filesetCount && in.status() == QDataStream::Ok; ++i) {
        quint64 names = 0;
        if (version == 0) {
            HXUserManifestFilesetRecord r;
            in >> r;
            names = r.filesetNameLength;
        } else if (version == 1) {
            HXUserManifestFilesetRecordV2 r;
            in >> r;
            names = r.filesetNameLength;
        } else {
            HXUserManifestFilesetRecordV3 r;
            in >> r;
            // The cast makes the addition 64-bit, so two large 32-bit lengths cannot wrap to a
            // small sum.
            names = quint64(r.filesetNameLength) + r.revisionNameLength;
        }
        // The names are read from the buffer directly, which moves the position the stream shares
        // but not its status. After a short read the status is still Ok, so the restriction loop
        // below is entered and stops at its first failed record.
        if (in.status() == QDataStream::Ok && buffer.read(qint64(names)).size() != qint64(names))
            break;
    }
    for (quint32 i = 0; i < header.restrictionCount && in.status() == QDataStream::Ok; ++i) {
        HXUserManifestRestrictionRecord r;
        in >> r;
        // A short read needs no check here, as the next record then fails at the end of the
        // buffer.
        if (in.status() == QDataStream::Ok)
            buffer.read(r.bundleIdLength);
    }
    return 0;
}
