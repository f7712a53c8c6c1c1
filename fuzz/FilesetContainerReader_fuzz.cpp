// The fileset container reader over a file of fuzzed bytes: header check, properties and the
// back-to-back walk of the file records. Lengths in the file must never make it read or keep
// more than the file holds.
#include "FuzzSupport.h"

#include "core/fileset/FilesetContainerReader.h"

#include <QFile>
#include <QtEndian>

#include <cstddef>
#include <cstdint>
#include <stdexcept>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    hxfuzz::initializeDaemon(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = hxfuzz::scratchFolder() + QStringLiteral("/container");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    // Take the expected revision from the file itself, so the walk past the header is reached.
    const quint32 revision = size >= 16 ? qFromBigEndian<quint32>(data + 12) : 0;
    try {
        FilesetContainerReader reader(revision, path);
        if (quint64(reader.extractProperties().size()) > size)
            __builtin_trap();
        const FilesetContainerReader::Contents contents = reader.processFilesetContainer();
        // Every listed record took at least its fixed 116 bytes of the file.
        if (quint64(contents.files.size()) * 116 > size)
            __builtin_trap();
    } catch (const std::runtime_error&) {
    }
    return 0;
}
