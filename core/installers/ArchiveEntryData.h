#pragma once
// Reading one libarchive entry whole, bounded: the size an entry's header declares is outside
// input, so it is checked against a limit before anything is held for it.

#include <QByteArray>

#include <optional>

struct archive;
struct archive_entry;

namespace HX {

// The limit for entries of an archive of sourceSize bytes: the source's size, but never below
// 16 MiB, since a compressed member may unpack larger than the archive that holds it.
qint64 archiveEntryLimit(qint64 sourceSize);

// The entry's data when it reads in full with exactly the declared size (none declared counts
// as 0); nothing when the declared size is above limit, or the data ends short or fails.
std::optional<QByteArray> readCurrentEntryData(struct archive* reader, struct archive_entry* entry, qint64 limit);

} // namespace HX
