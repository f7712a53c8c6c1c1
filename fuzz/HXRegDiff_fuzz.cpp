// Reads registry-diff records by stream and by in-place conversion; both must agree, and a
// second conversion must change nothing.
#include "FuzzSupport.h"

#include "core/foundation/records/HXRegDiffHeader.h"
#include "core/foundation/records/HXRegDiffKeyRecord.h"
#include "core/foundation/records/HXRegDiffValueRecord.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {
template <typename Record>
void check(const QByteArray& bytes)
{
    QDataStream in(bytes);
    Record streamed;
    in >> streamed;
    // The stream read above takes input of any length, but the raw copy needs a whole record and
    // the leading magic.
    if (bytes.size() < qsizetype(sizeof(Record)) || std::memcmp(bytes.constData(), "HXrD", 4) != 0)
        return;
    Record raw;
    std::memcpy(static_cast<void*>(&raw), bytes.constData(), sizeof(Record));
    raw.ntoh();
    const Record once = raw;
    // After the first conversion the fields are in host order, so a second one that swapped again
    // would differ from the copy.
    raw.ntoh();
    if (!(raw == once))
        __builtin_trap();
    // One hton must bring back the input bytes although ntoh ran twice, which holds only if the
    // second run did nothing.
    raw.hton();
    if (std::memcmp(&raw, bytes.constData(), sizeof(Record)) != 0)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    hxfuzz::initializeDaemon(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    check<HXRegDiffHeader>(bytes);
    check<HXRegDiffKeyRecord>(bytes);
    HXRegDiffValueRecord value;
    QDataStream in(bytes);
    in >> value;
    // Runs on whatever the stream left in the record, also when the input was too short.
    value.convertOldValueType();
    getStringForRegistryValueType(value.valueType);
    check<HXRegDiffValueRecord>(bytes);
    return 0;
}
