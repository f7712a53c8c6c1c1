/*
 * Reads and writes the user manifest, a header followed by fileset records and then restriction
 * records, and compares it with fixture bytes. A record is streamed field by field, and its texts
 * follow as big-endian UTF-16 that the caller takes from the same device by the lengths just read;
 * the next record begins only after them. Stored sizes let older readers step over newer data.
 * Further tests damage sizes and counts and expect an error status with the position still inside
 * the input.
 */
#include "RecordFixtures.h"

#include "core/foundation/records/HXUserManifestFilesetRecord.h"
#include "core/foundation/records/HXUserManifestHeader.h"
#include "core/foundation/records/HXUserManifestRestrictionRecord.h"

#include <QBuffer>
#include <QtEndian>

#include <gtest/gtest.h>

using hxtest::recordFixture;

namespace {

// The stream and take() work on one QBuffer and share its position, so names can be taken between
// records. QDataStream does not read ahead here, which keeps pos() exact.
struct Reader {
    explicit Reader(const QByteArray& bytes) : data(bytes)
    {
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        stream.setDevice(&buffer);
    }
    QByteArray take(qint64 n) { return buffer.read(n); }
    qint64 pos() const { return buffer.pos(); }
    QByteArray data;
    QBuffer buffer;
    QDataStream stream;
};

template <typename T>
QByteArray written(const T& record)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s << record;
    return out;
}

QString utf16be(const QByteArray& bytes)
{
    // Two bytes make one unit, so an odd last byte is ignored. The text can start uninitialised
    // because the loop sets each unit: 00 49 becomes 'I'.
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (int i = 0; i < text.size(); ++i)
        text[i] = QChar(qFromBigEndian<quint16>(bytes.constData() + 2 * i));
    return text;
}

} // namespace

TEST(ManifestHeader, ReadsEveryWordAndWritesThemBack)
{
    const QByteArray bytes = recordFixture("manifest_header");
    Reader r(bytes);
    HXUserManifestHeader h;
    r.stream >> h;
    ASSERT_EQ(r.stream.status(), QDataStream::Ok);
    EXPECT_EQ(h.magic, HXUserManifestHeader::kUserMagic);
    EXPECT_EQ(h.magic2, HXUserManifestHeader::kUserMagic);
    EXPECT_EQ(h.version, 1u);
    EXPECT_EQ(h.platform, quint32('l'));
    EXPECT_EQ(h.platform2, quint32('l'));
    EXPECT_EQ(h.modelNumber, 9u);
    EXPECT_EQ(h.userId(), ucgid_t(0x0000000500000007ull));
    EXPECT_EQ(h.headerSize, 56u);
    EXPECT_EQ(r.pos(), 56);
    EXPECT_EQ(written(h), bytes);
}

TEST(ManifestHeader, LongerHeaderOfLaterVersionIsSkipped)
{
    Reader r(recordFixture("manifest_header_long"));
    HXUserManifestHeader h;
    r.stream >> h;
    EXPECT_EQ(r.stream.status(), QDataStream::Ok);
    // The reader has to skip by the stored header size; stopping after the 56 bytes it knows would
    // leave the extra bytes in front of "NEXT".
    EXPECT_EQ(r.take(4), QByteArray("NEXT"));
}

TEST(ManifestHeader, RefusesStoredSizeBelowFixedPartAndShortInput)
{
    {
        Reader r(recordFixture("manifest_header_short_size"));
        HXUserManifestHeader h;
        r.stream >> h;
        EXPECT_EQ(r.stream.status(), QDataStream::ReadCorruptData);
        EXPECT_EQ(r.pos(), 56) << "never moves backwards";
    }
    {
        // Thirty bytes hold seven whole words. The model number is among them; the restriction
        // count, preset to 99, must be cleared and not left at its old value.
        Reader r(recordFixture("manifest_header").left(30));
        HXUserManifestHeader h;
        h.restrictionCount = 99;
        r.stream >> h;
        EXPECT_EQ(r.stream.status(), QDataStream::ReadPastEnd);
        EXPECT_EQ(h.restrictionCount, 0u) << "fields not read are zero";
        EXPECT_EQ(h.modelNumber, 9u);
    }
    {
        QByteArray oversized = recordFixture("manifest_header");
        // The word at byte 28 is the header size. The skip it asks for runs far past the 56 bytes
        // present, so the end has to be reported.
        qToBigEndian<quint32>(0x7FFFFFF0u, oversized.data() + 28);
        Reader r(oversized);
        HXUserManifestHeader h;
        r.stream >> h;
        EXPECT_EQ(r.stream.status(), QDataStream::ReadPastEnd);
        EXPECT_LE(r.pos(), oversized.size());
    }
}

TEST(ManifestHeader, ConversionsAndSplitUserId)
{
    const QByteArray bytes = recordFixture("manifest_header");
    HXUserManifestHeader raw;
    std::memcpy(&raw, bytes.constData(), 56);
    raw.ntoh();
    EXPECT_EQ(raw.userId(), ucgid_t(0x0000000500000007ull));
    EXPECT_EQ(raw.filesetCount, 0u);

    HXUserManifestHeader h;
    // Takes a host value and stores its halves in file order right away: the low half at byte 16,
    // the high half at byte 36.
    h.set_ucgid_be(0x1122334455667788ull);
    const char* p = reinterpret_cast<const char*>(&h);
    EXPECT_EQ(QByteArray(p + 16, 4).toHex(), QByteArray("55667788"));
    EXPECT_EQ(QByteArray(p + 36, 4).toHex(), QByteArray("11223344"));
}

TEST(ManifestRecords, ReadsWholeManifestWithEveryVersionReader)
{
    Reader r(recordFixture("manifest"));
    HXUserManifestHeader h;
    r.stream >> h;
    ASSERT_EQ(h.filesetCount, 2u);
    ASSERT_EQ(h.restrictionCount, 2u);

    HXUserManifestFilesetRecordV3 first;
    r.stream >> first;
    ASSERT_EQ(r.stream.status(), QDataStream::Ok);
    EXPECT_EQ(first.magic, HXUserManifestFilesetRecord::kUserMagic);
    EXPECT_EQ(first.dependencyCount, 0u);
    EXPECT_FALSE(first.hasTrailer) << "a version-1 record has no room for a trailer";
    EXPECT_EQ(utf16be(r.take(first.filesetNameLength)), QStringLiteral("Firefox"));

    HXUserManifestFilesetRecordV3 second;
    r.stream >> second;
    ASSERT_EQ(r.stream.status(), QDataStream::Ok);
    EXPECT_EQ(second.revisionId, 1002u);
    EXPECT_EQ(second.revisionVersion, 3u);
    EXPECT_EQ(second.downloadTime, 1600000001u);
    EXPECT_EQ(second.deletionTime, 1600000004u);
    EXPECT_EQ(second.portal, 1u);
    EXPECT_EQ(second.appLinkId, 55u);
    EXPECT_EQ(second.licenseAssignmentType, 2u);
    EXPECT_EQ(second.appLinkType, 1u);
    EXPECT_EQ(second.criticalLevel, 3u);
    EXPECT_EQ(second.selectedByDefault, 1u);
    EXPECT_EQ(second.rebootDeadline, 1700000000u);
    EXPECT_EQ(second.filesetId, 78u);
    EXPECT_EQ(second.dependencies, (std::vector<FilesetDependency>{{2001, 4}, {2002, 5}}));
    EXPECT_EQ(second.revisionDependencies, (std::vector<RevisionDependency>{{88, 1}, {89, 0}}));
    ASSERT_TRUE(second.hasTrailer);
    EXPECT_EQ(second.distanceToTarget, 12u);
    EXPECT_EQ(second.associationId, 34u);
    // The revision name comes before the fileset name; taken the other way round, the two lengths
    // would cut the texts wrongly.
    EXPECT_EQ(utf16be(r.take(second.revisionNameLength)), QStringLiteral("Chrome 120"));
    EXPECT_EQ(utf16be(r.take(second.filesetNameLength)), QStringLiteral("Chrome"));

    for (const char* bundle : {"com.example.app", "org.example.other"}) {
        HXUserManifestRestrictionRecord rr;
        r.stream >> rr;
        ASSERT_EQ(r.stream.status(), QDataStream::Ok);
        EXPECT_EQ(rr.magic, HXUserManifestRestrictionRecord::kMagic);
        EXPECT_EQ(rr.magic2, HXUserManifestRestrictionRecord::kMagic);
        EXPECT_EQ(rr.filesetId, 66u);
        EXPECT_EQ(rr.associationId, 44u);
        EXPECT_EQ(utf16be(r.take(rr.bundleIdLength)), QString::fromLatin1(bundle));
    }
    EXPECT_TRUE(r.buffer.atEnd());
}

TEST(ManifestRecords, OlderReadersStayAlignedOnVersion3Record)
{
    const QByteArray v3 = recordFixture("record_v3");
    // The record stands twice so that a wrong position after the first shows as a damaged second
    // one.
    const QByteArray twice = v3 + v3;
    {
        Reader r(twice);
        HXUserManifestFilesetRecord v1;
        r.stream >> v1;
        // The version 1 reader does not hand out the revision name, so the name it wants is found
        // by counting back from the end of the record: it begins at recordSize -
        // filesetNameLength.
        EXPECT_EQ(r.pos(), v1.recordSize - v1.filesetNameLength);
        EXPECT_EQ(utf16be(r.take(v1.filesetNameLength)), QStringLiteral("Chrome"));
        r.stream >> v1;
        EXPECT_EQ(r.stream.status(), QDataStream::Ok);
        EXPECT_EQ(v1.revisionId, 1002u) << "next record follows after the name";
    }
    {
        Reader r(twice);
        HXUserManifestFilesetRecordV2 v2;
        r.stream >> v2;
        EXPECT_EQ(v2.dependencies.size(), 2u);
        EXPECT_EQ(utf16be(r.take(v2.filesetNameLength)), QStringLiteral("Chrome"));
        r.stream >> v2;
        EXPECT_EQ(r.stream.status(), QDataStream::Ok);
    }
}

TEST(ManifestRecords, Version3WithoutTrailerHasEmptyRevisionName)
{
    Reader r(recordFixture("record_v3_no_trailer"));
    HXUserManifestFilesetRecordV3 rec;
    r.stream >> rec;
    ASSERT_EQ(r.stream.status(), QDataStream::Ok);
    EXPECT_FALSE(rec.hasTrailer);
    // Without a trailer there is no stored length; zero lets callers take both names by the same
    // code, as the writer test below does.
    EXPECT_EQ(rec.revisionNameLength, 0u);
    EXPECT_EQ(rec.revisionDependencies.size(), 2u);
    EXPECT_EQ(utf16be(r.take(rec.filesetNameLength)), QStringLiteral("Chrome"));
    EXPECT_TRUE(r.buffer.atEnd());
}

TEST(ManifestRecords, WritersReproduceTheFixtureBytes)
{
    for (const char* name : {"record_v1", "record_v3", "record_v3_no_trailer"}) {
        SCOPED_TRACE(name);
        const QByteArray bytes = recordFixture(name);
        Reader r(bytes);
        HXUserManifestFilesetRecordV3 rec;
        r.stream >> rec;
        // One read covers both names, since they lie next to each other and a missing revision
        // name has length 0.
        const QByteArray names = r.take(rec.revisionNameLength + rec.filesetNameLength);
        EXPECT_EQ(written(rec) + names, bytes);
    }
    const QByteArray restr = recordFixture("manifest_restrictions_only");
    Reader r(restr);
    HXUserManifestHeader h;
    r.stream >> h;
    EXPECT_EQ(h.filesetCount, 0u);
    EXPECT_EQ(h.restrictionCount, 2u);
    QByteArray again = written(h);
    for (int i = 0; i < 2; ++i) {
        HXUserManifestRestrictionRecord rr;
        r.stream >> rr;
        again += written(rr) + r.take(rr.bundleIdLength);
    }
    EXPECT_EQ(again, restr);
}

TEST(ManifestRecords, RefusesInconsistentSizes)
{
    struct Case {
        const char* name;
        int offset;       // word to overwrite
        quint32 value;
        // A size that contradicts the record's own contents is corrupt data; a size that merely
        // goes beyond the input is a read past the end.
        QDataStream::Status expected;
    };
    const QByteArray v3 = recordFixture("record_v3");
    // The last offset, 68 + 26 + 8 = 102, lies behind the variable lists and so fits only a record
    // with this fixture's two and two dependencies. The count 0x10000000 stands for 268 million
    // entries, which the reader has to refuse before filling its list.
    const Case cases[] = {
        {"size below fixed part", 4, 20, QDataStream::ReadCorruptData},
        {"name longer than record", 64, 5000, QDataStream::ReadCorruptData},
        {"size past the end", 4, 100000, QDataStream::ReadPastEnd},
        {"dependency count beyond size", 40, 0x10000000, QDataStream::ReadCorruptData},
        {"revision name longer than record", 68 + 26 + 8, 4000, QDataStream::ReadCorruptData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = v3;
        qToBigEndian<quint32>(c.value, bytes.data() + c.offset);
        Reader r(bytes);
        HXUserManifestFilesetRecordV3 rec;
        r.stream >> rec;
        EXPECT_EQ(r.stream.status(), c.expected);
        EXPECT_LE(r.pos(), bytes.size());
        EXPECT_LE(rec.dependencies.size(), 2u);
    }
    // A record cut short: the readers report it and leave zeros behind.
    Reader r(v3.left(50));
    HXUserManifestFilesetRecordV3 rec;
    r.stream >> rec;
    EXPECT_EQ(r.stream.status(), QDataStream::ReadPastEnd);
    EXPECT_EQ(rec.filesetId, 0u);

    QByteArray restr = recordFixture("manifest_restrictions_only").mid(56);
    // The header is cut off, so byte 4 is the size of the first restriction record. Ten is less
    // than its fixed part, hence corrupt data although enough bytes follow.
    qToBigEndian<quint32>(10, restr.data() + 4);
    Reader rr(restr);
    HXUserManifestRestrictionRecord rrec;
    rr.stream >> rrec;
    EXPECT_EQ(rr.stream.status(), QDataStream::ReadCorruptData);
}
