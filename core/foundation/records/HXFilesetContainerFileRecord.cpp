/*
 * Converts a container's file record between its big-endian disk form and host order. Reading and
 * writing go through shared container-item helpers, which receive this file's conversion function
 * and handle the name and security descriptor around the fixed part.
 */
#include "core/foundation/records/HXFilesetContainerFileRecord.h"

#include "core/foundation/records/ContainerItemBytes.h"

#include <QtEndian>

#include <cstring>

void ntoh_HXFilesetContainerFileRecord(HXFilesetContainerFileRecord& r)
{
    // Each field is swapped by its own width, which is why the record is not treated as one run of
    // 32-bit words: that would leave the two halves of each 64-bit fork size exchanged.
    for (quint32* w : {&r.magic, &r.recordSize, &r.fileId, &r.folderId, &r.creationTime,
                       &r.modificationTime, &r.fileType, &r.creator, &r.dataForkCrc,
                       &r.resourceForkCrc, &r.bsdFlags, &r.itemFlags, &r.unused80,
                       &r.securityDescriptorLength, &r.nameLength})
        *w = qFromBigEndian(*w);
    for (quint32& w : r.unused88)
        w = qFromBigEndian(w);
    r.dataForkSize = qFromBigEndian(r.dataForkSize);
    r.resourceForkSize = qFromBigEndian(r.resourceForkSize);
    ntoh_AccessRecord(r.accessRecord);
}

// Expects a record in host order; calling it on one already in file order turns it back.
void hton_HXFilesetContainerFileRecord(HXFilesetContainerFileRecord& r)
{
    // A byte swap is its own inverse.
    ntoh_HXFilesetContainerFileRecord(r);
}

bool HXFilesetContainerFileRecord::fromBytes(QByteArrayView bytes, HXFilesetContainerFileRecord& record,
                                             QByteArray* name, QByteArray* securityDescriptor)
{
    return HX::records::containerItemFromBytes(bytes, record, name, securityDescriptor,
                                               ntoh_HXFilesetContainerFileRecord);
}

QByteArray HXFilesetContainerFileRecord::toBytes(const QByteArray& name, const QByteArray& securityDescriptor) const
{
    return HX::records::containerItemToBytes(*this, name, securityDescriptor,
                                             hton_HXFilesetContainerFileRecord);
}

bool HXFilesetContainerFileRecord::operator==(const HXFilesetContainerFileRecord& other) const
{
    // Compares all 116 bytes, so the unused words count too, and both records must be in the same
    // byte order.
    return std::memcmp(this, &other, kFixedSize) == 0;
}
