#pragma once
// Key record of a registry diff: the magic "HXrD" and seven big-endian words, 32 bytes.

#include "core/foundation/records/RecordStream.h"

#include <QDataStream>
#include <QtGlobal>

struct HXRegDiffKeyRecord {
    static constexpr quint32 kSize = 32;
    static constexpr quint32 kMagic = HX::records::fourCC("HXrD");

    quint32 magic = 0;
    quint32 words[7] = {0, 0, 0, 0, 0, 0, 0};

    // As HXRegDiffHeader::ntoh and hton, without a marker: every word is swapped.
    void ntoh();
    void hton();

    bool operator==(const HXRegDiffKeyRecord&) const = default;
};
static_assert(sizeof(HXRegDiffKeyRecord) == HXRegDiffKeyRecord::kSize);

QDataStream& operator>>(QDataStream& stream, HXRegDiffKeyRecord& record);
