#pragma once
// Value record of a registry diff, 32 bytes, big-endian. Version-2 records carry the marker
// "HXrN" at offset 20 and the Windows registry value types; older ones carry older codes.

#include "core/foundation/records/RecordStream.h"

#include <QDataStream>
#include <QString>
#include <QtGlobal>

struct HXRegDiffValueRecord {
    static constexpr quint32 kSize = 32;
    static constexpr quint32 kMagic = HX::records::fourCC("HXrD");
    static constexpr quint32 kVersion2Marker = HX::records::fourCC("HXrN");

    quint32 magic = 0;
    quint32 words1[3] = {0, 0, 0};
    quint32 valueType = 0;
    quint32 marker = 0;
    quint32 words2[2] = {0, 0};

    void ntoh();
    void hton();

    bool isVersion2() const { return marker == kVersion2Marker; }
    // Maps the older codes of a record without the marker (11, 22, 33, 44, 55) to the
    // registry's own value types; others, and every version-2 record, stay as they are.
    void convertOldValueType();

    bool operator==(const HXRegDiffValueRecord&) const = default;
};
static_assert(sizeof(HXRegDiffValueRecord) == HXRegDiffValueRecord::kSize);

QDataStream& operator>>(QDataStream& stream, HXRegDiffValueRecord& record);

// "REG_SZ", "REG_DWORD", ... for the registry value types; "Unknown" for any other number.
QString getStringForRegistryValueType(quint32 type);
