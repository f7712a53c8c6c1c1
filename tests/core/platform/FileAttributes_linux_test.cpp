// The Linux file attributes against GNU stat(1), which reads the same statx fields.
#include "core/platform/FileAttributes.h"
#include "core/platform/ResourceFork.h"

#include "support/Peer.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

TEST(FileAttributesLinux, MissingItemsReadAsAbsent)
{
    HX::FileAttributes& native = HX::nativeFileAttributes();
    const QString missing = hxtest::tempPath(QStringLiteral("missing"));
    EXPECT_FALSE(native.status(missing).has_value());
    EXPECT_FALSE(native.status(QString()).has_value());
    EXPECT_FALSE(native.bsdFlags(missing).has_value());
    EXPECT_TRUE(native.finderInfo(missing).isEmpty()) << "no item, no information";
    EXPECT_FALSE(native.extensionHidden(missing));
    EXPECT_EQ(native.resourceForkSize(missing), 0u);
    EXPECT_FALSE(native.setFinderInfo(missing, QByteArray(32, 'x')));
    EXPECT_FALSE(native.setFileManagerAttributes(missing, true, true));
}

QString makeFile(const QString& name, const QByteArray& content = QByteArray("data"))
{
    const QString path = hxtest::tempPath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    return path;
}

// What Linux has no place for is kept on the item and read back by a fresh look.
TEST(FileAttributesLinux, KeptAttributesSurviveAndStayOnTheirItem)
{
    HX::FileAttributes& native = HX::nativeFileAttributes();
    const QString file = makeFile(QStringLiteral("kept"));
    const QString other = makeFile(QStringLiteral("other"));

    EXPECT_EQ(native.finderInfo(file), QByteArray(32, '\0')) << "never set reads as zeros";
    EXPECT_FALSE(native.bsdFlags(file).has_value());

    QByteArray info(32, '\0');
    info[0] = 'T';
    info[8] = char(0x40);
    info[31] = char(0xFF);
    ASSERT_TRUE(native.setFinderInfo(file, info));
    EXPECT_FALSE(native.setFinderInfo(file, QByteArray(31, 'x'))) << "only whole information";
    ASSERT_TRUE(native.setBsdFlags(file, HX::kHiddenFlag | 0x10000));
    ASSERT_TRUE(native.setFileManagerAttributes(file, true, true));
    ASSERT_TRUE(native.setBirthTime(file, 946684800));

    EXPECT_EQ(native.finderInfo(file), info);
    EXPECT_EQ(native.bsdFlags(file), std::optional<uint32_t>(HX::kHiddenFlag | 0x10000 | HX::kImmutableFlag));
    EXPECT_TRUE(native.extensionHidden(file));
    EXPECT_EQ(native.status(file)->birthTime, std::optional<int64_t>(946684800)) << "kept, not the file system's";

    ASSERT_TRUE(native.setFileManagerAttributes(file, false, false));
    EXPECT_FALSE(native.extensionHidden(file));
    EXPECT_EQ(native.bsdFlags(file), std::optional<uint32_t>(HX::kHiddenFlag | 0x10000)) << "only the lock cleared";

    EXPECT_EQ(native.finderInfo(other), QByteArray(32, '\0'));
    EXPECT_FALSE(native.bsdFlags(other).has_value());
    EXPECT_NE(native.status(other)->birthTime, std::optional<int64_t>(946684800));

    // A renamed file keeps what was set on it.
    const QString moved = hxtest::tempPath(QStringLiteral("moved"));
    ASSERT_TRUE(QFile::rename(file, moved));
    EXPECT_EQ(native.finderInfo(moved), info);
    EXPECT_EQ(native.status(moved)->birthTime, std::optional<int64_t>(946684800));
}

TEST(FileAttributesLinux, ResourceForkIsASidecarOfItsFileOnly)
{
    HX::FileAttributes& native = HX::nativeFileAttributes();
    const QString file = makeFile(QStringLiteral("with fork.txt"));
    const QString forkPath = HX::ResourceFork::resourceForkPathForFile(file);
    EXPECT_NE(forkPath, file);
    EXPECT_EQ(QFileInfo(forkPath).path(), QFileInfo(file).path()) << "beside the file";
    EXPECT_TRUE(QFileInfo(forkPath).fileName().startsWith(QLatin1Char('.'))) << "hidden";
    EXPECT_NE(HX::ResourceFork::resourceForkPathForFile(makeFile(QStringLiteral("other.txt"))), forkPath);
    EXPECT_TRUE(HX::ResourceFork::resourceForkPathForFile(QString()).isEmpty());

    EXPECT_EQ(native.resourceForkSize(file), 0u) << "no fork yet";
    {
        QFile fork(forkPath);
        ASSERT_TRUE(fork.open(QIODevice::WriteOnly));
        fork.write(QByteArray(300, 'r'));
    }
    EXPECT_EQ(native.resourceForkSize(file), 300u);
    EXPECT_EQ(native.status(file)->size, 4u) << "the data fork is untouched";

    const QString folder = hxtest::tempPath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    makeFile(QFileInfo(HX::ResourceFork::resourceForkPathForFile(folder)).fileName(), QByteArray(10, 'x'));
    EXPECT_EQ(native.resourceForkSize(folder), 0u) << "a folder has no fork";
}

TEST(FileAttributesLinux, LinksAreNotFollowed)
{
    HX::FileAttributes& native = HX::nativeFileAttributes();
    const QString target = makeFile(QStringLiteral("target"));
    const QString link = hxtest::tempPath(QStringLiteral("link"));
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
    QByteArray info(32, '\0');
    info[8] = char(0x80);
    native.setFinderInfo(link, info); // Linux keeps nothing on a link; it must not reach the target
    EXPECT_EQ(native.finderInfo(target), QByteArray(32, '\0'));
    EXPECT_EQ(native.finderInfo(link).size(), 32) << "a link reads like an item without information";
    native.setFileManagerAttributes(link, true, true);
    EXPECT_FALSE(native.bsdFlags(target).has_value());
}

} // namespace
