/*
 * Checks the CRC-32 and MD5 routines against a known check value, independent tools and each
 * other, then the small side files that store a CRC per file ID and fork letter. The running CRC
 * can be continued over split data, files and devices, and several tests rely on that to compare
 * one pass with several. Failures to read come back as 0 and failures to write as -1, so 0 alone
 * does not tell a missing file from an empty one.
 */
#include "support/ChecksumPeers.h"
#include "support/TestFiles.h"
#include "support/Unprivileged.h"

#include "core/foundation/CRC32.h"
#include "core/foundation/DataFilePaths.h"
#include "core/http/FileHashVerifier.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The same size and seed give the same bytes on each run, so a failure can be repeated.
QByteArray randomBytes(qsizetype n, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray out(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        out[i] = char(gen.generate() & 0xFF);
    return out;
}

// A file that cannot be opened reads as empty, so compare the result with non-empty bytes.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A device whose reads fail after `goodBytes`.
class FailingDevice : public QIODevice {
public:
    explicit FailingDevice(qint64 goodBytes) : m_good(goodBytes) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    // Never reporting the end makes a loop that tests atEnd() go on to the read that fails.
    bool atEnd() const override { return false; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // -1 means an error, where 0 would only mean that no data is available now.
        if (m_good <= 0)
            return -1;
        // The last good read may be short, so exactly the promised number of bytes is delivered
        // before the failure.
        const qint64 n = qMin(maxSize, m_good);
        memset(data, 'z', size_t(n));
        m_good -= n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 m_good;
};

} // namespace

TEST(CRC32, CheckValueAndSplitAccumulation)
{
    HX::CRC32 whole;
    EXPECT_EQ(whole.crc, 0u);
    // This is the published CRC-32 check value for the digits 1 to 9.
    EXPECT_EQ(whole.accumulateDataToCRC32(QByteArray("123456789")), 0xCBF43926u);
    HX::CRC32 split;
    split.accumulateDataToCRC32(QByteArray("1234"));
    // The field holds a finished CRC after each call and still serves as the start of the next, so
    // 4 + 5 bytes equal 9 at once.
    EXPECT_EQ(split.accumulateDataToCRC32(QByteArray("56789")), 0xCBF43926u);
    HX::CRC32 raw;
    raw.accumulateDataToCRC32(reinterpret_cast<const unsigned char*>("123456789"), 9);
    EXPECT_EQ(raw.crc, 0xCBF43926u);
    // A null pointer is ignored even with a length of 5, and the running value stays as it was.
    raw.accumulateDataToCRC32(nullptr, 5);
    raw.accumulateDataToCRC32(QByteArray());
    EXPECT_EQ(raw.crc, 0xCBF43926u);
}

TEST(CRC32, FilesMatchPythonAcrossBufferBoundaries)
{
    // The sizes sit one below, at and one above 51200, then at three blocks plus 17 bytes
    // (153617), so both full and partial last reads occur.
    for (qsizetype size : {0, 1, 9, 51199, 51200, 51201, 3 * 51200 + 17, 1 << 20}) {
        SCOPED_TRACE(size);
        const QString path = hxtest::writeTempFile(QStringLiteral("f%1").arg(size), randomBytes(size, quint32(size)));
        const hxtest::PeerChecksums peer = hxtest::pythonChecksums(path);
        EXPECT_EQ(getCRC32FromFileAtPath(path), peer.crc);
        EXPECT_EQ(FileHashVerifier::calculateMd5(path), peer.md5);
        EXPECT_EQ(FileHashVerifier::calculateMd5(path), hxtest::md5sumOf(path));
    }
    EXPECT_EQ(getCRC32FromFileAtPath(hxtest::tempPath("missing")), 0u);
    EXPECT_EQ(getCRC32FromFileAtPath(hxtest::writeTempFile("empty", {})), 0u);
}

TEST(CRC32, DeviceReadsFromItsPositionAndStopsAtMaxBytes)
{
    const QByteArray data = randomBytes(200000, 7);
    const QString path = hxtest::writeTempFile("data", data);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(file.seek(1000));
    HX::CRC32 crc;
    getCRCFromDevice(&file, crc, 120000);
    HX::CRC32 expected;
    expected.accumulateDataToCRC32(data.mid(1000, 120000));
    EXPECT_EQ(crc.crc, expected.crc);
    // Starting at 1000 and reading 120000 bytes must end at 121000; reading ahead past the limit
    // would break the continuation below.
    EXPECT_EQ(file.pos(), 121000);
    // Continuing the same running value over the rest gives the CRC from offset 1000.
    getCRCFromDevice(&file, crc, 1 << 30);
    EXPECT_EQ(getCRCFromDevice(&file), 0u) << "nothing left to read";
    HX::CRC32 tail;
    tail.accumulateDataToCRC32(data.mid(1000));
    EXPECT_EQ(crc.crc, tail.crc);

    QBuffer buffer;
    buffer.setData(QByteArray("123456789"));
    buffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(getCRCFromDevice(&buffer), 0xCBF43926u);
}

TEST(CRC32, FailedReadResetsTheRunningValue)
{
    FailingDevice device(120000);
    HX::CRC32 crc;
    // A non-zero start makes the final 0 meaningful: it can only come from the reset.
    crc.accumulateDataToCRC32(QByteArray("seed"));
    // The limit of 1048576 lies well beyond the 120000 good bytes, so the failure is reached after
    // some data has been accumulated.
    getCRCFromDevice(&device, crc, 1 << 20);
    EXPECT_EQ(crc.crc, 0u);
}

TEST(CRCSideFile, FormatIsFourBigEndianBytesWithMode0660)
{
    const QString base = hxtest::tempPath("store");
    const QString path = HX::getCRCFilePath(1234, 'D', base);
    // The test creates the folder itself, before the side file is written into it.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    // Success is reported as the number of bytes written.
    EXPECT_EQ(addCRCFileForFileID(1234, 0xCBF43926u, 'D', base), 4);
    EXPECT_EQ(fileBytes(path), QByteArray::fromHex("cbf43926"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask keeps the set-ID and sticky bits as well, so none of those may be set either.
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_EQ(getCRCFromCRCFileForFileID(1234, 'D', base), 0xCBF43926u);

    // Rewriting replaces the value; a resource-fork side file is its own.
    EXPECT_EQ(addCRCFileForFileID(1234, 7, 'D', base), 4);
    EXPECT_EQ(fileBytes(path), QByteArray::fromHex("00000007"));
    EXPECT_EQ(addCRCFileForFileID(1234, 9, 'R', base), 4);
    EXPECT_EQ(getCRCFromCRCFileForFileID(1234, 'D', base), 7u);
    EXPECT_EQ(getCRCFromCRCFileForFileID(1234, 'R', base), 9u);
}

TEST(CRCSideFile, ShortMissingAndUnwritableSideFiles)
{
    const QString base = hxtest::tempPath("store");
    const QString path = HX::getCRCFilePath(5, 'F', base);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    hxtest::writeTempFile(QDir(hxtest::tempRoot()).relativeFilePath(path), QByteArray::fromHex("cbf4"));
    // Only two of the four bytes exist; they fill the high half and the missing low half counts as
    // zero.
    EXPECT_EQ(getCRCFromCRCFileForFileID(5, 'F', base), 0xCBF40000u);
    EXPECT_EQ(getCRCFromCRCFileForFileID(6, 'F', base), 0u);
    EXPECT_EQ(getCRCFromCRCFileForFileID(5, 'Q', base), 0u) << "unknown fork letter";
    EXPECT_EQ(addCRCFileForFileID(5, 1, 'Q', base), -1);
    // A root folder that does not exist is reported as a failure to write.
    EXPECT_EQ(addCRCFileForFileID(5, 1, 'D', hxtest::tempPath("no/such/root")), -1);
}

TEST(CRCSideFile, UnreadableSideFileGivesZero)
{
    // Root reads any file: the unreadable case runs as nobody.
    if (hxtest::runAsNobodyWhenRoot())
        return;
    const QString base = hxtest::tempPath("store");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(HX::getCRCFilePath(5, 'F', base)).path()));
    ASSERT_EQ(addCRCFileForFileID(5, 0xCBF40000u, 'F', base), 4);
    // Reading the value back first shows that the later 0 comes from the removed permissions and
    // not from a bad write.
    ASSERT_EQ(getCRCFromCRCFileForFileID(5, 'F', base), 0xCBF40000u);
    ASSERT_TRUE(QFile::setPermissions(HX::getCRCFilePath(5, 'F', base), QFileDevice::Permissions()));
    EXPECT_EQ(getCRCFromCRCFileForFileID(5, 'F', base), 0u);
}
