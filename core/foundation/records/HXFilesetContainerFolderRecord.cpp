/*
 * Converts a container's folder record between disk and host order, with the same shared helpers
 * as the file record. One word-wise swap serves both directions, because the 84 bytes are 21 words
 * of 32 bits with no wider field among them.
 */
#include "core/foundation/records/HXFilesetContainerFolderRecord.h"

#include "core/foundation/records/ContainerItemBytes.h"

#include <cstring>

void ntoh_HXFilesetContainerFolderRecord(HXFilesetContainerFolderRecord& r)
{
    // All words, the access record included, are 32 bits wide.
    HX::records::swapWords(r);
}

void hton_HXFilesetContainerFolderRecord(HXFilesetContainerFolderRecord& r)
{
    // The same swap as in the other direction, so a second call undoes the first.
    HX::records::swapWords(r);
}

bool HXFilesetContainerFolderRecord::fromBytes(QByteArrayView bytes, HXFilesetContainerFolderRecord& record,
                                               QByteArray* name, QByteArray* securityDescriptor)
{
    return HX::records::containerItemFromBytes(bytes, record, name, securityDescriptor,
                                               ntoh_HXFilesetContainerFolderRecord);
}

QByteArray HXFilesetContainerFolderRecord::toBytes(const QByteArray& name, const QByteArray& securityDescriptor) const
{
    return HX::records::containerItemToBytes(*this, name, securityDescriptor,
                                             hton_HXFilesetContainerFolderRecord);
}

bool HXFilesetContainerFolderRecord::operator==(const HXFilesetContainerFolderRecord& other) const
{
    // Unused words take part in the comparison, and both sides must be in the same byte order.
    return std::memcmp(this, &other, kFixedSize) == 0;
}
