// The items of a fileset revision: the flag predicates every file and folder shares and the two
// rules the constructors apply to what a container record says.
#include "QtClient/fileset/File.h"
#include "QtClient/fileset/Folder.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Each argument has its own distinct value, so two arguments swapped in the constructor show up as
// wrong fields. AFileKeepsWhatItsRecordSays repeats these values as literals, so a change here has
// to be made there too.
HX::File makeFile(quint32 folderID, const QString& name, quint32 flags = 0, quint32 osFlags = 0)
{
    return HX::File(7, 42, folderID, name, 0x54455854 /* TEXT */, 0x74747874 /* ttxt */, 1600000000, 1700000000,
                    1234, 56, 0xCAFEBABE, 0xDEADBEEF, osFlags, accessRecord{501, 20, 0100644, 9}, flags,
                    QByteArray("sd"));
}

// The low three bits are read as one number, not as separate flags: 0x05 contains bit 0, yet it
// does not count as download-if-missing, which needs exactly 1. Bits 0x10 and 0x20 are likewise
// read as a pair, so 0x30 gives neither overwrite rule. The groups are independent: 0x29 is 0x20 +
// 0x08 + 0x01, which means never overwrite, executable and download if missing.
TEST(FilesetItems, FlagPredicates)
{
    const struct {
        quint32 flags;
        bool selfHealing, downloadIfMissing, leftBehind, executable, ifOlder, never;
    } rows[] = {
        {0x00, true, false, false, false, false, false},
        {0x01, false, true, false, false, false, false},
        {0x02, false, false, true, false, false, false},
        {0x05, false, false, false, false, false, false}, // verification setting 5: none of the three
        {0x07, false, false, false, false, false, false},
        {0x08, true, false, false, true, false, false},
        {0x12, false, false, true, false, true, false},
        {0x20, true, false, false, false, false, true},
        {0x29, false, true, false, true, false, true},
        {0x30, true, false, false, false, false, false}, // overwrite setting 0x30 is neither
        {0xF0, true, false, false, false, false, false},
        {0xFFFFFF00, true, false, false, false, false, false}, // bits above 7 carry no meaning
    };
    for (const auto& row : rows) {
        // A failure prints the flags in decimal, so the row 0x29 shows up as 41.
        SCOPED_TRACE(row.flags);
        const HX::File file = makeFile(200, QStringLiteral("f"), row.flags);
        const HX::Folder folder(200, 99, QStringLiteral("d"), 0, 0, 0, accessRecord{}, row.flags, QByteArray(), false);
        // The casts are needed because a braced list in a range-for must hold a single type. Going
        // through the base class also shows that both item types share these predicates, while
        // isExecutable is asked of the file alone.
        for (const HX::FileSystemObject* item : {static_cast<const HX::FileSystemObject*>(&file),
                                                 static_cast<const HX::FileSystemObject*>(&folder)}) {
            EXPECT_EQ(item->flags, row.flags);
            EXPECT_EQ(item->isSelfHealing(), row.selfHealing);
            EXPECT_EQ(item->isNotSelfHealingNonDeletable(), row.downloadIfMissing);
            EXPECT_EQ(item->isNonSelfHealingAndDeletable(), row.leftBehind);
            EXPECT_EQ(item->onlyOverwriteIfOlder(), row.ifOlder);
            EXPECT_EQ(item->neverOverwrite(), row.never);
        }
        EXPECT_EQ(file.isExecutable(), row.executable);
    }
}

// The rows 99 and 100 sit on either side of the limit: 7 is stored as 99, and 100 is the first ID
// kept as given.
TEST(FilesetItems, FileFolderIdsBelow100AreTheRoot)
{
    const struct {
        quint32 given;
        quint32 stored;
    } rows[] = {{0, 99}, {7, 99}, {99, 99}, {100, 100}, {5000, 5000}};
    for (const auto& row : rows)
        EXPECT_EQ(makeFile(row.given, QStringLiteral("f")).folderID, row.stored) << row.given;
    // Folders keep their IDs as given.
    const HX::Folder folder(7, 3, QStringLiteral("d"), 0, 0, 0, accessRecord{}, 0, QByteArray(), true);
    // Both IDs are below 100 and would have become 99 under the file rule, so this fails if that
    // rule is ever moved into shared code.
    EXPECT_EQ(folder.folderID, 7u);
    EXPECT_EQ(folder.parentFolderID, 3u);
}

// "a/b/c" is stored as "a:b/c", with the second slash left in place. A colon that is already there
// stays, and an empty name gives an empty name. The rule holds for files and folders alike, so
// each row is run through both constructors.
TEST(FilesetItems, OnlyTheFirstSlashOfANameBecomesAColon)
{
    const struct {
        const char* given;
        const char* stored;
    } rows[] = {{"a/b/c", "a:b/c"}, {"plain", "plain"}, {"/lead", ":lead"}, {"", ""}, {"a:b", "a:b"}};
    for (const auto& row : rows) {
        EXPECT_EQ(makeFile(200, QString::fromUtf8(row.given)).name, QString::fromUtf8(row.stored)) << row.given;
        const HX::Folder folder(200, 99, QString::fromUtf8(row.given), 0, 0, 0, accessRecord{}, 0, QByteArray(), false);
        EXPECT_EQ(folder.name, QString::fromUtf8(row.stored)) << row.given;
    }
}

TEST(FilesetItems, SymbolicLinkBitOfTheOSFlags)
{
    // The test is for the single bit 0x20000000, not for equality: 0xFF000000 contains it among
    // others and still counts as a link, while 0x01000000 and 0x08000000 do not contain it.
    EXPECT_TRUE(makeFile(200, QStringLiteral("l"), 0, 0x20000000).isSymLink());
    EXPECT_TRUE(makeFile(200, QStringLiteral("l"), 0, 0xFF000000).isSymLink());
    EXPECT_FALSE(makeFile(200, QStringLiteral("l"), 0, 0x01000000).isSymLink()) << "locked only";
    EXPECT_FALSE(makeFile(200, QStringLiteral("l"), 0, 0x08000000).isSymLink()) << "extension hidden only";
    EXPECT_FALSE(makeFile(200, QStringLiteral("l")).isSymLink());
}

TEST(FilesetItems, AFileKeepsWhatItsRecordSays)
{
    const HX::File file = makeFile(300, QStringLiteral("notes.txt"), 0x01, 0x01000000);
    EXPECT_EQ(file.revisionID, 7u);
    EXPECT_EQ(file.fileID, 42u);
    EXPECT_EQ(file.typeCode, 0x54455854u);
    EXPECT_EQ(file.creatorCode, 0x74747874u);
    EXPECT_EQ(file.creationDate, 1600000000);
    EXPECT_EQ(file.modificationDate, 1700000000);
    EXPECT_EQ(file.dataForkSize, 1234);
    EXPECT_EQ(file.resourceForkSize, 56);
    EXPECT_EQ(file.dataForkCRC, 0xCAFEBABEu);
    EXPECT_EQ(file.resourceForkCRC, 0xDEADBEEFu);
    EXPECT_EQ(file.osFlags, 0x01000000u);
    // The extra parentheses keep the commas inside the braces from being taken as separators
    // between macro arguments.
    EXPECT_EQ(file.access, (accessRecord{501, 20, 0100644, 9}));
    EXPECT_EQ(file.securityDescriptor, QByteArray("sd"));
    // These three are not constructor arguments, so the checks pin the values a new file starts
    // with; win64Ready is the one that starts out true.
    EXPECT_TRUE(file.targetPath.isEmpty());
    EXPECT_FALSE(file.recentSuccess);
    EXPECT_TRUE(file.win64Ready);

    const HX::Folder folder(300, 200, QStringLiteral("Docs"), 5, 6, 0x08000000, accessRecord{0, 80, 040755, 0}, 2,
                            QByteArray("acl"), true);
    EXPECT_EQ(folder.creationDate, 5);
    EXPECT_EQ(folder.modificationDate, 6);
    EXPECT_EQ(folder.osFlags, 0x08000000u);
    EXPECT_EQ(folder.access.mode, 040755u);
    EXPECT_EQ(folder.securityDescriptor, QByteArray("acl"));
    // The placeholder mark comes from the last constructor argument, whereas created is not passed
    // in and starts out false.
    EXPECT_TRUE(folder.placeholder);
    EXPECT_FALSE(folder.created);
    EXPECT_TRUE(folder.targetPath.isEmpty());
}

} // namespace
