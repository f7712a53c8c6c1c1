/*
 * Reads and writes the manifest header as a run of words, and prepares it for raw writing.
 */
#include "core/foundation/records/HXUserManifestHeader.h"

#include <QtEndian>

using namespace HX::records;

void HXUserManifestHeader::ntoh()
{
    swapWords(*this);
}

void HXUserManifestHeader::set_ucgid_be(ucgid_t userId)
{
    // Just these two words change order; the rest stay as they are. The stream writer expects host
    // order, so do not pass it a header treated this way.
    quint32 low = 0, high = 0;
    userId.to_2_uint32(low, high);
    userIdLow = qToBigEndian(low);
    userIdHigh = qToBigEndian(high);
}

QDataStream& operator>>(QDataStream& stream, HXUserManifestHeader& header)
{
    const qint64 start = streamPos(stream);
    auto w = wordsOf(header);
    for (quint32& word : w)
        stream >> word; // a short read leaves 0
    setWords(header, w);
    // After a short read the stored size may be a mere zero, so no seek is tried. A size of 64
    // skips 8 bytes.
    if (stream.status() == QDataStream::Ok)
        seekRecordTo(stream, start + HXUserManifestHeader::kSize, start + header.headerSize);
    return stream;
}

QDataStream& operator<<(QDataStream& stream, const HXUserManifestHeader& header)
{
    for (quint32 word : wordsOf(header))
        stream << word;
    return stream;
}
