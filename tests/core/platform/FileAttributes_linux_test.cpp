// The Linux file attributes against GNU stat(1), which reads the same statx fields.
#include "core/platform/FileAttributes.h"

#include "support/Peer.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace {

// "mode size uid gid mtime btime" as stat prints them (%W is 0 where no birth time is kept).
QList<QByteArray> statFields(const QString& path)
{
    QByteArray out;
    EXPECT_EQ(hxtest::runProgram(QStringLiteral("/usr/bin/stat"),
                                 {QStringLiteral("-c"), QStringLiteral("%f %s %u %g %Y %W"), path}, &out),
              0);
    return out.trimmed().split(' ');
}

TEST(FileAttributesLinux, StatusMatchesStatWithoutFollowingLinks)
{
    const QString file = hxtest::tempPath(QStringLiteral("file.bin"));
    const QString folder = hxtest::tempPath(QStringLiteral("folder"));
    const QString link = hxtest::tempPath(QStringLiteral("link"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(777, 'x'));
    }
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::symlink(QFile::encodeName(folder).constData(), QFile::encodeName(link).constData()), 0);

    for (const QString& path : {file, folder, link}) {
        SCOPED_TRACE(path.toStdString());
        const std::optional<HX::FileStatus> status = HX::nativeFileAttributes().status(path);
        ASSERT_TRUE(status.has_value());
        const QList<QByteArray> fields = statFields(path);
        ASSERT_EQ(fields.size(), 6);
        EXPECT_EQ(status->mode, fields[0].toUInt(nullptr, 16));
        EXPECT_EQ(status->size, fields[1].toULongLong());
        EXPECT_EQ(status->uid, fields[2].toUInt());
        EXPECT_EQ(status->gid, fields[3].toUInt());
        EXPECT_EQ(status->modificationTime, fields[4].toLongLong());
        EXPECT_EQ(status->birthTime.value_or(0), fields[5].toLongLong());
    }
    EXPECT_TRUE(HX::nativeFileAttributes().status(link)->isSymLink());
    EXPECT_FALSE(HX::nativeFileAttributes().status(link)->isDirectory()) << "the link itself";
    EXPECT_TRUE(HX::nativeFileAttributes().status(folder)->isDirectory());
}

TEST(FileAttributesLinux, MissingItemsAndMacOnlyAttributes)
{
    EXPECT_FALSE(HX::nativeFileAttributes().status(hxtest::tempPath(QStringLiteral("missing"))).has_value());
    EXPECT_FALSE(HX::nativeFileAttributes().status(QString()).has_value());

    // Linux keeps none of these yet: each reads as absent, never as an error.
    const QString root = hxtest::tempRoot();
    EXPECT_FALSE(HX::nativeFileAttributes().bsdFlags(root).has_value());
    EXPECT_TRUE(HX::nativeFileAttributes().finderInfo(root).isEmpty());
    EXPECT_EQ(HX::nativeFileAttributes().resourceForkSize(root), 0u);
    EXPECT_TRUE(HX::nativeFileAttributes().accessList(root).isEmpty());
}

} // namespace
