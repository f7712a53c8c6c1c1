#pragma once
// One folder of a fileset container: 84 bytes, big-endian on disk, followed by the name
// (UTF-16BE) and the security descriptor. The record size covers everything.

#include "core/foundation/records/AccessRecord.h"
#include "core/foundation/records/RecordStream.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

struct HXFilesetContainerFolderRecord {
    static constexpr quint32 kFixedSize = 84;
    static constexpr quint32 kMagic = HX::records::fourCC("HXfs");

    quint32 magic = 0;
    quint32 recordSize = 0;
    quint32 folderId = 0;
    quint32 parentFolderId = 0;
    quint32 creationTime = 0;
    quint32 modificationTime = 0;
    AccessRecord accessRecord;
    quint32 bsdFlags = 0;
    quint32 itemFlags = 0;
    quint32 unused48 = 0;
    quint32 securityDescriptorLength = 0;
    quint32 unused56[6] = {0, 0, 0, 0, 0, 0};
    quint32 nameLength = 0;

    // As HXFilesetContainerFileRecord::fromBytes and toBytes.
    static bool fromBytes(QByteArrayView bytes, HXFilesetContainerFolderRecord& record,
                          QByteArray* name = nullptr, QByteArray* securityDescriptor = nullptr);
    QByteArray toBytes(const QByteArray& name, const QByteArray& securityDescriptor) const;

    bool operator==(const HXFilesetContainerFolderRecord& other) const;
};
static_assert(sizeof(HXFilesetContainerFolderRecord) == HXFilesetContainerFolderRecord::kFixedSize);

void ntoh_HXFilesetContainerFolderRecord(HXFilesetContainerFolderRecord& record);
void hton_HXFilesetContainerFolderRecord(HXFilesetContainerFolderRecord& record);
