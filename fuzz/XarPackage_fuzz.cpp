// Reads the input as a flat installer package (a XAR archive) and its PackageInfo documents.
#include "FuzzSupport.h"

#include "core/installers/InstallerPackageReaders.h"

#include <QFile>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    hxfuzz::initializeDaemon(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = hxfuzz::scratchFolder() + QStringLiteral("/in.pkg");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    getInfoListFromPKG(path);
    return 0;
}
