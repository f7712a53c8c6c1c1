#pragma once
// Header of a registry-diff snapshot (Windows clients; the server keeps these): 40 bytes,
// big-endian, beginning with the magic "HXrD". Bytes 20-23 stay in file order in the
// in-place conversions.

#include "core/foundation/records/RecordStream.h"

#include <QDataStream>
#include <QtGlobal>

struct HXRegDiffHeader {
    static constexpr quint32 kSize = 40;
    static constexpr quint32 kMagic = HX::records::fourCC("HXrD");

    quint32 magic = 0;
    quint32 words1[4] = {0, 0, 0, 0};
    quint32 marker = 0; // bytes 20-23, kept in file order by ntoh/hton
    quint32 words2[4] = {0, 0, 0, 0};

    // Converts a record read as raw bytes, once: only when its first four bytes are the magic
    // in file order.
    void ntoh();
    // Swaps every word but the marker, the magic included.
    void hton();

    bool operator==(const HXRegDiffHeader&) const = default;
};
static_assert(sizeof(HXRegDiffHeader) == HXRegDiffHeader::kSize);

// The snapshot container's header has the same layout.
using SnapshotContainerHeader_RegDiff = HXRegDiffHeader;

// Reads ten big-endian words.
QDataStream& operator>>(QDataStream& stream, HXRegDiffHeader& header);
