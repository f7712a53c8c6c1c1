// Decodes a filter-match list and checks that re-encoding the entries decodes to the same.
#include "FuzzSupport.h"

#include "core/foundation/records/FilterMatch.h"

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
    std::vector<HX::FilterMatch> matches;
    HX::filterMatchFromByteArray(bytes, matches);
    // Input that yields no entries stops here, so the round trip runs with at least one.
    if (matches.empty())
        return 0;
    QByteArray again;
    HX::filterMatchToByteArray(matches, again, true);
    std::vector<HX::FilterMatch> decoded;
    HX::filterMatchFromByteArray(again, decoded);
    // Entries are compared, not bytes, so input laid out differently from what the encoder writes
    // still passes if it decodes to equal entries.
    if (decoded != matches)
        __builtin_trap();
    return 0;
}
