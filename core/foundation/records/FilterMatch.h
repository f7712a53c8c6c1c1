#pragma once
// One entry of a filter-match list of the binary request protocol, and the list's codec.
// On the wire: u32 entry count, then per entry u32, the object id (8 bytes when wide, else
// its low 4 bytes), u32; all big-endian.

#include "core/foundation/ucgid_t.h"

#include <QByteArray>
#include <QtGlobal>

#include <vector>

namespace HX {

struct FilterMatch {
    quint32 first = 0;
    ucgid_t id;
    quint32 second = 0;
    bool operator==(const FilterMatch&) const = default;
};

// Appends the list's entries to `matches`. The entry size is (length - 4) / count: 16 means
// 64-bit ids, anything else 32-bit ids. A count of 0 or an unreadable count leaves the vector
// unchanged; only complete entries are appended, so a truncated list gives its complete head.
void filterMatchFromByteArray(QByteArray& bytes, std::vector<FilterMatch>& matches);

// Replaces `bytes` with the encoded list; ids are written as 8 bytes when wideIds is set,
// else as their low 32 bits.
void filterMatchToByteArray(const std::vector<FilterMatch>& matches, QByteArray& bytes, bool wideIds);

} // namespace HX
