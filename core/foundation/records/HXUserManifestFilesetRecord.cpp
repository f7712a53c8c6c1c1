/*
 * Reads and writes the three versions of a manifest's fileset record. Each reader notes the start
 * position, reads the shared fixed part, checks the stored sizes against the lists it expects, and
 * then seeks to the names by counting back from the record's end. The writers emit the fields as
 * they stand and compute no size or count.
 */
#include "core/foundation/records/HXUserManifestFilesetRecord.h"

using namespace HX::records;

namespace {

// Goes field by field because four of the fields are single bytes: 12 words, 4 bytes and 4 more
// words make 68. The reset covers the base part alone, even for a version 2 or 3 record, so those
// readers clear their own lists.
void readFixedPart(QDataStream& s, HXUserManifestFilesetRecord& r)
{
    r = HXUserManifestFilesetRecord();
    s >> r.magic >> r.recordSize >> r.revisionId >> r.revisionVersion >> r.downloadTime
      >> r.activationTime >> r.passiveTime >> r.deletionTime >> r.reserved >> r.portal
      >> r.dependencyCount >> r.appLinkId >> r.licenseAssignmentType >> r.appLinkType
      >> r.criticalLevel >> r.selectedByDefault >> r.rebootDeadline >> r.filesetId >> r.magic2
      >> r.filesetNameLength;
}

// The field order must match readFixedPart exactly.
void writeFixedPart(QDataStream& s, const HXUserManifestFilesetRecord& r)
{
    s << r.magic << r.recordSize << r.revisionId << r.revisionVersion << r.downloadTime
      << r.activationTime << r.passiveTime << r.deletionTime << r.reserved << r.portal
      << r.dependencyCount << r.appLinkId << r.licenseAssignmentType << r.appLinkType
      << r.criticalLevel << r.selectedByDefault << r.rebootDeadline << r.filesetId << r.magic2
      << r.filesetNameLength;
}

// The stored size must hold the fixed part, `lists` bytes of lists and the fileset name,
// and must not reach past the device's end.
bool sizesFit(QDataStream& s, qint64 start, const HXUserManifestFilesetRecord& r, qint64 lists)
{
    if (s.status() != QDataStream::Ok)
        return false;
    // Computed in 64 bits so that large stored lengths cannot wrap. A version 3 record with two
    // dependencies and a 20-byte name needs at least 68 + 2 * 13 + 20 = 114 bytes.
    if (qint64(r.recordSize) < qint64(HXUserManifestFilesetRecord::kFixedSize) + lists + r.filesetNameLength) {
        failStream(s, QDataStream::ReadCorruptData);
        return false;
    }
    // The bytes left are counted from the current position, so what has been read is taken off
    // first: a 114-byte record needs 46 more after its fixed part.
    const qint64 consumed = streamPos(s) - start;
    if (qint64(r.recordSize) - consumed > streamBytesLeft(s)) {
        failStream(s, QDataStream::ReadPastEnd);
        return false;
    }
    return true;
}

template <typename Entry>
void readList(QDataStream& s, quint32 count, std::vector<Entry>& out)
{
    out.clear();
    out.reserve(count); // bounded: the caller checked count against the record size
    // Stops at the first failed read; the entry that failed is still appended, so callers must
    // look at the stream status and not at the list's length.
    for (quint32 i = 0; i < count && s.status() == QDataStream::Ok; ++i) {
        Entry e;
        s >> e;
        out.push_back(e);
    }
}

} // namespace

QDataStream& operator>>(QDataStream& s, FilesetDependency& d)
{
    d = {};
    return s >> d.revisionId >> d.version;
}

QDataStream& operator>>(QDataStream& s, RevisionDependency& d)
{
    // Takes 5 bytes from the stream, although the struct is larger in memory because of padding.
    // Size calculations therefore use kSize, not sizeof.
    d = {};
    return s >> d.filesetId >> d.selectedByDefault;
}

QDataStream& operator<<(QDataStream& s, const FilesetDependency& d)
{
    return s << d.revisionId << d.version;
}

QDataStream& operator<<(QDataStream& s, const RevisionDependency& d)
{
    return s << d.filesetId << d.selectedByDefault;
}

QDataStream& operator>>(QDataStream& s, HXUserManifestFilesetRecord& r)
{
    const qint64 start = streamPos(s);
    readFixedPart(s, r);
    // Zero list bytes are demanded because this reader ignores the lists. Whatever lies between
    // the fixed part and the fileset name, a revision name included, is skipped: size 136 with a
    // 20-byte name leads to start + 116.
    if (sizesFit(s, start, r, 0))
        seekRecordTo(s, start + HXUserManifestFilesetRecord::kFixedSize,
                     start + qint64(r.recordSize) - r.filesetNameLength);
    return s;
}

QDataStream& operator>>(QDataStream& s, HXUserManifestFilesetRecordV2& r)
{
    const qint64 start = streamPos(s);
    r.dependencies.clear();
    readFixedPart(s, r);
    // Must come before readList, which reserves memory for the stored count.
    if (!sizesFit(s, start, r, qint64(r.dependencyCount) * FilesetDependency::kSize))
        return s;
    readList(s, r.dependencyCount, r.dependencies);
    seekRecordTo(s, streamPos(s), start + qint64(r.recordSize) - r.filesetNameLength);
    return s;
}

QDataStream& operator>>(QDataStream& s, HXUserManifestFilesetRecordV3& r)
{
    const qint64 start = streamPos(s);
    r.dependencies.clear();
    r.revisionDependencies.clear();
    r.hasTrailer = false;
    // A reused record must not keep an earlier trailer; the zero name length also enters the final
    // seek when no trailer is found.
    r.distanceToTarget = r.associationId = r.revisionNameLength = 0;
    readFixedPart(s, r);
    // One stored count covers both lists, so each dependency takes 8 + 5 bytes.
    const qint64 lists = qint64(r.dependencyCount) * (FilesetDependency::kSize + RevisionDependency::kSize);
    if (!sizesFit(s, start, r, lists))
        return s;
    if (r.dependencyCount != 0) {
        readList(s, r.dependencyCount, r.dependencies);
        readList(s, r.dependencyCount, r.revisionDependencies);
    }
    if (s.status() != QDataStream::Ok)
        return s;
    const qint64 end = start + qint64(r.recordSize);
    const qint64 left = end - streamPos(s);
    // The trailer has no flag of its own; it is recognised by bytes beyond the fileset name. In a
    // 136-byte record with two dependencies and a 20-byte name, 136 - 94 = 42 bytes are left,
    // which is enough for the 12-byte trailer and the name. An excess of 1 to 11 bytes is corrupt.
    if (left > r.filesetNameLength) {
        if (left < qint64(HXUserManifestFilesetRecordV3::kTrailerSize) + r.filesetNameLength) {
            failStream(s, QDataStream::ReadCorruptData);
            return s;
        }
        s >> r.distanceToTarget >> r.associationId >> r.revisionNameLength;
        r.hasTrailer = s.status() == QDataStream::Ok;
    }
    // Continuing that example, a 10-byte revision name gives 136 - 30 = 106, which is just behind
    // the trailer.
    seekRecordTo(s, streamPos(s), end - (qint64(r.filesetNameLength) + r.revisionNameLength));
    return s;
}

QDataStream& operator<<(QDataStream& s, const HXUserManifestFilesetRecord& r)
{
    writeFixedPart(s, r);
    return s;
}

QDataStream& operator<<(QDataStream& s, const HXUserManifestFilesetRecordV2& r)
{
    writeFixedPart(s, r);
    for (const FilesetDependency& d : r.dependencies)
        s << d;
    return s;
}

QDataStream& operator<<(QDataStream& s, const HXUserManifestFilesetRecordV3& r)
{
    writeFixedPart(s, r);
    for (const FilesetDependency& d : r.dependencies)
        s << d;
    // The reader takes both list lengths from dependencyCount, so both vectors must hold exactly
    // that many entries.
    for (const RevisionDependency& d : r.revisionDependencies)
        s << d;
    if (r.hasTrailer)
        s << r.distanceToTarget << r.associationId << r.revisionNameLength;
    return s;
}
