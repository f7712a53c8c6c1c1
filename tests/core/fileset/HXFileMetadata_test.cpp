/*
 * Checks the snapshot that HXFileMetadata takes of a file, folder or link, its static writers for
 * flags and codes, and the checksum of a resource fork. Some tests use real items under the test
 * root; others create a FakeFileAttributes, which is never passed on but takes effect by existing,
 * so it has to be constructed before the metadata calls. The basic and the extended read each fill
 * their fields once per object, so a test that wants fresh values makes a new object. Finder
 * information is built as raw big-endian bytes, which lets the tests see exactly which bits a read
 * maps or a write changes.
 */
#include "core/fileset/HXFileMetadata.h"
#include "core/platform/ResourceFork.h"
#include "support/FakeFileAttributes.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <zlib.h>
#include <utime.h>

namespace {

// Gives the file name bytes that the POSIX calls need. The callers take constData() of the
// temporary inside the call itself, where it is still alive.
QByteArray local(const QString& path)
{
    return QFile::encodeName(path);
}

TEST(HXFileMetadataTest, KindsTable)
{
    const QString file = hxtest::tempPath(QStringLiteral("file.bin"));
    const QString folder = hxtest::tempPath(QStringLiteral("folder"));
    const QString folderLink = hxtest::tempPath(QStringLiteral("folder-link"));
    const QString dangling = hxtest::tempPath(QStringLiteral("dangling"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(1234, 'x'));
    }
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::symlink(local(folder).constData(), local(folderLink).constData()), 0);
    ASSERT_EQ(::symlink("nowhere", local(dangling).constData()), 0);
    // The first member is the access time and the second the modification time. They differ so
    // that a mix-up of the two would show in the check for 1600000000 below.
    const struct utimbuf times = {1700000000, 1600000000};
    ASSERT_EQ(::utime(local(file).constData(), &times), 0);

    // Links are described themselves and not followed: the link to a folder is not a directory,
    // and the dangling one exists. An empty path counts as a missing item and not as an error.
    const struct {
        const char* name;
        QString path;
        bool exists, isDirectory, isSymLink;
    } rows[] = {
        {"file", file, true, false, false},
        {"folder", folder, true, true, false},
        {"link to a folder is a link", folderLink, true, false, true},
        {"dangling link exists", dangling, true, false, true},
        {"missing", hxtest::tempPath(QStringLiteral("missing")), false, false, false},
        {"empty path", QString(), false, false, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        HXFileMetadata metadata(r.path);
        EXPECT_FALSE(metadata.basicRead);
        metadata.readBasicData();
        // Set for the missing rows too: the flag says that the read was done, not that an item was
        // found. Callers have to look at exists for that.
        EXPECT_TRUE(metadata.basicRead);
        EXPECT_EQ(metadata.path, r.path);
        EXPECT_EQ(metadata.exists, r.exists);
        EXPECT_EQ(metadata.isDirectory, r.isDirectory);
        EXPECT_EQ(metadata.isSymLink, r.isSymLink);
        struct stat st {};
        if (r.exists) {
            // lstat, because stat would describe the folder behind the link and would fail on the
            // dangling one.
            ASSERT_EQ(::lstat(local(r.path).constData(), &st), 0);
            EXPECT_EQ(metadata.ownerUid, st.st_uid);
            EXPECT_EQ(metadata.ownerGid, st.st_gid);
            EXPECT_EQ(metadata.mode, st.st_mode);
            EXPECT_EQ(metadata.modificationTime, st.st_mtime);
            // Only checked for being set, since struct stat has no birth time field common to all
            // platforms to compare it with.
            EXPECT_NE(metadata.creationTime, 0);
        } else {
            EXPECT_EQ(metadata.mode, 0u);
            EXPECT_EQ(metadata.dataSize, 0u);
            EXPECT_EQ(metadata.modificationTime, 0);
            EXPECT_EQ(metadata.creationTime, 0);
        }
        EXPECT_EQ(metadata.resourceForkSize, 0u);
        EXPECT_FALSE(metadata.isHidden);
    }

    HXFileMetadata fileData(file);
    fileData.readBasicData();
    EXPECT_EQ(fileData.dataSize, 1234u);
    EXPECT_EQ(fileData.modificationTime, 1600000000);
    HXFileMetadata folderData(folder);
    folderData.readBasicData();
    // A file system usually gives a folder a size of its own; the snapshot reports 0 for it
    // instead.
    EXPECT_EQ(folderData.dataSize, 0u);
}

TEST(HXFileMetadataTest, ReadsOnlyOnce)
{
    const QString file = hxtest::tempPath(QStringLiteral("once"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("abc");
    }
    HXFileMetadata metadata(file);
    metadata.readBasicData();
    // With the file gone, a second read that really went to disk would turn exists to false and
    // lose the size of 3.
    ASSERT_TRUE(QFile::remove(file));
    metadata.readBasicData();
    EXPECT_TRUE(metadata.exists) << "a snapshot";
    EXPECT_EQ(metadata.dataSize, 3u);

    // The same rule the other way round: an item found missing stays missing for this object, even
    // after the file has been created.
    HXFileMetadata missing(file);
    missing.readBasicData();
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    missing.readBasicData();
    EXPECT_FALSE(missing.exists);
}

} // namespace

namespace {

// What the attributes layer reports reaches the snapshot: the hidden flag, the fork's size,
// and the modification time where no birth time is kept.
TEST(HXFileMetadataTest, FieldsFollowTheAttributesLayer)
{
    hxtest::FakeFileAttributes attributes;
    hxtest::FakeFileAttributes::Item hidden;
    // Octal mode of a regular file; the type bits are part of the value, so an item without them
    // would not look like a file.
    hidden.status.mode = 0100600;
    hidden.status.size = 10;
    hidden.status.uid = 501;
    hidden.status.gid = 20;
    hidden.status.modificationTime = 1600000000;
    hidden.status.birthTime = 1500000000;
    hidden.flags = HX::kHiddenFlag | 0x2; // hidden, and another flag
    hidden.resourceForkSize = 4096;
    attributes.setItem(QStringLiteral("/Users/jane/.secret"), hidden);
    // Starts as a copy, so the two items differ only in the flags, the birth time and the fork
    // size set below.
    hxtest::FakeFileAttributes::Item plain = hidden;
    // Still not zero, so isHidden has to test the hidden bit itself and not whether there are
    // flags at all.
    plain.flags = 0x2;
    // Without a birth time the creation time falls back to the modification time, 1600000000, and
    // does not stay at 0.
    plain.status.birthTime.reset();
    plain.resourceForkSize = 0;
    attributes.setItem(QStringLiteral("/Users/jane/plain"), plain);

    HXFileMetadata first(QStringLiteral("/Users/jane/.secret"));
    first.readBasicData();
    EXPECT_TRUE(first.exists);
    EXPECT_TRUE(first.isHidden);
    EXPECT_EQ(first.resourceForkSize, 4096u);
    EXPECT_EQ(first.creationTime, 1500000000);
    EXPECT_EQ(first.ownerUid, 501u);
    EXPECT_EQ(first.ownerGid, 20u);
    EXPECT_EQ(first.dataSize, 10u);

    HXFileMetadata second(QStringLiteral("/Users/jane/plain"));
    second.readBasicData();
    EXPECT_FALSE(second.isHidden);
    EXPECT_EQ(second.creationTime, 1600000000) << "no birth time kept";

    HXFileMetadata missing(QStringLiteral("/Users/jane/none"));
    missing.readBasicData();
    EXPECT_FALSE(missing.exists);
    EXPECT_FALSE(missing.isHidden);
}

} // namespace

namespace {

// Lays out the 32 bytes of Finder information: type at 0, creator at 4, Finder flags at 8, all
// big-endian. The conversions write into the buffer in place, so it has to be allocated at full
// size first.
QByteArray finderInfoWithFlags(uint16_t finderFlags, uint32_t type = 0, uint32_t creator = 0)
{
    QByteArray info(32, '\0');
    qToBigEndian<quint32>(type, info.data());
    qToBigEndian<quint32>(creator, info.data() + 4);
    qToBigEndian<quint16>(finderFlags, info.data() + 8);
    // Tests that compare the whole array afterwards notice if a write clears or rebuilds the bytes
    // behind the flags.
    info[20] = char(0x5A); // extended information that nothing here may touch
    return info;
}

// A regular file with mode 0644. By default the Finder information is empty, which means zero
// bytes and not 32 zeros.
hxtest::FakeFileAttributes::Item fileItem(const QByteArray& finderInfo = QByteArray())
{
    hxtest::FakeFileAttributes::Item item;
    item.status.mode = 0100644;
    item.finderInfo = finderInfo;
    return item;
}

TEST(HXFileMetadataTest, ExtendedDataFlagByteTable)
{
    hxtest::FakeFileAttributes attributes;
    // Each source bit is tried alone and then all together. The Finder word, the extension
    // setting, the BSD flags and the file mode feed one byte: 0x80 + 0x40 + 0x20 + 0x10 + 0x08 +
    // 0x04 + 0x01 = 0xFD, with 0x02 the only bit left unset.
    const struct {
        const char* name;
        uint16_t finderFlags;
        bool extensionHidden;
        uint32_t bsdFlags;
        bool symLink;
        uint8_t expected;
    } rows[] = {
        {"nothing", 0, false, 0, false, 0},
        {"invisible", 0x4000, false, 0, false, 0x80},
        {"alias", 0x8000, false, 0, false, 0x40},
        {"bundle", 0x2000, false, 0, false, 0x04},
        {"custom icon", 0x0400, false, 0, false, 0x10},
        {"other Finder bits ignored", 0x1000 | 0x0100 | 0x0001, false, 0, false, 0},
        {"extension hidden", 0, true, 0, false, 0x08},
        {"locked", 0, false, HX::kImmutableFlag, false, 0x01},
        {"hidden BSD flag is not locked", 0, false, HX::kHiddenFlag, false, 0},
        {"symbolic link", 0, false, 0, true, 0x20},
        {"all", 0x8000 | 0x4000 | 0x2000 | 0x0400, true, HX::kImmutableFlag, true, 0xFD},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const QString path = QStringLiteral("/Volumes/x/") + QString::fromLatin1(r.name);
        // Type and creator are the same in each row but differ from each other, so swapped fields
        // would show, as would flags leaking into the codes.
        hxtest::FakeFileAttributes::Item item = fileItem(finderInfoWithFlags(r.finderFlags, 0x54455854, 0x74747874));
        item.extensionHidden = r.extensionHidden;
        item.flags = r.bsdFlags;
        // Replaces the whole mode: the link bit in the flag byte comes from the file type in the
        // mode, not from the Finder information.
        if (r.symLink)
            item.status.mode = 0120777;
        attributes.setItem(path, item);
        HXFileMetadata metadata(path);
        metadata.readBasicData();
        metadata.readExtendedData();
        EXPECT_TRUE(metadata.extendedRead);
        EXPECT_EQ(metadata.flags, r.expected);
        EXPECT_EQ(metadata.typeCode, 0x54455854u);
        EXPECT_EQ(metadata.creatorCode, 0x74747874u);
    }

    HXFileMetadata missing(QStringLiteral("/Volumes/x/none"));
    // Called without readBasicData before it; for a missing item the fields stay at zero.
    missing.readExtendedData();
    EXPECT_EQ(missing.flags, 0);
    EXPECT_EQ(missing.typeCode, 0u);
}

TEST(HXFileMetadataTest, ExtendedDataIsASnapshot)
{
    hxtest::FakeFileAttributes attributes;
    const QString path = QStringLiteral("/Volumes/x/snap");
    attributes.setItem(path, fileItem(finderInfoWithFlags(0x4000)));
    HXFileMetadata metadata(path);
    metadata.readExtendedData();
    // A second real read would give the alias bit, 0x40; the kept value is the invisible bit,
    // 0x80.
    attributes.setItem(path, fileItem(finderInfoWithFlags(0x8000)));
    metadata.readExtendedData();
    EXPECT_EQ(metadata.flags, HXFileMetadata::kInvisible);
}

// The OS flags word's top byte against what ends up on the item.
TEST(HXFileMetadataTest, SetFlagsTable)
{
    hxtest::FakeFileAttributes attributes;
    // These are the bits of the snapshot's flag byte moved up by 24: locked 0x01 becomes bit 24,
    // alias 0x40 bit 30, invisible 0x80 bit 31.
    constexpr uint32_t locked = 1u << 24, bundle = 1u << 26, extHidden = 1u << 27, icon = 1u << 28,
                       link = 1u << 29, alias = 1u << 30, invisible = 1u << 31;
    // The word replaces the state and does not add to it: a bit that is not set clears its flag.
    // The low 24 bits are ignored, as the first row shows with 0x00FFFFFF. When the link bit is
    // set, lock and hidden extension are left as they were, while the Finder flags are still
    // written: the last link row clears alias but stays locked.
    const struct {
        const char* name;
        uint32_t word;
        uint16_t finderBefore;
        bool hiddenBefore, lockedBefore;
        uint16_t finderAfter;
        bool hiddenAfter, lockedAfter;
    } rows[] = {
        {"top byte 0 unlocks, shows and clears", 0x00FFFFFF, 0x8000 | 0x4000 | 0x2000 | 0x0400 | 0x0100, true, true,
         0x0100, false, false},
        {"each flag", alias | invisible | bundle | icon | extHidden | locked, 0, false, false,
         0x8000 | 0x4000 | 0x2000 | 0x0400, true, true},
        {"alias only", alias, 0x4000, false, false, 0x8000, false, false},
        {"invisible only", invisible, 0, false, false, 0x4000, false, false},
        {"link keeps lock and extension", link | invisible, 0, true, true, 0x4000, true, true},
        {"link with nothing else", link, 0x8000, false, true, 0, false, true},
        {"unchanged Finder flags", bundle, 0x2000 | 0x0001, false, false, 0x2000 | 0x0001, false, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const QString path = QStringLiteral("/Volumes/x/") + QString::fromLatin1(r.name);
        hxtest::FakeFileAttributes::Item item = fileItem(finderInfoWithFlags(r.finderBefore, 0x41424344, 0x45464748));
        item.extensionHidden = r.hiddenBefore;
        // The hidden BSD flag is on in each row, so a write that stored only the lock bit would
        // lose it and fail below.
        item.flags = (r.lockedBefore ? HX::kImmutableFlag : 0) | HX::kHiddenFlag;
        attributes.setItem(path, item);

        HXFileMetadata::setFlags(r.word, path);

        // A copy taken after the write. The dereference relies on the item having been set a few
        // lines above.
        const hxtest::FakeFileAttributes::Item after = *attributes.item(path);
        // All 32 bytes are compared, so type, creator, the marker at byte 20 and Finder bits such
        // as 0x0100 must come through unchanged.
        EXPECT_EQ(after.finderInfo, finderInfoWithFlags(r.finderAfter, 0x41424344, 0x45464748))
            << "only the four Finder flags change";
        EXPECT_EQ(after.extensionHidden, r.hiddenAfter);
        EXPECT_EQ((after.flags.value_or(0) & HX::kImmutableFlag) != 0, r.lockedAfter);
        EXPECT_TRUE(after.flags.value_or(0) & HX::kHiddenFlag) << "other BSD flags stay";
    }
}

TEST(HXFileMetadataTest, SetFlagsOnAMissingItemChangesNothing)
{
    hxtest::FakeFileAttributes attributes;
    // All eight bits of the top byte are set, and still no entry may be created for a path that
    // has none.
    HXFileMetadata::setFlags(0xFF000000, QStringLiteral("/Volumes/x/none"));
    EXPECT_FALSE(attributes.item(QStringLiteral("/Volumes/x/none")).has_value());
}

TEST(HXFileMetadataTest, CreatorAndTypeCodesRoundTrip)
{
    hxtest::FakeFileAttributes attributes;
    const QString path = QStringLiteral("/Volumes/x/doc");
    attributes.setItem(path, fileItem(finderInfoWithFlags(0x4000)));
    // The creator comes first in this call, although the Finder information stores the type first.
    // The two values differ, so an exchange would be caught by the checks below.
    ASSERT_TRUE(HXFileMetadata::setCreatorAndTypeCode(0x52534544 /*RSED*/, 0x54455854 /*TEXT*/, path));
    HXFileMetadata metadata(path);
    metadata.readExtendedData();
    EXPECT_EQ(metadata.creatorCode, 0x52534544u);
    EXPECT_EQ(metadata.typeCode, 0x54455854u);
    EXPECT_EQ(metadata.flags, HXFileMetadata::kInvisible) << "the Finder flags stay";

    EXPECT_FALSE(HXFileMetadata::setCreatorAndTypeCode(1, 2, QStringLiteral("/Volumes/x/none")));
    // The item exists here, so false can only come from the refused write and not from a missing
    // path.
    attributes.setWritesFail(true);
    EXPECT_FALSE(HXFileMetadata::setCreatorAndTypeCode(1, 2, path)) << "a refused write is reported";
}

// On the real file system, through the native layer.
TEST(HXFileMetadataTest, FlagsAndCodesOnDisk)
{
    const QString file = hxtest::tempPath(QStringLiteral("flags.bin"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    HXFileMetadata::setFlags((1u << 31) | (1u << 24) | (1u << 27), file);
    // Runs on a file that the line before has locked, and has to succeed all the same; setting the
    // lock must not shut out later writes of the codes.
    ASSERT_TRUE(HXFileMetadata::setCreatorAndTypeCode(0x3F3F3F3F, 0x41505044, file));
    HXFileMetadata metadata(file);
    metadata.readBasicData();
    metadata.readExtendedData();
    EXPECT_EQ(metadata.flags, HXFileMetadata::kInvisible | HXFileMetadata::kLocked | HXFileMetadata::kExtensionHidden);
    EXPECT_EQ(metadata.typeCode, 0x41505044u);
    EXPECT_EQ(metadata.creatorCode, 0x3F3F3F3Fu);
    // The word also asked for invisible, which is kept in the Finder flags; isHidden follows the
    // separate BSD flag and so stays false.
    EXPECT_FALSE(metadata.isHidden) << "locking does not hide";

    // A word of 0 clears the three flags set above, while the type code written in between stays.
    HXFileMetadata::setFlags(0, file);
    HXFileMetadata cleared(file);
    cleared.readExtendedData();
    EXPECT_EQ(cleared.flags, 0);
    EXPECT_EQ(cleared.typeCode, 0x41505044u);
}

TEST(HXFileMetadataTest, SymLinkTargetIsTheStoredText)
{
    const QString link = hxtest::tempPath(QStringLiteral("ünï link"));
    const QByteArray stored = QStringLiteral("../missing/ünï target").toUtf8();
    ASSERT_EQ(::symlink(stored.constData(), local(link).constData()), 0);
    HXFileMetadata metadata(link);
    EXPECT_FALSE(metadata.symLinkRead);
    // Reads the basic data by itself when that has not been done, so callers need no particular
    // order; basicRead is checked for this reason.
    metadata.readSymLinkTarget();
    EXPECT_TRUE(metadata.symLinkRead);
    EXPECT_TRUE(metadata.basicRead);
    EXPECT_TRUE(metadata.exists) << "a dangling link is described itself";
    // The target comes back as the text stored in the link, still relative and with its non-ASCII
    // letters, though nothing exists there.
    EXPECT_EQ(metadata.symLinkTarget, QString::fromUtf8(stored));
    metadata.readBasicData();
    metadata.readExtendedData();
    // Masked, so that only the link bit is judged and other flags of the real file system do not
    // matter.
    EXPECT_EQ(metadata.flags & HXFileMetadata::kSymLink, HXFileMetadata::kSymLink);

    const QString file = hxtest::tempPath(QStringLiteral("plain"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    HXFileMetadata plain(file);
    plain.readSymLinkTarget();
    EXPECT_TRUE(plain.symLinkTarget.isEmpty());
    EXPECT_TRUE(plain.resolveSymLinkTarget().isEmpty());
    // Works on a fresh object with no earlier read; a missing item gives an empty target, the same
    // answer as a plain file.
    EXPECT_TRUE(HXFileMetadata(hxtest::tempPath(QStringLiteral("none"))).resolveSymLinkTarget().isEmpty());
}

TEST(ResourceForkTest, CrcOfTheForkAgainstZlib)
{
    const QString file = hxtest::tempPath(QStringLiteral("forked"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("data fork");
    }
    // A file without a fork gives 0, and so does a missing file at the end of the test, so 0
    // cannot tell the two apart.
    EXPECT_EQ(HX::ResourceFork::crc(file), 0u) << "no fork";
    QByteArray forkBytes;
    // The cast keeps the low 8 bits of i * 7. As 7 is odd, the pattern runs through all 256 byte
    // values before it repeats.
    for (int i = 0; i < 100000; ++i)
        forkBytes.append(char(i * 7));
    {
        // The block ends before the checksum is taken, so the fork is closed and its bytes are
        // written out by then.
        HX::ResourceFork fork(file);
        ASSERT_TRUE(fork.open(QIODevice::WriteOnly));
        fork.write(forkBytes);
    }
    // zlib's own result, started from 0, over the bytes in memory: the expected value does not
    // pass through the code under test.
    const quint32 expected = quint32(::crc32(0, reinterpret_cast<const Bytef*>(forkBytes.constData()),
                                             uInt(forkBytes.size())));
    EXPECT_EQ(HX::ResourceFork::crc(file), expected);
    HXFileMetadata metadata(file);
    metadata.readBasicData();
    // Fork and data are counted apart: 100000 bytes in the fork, and 9 for the text "data fork".
    EXPECT_EQ(metadata.resourceForkSize, 100000u);
    EXPECT_EQ(metadata.dataSize, 9u);
    EXPECT_EQ(HX::ResourceFork::crc(hxtest::tempPath(QStringLiteral("none"))), 0u);
}

} // namespace
