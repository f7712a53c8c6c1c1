// A sparse file beyond 4 GiB: the CRC and the MD5 read it in one streaming pass and must
// agree with python3's zlib.crc32 and with md5sum.
#include "support/ChecksumPeers.h"

#include "core/foundation/CRC32.h"
#include "core/http/FileHashVerifier.h"

#include <QFile>

#include <gtest/gtest.h>

TEST(LargeFileChecksums, SparseFileBeyondFourGigabytes)
{
    const QString path = hxtest::tempPath("large.bin");
    const qint64 size = (qint64(4) << 30) + 123457;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("head");
        ASSERT_TRUE(f.seek(qint64(3) << 30));
        f.write("middle");
    }
    ASSERT_EQ(hxtest::runProgram(QStringLiteral("truncate"), {QStringLiteral("-s"), QString::number(size - 4), path}), 0);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("tail");
    }
    ASSERT_EQ(QFile(path).size(), size);

    const hxtest::PeerChecksums peer = hxtest::pythonChecksums(path);
    EXPECT_EQ(getCRC32FromFileAtPath(path), peer.crc);
    const QString md5 = FileHashVerifier::calculateMd5(path);
    EXPECT_EQ(md5, peer.md5);
    EXPECT_EQ(md5, hxtest::md5sumOf(path));
}
