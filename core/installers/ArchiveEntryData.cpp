#include "core/installers/ArchiveEntryData.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>

namespace HX {

qint64 archiveEntryLimit(qint64 sourceSize)
{
    constexpr qint64 kFloor = 16 * 1024 * 1024;
    return std::max(sourceSize, kFloor);
}

std::optional<QByteArray> readCurrentEntryData(struct archive* reader, struct archive_entry* entry, qint64 limit)
{
    // An entry that declares no size declares 0.
    const la_int64_t declared = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
    if (declared < 0 || declared > limit)
        return std::nullopt;
    // Grown as data arrives, so a false declared size costs no more than the data behind it.
    QByteArray data;
    constexpr qint64 kChunk = 64 * 1024;
    while (data.size() < declared) {
        const qint64 want = std::min<qint64>(kChunk, declared - data.size());
        const qsizetype at = data.size();
        data.resize(at + want);
        const la_ssize_t got = archive_read_data(reader, data.data() + at, size_t(want));
        if (got <= 0)
            return std::nullopt;
        data.resize(at + got);
    }
    return data;
}

} // namespace HX
