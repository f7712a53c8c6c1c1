#pragma once
// One restriction of a binary user manifest: ten big-endian words (40 bytes), then the
// bundle identifier in UTF-16BE, whose byte length the last word states.

#include "core/foundation/records/RecordStream.h"

#include <QDataStream>
#include <QtGlobal>

struct HXUserManifestRestrictionRecord {
    static constexpr quint32 kFixedSize = 40;
    static constexpr quint32 kMagic = HX::records::fourCC("HXre");

    quint32 magic = 0;
    quint32 recordSize = 0;     // 40 plus the bundle identifier's byte length
    quint32 revisionId = 0;
    quint32 filesetVersion = 0;
    quint32 reserved = 0;
    quint32 filesetId = 0;
    quint32 distanceToTarget = 0;
    quint32 associationId = 0;
    quint32 magic2 = 0;
    quint32 bundleIdLength = 0; // bytes

    bool operator==(const HXUserManifestRestrictionRecord&) const = default;
};
static_assert(sizeof(HXUserManifestRestrictionRecord) == HXUserManifestRestrictionRecord::kFixedSize);

// Reads the ten words and seeks to start + record size - bundle-id length, the start of the
// bundle identifier. Sizes that do not fit together mark the stream ReadCorruptData, a record
// reaching past the device's end ReadPastEnd.
QDataStream& operator>>(QDataStream& stream, HXUserManifestRestrictionRecord& record);
// Writes the ten words; the caller appends the bundle identifier.
QDataStream& operator<<(QDataStream& stream, const HXUserManifestRestrictionRecord& record);
