/*
 * Moves real files and folders over existing ones below the test's temp root, then checks the
 * destination, the source and the listing of the folder around them. The listing matters because a
 * destination folder is set aside during the move, and one left behind would show up only there.
 * Each move test keeps to a subfolder of its own, so a listing holds just that test's entries.
 * Failed moves are checked through the log as well, and the last test reads the computer name from
 * a fake platform.
 */
#include "core/foundation/FileSystem.h"

#include "support/FakePlatformServices.h"
#include "support/LogFile.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using HX::FileSystem;

// Missing parent folders are created first. A failed assertion leaves only this helper, not the
// calling test. The file is closed when the helper returns, so its content is written out before
// the caller moves it.
void write(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// The marker text tells a file that cannot be opened from one that is empty.
QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Hidden and System bring in dot files, dangling links and special files, so an item left aside is
// listed whatever its name or kind.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

TEST(MoveAndOverwrite, ReplacesAFileOrMovesOntoNothing)
{
    const QString source = hxtest::tempPath("work/new.plist");
    const QString destination = hxtest::tempPath("work/current.plist");
    write(source, "new");
    write(destination, "old");
    EXPECT_TRUE(FileSystem::moveFileAndOverwrite(source, destination));
    EXPECT_EQ(read(destination), "new");
    EXPECT_FALSE(QFile::exists(source));
    EXPECT_EQ(entries(hxtest::tempPath("work")), QStringList{QStringLiteral("current.plist")}) << "nothing left aside";

    // The first move took the source away, so it is written anew for the case without a
    // destination.
    write(source, "newer");
    const QString fresh = hxtest::tempPath("work/fresh.plist");
    EXPECT_TRUE(FileSystem::moveFileAndOverwrite(source, fresh));
    EXPECT_EQ(read(fresh), "newer");
}

// Replacing means the old tree goes as a whole and is not merged: after the first move dst holds
// "one" and no "old".
TEST(MoveAndOverwrite, FolderReplacesFolderAndFileReplacesFolder)
{
    write(hxtest::tempPath("a/src/one"), "1");
    write(hxtest::tempPath("a/dst/old/deep"), "old");
    EXPECT_TRUE(FileSystem::moveFileAndOverwrite(hxtest::tempPath("a/src"), hxtest::tempPath("a/dst")));
    EXPECT_EQ(entries(hxtest::tempPath("a/dst")), QStringList{QStringLiteral("one")});
    EXPECT_EQ(entries(hxtest::tempPath("a")), QStringList{QStringLiteral("dst")});

    // dst is a folder at this point, so this covers a file taking a folder's place.
    write(hxtest::tempPath("a/file"), "f");
    EXPECT_TRUE(FileSystem::moveFileAndOverwrite(hxtest::tempPath("a/file"), hxtest::tempPath("a/dst")));
    EXPECT_EQ(read(hxtest::tempPath("a/dst")), "f");
    EXPECT_EQ(entries(hxtest::tempPath("a")), QStringList{QStringLiteral("dst")});
}

// The folder set aside is named after the destination; markers of the message formatter in
// that name ("%1", "%2F") must stay plain text.
TEST(MoveAndOverwrite, FolderNamesThatLookLikeFormatMarkers)
{
    for (const char* name : {"a%2Fb", "x%1", "100%", "%3%4"}) {
        SCOPED_TRACE(name);
        // In the first half the marker text is in the name of the parent folder, in the second
        // half in the name of the destination itself.
        const QString folder = hxtest::tempPath(QStringLiteral("m/") + QString::fromLatin1(name));
        QDir(folder).removeRecursively();
        write(folder + QStringLiteral("/dst/old"), "old");
        write(folder + QStringLiteral("/src/new"), "new");
        EXPECT_TRUE(FileSystem::moveFileAndOverwrite(folder + QStringLiteral("/src"), folder + QStringLiteral("/dst")));
        EXPECT_EQ(entries(folder + QStringLiteral("/dst")), QStringList{QStringLiteral("new")});
        EXPECT_EQ(entries(folder), QStringList{QStringLiteral("dst")}) << "nothing left aside";
        const QString flat = hxtest::tempPath(QStringLiteral("m/flat"));
        write(flat + QStringLiteral("/") + QString::fromLatin1(name) + QStringLiteral("/old"), "old");
        write(flat + QStringLiteral("/src/new"), "new");
        EXPECT_TRUE(FileSystem::moveFileAndOverwrite(flat + QStringLiteral("/src"),
                                                     flat + QStringLiteral("/") + QString::fromLatin1(name)));
        EXPECT_EQ(entries(flat), QStringList{QString::fromLatin1(name)});
        // All names share this folder. Without the cleanup the next round's listing would also
        // show the name from this round.
        QDir(flat).removeRecursively();
    }
}

TEST(MoveAndOverwrite, FailedMoveKeepsTheDestination)
{
    // Has to exist before the first failing move, as the messages it collects are counted below.
    hxtest::LogFile log(FATAL);
    // Missing source: the destination is never touched.
    write(hxtest::tempPath("b/keep"), "precious");
    EXPECT_FALSE(FileSystem::moveFileAndOverwrite(hxtest::tempPath("b/missing"), hxtest::tempPath("b/keep")));
    EXPECT_EQ(read(hxtest::tempPath("b/keep")), "precious");

    // A folder cannot move into itself: the folder set aside goes back.
    write(hxtest::tempPath("b/tree/inner/x"), "x");
    EXPECT_FALSE(FileSystem::moveFileAndOverwrite(hxtest::tempPath("b/tree"), hxtest::tempPath("b/tree/inner")));
    EXPECT_EQ(read(hxtest::tempPath("b/tree/inner/x")), "x");
    EXPECT_EQ(entries(hxtest::tempPath("b/tree")), QStringList{QStringLiteral("inner")});

    // No folder to move into.
    write(hxtest::tempPath("b/src"), "s");
    EXPECT_FALSE(FileSystem::moveFileAndOverwrite(hxtest::tempPath("b/src"), hxtest::tempPath("b/none/dst")));
    EXPECT_EQ(read(hxtest::tempPath("b/src")), "s");

    // Three failed moves give exactly one message each, in call order, so index 2 is the move into
    // the missing folder.
    const QStringList lines = log.messages();
    ASSERT_EQ(lines.size(), 3);
    for (const QString& line : lines)
        EXPECT_TRUE(line.startsWith(QStringLiteral("FATAL Failed to move "))) << line.toStdString();
    EXPECT_TRUE(lines.at(2).contains(QStringLiteral("reason=No such file or directory"))) << lines.at(2).toStdString();
}

// A rename cannot cross file systems, so here the content has to be copied and the source removed.
// The outcome must look the same as within one volume: destination replaced, source gone, nothing
// left aside.
TEST(MoveAndOverwrite, AcrossVolumes)
{
    if (!QFileInfo(QStringLiteral("/dev/shm")).isDir())
        GTEST_SKIP() << "no second volume";
    // /dev/shm is usually a memory file system apart from the temp root. The folder is removed
    // when this object goes out of scope.
    QTemporaryDir other(QStringLiteral("/dev/shm/hxmove-XXXXXX"));
    ASSERT_TRUE(other.isValid());
    const QString source = other.filePath(QStringLiteral("payload"));
    write(source, "across");
    const QString destination = hxtest::tempPath("c/payload");
    write(destination, "old");
    EXPECT_TRUE(FileSystem::moveFileAndOverwrite(source, destination));
    EXPECT_EQ(read(destination), "across");
    EXPECT_FALSE(QFile::exists(source));
    EXPECT_EQ(entries(hxtest::tempPath("c")), QStringList{QStringLiteral("payload")});
}

TEST(ComputerName, FromThePlatform)
{
    hxtest::FakePlatformServices platform;
    // A platform without a name gives an empty string, and that answer is not kept: the next call
    // sees the name set in between.
    EXPECT_EQ(FileSystem::getThisComputerName(), QString());
    platform.setComputerName(QStringLiteral("Jane's MacBook"));
    EXPECT_EQ(FileSystem::getThisComputerName(), QStringLiteral("Jane's MacBook"));
}

} // namespace
