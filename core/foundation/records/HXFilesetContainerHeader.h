#pragma once
// Header of a fileset container file (one per fileset revision), 60 bytes, big-endian on
// disk. The revision's properties follow it directly, then the file and folder records.

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

struct HXFilesetContainerHeader {
    static constexpr quint32 kSize = 60;

    quint32 unused0[3] = {0, 0, 0};
    quint32 revisionId = 0xFFFFFFFFu;
    quint32 revisionVersion = 0xFFFFFFFFu;
    quint32 unused20 = 0;
    quint32 fileCount = 0;
    quint32 folderCount = 0;
    quint32 firstFileRecordOffset = 0; // byte offset in the file
    quint32 unused36 = 0;
    char tag[4] = {0, 0, 0, 0};        // kept in file order by the conversions
    quint32 propertiesLength = 0;      // bytes right after the header, 0: none
    quint32 filesetId = 0xFFFFFFFFu;
    quint32 flags = 0;                 // non-zero means set
    quint32 unused56 = 0;

    // A default header is the empty one: revision id, version and fileset id all ones.

    // Reads a header in file order from the start of a container file's bytes (the whole
    // file, or at least the header and the properties), converted to host order. False, and
    // the header untouched, when the bytes are shorter than the header, the properties reach
    // past them, or the first record offset lies inside the header or past the bytes.
    static bool fromBytes(QByteArrayView fileBytes, HXFilesetContainerHeader& header);
    // The header in file order.
    QByteArray toBytes() const;

    bool operator==(const HXFilesetContainerHeader& other) const;
};
static_assert(sizeof(HXFilesetContainerHeader) == HXFilesetContainerHeader::kSize);

// Swaps every word except the four tag bytes.
void ntoh_HXFilesetContainerHeader(HXFilesetContainerHeader& header);
void hton_HXFilesetContainerHeader(HXFilesetContainerHeader& header);
