#pragma once
// One file of a fileset container: 116 bytes, big-endian on disk, followed by the name
// (UTF-16BE) and the security descriptor (serialized HXACE entries). The record size covers
// everything; the next record starts that many bytes after this one.

#include "core/foundation/records/AccessRecord.h"
#include "core/foundation/records/RecordStream.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#pragma pack(push, 4)
struct HXFilesetContainerFileRecord {
    static constexpr quint32 kFixedSize = 116;
    static constexpr quint32 kMagic = HX::records::fourCC("HXfs");

    quint32 magic = 0;
    quint32 recordSize = 0;
    quint32 fileId = 0;
    quint32 folderId = 0;         // the folder that holds the file
    quint32 creationTime = 0;     // seconds since 1970
    quint32 modificationTime = 0;
    quint64 dataForkSize = 0;
    quint64 resourceForkSize = 0;
    quint32 fileType = 0;         // four characters
    quint32 creator = 0;
    quint32 dataForkCrc = 0;
    quint32 resourceForkCrc = 0;
    AccessRecord accessRecord;
    quint32 bsdFlags = 0;
    quint32 itemFlags = 0;        // low 3 bits verification setting, 0x10 / 0x20 overwrite
    quint32 unused80 = 0;
    quint32 securityDescriptorLength = 0;
    quint32 unused88[6] = {0, 0, 0, 0, 0, 0};
    quint32 nameLength = 0;       // bytes

    // Reads the record in file order at the start of `bytes`, converted to host order, with
    // the name and security descriptor behind it. False, and nothing set, when the bytes are
    // shorter than the fixed part, when the stored size is smaller than the fixed part, the
    // name and the descriptor together, or when the record reaches past the bytes. The magic
    // is the caller's to check.
    static bool fromBytes(QByteArrayView bytes, HXFilesetContainerFileRecord& record,
                          QByteArray* name = nullptr, QByteArray* securityDescriptor = nullptr);
    // The record in file order, then name and descriptor, padded with zeros up to the stored
    // record size.
    QByteArray toBytes(const QByteArray& name, const QByteArray& securityDescriptor) const;

    bool operator==(const HXFilesetContainerFileRecord& other) const;
};
#pragma pack(pop)
static_assert(sizeof(HXFilesetContainerFileRecord) == HXFilesetContainerFileRecord::kFixedSize);

// In-place conversions of a record handled as raw bytes; the magic is swapped with the rest.
void ntoh_HXFilesetContainerFileRecord(HXFilesetContainerFileRecord& record);
void hton_HXFilesetContainerFileRecord(HXFilesetContainerFileRecord& record);
