/*
 * Checks the access control entry and the registry diff records against recorded fixture bytes.
 * Records are loaded in two ways, by reading fields from a big-endian QDataStream or by copying
 * raw bytes over the object and swapping them in place, and the tests compare both ways and write
 * the bytes back. The remaining tests cover short input and false lengths, what equality leaves
 * out, and the mapping of old registry value types.
 */
#include "RecordFixtures.h"

#include "core/foundation/records/HXACE.h"
#include "core/foundation/records/HXRegDiffHeader.h"
#include "core/foundation/records/HXRegDiffKeyRecord.h"
#include "core/foundation/records/HXRegDiffValueRecord.h"

#include <QBuffer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>

using hxtest::recordFixture;

namespace {

HXACE readAce(const QByteArray& bytes, QDataStream::Status* status = nullptr)
{
    QDataStream in(bytes);
    HXACE ace;
    ace.fromStream(in);
    if (status)
        *status = in.status();
    return ace;
}

QByteArray writeAce(const HXACE& ace)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    ace.toStream(s);
    return out;
}

// Copies the bytes as they are, so the fields stay in file order until ntoh() is called. There is
// no length check: bytes must hold at least sizeof(Record).
template <typename Record>
Record rawRecord(const QByteArray& bytes)
{
    Record r;
    std::memcpy(static_cast<void*>(&r), bytes.constData(), sizeof(Record));
    return r;
}

template <typename Record>
QByteArray rawBytes(const Record& r)
{
    return QByteArray(reinterpret_cast<const char*>(&r), sizeof(Record));
}

template <typename Record>
void streamIn(const QByteArray& bytes, Record& r)
{
    QDataStream in(bytes);
    in >> r;
    EXPECT_EQ(in.status(), QDataStream::Ok);
}

} // namespace

TEST(HXACE, ReadsFixtureAndWritesItBack)
{
    const QByteArray bytes = recordFixture("ace");
    QDataStream::Status status;
    const HXACE ace = readAce(bytes, &status);
    ASSERT_EQ(status, QDataStream::Ok);
    EXPECT_EQ(ace.words[HXACE::Tag], 1u);
    EXPECT_EQ(ace.words[HXACE::UserId], 501u);
    EXPECT_EQ(ace.words[HXACE::IsUser], 1u);
    EXPECT_EQ(ace.words[HXACE::FixedSize], 124u);
    EXPECT_EQ(ace.words[HXACE::ReadData], 1u);
    EXPECT_EQ(ace.words[HXACE::ReadAttributes], 1u);
    EXPECT_EQ(ace.data, QByteArray::fromHex("000102030405060708090a0b0c0d0e0f"));
    EXPECT_EQ(writeAce(ace), bytes);
}

TEST(HXACE, EmptyAndNullArraysHaveTheirOwnLengths)
{
    HXACE ace;
    // QDataStream writes an empty array as length 0 and a null one as 0xffffffff, so the two
    // differ in the output. Either way the entry is 31 words plus the length, 124 + 4 = 128 bytes.
    ace.data = QByteArray("");
    const QByteArray empty = writeAce(ace);
    ASSERT_EQ(empty.size(), 128);
    EXPECT_EQ(empty.right(4), QByteArray::fromHex("00000000"));

    const QByteArray null = writeAce(HXACE());
    EXPECT_EQ(null.right(4), QByteArray::fromHex("ffffffff"));
    EXPECT_EQ(null, recordFixture("ace_null_array").replace(0, 124, QByteArray(124, '\0')));
    EXPECT_TRUE(readAce(recordFixture("ace_null_array")).data.isNull());
}

TEST(HXACE, EqualityIgnoresTheUuid)
{
    HXACE a = readAce(recordFixture("ace"));
    HXACE b = a;
    b.data = QByteArray(16, 'x');
    EXPECT_TRUE(a == b);
    b.words[HXACE::Inherited] = 1;
    EXPECT_FALSE(a == b);
}

TEST(HXACE, ShortAndLyingInputIsReportedNotOverread)
{
    const QByteArray bytes = recordFixture("ace");
    QDataStream::Status status;
    // Forty bytes hold ten words: the user id is among them, the later ReadAttributes is not and
    // must read as zero.
    HXACE cut = readAce(bytes.left(40), &status);
    EXPECT_EQ(status, QDataStream::ReadPastEnd);
    EXPECT_EQ(cut.words[HXACE::UserId], 501u);
    EXPECT_EQ(cut.words[HXACE::ReadAttributes], 0u);

    QByteArray lying = bytes;
    // The array length sits behind the 31 words. It now claims almost 2 GB where 16 bytes follow.
    qToBigEndian<quint32>(0x7FFFFFF0u, lying.data() + 124);
    HXACE l = readAce(lying, &status);
    EXPECT_EQ(status, QDataStream::ReadPastEnd);
    EXPECT_LE(l.data.size(), 16);
}

TEST(HXACE, InPlaceConversions)
{
    const QByteArray bytes = recordFixture("ace");
    HXACE raw;
    // Copies the words and not the array, which stays null. The comparison below still holds
    // because equality looks at the words alone.
    std::memcpy(raw.words.data(), bytes.constData(), 124);
    raw.ntohl_hxace();
    EXPECT_TRUE(raw == readAce(bytes));
    raw.htonl_hxace();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(raw.words.data()), 124), bytes.left(124));
}

TEST(RegDiffRecords, StreamReadersAndConversionsAgree)
{
    const QByteArray headerBytes = recordFixture("regdiff_header");
    HXRegDiffHeader streamed;
    streamIn(headerBytes, streamed);
    EXPECT_EQ(streamed.magic, HXRegDiffHeader::kMagic);
    EXPECT_EQ(streamed.words1[3], 4u);
    EXPECT_EQ(streamed.marker, HX::records::fourCC("ABCD")) << "the stream reads it as a number";
    EXPECT_EQ(streamed.words2[0], 5u);

    HXRegDiffHeader raw = rawRecord<HXRegDiffHeader>(headerBytes);
    raw.ntoh();
    EXPECT_EQ(raw.magic, HXRegDiffHeader::kMagic);
    EXPECT_EQ(raw.words2[3], 8u);
    EXPECT_EQ(rawBytes(raw).mid(20, 4), QByteArray("ABCD")) << "conversions keep file order";
    const HXRegDiffHeader once = raw;
    // A second swap would put the fields back into file order, so a repeated ntoh() has to change
    // nothing; hton() must still restore the original bytes afterwards.
    raw.ntoh();
    EXPECT_EQ(raw, once) << "a converted record is left alone";
    raw.hton();
    EXPECT_EQ(rawBytes(raw), headerBytes);

    const QByteArray keyBytes = recordFixture("regdiff_key");
    HXRegDiffKeyRecord key = rawRecord<HXRegDiffKeyRecord>(keyBytes);
    key.ntoh();
    key.ntoh();
    EXPECT_EQ(key.words[6], 7u);
    HXRegDiffKeyRecord keyStreamed;
    streamIn(keyBytes, keyStreamed);
    EXPECT_EQ(key, keyStreamed);
    key.hton();
    EXPECT_EQ(rawBytes(key), keyBytes);
}

TEST(RegDiffRecords, OldValueTypesAreMappedOnlyWithoutTheMarker)
{
    HXRegDiffValueRecord old = rawRecord<HXRegDiffValueRecord>(recordFixture("regdiff_value_old"));
    old.ntoh();
    EXPECT_FALSE(old.isVersion2());
    old.convertOldValueType();
    EXPECT_EQ(old.valueType, 4u);
    EXPECT_EQ(getStringForRegistryValueType(old.valueType), QStringLiteral("REG_DWORD"));

    const QByteArray v2Bytes = recordFixture("regdiff_value_v2");
    HXRegDiffValueRecord v2;
    streamIn(v2Bytes, v2);
    EXPECT_TRUE(v2.isVersion2());
    // With the marker set, 22 is kept as it is and has no name, whereas the table below maps 22 to
    // 4 for a record without it.
    v2.convertOldValueType();
    EXPECT_EQ(v2.valueType, 22u);
    EXPECT_EQ(getStringForRegistryValueType(22), QStringLiteral("Unknown"));
    HXRegDiffValueRecord v2raw = rawRecord<HXRegDiffValueRecord>(v2Bytes);
    v2raw.ntoh();
    EXPECT_TRUE(v2raw.isVersion2());

    struct Row { quint32 from, to; };
    for (Row r : {Row{11, 1}, Row{22, 4}, Row{33, 3}, Row{44, 7}, Row{55, 2}, Row{5, 5}}) {
        // A default record carries no version 2 marker, so the mapping applies; 5 is not an old
        // code and stays 5.
        HXRegDiffValueRecord rec;
        rec.valueType = r.from;
        rec.convertOldValueType();
        EXPECT_EQ(rec.valueType, r.to) << r.from;
    }
    // The number alone is ambiguous: 11 names REG_QWORD here but is mapped to 1 in an old record.
    // Convert an old record before asking for the name.
    EXPECT_EQ(getStringForRegistryValueType(11), QStringLiteral("REG_QWORD"));
    EXPECT_EQ(getStringForRegistryValueType(6), QStringLiteral("REG_LINK"));
}
