// Reads the input as a security descriptor's byte form; what it reads must write out in a form
// that reads back to the same descriptor.
#include "FuzzSupport.h"

#include "core/foundation/records/SecurityDescriptor.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    hxfuzz::initializeDaemon(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const HX::SecurityDescriptor descriptor(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QByteArray again = descriptor.toByteArray();
    const HX::SecurityDescriptor reread(again);
    if (!(reread == descriptor) || reread.toByteArray() != again)
        __builtin_trap();
    return 0;
}
