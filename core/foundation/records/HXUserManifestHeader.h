#pragma once
// Header of a binary user or imaging manifest: 14 big-endian words, 56 bytes.
// A manifest is this header, the fileset records it counts, then the restriction records.

#include "core/foundation/records/RecordStream.h"
#include "core/foundation/ucgid_t.h"

#include <QDataStream>
#include <QtGlobal>

struct HXUserManifestHeader {
    static constexpr quint32 kSize = 56;
    static constexpr quint32 kUserMagic = HX::records::fourCC("HXum");
    static constexpr quint32 kImagingMagic = HX::records::fourCC("HXIm");

    quint32 magic = 0;
    quint32 version = 0;
    quint32 platform = 0;       // one-byte platform code of the writing system
    quint32 modelNumber = 0;
    quint32 userIdLow = 0;
    quint32 platform2 = 0;      // the platform code again
    quint32 filesetCount = 0;
    quint32 headerSize = 0;
    quint32 restrictionCount = 0;
    quint32 userIdHigh = 0;
    quint32 reserved[3] = {0, 0, 0};
    quint32 magic2 = 0;         // the magic again

    ucgid_t userId() const { return ucgid_t::from_2_uint32(userIdLow, userIdHigh); }

    // Byte-swaps all 14 words in place (for a header handled as raw bytes).
    void ntoh();
    // Stores the user id big-endian in its two halves, for a header about to be written raw.
    void set_ucgid_be(ucgid_t userId);
};
static_assert(sizeof(HXUserManifestHeader) == HXUserManifestHeader::kSize);

// Reads the 14 words, then skips to start + stored header size so that the longer header of
// a later version is passed over. A stored size below 56 marks the stream ReadCorruptData.
QDataStream& operator>>(QDataStream& stream, HXUserManifestHeader& header);
QDataStream& operator<<(QDataStream& stream, const HXUserManifestHeader& header);
