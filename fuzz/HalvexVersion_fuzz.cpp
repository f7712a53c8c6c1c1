// Version texts arrive from the server (the inventory reports each client's version): any
// text must parse without harm, and the printed form must read back as the same version.
#include "FuzzSupport.h"

#include "core/foundation/HalvexVersion.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    hxfuzz::initializeDaemon(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const HalvexVersion version(text);
    const HalvexVersion again(version.toString(4));
    if (!(again == version))
        std::abort();
    (void)version.toBCD(3);
    return 0;
}
