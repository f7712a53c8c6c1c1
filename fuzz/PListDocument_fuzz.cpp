// Property lists arrive from the server, from fileset containers and from package tools:
// feed arbitrary bytes to both readers and write what they produced.
#include "FuzzSupport.h"

#include "core/foundation/PListDocument.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    hxfuzz::initializeDaemon(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A detached copy, so that a read past the end is caught by the address sanitizer.
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const PListDocument document(bytes);
    const QByteArray xml = document.toData(false);
    const PListDocument again(xml);
    (void)again.size();
    (void)PListDocument::deserializeFromXML(QString::fromUtf8(bytes));
    return 0;
}
