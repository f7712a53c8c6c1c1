// A revision reading its container file into files and folders: what each record becomes, the
// placeholder marks, the damaged and foreign files that are deleted so they are fetched again,
// and the fetch of a missing container.
#include "support/DataRoot.h"
#include "support/FilesetContainerBytes.h"
#include "support/LogFile.h"
#include "support/QtPrinters.h"
#include "support/TestRoot.h"

#include "QtClient/fileset/FilesetContainer.h"
#include "QtClient/settings/PathTool.h"
#include "QtClient/status/StatusServer.h"

#include "core/foundation/FilesetStatusValue.h"
#include "core/foundation/ProcessFlags.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using HX::FilesetContainer;
using hxtest::ContainerBytes;
using hxtest::ContainerFile;
using hxtest::ContainerFolder;

constexpr uint kRevision = 345;
constexpr uint kVersion = 7;

class FilesetContainerFileTest : public ::testing::Test {
protected:
    void TearDown() override { FilesetContainer::setContainerFetcher({}); }

    QString path() const { return HX::PathTool::getFilesetContainerPathFor(kRevision, kVersion); }
    void write(const QByteArray& bytes) const
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    FilesetContainer revision() const
    {
        return FilesetContainer(nullptr, kRevision, kVersion, 12, QStringLiteral("Old name"), QStringLiteral("1.0"),
                                kFSIdle, 0);
    }
    static ContainerBytes sample()
    {
        ContainerBytes c;
        c.revisionId = kRevision;
        c.version = kVersion;
        c.filesetId = 12;
        c.properties = hxtest::plistWithEntries("<key>name</key><string>Office</string>"
                                                "<key>isPatchInstaller</key><true/>");
        ContainerFile a;
        a.fileId = 1001;
        a.folderId = 200;
        a.name = QStringLiteral("Read/Me");
        a.dataSize = 0x1'0000'0001ull;
        a.resourceSize = 12;
        a.typeCode = 0x54455854;
        a.creatorCode = 0x74747874;
        a.creationDate = 1500000000;
        a.modificationDate = 1600000000;
        a.dataCrc = 0xDEADBEEF;
        a.resourceCrc = 0x01020304;
        a.uid = 501;
        a.gid = 20;
        a.mode = 0100755;
        a.osFlags = 0x80000000;
        a.itemFlags = 0x18;
        a.securityDescriptor = QByteArray("\x01\x02\x03\x04", 4);
        a.extraBytes = 10; // a longer record: the next is found by its length
        ContainerFile duplicate;
        duplicate.fileId = 1001;
        duplicate.name = QStringLiteral("second of that ID");
        c.files = {a, duplicate};
        ContainerFolder folder;
        folder.folderId = 200;
        folder.parentId = 99;
        folder.name = QStringLiteral("Apps/Tools");
        folder.osFlags = 0x40000000;
        folder.itemFlags = 0x2;
        folder.securityDescriptor = "sd";
        folder.extraBytes = 3;
        ContainerFolder inner;
        inner.folderId = 201;
        inner.parentId = 200;
        inner.name = QStringLiteral("Inner");
        c.folders = {folder, inner};
        return c;
    }

    hxtest::DataRoot m_dataRoot;
};

TEST_F(FilesetContainerFileTest, RecordsBecomeFilesAndFolders)
{
    write(sample().bytes());
    HX::StatusServer::instance()->setStatusText(QStringLiteral("before"));
    FilesetContainer r = revision();
    ASSERT_EQ(r.processFilesetContainer(), 0);
    EXPECT_TRUE(r.containerProcessed);
    EXPECT_EQ(r.name, QStringLiteral("Office"));
    EXPECT_TRUE(r.patchInstaller);
    EXPECT_EQ(HX::StatusServer::instance()->getCurrentStatusText(), QStringLiteral("before")) << "restored";

    ASSERT_EQ(r.files.size(), 1u);
    const HX::File& f = *r.files.at(1001);
    EXPECT_EQ(f.name, QStringLiteral("Read:Me")) << "the first record of an ID stays";
    EXPECT_EQ(f.folderID, 200u);
    EXPECT_EQ(f.dataForkSize, 0x1'0000'0001ll);
    EXPECT_EQ(f.resourceForkSize, 12);
    EXPECT_EQ(f.typeCode, 0x54455854u);
    EXPECT_EQ(f.creatorCode, 0x74747874u);
    EXPECT_EQ(f.creationDate, 1500000000);
    EXPECT_EQ(f.modificationDate, 1600000000);
    EXPECT_EQ(f.dataForkCRC, 0xDEADBEEFu);
    EXPECT_EQ(f.resourceForkCRC, 0x01020304u);
    EXPECT_EQ(f.osFlags, 0x80000000u);
    EXPECT_EQ(f.securityDescriptor, QByteArray("\x01\x02\x03\x04", 4));

    ASSERT_EQ(r.folders.size(), 2u);
    const HX::Folder& folder = *r.folders.at(200);
    EXPECT_EQ(folder.name, QStringLiteral("Apps:Tools"));
    EXPECT_EQ(folder.parentFolderID, 99u);
    EXPECT_EQ(folder.osFlags, 0x40000000u);
    EXPECT_EQ(folder.securityDescriptor, QByteArray("sd"));
    EXPECT_FALSE(folder.placeholder);
    EXPECT_EQ(r.folders.at(201)->parentFolderID, 200u);
    EXPECT_FALSE(r.folders.at(201)->targetPath.isEmpty()) << "target paths are built";
    EXPECT_FALSE(f.targetPath.isEmpty());
}

TEST_F(FilesetContainerFileTest, EmptyContainerEmptiesTheName)
{
    ContainerBytes c;
    c.revisionId = kRevision;
    c.version = kVersion;
    write(c.bytes());
    FilesetContainer r = revision();
    EXPECT_EQ(r.processFilesetContainer(), 0);
    EXPECT_TRUE(r.name.isEmpty());
    EXPECT_TRUE(r.files.empty());
}

TEST_F(FilesetContainerFileTest, ATruncatedPropertiesListIsNotUsed)
{
    ContainerBytes c;
    c.revisionId = kRevision;
    c.version = kVersion;
    c.properties = hxtest::plistWithEntries("<key>name</key><string>Cut</string>");
    QByteArray bytes = c.bytes();
    bytes.chop(5);
    write(bytes);
    FilesetContainer r = revision();
    EXPECT_EQ(r.processFilesetContainer(), 0);
    EXPECT_TRUE(r.properties().isEmpty());
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    file.seek(60);
    EXPECT_FALSE(r.processFilesetProperties(file, c.properties.size()));
    file.seek(60);
    EXPECT_TRUE(r.processFilesetProperties(file, 10));
}

// Each spoilt file is refused with -1 and deleted, so that it is fetched again; one that
// cannot be opened is left alone.
TEST_F(FilesetContainerFileTest, CorruptionTable)
{
    const QByteArray good = sample().bytes();
    const qsizetype firstRecord = 60 + sample().properties.size();
    const qsizetype firstFolder = firstRecord + 116 + 14 + 4 + 10 + 116 + 34;
    const auto withWord = [&](qsizetype offset, quint32 value) {
        QByteArray b = good;
        for (int i = 0; i < 4; ++i)
            b[offset + i] = char(value >> (24 - 8 * i));
        return b;
    };
    const struct {
        const char* name;
        QByteArray bytes;
        const char* logged;
    } rows[] = {
        {"short header", good.left(59), "header size read!"},
        {"other revision", withWord(12, kRevision + 1), "Wrong Fileset Container RevisionID downloaded!"},
        {"other version", withWord(16, kVersion + 1), "Wrong Fileset Container version downloaded"},
        {"file record cut", good.left(firstRecord + 50), "(Step 1) Damaged Fileset Container!  The container will be deleted."},
        {"file magic", withWord(firstRecord, 0x48586673 ^ 1), "(Step 1) Damaged"},
        {"record length below the fixed part", withWord(firstRecord + 4, 0), "(Step 1) Damaged"},
        {"more files than records", withWord(24, 50), "(Step"},
        {"folder magic", withWord(firstFolder, 0), "(Step 2) Damaged Fileset Container!"},
        {"folder cut", good.left(good.size() - 30), "(Step 2) Damaged"},
    };
    ASSERT_EQ(good.mid(firstFolder, 4), QByteArray("HXfs")) << "the fixture's offsets";
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        write(r.bytes);
        hxtest::LogFile log;
        FilesetContainer revisionUnderTest = revision();
        EXPECT_EQ(revisionUnderTest.processFilesetContainer(), -1);
        EXPECT_FALSE(revisionUnderTest.containerProcessed);
        EXPECT_FALSE(QFile::exists(path())) << "deleted for a new download";
        EXPECT_TRUE(revisionUnderTest.files.empty());
        EXPECT_TRUE(revisionUnderTest.folders.empty());
        EXPECT_FALSE(log.containing(QString::fromUtf8(r.logged)).isEmpty()) << log.messages().join('\n').toStdString();
    }

    FilesetContainer missing = revision();
    EXPECT_EQ(missing.processFilesetContainer(), -1);
}

TEST_F(FilesetContainerFileTest, PlaceholderMarksItsFolderAndAncestors)
{
    for (const quint32 itemFlags : {2u, 0u}) {
        SCOPED_TRACE(itemFlags);
        ContainerBytes c;
        c.revisionId = kRevision;
        c.version = kVersion;
        ContainerFile placeholder;
        placeholder.fileId = 5;
        placeholder.folderId = 302;
        placeholder.name = QStringLiteral(".hxplaceholder");
        placeholder.itemFlags = itemFlags;
        c.files = {placeholder};
        ContainerFolder top, middle, leaf, sibling;
        top.folderId = 300;
        middle.folderId = 301;
        middle.parentId = 300;
        leaf.folderId = 302;
        leaf.parentId = 301;
        sibling.folderId = 303;
        sibling.parentId = 300;
        top.name = QStringLiteral("top");
        middle.name = QStringLiteral("middle");
        leaf.name = QStringLiteral("leaf");
        sibling.name = QStringLiteral("sibling");
        c.folders = {top, middle, leaf, sibling};
        write(c.bytes());
        FilesetContainer r = revision();
        ASSERT_EQ(r.processFilesetContainer(), 0);
        EXPECT_TRUE(r.files.empty()) << "a placeholder is no file";
        const bool marked = itemFlags != 0;
        EXPECT_EQ(r.folders.at(302)->placeholder, marked);
        EXPECT_EQ(r.folders.at(301)->placeholder, marked);
        EXPECT_EQ(r.folders.at(300)->placeholder, marked);
        EXPECT_FALSE(r.folders.at(303)->placeholder);
        QFile::remove(path());
    }
}

TEST_F(FilesetContainerFileTest, PlaceholderPropagationEndsInACycle)
{
    ContainerBytes c;
    c.revisionId = kRevision;
    c.version = kVersion;
    ContainerFile placeholder;
    placeholder.fileId = 5;
    placeholder.folderId = 402;
    placeholder.name = QStringLiteral(".hxplaceholder");
    placeholder.itemFlags = 1;
    c.files = {placeholder};
    ContainerFolder a, b, below;
    a.folderId = 400;
    a.parentId = 401;
    a.name = QStringLiteral("a");
    b.folderId = 401;
    b.parentId = 400;
    b.name = QStringLiteral("b");
    below.folderId = 402;
    below.parentId = 401;
    below.name = QStringLiteral("below");
    c.folders = {a, b, below};
    write(c.bytes());
    FilesetContainer r = revision();
    ASSERT_EQ(r.processFilesetContainer(), 0) << "returns";
    EXPECT_TRUE(r.folders.at(400)->placeholder);
    EXPECT_TRUE(r.folders.at(401)->placeholder);
}

TEST_F(FilesetContainerFileTest, MissingContainerIsFetchedThroughATemporaryFile)
{
    FilesetContainer r = revision();
    hxtest::LogFile log;
    EXPECT_EQ(r.ensurePresentFilesetContainer(), 13) << "nothing to fetch from";
    EXPECT_FALSE(QFile::exists(path() + QStringLiteral(".tmp")));

    QStringList calls;
    FilesetContainer::setContainerFetcher([&](uint id, uint version, char fork, const QString& target) {
        calls << QStringLiteral("%1 %2 %3 %4").arg(id).arg(version).arg(QLatin1Char(fork)).arg(target);
        return 130;
    });
    EXPECT_EQ(r.downloadFilesetContainer(), 13);
    EXPECT_EQ(calls, QStringList{QStringLiteral("345 7 F %1.tmp").arg(path())});
    // The download's result by number and name.
    const QStringList failures = log.containing(QStringLiteral("Unable to download fs container for "));
    ASSERT_EQ(failures.size(), 2);
    EXPECT_TRUE(failures[0].endsWith(QStringLiteral("(version 7).  Error code: 13 (cannotLoadData)"))) << failures[0].toStdString();
    EXPECT_TRUE(failures[1].endsWith(QStringLiteral("(version 7).  Error code: 130 (commsError)"))) << failures[1].toStdString();
    EXPECT_FALSE(QFile::exists(path() + QStringLiteral(".tmp"))) << "a failed download leaves nothing";
    EXPECT_FALSE(QFile::exists(path()));

    const QByteArray bytes = sample().bytes();
    FilesetContainer::setContainerFetcher([&](uint, uint, char, const QString& target) {
        QFile file(target);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
        file.write(bytes);
        return 0;
    });
    EXPECT_EQ(r.ensurePresentFilesetContainer(), 0);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_FALSE(QFile::exists(path() + QStringLiteral(".tmp")));
    EXPECT_EQ(r.processFilesetContainer(), 0);
    EXPECT_EQ(r.ensurePresentFilesetContainer(), 0) << "present: nothing fetched";
}

// A fetch that reports success without a file in place is no success: the caller must try
// again rather than parse a container that is not there.
TEST_F(FilesetContainerFileTest, AFailedMoveIntoPlaceIsNotSuccess)
{
    FilesetContainer::setContainerFetcher([](uint, uint, char, const QString& target) {
        QFile::remove(target);
        return 0;
    });
    FilesetContainer r = revision();
    EXPECT_EQ(r.downloadFilesetContainer(), 13);
    EXPECT_FALSE(QFile::exists(path()));
}

// A stale temporary file of an earlier, interrupted download is replaced, not appended to.
TEST_F(FilesetContainerFileTest, AStaleTemporaryFileIsTruncated)
{
    {
        QFile stale(path() + QStringLiteral(".tmp"));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("left over from a crash");
    }
    const QByteArray bytes = sample().bytes();
    FilesetContainer::setContainerFetcher([&](uint, uint, char, const QString& target) {
        QFile file(target);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
        file.write(bytes);
        return 0;
    });
    FilesetContainer r = revision();
    ASSERT_EQ(r.downloadFilesetContainer(), 0);
    EXPECT_EQ(r.processFilesetContainer(), 0);
    EXPECT_EQ(r.name, QStringLiteral("Office"));
}

} // namespace

// A stop that cuts the container's download short is no download error: the caller hears
// "about to close" (which stores no status and runs the action again), nothing is said as a
// failure, and the missing container is not taken for a damaged one.
TEST_F(FilesetContainerFileTest, ADownloadCutShortByTheStopIsNoFailure)
{
    hxtest::LogFile log;
    struct Unstop {
        ~Unstop() { clearShutdownRequestedForTest(); }
    } unstop;
    FilesetContainer::setContainerFetcher([](uint, uint, char, const QString& target) {
        QFile(target).open(QIODevice::WriteOnly | QIODevice::Append);
        setShutdownRequested(); // the stop's signal comes mid-transfer
        return -6;
    });
    FilesetContainer r = revision();
    EXPECT_EQ(r.downloadFilesetContainer(), kFSClientAboutToClose);
    EXPECT_FALSE(QFile::exists(path() + QStringLiteral(".tmp")));
    EXPECT_NE(r.processFilesetContainer(), 0);
    EXPECT_EQ(log.containing(QStringLiteral("FATAL")), QStringList());
    EXPECT_EQ(log.containing(QStringLiteral("cut short by the stop")).size(), 1);
}
