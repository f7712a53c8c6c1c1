// Unpacks the input as a zip archive into a scratch folder: whatever the entries say, nothing
// may appear outside that folder.
#include "FuzzSupport.h"

#include "core/installers/ZipArchiver.h"

#include <QDir>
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
    const QString base = hxfuzz::scratchFolder() + QStringLiteral("/zip");
    const QString archive = base + QStringLiteral("/in.zip");
    const QString destination = base + QStringLiteral("/jail/out");
    QDir(base).removeRecursively();
    QDir().mkpath(destination);
    QFile file(archive);
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    QString error;
    ZipArchiver::unpackZip(archive, destination, (size & 1) != 0, &error);
    // The jail holds the destination and nothing else.
    if (QDir(base + QStringLiteral("/jail")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)
        != QStringList{QStringLiteral("out")})
        __builtin_trap();
    QDir(base).removeRecursively();
    return 0;
}
