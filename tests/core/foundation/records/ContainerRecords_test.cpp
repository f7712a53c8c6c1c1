/*
 * Checks the fileset container format, filter match lists and a few code-to-text tables. A
 * container is a 60-byte header, a property text, then file and folder records, each with a fixed
 * part followed by variable data; the main test walks through them by their stored sizes and
 * rebuilds the same bytes. Other tests swap records in place, damage one size at a time to see the
 * record refused, and read match lists whose id width has to be worked out from their length.
 */
#include "RecordFixtures.h"

#include "core/foundation/HalvexVersion.h"
#include "core/foundation/records/AdminServerProtocolVersion.h"
#include "core/foundation/records/FilterMatch.h"
#include "core/foundation/records/HXFilesetContainerFileRecord.h"
#include "core/foundation/records/HXFilesetContainerFolderRecord.h"
#include "core/foundation/records/HXFilesetContainerHeader.h"
#include "core/foundation/records/LegacyCodeTexts.h"

#include <QtEndian>

#include <gtest/gtest.h>

using hxtest::recordFixture;

TEST(ContainerRecords, ReadsContainerFileAndWritesItBack)
{
    const QByteArray file = recordFixture("container");
    HXFilesetContainerHeader header;
    ASSERT_TRUE(HXFilesetContainerHeader::fromBytes(file, header));
    EXPECT_EQ(header.revisionId, 1002u);
    EXPECT_EQ(header.revisionVersion, 3u);
    EXPECT_EQ(header.fileCount, 1u);
    EXPECT_EQ(header.folderCount, 1u);
    EXPECT_EQ(header.propertiesLength, 8u);
    EXPECT_EQ(header.firstFileRecordOffset, 68u);
    EXPECT_EQ(QByteArray(header.tag, 4), QByteArray("HXcT")) << "tag bytes stay in file order";
    EXPECT_EQ(header.filesetId, 78u);
    EXPECT_EQ(header.flags, 1u);
    EXPECT_EQ(file.mid(60, header.propertiesLength), QByteArray("<plist/>"));

    QByteArrayView rest = QByteArrayView(file).sliced(header.firstFileRecordOffset);
    HXFilesetContainerFileRecord fr;
    QByteArray name, descriptor;
    // The view passed in runs on past this record, so the end comes from the stored recordSize.
    // The same field then gives the step to the folder record.
    ASSERT_TRUE(HXFilesetContainerFileRecord::fromBytes(rest, fr, &name, &descriptor));
    EXPECT_EQ(fr.magic, HXFilesetContainerFileRecord::kMagic);
    EXPECT_EQ(fr.fileId, 3001u);
    EXPECT_EQ(fr.folderId, 4001u);
    EXPECT_EQ(fr.modificationTime, 1500000100u);
    EXPECT_EQ(fr.dataForkSize, 0x123456789Aull);
    EXPECT_EQ(fr.resourceForkSize, 0x10ull);
    EXPECT_EQ(fr.dataForkCrc, 0xCBF43926u);
    EXPECT_EQ(fr.accessRecord, (AccessRecord{501, 20, 0644, 7}));
    EXPECT_EQ(fr.bsdFlags, 0x8000u);
    EXPECT_EQ(fr.itemFlags & 7, 1u);
    EXPECT_EQ(fr.unused88[5], 6u);
    // Ten UTF-16 units in big-endian order, "Info.plist", so the length counts 20 bytes and not
    // characters.
    EXPECT_EQ(name, QByteArray::fromHex("0049006e0066006f002e0070006c006900730074"));
    EXPECT_EQ(name.size(), 20);
    EXPECT_EQ(descriptor.size(), 144);

    const QByteArray fileRecordBytes = fr.toBytes(name, descriptor);
    EXPECT_EQ(fileRecordBytes, rest.first(fr.recordSize).toByteArray());

    rest = rest.sliced(fr.recordSize);
    HXFilesetContainerFolderRecord folder;
    QByteArray folderName, folderDescriptor;
    ASSERT_TRUE(HXFilesetContainerFolderRecord::fromBytes(rest, folder, &folderName, &folderDescriptor));
    EXPECT_EQ(folder.folderId, 4001u);
    EXPECT_EQ(folder.parentFolderId, 4000u);
    EXPECT_EQ(folder.accessRecord, (AccessRecord{0, 80, 0755, 0}));
    EXPECT_EQ(folder.itemFlags, 0x22u);
    EXPECT_TRUE(folderDescriptor.isEmpty());
    EXPECT_EQ(folder.recordSize, rest.size());

    EXPECT_EQ(header.toBytes() + file.mid(60, 8) + fileRecordBytes
                  + folder.toBytes(folderName, folderDescriptor),
              file);
}

TEST(ContainerRecords, InPlaceConversionsSwapEverythingButTheTag)
{
    const QByteArray file = recordFixture("container");
    HXFilesetContainerHeader raw;
    std::memcpy(static_cast<void*>(&raw), file.constData(), 60);
    ntoh_HXFilesetContainerHeader(raw);
    EXPECT_EQ(raw.revisionId, 1002u);
    EXPECT_EQ(QByteArray(raw.tag, 4), QByteArray("HXcT"));
    hton_HXFilesetContainerHeader(raw);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&raw), 60), file.left(60));

    HXFilesetContainerFileRecord fr;
    std::memcpy(static_cast<void*>(&fr), file.constData() + 68, 116);
    // The magic is still in file order, so on a little-endian machine it does not match yet. Code
    // that checks the magic on a raw copy has to convert it first.
    EXPECT_NE(fr.magic, HXFilesetContainerFileRecord::kMagic) << "compare before converting";
    ntoh_HXFilesetContainerFileRecord(fr);
    EXPECT_EQ(fr.magic, HXFilesetContainerFileRecord::kMagic);
    // The size needs more than 32 bits, so this also shows that the field is swapped as one 8-byte
    // value; swapping two 4-byte halves in place would leave them exchanged.
    EXPECT_EQ(fr.dataForkSize, 0x123456789Aull);
    hton_HXFilesetContainerFileRecord(fr);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&fr), 116), file.mid(68, 116));

    HXFilesetContainerHeader empty;
    EXPECT_EQ(empty.revisionId, 0xFFFFFFFFu);
    EXPECT_EQ(empty.revisionVersion, 0xFFFFFFFFu);
    EXPECT_EQ(empty.filesetId, 0xFFFFFFFFu);
    EXPECT_EQ(empty.fileCount, 0u);
}

TEST(ContainerRecords, PaddedRecordKeepsItsSize)
{
    const QByteArray bytes = recordFixture("file_record_padded");
    HXFilesetContainerFileRecord fr;
    QByteArray name, descriptor;
    ASSERT_TRUE(HXFilesetContainerFileRecord::fromBytes(bytes, fr, &name, &descriptor));
    // The record is longer than its parts, so toBytes() has to work from the stored recordSize.
    // Using the sum of the parts would shorten the record and shift what follows it.
    EXPECT_EQ(fr.toBytes(name, descriptor), bytes);
}

TEST(ContainerRecords, RefusesShortOversizedAndInconsistentRecords)
{
    const QByteArray file = recordFixture("file_record");
    const QByteArray folder = recordFixture("folder_record");
    // One way to damage a good record: cut keeps the first bytes, offset and value overwrite one
    // big-endian word. The record size sits at byte 4, the name length at 112 for files and 80 for
    // folders, the file's descriptor length at 84.
    struct Case {
        const char* name;
        bool folder;
        int cut;          // bytes kept, -1 all
        int offset;       // word to overwrite, -1 none
        quint32 value;
    };
    // The huge lengths catch sums that wrap in 32 bits: 84 fixed bytes plus 0xFFFFFFF0 gives 68,
    // which would pass as smaller than the record. The cuts to 100 and 83 bytes stay below the
    // fixed parts of 116 and 84 bytes.
    const Case cases[] = {
        {"file: shorter than fixed part", false, 100, -1, 0},
        {"file: record cut before its end", false, 200, -1, 0},
        {"file: size below its parts", false, -1, 4, 150},
        {"file: name past the record", false, -1, 112, 0x7FFFFFFF},
        {"file: descriptor past the record", false, -1, 84, 0xFFFFFFFF},
        {"file: size past the bytes", false, -1, 4, 100000},
        {"folder: shorter than fixed part", true, 83, -1, 0},
        {"folder: size below its parts", true, -1, 4, 84},
        {"folder: name past the record", true, -1, 80, 0xFFFFFFF0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = c.folder ? folder : file;
        if (c.cut >= 0)
            bytes.truncate(c.cut);
        if (c.offset >= 0)
            qToBigEndian<quint32>(c.value, bytes.data() + c.offset);
        // A sentinel: a refused record may not have written to the caller's output before the
        // fault was found.
        QByteArray name("untouched");
        if (c.folder) {
            HXFilesetContainerFolderRecord r;
            EXPECT_FALSE(HXFilesetContainerFolderRecord::fromBytes(bytes, r, &name));
        } else {
            HXFilesetContainerFileRecord r;
            EXPECT_FALSE(HXFilesetContainerFileRecord::fromBytes(bytes, r, &name));
        }
        EXPECT_EQ(name, QByteArray("untouched"));
    }

    const QByteArray container = recordFixture("container");
    HXFilesetContainerHeader h;
    EXPECT_FALSE(HXFilesetContainerHeader::fromBytes(container.left(59), h));
    QByteArray badProps = container;
    qToBigEndian<quint32>(10000, badProps.data() + 44);
    EXPECT_FALSE(HXFilesetContainerHeader::fromBytes(badProps, h));
    QByteArray badOffset = container;
    // Places the first file record at byte 20, inside the 60-byte header. The case before claims
    // 10000 property bytes, more than the container holds.
    qToBigEndian<quint32>(20, badOffset.data() + 32);
    EXPECT_FALSE(HXFilesetContainerHeader::fromBytes(badOffset, h));
    EXPECT_EQ(h.revisionId, 0xFFFFFFFFu) << "a refused header leaves the target alone";
}

TEST(FilterMatch, DecodesBothIdWidthsFromFixtures)
{
    const std::vector<HX::FilterMatch> wide = {{1, 0x100000002ull, 3}, {4, 5, 6}, {7, 0xFFFFFFFFull, 8}};
    const std::vector<HX::FilterMatch> narrow = {{1, 2, 3}, {4, 5, 6}, {7, 0xFFFFFFFFull, 8}};
    struct Case {
        const char* fixture;
        int size;
        std::vector<HX::FilterMatch> expected;
        bool wideIds;
    };
    // The bytes carry no width flag. The reader derives it from the space per entry: (52 - 4) / 3
    // = 16 bytes means 64-bit ids, (40 - 4) / 3 = 12 means 32-bit ids. The writer has no such hint
    // and is told through wideIds.
    for (const Case& c : {Case{"filter_wide", 52, wide, true}, Case{"filter_narrow", 40, narrow, false}}) {
        SCOPED_TRACE(c.fixture);
        QByteArray bytes = recordFixture(c.fixture);
        ASSERT_EQ(bytes.size(), c.size);
        std::vector<HX::FilterMatch> out;
        HX::filterMatchFromByteArray(bytes, out);
        EXPECT_EQ(out, c.expected);
        QByteArray again;
        HX::filterMatchToByteArray(out, again, c.wideIds);
        EXPECT_EQ(again, bytes);
    }
}

TEST(FilterMatch, EmptyTruncatedAndLyingLists)
{
    std::vector<HX::FilterMatch> out = {{9, 9, 9}};
    QByteArray zero = QByteArray::fromHex("00000000");
    HX::filterMatchFromByteArray(zero, out);
    QByteArray tooShort = QByteArray::fromHex("0000");
    HX::filterMatchFromByteArray(tooShort, out);
    EXPECT_EQ(out.size(), 1u) << "count 0 or no count leaves the vector unchanged";

    QByteArray truncated = recordFixture("filter_wide").left(4 + 16 + 10);
    // The reader appends, so entries left from the step before would be counted too.
    out.clear();
    HX::filterMatchFromByteArray(truncated, out);
    // (30 - 4) / 3 = 8: read as 12-byte entries; only the two complete ones are appended.
    EXPECT_EQ(out.size(), 2u);

    // The count claims over four billion entries while 12 bytes follow; the result is bounded by
    // the bytes present, which make one narrow entry.
    QByteArray lying = QByteArray::fromHex("ffffffff") + QByteArray(12, '\1');
    out.clear();
    HX::filterMatchFromByteArray(lying, out);
    EXPECT_EQ(out.size(), 1u);
}

TEST(LegacyCodeTexts, Tables)
{
    EXPECT_EQ(HXObjectTypeToString(12), QStringLiteral("?"));
    EXPECT_EQ(HXObjectTypeToString(13), QStringLiteral("USER"));
    EXPECT_EQ(HXObjectTypeToString(17), QStringLiteral("FILESET"));
    EXPECT_EQ(HXObjectTypeToString(36), QStringLiteral("HALVEX_POLICY_FILESET"));
    EXPECT_EQ(HXObjectTypeToString(51), QStringLiteral("CHROMEBOOK_APP_FILESET"));
    EXPECT_EQ(HXObjectTypeToString(52), QStringLiteral("?"));
    EXPECT_EQ(VerificationSettingsToString(2), QStringLiteral("Ignore At Verify (Left Behind)"));
    EXPECT_EQ(VerificationSettingsToString(3), QStringLiteral("?"));
    EXPECT_EQ(OverwriteSettingsToString(32), QStringLiteral("Don't overwrite existing files upon deployment"));
    EXPECT_EQ(OverwriteSettingsToString(0), QString());
    EXPECT_EQ(HXItemPermissionToString(3), QStringLiteral("no permissions"));
    EXPECT_EQ(HXItemPermissionToString(4), QStringLiteral("?"));
}

TEST(LegacyCodeTexts, AdminServerProtocolVersionPacksMajorAndMinor)
{
    const HalvexVersion v;
    // The parentheses around the shifts are needed: + binds tighter than <<, so without them 3
    // would be added to the shift count. For 17.0 the sum is 0x11 << 24 plus 3.
    EXPECT_EQ(HX_ADMIN_SERVER_PROTOCOL_VERSION(),
              (v.part(HalvexVersion::Major) << 24 | v.part(HalvexVersion::Minor) << 16) + 3u);
    // A fixed number, unlike the check above, so a change of the major or minor version has to be
    // repeated here.
    EXPECT_EQ(HX_ADMIN_SERVER_PROTOCOL_VERSION(), 0x11000003u) << "17.0";
}
