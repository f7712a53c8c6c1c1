// Reads the input as the server's AutoPkg catalog: as one zstd frame (first byte odd) or as
// the catalog JSON itself.
#include "FuzzSupport.h"

#include "core/installers/AutopkgReader.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    hxfuzz::initializeDaemon(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const QByteArray json = (data[0] & 1) ? AutopkgReader::decompressFrame(bytes) : bytes;
    const AutopkgCatalog catalog = AutopkgReader::parseJsonData(json);
    for (const AutopkgInfo& info : catalog)
        (void)info.name.size();
    return 0;
}
