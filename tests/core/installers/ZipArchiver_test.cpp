/*
 * Packs archives in memory and checks them in two ways: by reading the bytes entry by entry with
 * libarchive, and by unpacking them into a temporary folder. The first way shows what is stored,
 * such as names, order, modes and times, and the second what reaches the disk. Missing and damaged
 * archives must fail with an error text.
 */
#include "core/installers/ZipArchiver.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <gtest/gtest.h>

namespace {

struct Listed {
    QString path;
    bool regular = false;
    // Permission bits only; the file type is held apart in regular.
    int perm = 0;
    qint64 mtime = 0;
    qint64 mtimeNanoseconds = 0;
    QByteArray data;
};

// What libarchive's own zip reader finds in the bytes, in order.
QList<Listed> listZip(const QByteArray& bytes, bool* ok)
{
    QList<Listed> listed;
    struct archive* reader = archive_read_new();
    // Only the zip format is enabled, so bytes in another format end with ok set to false instead
    // of being listed.
    archive_read_support_format_zip(reader);
    *ok = archive_read_open_memory(reader, bytes.constData(), size_t(bytes.size())) == ARCHIVE_OK;
    struct archive_entry* entry = nullptr;
    int r = ARCHIVE_OK;
    while (*ok && (r = archive_read_next_header(reader, &entry)) == ARCHIVE_OK) {
        Listed item;
        // The entry belongs to the reader and is reused for the next header, so everything needed
        // is copied out inside the loop.
        item.path = QString::fromUtf8(archive_entry_pathname(entry));
        item.regular = archive_entry_filetype(entry) == AE_IFREG;
        item.perm = int(archive_entry_perm(entry));
        item.mtime = archive_entry_mtime(entry);
        item.mtimeNanoseconds = archive_entry_mtime_nsec(entry);
        char buffer[4096];
        la_ssize_t n;
        // Each call fills at most one buffer: the 70000-byte entry takes 17 full ones and a last
        // one of 368 bytes.
        while ((n = archive_read_data(reader, buffer, sizeof buffer)) > 0)
            item.data.append(buffer, n);
        listed.append(item);
    }
    // The loop also ends on a damaged header. Only ARCHIVE_EOF means that the whole archive was
    // read.
    if (*ok && r != ARCHIVE_EOF)
        *ok = false;
    archive_read_free(reader);
    return listed;
}

TEST(ZipArchiverTest, PackedEntriesAreRegularFilesWithTheirTimesInListOrder)
{
    // The extra 750 milliseconds test the rounding: the stored time must be cut to 1700000000, not
    // rounded up to the next second.
    const QDateTime first = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC).addMSecs(750);
    const QDateTime second = QDateTime::fromSecsSinceEpoch(1600000002, Qt::UTC);
    // The names are out of alphabetical order, so sorting would show. The entries also cover data
    // larger than one read buffer, a name outside ASCII and a file without content.
    const QList<ZipArchiver::Entry> entries{
        {QStringLiteral("z/last-name-first.txt"), "first", first},
        {QStringLiteral("a.bin"), QByteArray(70000, '\x01'), second},
        {QStringLiteral("caf\u00e9.txt"), QByteArray(), second},
    };
    QByteArray zip;
    QString error;
    ASSERT_TRUE(ZipArchiver::packZip(entries, &zip, &error)) << error.toStdString();
    bool ok = false;
    const QList<Listed> listed = listZip(zip, &ok);
    ASSERT_TRUE(ok);
    // Stops on a wrong count, because at(i) below needs all three entries.
    ASSERT_EQ(listed.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(listed.at(i).path, entries.at(i).path);
        EXPECT_TRUE(listed.at(i).regular);
        EXPECT_EQ(listed.at(i).perm, 0644);
        EXPECT_EQ(listed.at(i).mtime, entries.at(i).modified.toSecsSinceEpoch());
        EXPECT_EQ(listed.at(i).data, entries.at(i).data);
    }
    EXPECT_EQ(listed.at(0).mtimeNanoseconds, 0);
}

TEST(ZipArchiverTest, RoundTripThroughDisk)
{
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1500000000, Qt::UTC);
    QByteArray zip;
    QString error;
    ASSERT_TRUE(ZipArchiver::packZip({{QStringLiteral("dir/sub/file.txt"), "contents", when}, {QStringLiteral("top"), "t", when}},
                                     &zip, &error));
    const QString zipPath = hxtest::writeTempFile(QStringLiteral("r.zip"), zip);
    const QString destination = hxtest::tempPath(QStringLiteral("out"));
    ASSERT_TRUE(ZipArchiver::unpackZip(zipPath, destination, false, &error)) << error.toStdString();
    // The archive was packed from files alone, so unpacking has to create dir and dir/sub itself.
    EXPECT_EQ(hxtest::fileContents(destination + QStringLiteral("/dir/sub/file.txt")), "contents");
    EXPECT_EQ(hxtest::fileMode(destination + QStringLiteral("/dir/sub/file.txt")), 0644u);
    EXPECT_EQ(QFileInfo(destination + QStringLiteral("/top")).lastModified().toSecsSinceEpoch(), when.toSecsSinceEpoch());
}

TEST(ZipArchiverTest, EmptyArchive)
{
    // Old bytes in the output show that packZip replaces the content and does not append to it.
    QByteArray zip = "stale";
    QString error;
    ASSERT_TRUE(ZipArchiver::packZip({}, &zip, &error));
    bool ok = false;
    // An archive without entries is still valid: the list is empty, but ok must be true, which
    // tells it apart from unreadable bytes.
    EXPECT_TRUE(listZip(zip, &ok).isEmpty());
    EXPECT_TRUE(ok);
    const QString destination = hxtest::tempPath(QStringLiteral("empty-out"));
    ASSERT_TRUE(QDir().mkpath(destination));
    EXPECT_TRUE(ZipArchiver::unpackZip(hxtest::writeTempFile(QStringLiteral("e.zip"), zip), destination, false, &error));
    EXPECT_TRUE(QDir(destination).isEmpty());
}

TEST(ZipArchiverTest, UnreadableArchivesFail)
{
    QString error;
    EXPECT_FALSE(ZipArchiver::unpackZip(hxtest::tempPath(QStringLiteral("missing.zip")), hxtest::tempPath(QStringLiteral("o")),
                                        false, &error));
    EXPECT_FALSE(error.isEmpty());

    // Cleared so that the text from the missing file cannot satisfy the check for the second
    // archive, which exists but holds no zip data.
    error.clear();
    const QString garbage = hxtest::writeTempFile(QStringLiteral("g.zip"), QByteArray(300, 'x'));
    EXPECT_FALSE(ZipArchiver::unpackZip(garbage, hxtest::tempPath(QStringLiteral("o")), false, &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
