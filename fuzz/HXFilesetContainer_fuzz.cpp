// Walks a fileset container file: header, then file and folder records by their sizes.
#include "FuzzSupport.h"

#include "core/foundation/records/HXFilesetContainerFileRecord.h"
#include "core/foundation/records/HXFilesetContainerFolderRecord.h"
#include "core/foundation/records/HXFilesetContainerHeader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    hxfuzz::initializeDaemon(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The array borrows the input without copying it, so it and each view cut from it are valid
    // only until this call returns.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    HXFilesetContainerHeader header;
    if (!HXFilesetContainerHeader::fromBytes(bytes, header))
        return 0;
    // sliced() needs an offset within the array, so this relies on fromBytes refusing a header
    // that points past the end.
    QByteArrayView rest = QByteArrayView(bytes).sliced(header.firstFileRecordOffset);
    for (quint32 i = 0; i < header.fileCount; ++i) {
        HXFilesetContainerFileRecord r;
        QByteArray name, descriptor;
        // A record of size 0 would leave the view where it is, and the loop would read the same
        // record up to fileCount times.
        if (!HXFilesetContainerFileRecord::fromBytes(rest, r, &name, &descriptor) || r.recordSize == 0)
            return 0;
        // Padding behind the descriptor is written as zeros; the parts before it come back.
        const qsizetype parts = HXFilesetContainerFileRecord::kFixedSize + name.size() + descriptor.size();
        if (r.toBytes(name, descriptor).first(parts) != rest.first(parts))
            __builtin_trap();
        rest = rest.sliced(r.recordSize);
    }
    // Folder records are read from where the last file record ended; they are only parsed, not
    // written back and compared.
    for (quint32 i = 0; i < header.folderCount; ++i) {
        HXFilesetContainerFolderRecord r;
        QByteArray name, descriptor;
        if (!HXFilesetContainerFolderRecord::fromBytes(rest, r, &name, &descriptor) || r.recordSize == 0)
            return 0;
        rest = rest.sliced(r.recordSize);
    }
    return 0;
}
