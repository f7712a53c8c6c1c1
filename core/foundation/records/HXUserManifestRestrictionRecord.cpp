/*
 * Reads and writes a restriction's fixed words, leaving the stream where the bundle identifier
 * begins.
 */
#include "core/foundation/records/HXUserManifestRestrictionRecord.h"

using namespace HX::records;

QDataStream& operator>>(QDataStream& s, HXUserManifestRestrictionRecord& r)
{
    const qint64 start = streamPos(s);
    readAllWords(s, r);
    if (s.status() != QDataStream::Ok)
        return s;
    // Checked in 64 bits before any seek: a 24-byte identifier needs a record size of at least 64.
    if (qint64(r.recordSize) < qint64(HXUserManifestRestrictionRecord::kFixedSize) + r.bundleIdLength) {
        failStream(s, QDataStream::ReadCorruptData);
        return s;
    }
    // The 40 fixed bytes are already read, so just the remainder has to be available.
    if (qint64(r.recordSize) - HXUserManifestRestrictionRecord::kFixedSize > streamBytesLeft(s)) {
        failStream(s, QDataStream::ReadPastEnd);
        return s;
    }
    seekRecordTo(s, start + HXUserManifestRestrictionRecord::kFixedSize,
                 start + qint64(r.recordSize) - r.bundleIdLength);
    return s;
}

QDataStream& operator<<(QDataStream& s, const HXUserManifestRestrictionRecord& r)
{
    for (quint32 word : wordsOf(r))
        s << word;
    return s;
}
