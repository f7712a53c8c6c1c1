/*
 * Decodes, checks and encodes the header at the start of a container. Both directions work on a
 * local copy, so a rejected input leaves the caller's header alone and encoding leaves this object
 * in host order.
 */
#include "core/foundation/records/HXFilesetContainerHeader.h"

#include "core/foundation/records/RecordStream.h"

#include <cstring>

void ntoh_HXFilesetContainerHeader(HXFilesetContainerHeader& header)
{
    // The word swap would reverse the tag's four characters as well, so they are saved before it
    // and put back after.
    char tag[4];
    std::memcpy(tag, header.tag, 4);
    HX::records::swapWords(header);
    std::memcpy(header.tag, tag, 4);
}

void hton_HXFilesetContainerHeader(HXFilesetContainerHeader& header)
{
    ntoh_HXFilesetContainerHeader(header);
}

bool HXFilesetContainerHeader::fromBytes(QByteArrayView bytes, HXFilesetContainerHeader& header)
{
    if (bytes.size() < qsizetype(kSize))
        return false;
    HXFilesetContainerHeader h;
    std::memcpy(static_cast<void*>(&h), bytes.data(), kSize);
    ntoh_HXFilesetContainerHeader(h);
    // The sums are 64-bit: in 32 bits, 60 plus a length of 0xFFFFFFFF would wrap to 59 and pass.
    const qint64 size = bytes.size();
    if (qint64(kSize) + h.propertiesLength > size)
        return false;
    // The offset matters once there are records. With 100 bytes of properties it must be at least
    // 160.
    if (h.fileCount + quint64(h.folderCount) > 0
        && (h.firstFileRecordOffset < qint64(kSize) + h.propertiesLength || h.firstFileRecordOffset > size))
        return false;
    header = h;
    return true;
}

QByteArray HXFilesetContainerHeader::toBytes() const
{
    HXFilesetContainerHeader h = *this;
    hton_HXFilesetContainerHeader(h);
    return QByteArray(reinterpret_cast<const char*>(&h), kSize);
}

bool HXFilesetContainerHeader::operator==(const HXFilesetContainerHeader& other) const
{
    return std::memcmp(this, &other, kSize) == 0;
}
