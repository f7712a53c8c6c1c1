// The client's path layout: names in the data root, places outside it, the system location
// lists and the file operations fileset storage shares.
#include "support/FakePlatformServices.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include "QtClient/settings/PathTool.h"

#include "core/foundation/ProcessLauncher.h"
#include "core/foundation/SystemRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <QSet>

#include <unistd.h>

using HX::PathTool;

namespace {

// The root as the client resolves it. It lies inside the test's temporary folder, which is why the
// tests below can plant files in it by relative path.
QString dataRoot()
{
    return HX::systemPath(QStringLiteral("/private/var/Halvex"));
}

TEST(PathTool, NamesInTheDataRoot)
{
    // This has to come before the table: its initializers already ask for paths, and the first
    // such request creates the folder. Without this check, the one after the loop could pass on a
    // folder that was there all along.
    ASSERT_FALSE(QFileInfo::exists(dataRoot()));
    struct Row {
        const char* name;
        QString path;
        const char* expected;
    };
    // Ids and revisions go into the names as plain decimals without padding. The smart filter's id
    // is 2^32 + 1, so an id cut to 32 bits would give ESF1M instead of ESF4294967297M.
    const Row rows[] = {
        {"container", PathTool::getFilesetContainerPathFor(12, 3), "Fileset12v3"},
        {"index", PathTool::getFilesetIndexPathFor(12, 3), "HX12-3.index"},
        {"passive copy", PathTool::getPassivePathForFile(77), "HX77"},
        {"user manifest", PathTool::existingManifestPathForModelNumber(5), "HXEUM5"},
        {"imaging manifest", PathTool::existingImagingManifestPathForModelNumber(5), "HXIM5"},
        {"smart filter above 32 bits", PathTool::getSmartFilterManifestPathFor(4294967297ULL), "ESF4294967297M"},
        {"catalog", PathTool::catalogFilePath(), "theCatalog"},
        {"notifications", PathTool::storedNotificationsFilePath(), "user_notifications.json"},
        {"app usage", PathTool::getAppUsageDbFilePath(), "appusage/appusage.db"},
        {"custom fields", PathTool::getCustomDataFilePath(), "custom.ini"},
        {"recovery key", PathTool::getPersonalRecoveryKeyPath(), "prk.ini"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.path, dataRoot() + "/" + row.expected) << row.name;
    EXPECT_TRUE(QFileInfo(dataRoot()).isDir()) << "the first path request made the data root";
    EXPECT_EQ(PathTool::trustStoreLocation(), dataRoot() + "/trust_store");
}

TEST(PathTool, PlacesOutsideTheDataRoot)
{
    // A fileset's log is named by its id, but id 0 stands for no fileset and gives the client's
    // own log rather than a 0.log.
    EXPECT_EQ(PathTool::getLogfilePathForFileset(7), HX::systemPath("/usr/local/etc/HalvexInstallerLogfiles/7.log"));
    EXPECT_EQ(PathTool::getLogfilePathForFileset(0), HX::systemPath("/private/var/log/hxcld.log"));
    EXPECT_EQ(PathTool::scriptLogFilePath(12, QStringLiteral("postinstall")),
              HX::systemPath("/private/var/log/hxcld/12/postinstall.log"));
    EXPECT_EQ(PathTool::oldWindowsInstallersFolder(), QString());
    EXPECT_EQ(PathTool::old412WindowsInstallersFolder(), PathTool::getInstallersFolder());
    EXPECT_EQ(PathTool::usersRootPath(), HX::systemPath("/Users"));
}

TEST(PathTool, RevisionIteratorYieldsOnlyThatFilesetsContainers)
{
    const QDir root = PathTool::getBasePath();
    // Two names belong to fileset 12. Fileset123v1 catches a match on the prefix Fileset12 that
    // ignores the v, and Fileset1v12 catches one that takes the revision for the id.
    for (const char* name : {"Fileset12v3", "Fileset12v10", "Fileset123v1", "Fileset1v12"})
        hxtest::writeTempFile(QStringLiteral("private/var/Halvex/") + name, "x");
    // This name fits the pattern too, but it is a folder, and the expected list leaves it out: the
    // iterator yields files only.
    QDir(root).mkdir(QStringLiteral("Fileset12v4"));
    QStringList found;
    auto it = PathTool::getFilesetContainerPerRevisionIter(12);
    while (it->hasNext())
        found << QFileInfo(it->next()).fileName();
    // Sorting makes the result independent of the order the iterator gives. It compares text, so
    // v10 comes before v3.
    found.sort();
    EXPECT_EQ(found, (QStringList{"Fileset12v10", "Fileset12v3"}));
}

TEST(PathTool, SystemLocationLists)
{
    // The exact size is pinned, so adding or dropping a location must be matched here on purpose.
    EXPECT_EQ(PathTool::getNonDeletablePathList().size(), 49);
    // The match is on the whole string: a trailing slash or different case makes it another path,
    // so callers must pass the path in the listed form.
    EXPECT_TRUE(PathTool::isPathSpecialSystemPath("/Library/LaunchDaemons"));
    EXPECT_FALSE(PathTool::isPathSpecialSystemPath("/Library/LaunchDaemons/"));
    EXPECT_FALSE(PathTool::isPathSpecialSystemPath("/library/launchdaemons"));

    // Combines the two lists by plain string prefix, with an exception winning over a protected
    // root. A path under no root is unprotected whatever the exceptions say.
    auto isProtected = [](const QString& path) {
        bool underRoot = false;
        for (const QString& root : PathTool::getProtectedPaths())
            underRoot = underRoot || path.startsWith(root);
        for (const QString& exception : PathTool::getProtectedPathsExceptions())
            if (path.startsWith(exception))
                return false;
        return underRoot;
    };
    EXPECT_FALSE(isProtected("/usr/local/bin"));
    EXPECT_TRUE(isProtected("/usr/bin"));

    // Two separate reasons to ignore a path: lying in the data root, or the file name
    // hxcld.newprefs.plist, here in an unrelated folder. The similar hxcld.plist in that same
    // folder is still verified.
    EXPECT_TRUE(PathTool::pathCanBeIgnoredForVerification(dataRoot() + "/HX77"));
    EXPECT_TRUE(PathTool::pathCanBeIgnoredForVerification("/Applications/x/hxcld.newprefs.plist"));
    EXPECT_FALSE(PathTool::pathCanBeIgnoredForVerification("/Applications/x/hxcld.plist"));
}

TEST(PathTool, OwnerOfAPathInAUsersHome)
{
    const QString users = PathTool::usersRootPath();
    QDir().mkpath(users + "/alice/Library");
    QDir().mkpath(users + "/Shared/Library");
    QDir().mkpath(users + "/rooty/Library");
    // Starting from 9 shows that a refused path also resets both values to 0; ids left untouched
    // would add up to 18.
    unsigned uid = 9, gid = 9;
    // Shared has a Library folder just as alice does, and is still not taken for a user's home.
    EXPECT_FALSE(PathTool::getUserIDFromPath(users + "/Shared/doc.txt", uid, gid));
    EXPECT_EQ(uid + gid, 0u);
    EXPECT_FALSE(PathTool::getUserIDFromPath(users, uid, gid));
    EXPECT_FALSE(PathTool::getUserIDFromPath(users + "/Shared", uid, gid));
    // The refusals above need no privileges and run for everyone. From here on folders change
    // owner, so for other users the test ends at this point.
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    ASSERT_EQ(::chown(QFile::encodeName(users + "/alice/Library").constData(), 501, 20), 0);
    ASSERT_EQ(::chown(QFile::encodeName(users + "/rooty/Library").constData(), 0, 0), 0);
    // Nothing below Documents exists, and only alice's Library was given to 501:20, so the answer
    // comes from the Library folder of the home and not from the path asked about.
    EXPECT_TRUE(PathTool::getUserIDFromPath(users + "/alice/Documents/deep/file.txt", uid, gid));
    EXPECT_EQ(uid, 501u);
    EXPECT_EQ(gid, 20u);
    // A home whose Library belongs to root yields no user, so false does not only mean that the
    // path lies outside a home.
    EXPECT_FALSE(PathTool::getUserIDFromPath(users + "/rooty/Documents/file.txt", uid, gid));
}

TEST(PathTool, EmptyFoldersOfTheSetAreRemoved)
{
    const QString base = hxtest::tempPath("tree");
    QDir().mkpath(base + "/a/b");
    hxtest::writeTempFile("tree/a/.DS_Store", "x");
    QDir().mkpath(base + "/keep/sub");
    hxtest::writeTempFile("tree/keep/file.txt", "x");
    // Folder a holds .DS_Store besides b and still goes, so that file does not count as content.
    PathTool::removeEmptyFoldersAtPathInSet(base + "/a", {base + "/a", base + "/a/b"});
    EXPECT_FALSE(QFileInfo::exists(base + "/a"));
    // The folder sub is empty and in the set, yet it stays, because file.txt keeps the folder the
    // call started from.
    PathTool::removeEmptyFoldersAtPathInSet(base + "/keep", {base + "/keep", base + "/keep/sub"});
    EXPECT_TRUE(QFileInfo::exists(base + "/keep/sub")) << "a folder holding a file stays, and below it too";

    // The folder above, empty once its only child went, is not in the set.
    const QString lone = hxtest::tempPath("lone");
    QDir().mkpath(lone + "/only");
    PathTool::removeEmptyFoldersAtPathInSet(lone + "/only", {lone + "/only"});
    EXPECT_FALSE(QFileInfo::exists(lone + "/only"));
    EXPECT_TRUE(QFileInfo::exists(lone));
}

TEST(PathTool, NestedArchivesAreExtractedOnceEach)
{
    // The extraction starts tar through the launcher, which needs this permission in tests; it is
    // withdrawn at the end so that it does not carry over to later tests.
    HX::ProcessLauncher::allowInTests(QStringLiteral("/usr/bin/tar"));
    const QString folder = hxtest::tempPath("arch");
    QDir().mkpath(folder + "/make");
    // inner.tar holds a file; outer.tar holds inner.tar and a tar of its own name.
    hxtest::writeTempFile("arch/make/payload.txt", "payload");
    // With -C the entry is stored as plain payload.txt, so it unpacks right beside the archive
    // instead of under a longer path.
    ASSERT_EQ(QProcess::execute("/usr/bin/tar", {"cf", folder + "/make/inner.tar", "-C", folder + "/make", "payload.txt"}), 0);
    ASSERT_EQ(QProcess::execute("/usr/bin/tar", {"cf", folder + "/make/outer.tar", "-C", folder + "/make", "inner.tar"}), 0);
    QDir().mkpath(folder + "/work");
    // Only the outer archive is copied to the work folder. Whatever else appears there was
    // unpacked: inner.tar from outer.tar, then payload.txt from inner.tar.
    QFile::copy(folder + "/make/outer.tar", folder + "/work/outer.tar");
    const QStringList entries = PathTool::extractArchiveInPlaceRecursive(folder + "/work/outer.tar");
    EXPECT_TRUE(QFileInfo::exists(folder + "/work/payload.txt"));
    EXPECT_TRUE(entries.contains(folder + "/work/inner.tar"));
    EXPECT_TRUE(entries.contains(folder + "/work/payload.txt"));
    // The result lists what came out at every level, nested archives included, but not the archive
    // the call was given.
    EXPECT_FALSE(entries.contains(folder + "/work/outer.tar"));
    HX::ProcessLauncher::clearAllowedInTests();
}

// Locks on the item and on the folders above it are where they were after a move (the item's
// own lock travels with it), whichever of them were set; a failed move leaves all as it was.
TEST(PathTool, MovingKeepsEveryLockWhereItBelongs)
{
    const QString base = hxtest::tempPath("locks");
    const QString top = base + "/top", folder = top + "/folder", item = folder + "/item";
    const QString target = base + "/target", moved = target + "/item";
    // The locks set before the move and those expected after it. With item and top locked, a
    // successful move must leave moved and top locked; with the target folder missing, item and
    // folder must be locked again where they were.
    struct Row {
        const char* name;
        QStringList locked;
        bool targetFolderExists;
        bool moves;
        QStringList lockedAfter;
    };
    const Row rows[] = {
        {"nothing locked", {}, true, true, {}},
        {"item locked", {item}, true, true, {moved}},
        {"its folder locked", {folder}, true, true, {folder}},
        {"a folder further up locked", {top}, true, true, {top}},
        {"item and a folder further up", {item, top}, true, true, {moved, top}},
        {"everything locked", {item, folder, top, base}, true, true, {moved, folder, top, base}},
        {"no target folder, nothing locked", {}, false, false, {}},
        {"no target folder, item and folder locked", {item, folder}, false, false, {item, folder}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A row that succeeded has moved the item away, so each row builds the tree anew.
        QDir(base).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        // Leaving this folder out is how a row makes the move fail, after the locks may already
        // have been lifted.
        if (row.targetFolderExists) {
            ASSERT_TRUE(QDir().mkpath(target));
        }
        hxtest::writeTempFile("locks/top/folder/item", "data");
        hxtest::FakePlatformServices platform;
        for (const QString& path : row.locked)
            platform.lock(path);

        EXPECT_EQ(PathTool::unlockSourcePathThenMoveToTargetPath(item, moved), row.moves);

        EXPECT_EQ(QFileInfo::exists(moved), row.moves);
        // The item is at exactly one of the two places: a move leaves no copy behind, and a
        // failure loses nothing.
        EXPECT_EQ(QFileInfo::exists(item), !row.moves);
        QSet<QString> lockedAfter = platform.lockedPaths();
        // Locks on folders above the temporary folder are not this test's.
        lockedAfter.removeIf([&](const QString& path) { return !path.startsWith(base); });
        // Compared as sets, so the order of locking again does not matter, while a lock that is
        // missing or left over fails the row.
        EXPECT_EQ(lockedAfter, QSet<QString>(row.lockedAfter.cbegin(), row.lockedAfter.cend()));
    }
}

} // namespace
