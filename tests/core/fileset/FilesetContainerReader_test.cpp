// The fileset container reader against containers written field by field: the header check,
// the properties, the file list, and a table of damaged files with the report each gives.
#include "core/fileset/FilesetContainerReader.h"
#include "core/foundation/ServingSettings.h"

#include "support/FilesetContainerBytes.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>

#include <functional>
#include <unistd.h>

namespace {

using hxtest::ContainerBytes;
using hxtest::ContainerFile;
using Record = FilesetContainerReader::FileRecord;

// Returns the path so a reader can be built from it in one expression. The default name is the
// same for each call, so a second call in one test truncates and replaces the first container. A
// name with folders in it needs those folders to exist already. The open is checked with EXPECT
// because ASSERT macros cannot be used in a function that returns a value.
QString writeBytes(const QByteArray& bytes, const QString& name = QStringLiteral("container"))
{
    const QString path = hxtest::tempPath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Turns a throw into text that can be compared. Only std::runtime_error and its subclasses are
// caught; another exception type passes through to the test framework and fails the test there.
std::string errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    // A visible marker, so that a call that did not throw cannot be confused with an error whose
    // text is empty.
    return "<no exception>";
}

ContainerBytes sample()
{
    ContainerBytes c;
    c.revisionId = 345;
    c.version = 7;
    c.filesetId = 12;
    c.properties = hxtest::plistWithEntries("<key>name</key><string>Office</string>");
    ContainerFile a;
    a.fileId = 1001;
    a.name = QStringLiteral("Read/Me ✓.txt");
    // In decimal 4294967301; a size cut to 32 bits would come back as 5.
    a.dataSize = 0x1'0000'0005ull; // above 32 bits
    a.resourceSize = 300;
    a.securityDescriptor = QByteArray(44, '\x01');
    ContainerFile placeholder;
    placeholder.fileId = 1002;
    placeholder.name = QStringLiteral(".hxplaceholder");
    placeholder.itemFlags = 2;
    ContainerFile b;
    b.fileId = 1003;
    b.name = QStringLiteral("b");
    b.dataSize = 9;
    c.files = {a, placeholder, b};
    hxtest::ContainerFolder folder;
    folder.folderId = 200;
    folder.name = QStringLiteral("Folder");
    c.folders = {folder};
    return c;
}

TEST(FilesetContainerReaderTest, ListsFilesAndProperties)
{
    const ContainerBytes c = sample();
    const QString path = writeBytes(c.bytes());
    FilesetContainerReader reader(345, path);
    // Constructing the reader leaves the header at its defaults, so the accessor means nothing
    // until one of the two reading calls has run.
    EXPECT_EQ(reader.header().revisionId, 0xFFFFFFFFu) << "the default header before reading";
    EXPECT_EQ(reader.header().filesetId, 0xFFFFFFFFu);
    EXPECT_EQ(reader.header().fileCount, 0u);

    // Both reading calls go to the same reader, properties first: the second must find the records
    // wherever the first left off in the file.
    EXPECT_EQ(reader.extractProperties(), c.properties);
    const FilesetContainerReader::Contents contents = reader.processFilesetContainer();
    EXPECT_EQ(contents.revisionId, 345u);
    EXPECT_EQ(contents.version, 7u);
    EXPECT_EQ(contents.path, path);
    // Each triple is file id, data size, resource size, in container order. Id 1002 is missing
    // from between the two.
    const QList<Record> expected = {{1001, 0x1'0000'0005ull, 300}, {1003, 9, 0}};
    EXPECT_EQ(contents.files, expected) << "the placeholder is not listed";
    EXPECT_EQ(reader.header().filesetId, 12u);
    EXPECT_EQ(reader.header().folderCount, 1u);
}

TEST(FilesetContainerReaderTest, VersionIsNotCheckedButTheRevisionIs)
{
    ContainerBytes c = sample();
    c.version = 99;
    // The reader is told to expect 345 and gets it, so the changed version is passed through as 99
    // without complaint.
    EXPECT_EQ(FilesetContainerReader(345, writeBytes(c.bytes())).processFilesetContainer().version, 99u);
    // Asking for 346 when the file holds 345 fails in extractProperties as well, so neither entry
    // point hands out data from another revision.
    EXPECT_EQ(errorOf([&] { FilesetContainerReader(346, writeBytes(c.bytes())).extractProperties(); }),
              "Wrong Fileset Container RevisionID downloaded!\nexpected: 346 downloaded: 345");
}

TEST(FilesetContainerReaderTest, EmptyPropertiesAndNoFiles)
{
    ContainerBytes c;
    c.revisionId = 5;
    const QString path = writeBytes(c.bytes());
    FilesetContainerReader reader(5, path);
    EXPECT_TRUE(reader.extractProperties().isEmpty());
    EXPECT_TRUE(reader.processFilesetContainer().files.isEmpty());
}

TEST(FilesetContainerReaderTest, NamesAreCleaned)
{
    // Slashes are replaced one for one and not merged: the double slash becomes two colons, so the
    // length of the name is kept.
    EXPECT_EQ(removeIllegalCharsFromName(QStringLiteral("a/b//c")), QStringLiteral("a:b::c"));
    EXPECT_EQ(removeIllegalCharsFromName(QStringLiteral("plain")), QStringLiteral("plain"));
}

// Damaged files: each row names how the bytes were spoilt and the report that follows.
TEST(FilesetContainerReaderTest, CorruptionTable)
{
    const QByteArray good = sample().bytes();
    // The header takes 60 bytes and the properties follow it, so the first record starts at 60
    // plus their length. The record offsets in the table below are counted from here.
    const qsizetype firstRecord = 60 + sample().properties.size();
    // Returns a copy of the good bytes with one 32-bit word replaced, high byte first. For
    // withWord(24, 20) the bytes at 24 to 27 become 00 00 00 14. Working on a copy keeps the rows
    // independent of each other.
    const auto withWord = [&](qsizetype offset, quint32 value) {
        QByteArray b = good;
        for (int i = 0; i < 4; ++i)
            b[offset + i] = char(value >> (24 - 8 * i));
        return b;
    };
    // The number in this text is the revision handed to the reader, 345; the filesetId in the
    // sample is 12.
    const std::string damaged = "(Step 1) Damaged Fileset Container! The container will be deleted. (Fileset ID: 345, path: ";
    // Fewer than 60 bytes give the header size report; spoilt records or offsets give the damaged
    // report. The false properties length is the one row that still reads, because listing the
    // files does not depend on that word.
    const struct {
        const char* name;
        QByteArray bytes;
        std::string error; // prefix; empty: reads fine
    } rows[] = {
        {"empty file", QByteArray(), "Wrong Fileset Container, 60, header size read!\nexpected: 60 read: 0"},
        {"59 bytes", good.left(59), "Wrong Fileset Container, 60, header size read!\nexpected: 60 read: 59"},
        {"header only, records promised", good.left(60), damaged},
        {"cut inside the first record", good.left(firstRecord + 100), damaged},
        {"wrong magic", [&] { QByteArray b = good; b[firstRecord] = 'h'; return b; }(), damaged},
        {"more files than records", withWord(24, 20), damaged},
        {"first record offset past the end", withWord(32, 0x7FFFFFFF), damaged},
        {"first record offset inside the header", withWord(32, 8), damaged},
        {"name length past the end", withWord(firstRecord + 112, 0xFFFFFFF0), damaged},
        {"descriptor length past the end", withWord(firstRecord + 84, 0xFFFFFFF0), damaged},
        {"properties length past the end", withWord(44, 0xFFFFFFFF), ""},
        {"odd name length", withWord(firstRecord + 112, 27), damaged},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const QString path = writeBytes(r.bytes);
        const std::string error = errorOf([&] { FilesetContainerReader(345, path).processFilesetContainer(); });
        // Rows give only the start of the report, so the comparison is cut to that length; the
        // full text is printed if it fails.
        if (r.error.empty())
            EXPECT_EQ(error, "<no exception>");
        else
            EXPECT_EQ(error.substr(0, r.error.size()), r.error) << error;
        // The report speaks of deletion, but the reader does not delete or shorten the file
        // itself.
        EXPECT_EQ(QFile(path).size(), r.bytes.size()) << "the reader changes nothing";
    }
}

TEST(FilesetContainerReaderTest, LyingPropertiesLengthGivesWhatIsThere)
{
    ContainerBytes c;
    c.revisionId = 5;
    c.properties = "abc";
    QByteArray bytes = c.bytes();
    // Byte 44 is the high byte of the big-endian properties length, so the true length 3 turns
    // into 0x7F000003. The result must stop at the end of the file.
    bytes[44] = char(0x7F); // claims about 2 GiB
    const QByteArray got = FilesetContainerReader(5, writeBytes(bytes)).extractProperties();
    EXPECT_EQ(got, QByteArray("abc"));
}

TEST(FilesetContainerReaderTest, MissingFileIsReported)
{
    const QString path = hxtest::tempPath(QStringLiteral("none"));
    const std::string error = errorOf([&] { FilesetContainerReader(1, path).extractProperties(); });
    // rfind with position 0 can match only at the start, so this is a prefix test. The text
    // between the prefix and the path is left open.
    EXPECT_EQ(error.rfind("Cannot open fileset container for reading: ", 0), 0u) << error;
    EXPECT_NE(error.find("  (" + path.toStdString() + ")"), std::string::npos) << error;
}

TEST(FilesetContainerReaderTest, DefaultHeader)
{
    const HXFilesetContainerHeader header = createDefaultHeader();
    EXPECT_EQ(header.revisionId, 0xFFFFFFFFu);
    EXPECT_EQ(header.revisionVersion, 0xFFFFFFFFu);
    EXPECT_EQ(header.filesetId, 0xFFFFFFFFu);
    EXPECT_EQ(header.fileCount + header.folderCount + header.firstFileRecordOffset + header.propertiesLength
                  + header.flags,
              0u);
}

TEST(FilesetContainerReaderTest, ServingFolderListing)
{
    // The data folder is a global that the listing and the path lookup both read, which is why the
    // test clears it again at the end.
    gDataFolderPath = hxtest::tempPath(QStringLiteral("data"));
    const QString folder = gDataFolderPath + QStringLiteral("/FILESETS");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Only HX12F and HX7F fit: HX, ASCII digits, F, and nothing around them. 99999999999 does not
    // fit in 32 bits, and the digit in the last name is an Arabic-Indic three.
    for (const char* name : {"HX12F", "HX7F", "HX7Fx", "HX8", "XHX9F", "HX99999999999F", "HX٣F"})
        writeBytes("x", QStringLiteral("data/FILESETS/") + QString::fromUtf8(name));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/HX13F"))) << "a folder is not listed";
    // The relative target is resolved in the link's own folder, so HX14F leads to a real file and
    // counts as container 14.
    ASSERT_EQ(::symlink("HX12F", QFile::encodeName(folder + QStringLiteral("/HX14F")).constData()), 0);
    // Leading zeros parse to 12 as well, so two names compete for one key and the hash can keep
    // only one of them.
    writeBytes("x", QStringLiteral("data/FILESETS/HX0012F"));

    const QHash<quint32, QByteArray> all = getAllFilesetContainers();
    EXPECT_EQ(QSet<quint32>(all.keyBegin(), all.keyEnd()), (QSet<quint32>{7, 12, 14}));
    EXPECT_EQ(all.value(7), QFile::encodeName(folder + QStringLiteral("/HX7F")));
    EXPECT_TRUE(all.value(12).endsWith("/HX12F") || all.value(12).endsWith("/HX0012F")) << "one of the two";
    // The lookup builds the name from the number without leading zeros, whichever of the two files
    // the listing kept.
    EXPECT_EQ(getPathForFilesetContainer(12), folder + QStringLiteral("/HX12F"));

    gDataFolderPath = hxtest::tempPath(QStringLiteral("nothing"));
    EXPECT_TRUE(getAllFilesetContainers().isEmpty()) << "a missing folder gives nothing";
    gDataFolderPath.clear();
}

} // namespace
