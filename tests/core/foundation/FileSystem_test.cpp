/*
 * Runs FileSystem on real files below the temp root, while fakes supply the accounts, the locked
 * flag and the volumes. The deletion tests check both the result and what is left on disk, because
 * a deletion that returns false may still have removed part of the tree. The fake platform records
 * flag calls, which shows what was unlocked, and its hook lets a test change the tree in the
 * middle of a walk. One test repeats the locking on the real file system and skips where flags
 * cannot be set. Disk sizes are compared with the output of df.
 */
#include "core/foundation/FileSystem.h"
#include "core/foundation/InstallPaths.h"
#include "core/foundation/SystemRoot.h"
#include "support/FakeAccountDatabase.h"
#include "support/FakePlatformServices.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using HX::FileSystem;

// The system calls take bytes in the file system's encoding. A pointer from constData() on this
// temporary lasts until the end of the full expression, which is enough for a call argument.
QByteArray local(const QString& path)
{
    return QFile::encodeName(path);
}

// Cleaned because the tests compare these strings literally with the paths the fake platform
// records and hands to its hook.
QString p(const QString& relative)
{
    return QDir::cleanPath(hxtest::tempPath(relative));
}

// Creates the whole chain of parents, so "t/sub/deeper/c" also makes the folders t, sub and
// deeper.
void makeFile(const QString& relative, const QByteArray& content = "data")
{
    const QString path = p(relative);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

void makeFolder(const QString& relative)
{
    ASSERT_TRUE(QDir().mkpath(p(relative)));
}

// The target is stored as given and may be relative or missing; only the link's own place is taken
// below the temp root.
void makeLink(const QString& target, const QString& relative)
{
    ASSERT_EQ(::symlink(local(target).constData(), local(p(relative)).constData()), 0);
}

// Looks at the entry itself, so a dangling link counts as existing. QFile::exists would follow the
// link and report it as missing.
bool existsNoFollow(const QString& relative)
{
    struct stat st {};
    return ::lstat(local(p(relative)).constData(), &st) == 0;
}

// Each bad character is replaced one for one, so the length stays the same: seven bad characters
// become seven dashes. Control characters such as 0x1f are replaced, but the space, 0x7f and
// letters beyond ASCII stay.
TEST(FileSystemTest, ReplaceInvalidCharsInFileName)
{
    const struct {
        QString name;
        QChar replacement;
        QString expected;
    } rows[] = {
        {QStringLiteral("a/b:c\td"), QLatin1Char('_'), QStringLiteral("a_b_c_d")},
        {QStringLiteral("\\?*<>\"|"), QLatin1Char('-'), QStringLiteral("-------")},
        {QString(QChar(0x1f)) + QChar(0x20) + QChar(0x7f), QLatin1Char('_'), QString(QChar('_')) + QChar(0x20) + QChar(0x7f)},
        {QString::fromUtf8("Gr\xc3\xbc\xc3\x9f Gott.pkg"), QLatin1Char('_'), QString::fromUtf8("Gr\xc3\xbc\xc3\x9f Gott.pkg")},
        {QString(), QLatin1Char('_'), QString()},
    };
    for (const auto& r : rows)
        EXPECT_EQ(FileSystem::replaceInvalidCharsInFileName(r.name, r.replacement), r.expected);
    EXPECT_EQ(FileSystem::usersRootPathName(), QStringLiteral("Users"));
}

// A missing account is no error: the folder is still made and the calls return true, but owner and
// mode stay as they were.
TEST(FileSystemTest, MakeDataFolderPathWithoutTheWebServerAccount)
{
    hxtest::FakeAccountDatabase accounts; // no "_www"
    // The account is remembered between calls. Without this the lookup could answer from an
    // earlier test and not from this fake.
    FileSystem::forgetWebServerAccountForTests();
    const QString folder = p(QStringLiteral("a/b/c"));
    EXPECT_TRUE(FileSystem::makeDataFolderPath(folder, true));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    struct stat before {};
    ASSERT_EQ(::stat(local(folder).constData(), &before), 0);
    EXPECT_TRUE(FileSystem::makeDataFolderPath(folder, true)) << "an existing folder";
    EXPECT_TRUE(FileSystem::setApacheOwnershipAndMode(folder, 0700));
    struct stat after {};
    ASSERT_EQ(::stat(local(folder).constData(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode) << "nothing changes without the account";
    EXPECT_EQ(after.st_uid, before.st_uid);

    // A regular file on the way cannot hold a folder, so creation fails.
    makeFile(QStringLiteral("plain"));
    EXPECT_FALSE(FileSystem::makeDataFolderPath(p(QStringLiteral("plain/sub")), false));
}

TEST(FileSystemTest, MakeDataFolderPathGivesTheFolderToTheWebServerAccount)
{
    // Root hands the folder to anybody; another user can only give it to itself. An id of 0
    // means no account at all.
    const bool root = ::geteuid() == 0;
    const unsigned uid = root ? 4242u : unsigned(::geteuid());
    const unsigned gid = root ? 4243u : unsigned(::getegid());
    hxtest::FakeAccountDatabase accounts;
    // The user entry carries 70, while the group entry of the same name carries gid. The check of
    // st_gid below shows which of the two is used.
    accounts.addUser(QStringLiteral("_www"), uid, 70);
    accounts.addGroup(QStringLiteral("_www"), gid);
    FileSystem::forgetWebServerAccountForTests();

    const QString folder = p(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // A fixed starting mode, whatever the umask, so that 0770 afterwards can only come from the
    // call.
    ASSERT_EQ(::chmod(local(folder).constData(), 0755), 0);
    EXPECT_TRUE(FileSystem::makeDataFolderPath(folder, true));
    struct stat after {};
    ASSERT_EQ(::stat(local(folder).constData(), &after), 0);
    // The mask drops the file type bits and keeps the permission, set-id and sticky bits.
    EXPECT_EQ(after.st_mode & 07777, 0770u) << "the account exists, so the mode is set";
    EXPECT_EQ(after.st_uid, uid);
    EXPECT_EQ(after.st_gid, gid) << "the group of the same name";
    // Drops the remembered ids before the fake goes away, so later tests do not get this account.
    FileSystem::forgetWebServerAccountForTests();
}

TEST(FileSystemTest, DeleteFileAtPath)
{
    hxtest::FakePlatformServices fake;
    makeFile(QStringLiteral("locked"));
    fake.lock(p(QStringLiteral("locked")));
    makeFile(QStringLiteral("target"));
    makeLink(p(QStringLiteral("target")), QStringLiteral("link"));
    makeFolder(QStringLiteral("folder"));

    EXPECT_TRUE(FileSystem::deleteFileAtPath(p(QStringLiteral("locked"))));
    EXPECT_FALSE(existsNoFollow(QStringLiteral("locked")));
    // Read before the other deletions, so the list holds just the unlock made for this file.
    EXPECT_EQ(fake.unlockedPaths(), QStringList{p(QStringLiteral("locked"))});

    EXPECT_TRUE(FileSystem::deleteFileAtPath(p(QStringLiteral("link"))));
    EXPECT_FALSE(existsNoFollow(QStringLiteral("link")));
    EXPECT_TRUE(existsNoFollow(QStringLiteral("target"))) << "a link's target survives";

    // A missing path and a folder both give false, and the folder is left in place.
    EXPECT_FALSE(FileSystem::deleteFileAtPath(p(QStringLiteral("missing"))));
    EXPECT_FALSE(FileSystem::deleteFileAtPath(p(QStringLiteral("folder"))));
    EXPECT_TRUE(existsNoFollow(QStringLiteral("folder")));
}

// The tree holds one of each kind the walk may meet: plain, hidden and nested files, an empty
// folder, links to a folder, to a file and to nothing, and a FIFO. Links are removed as entries,
// so everything below "outside" must survive.
TEST(FileSystemTest, DeletesATreeButNotWhatItsLinksPointAt)
{
    hxtest::FakePlatformServices fake;
    makeFile(QStringLiteral("outside/keep.txt"));
    makeFile(QStringLiteral("outside/sub/keep2.txt"));
    makeFile(QStringLiteral("t/a.txt"));
    makeFile(QStringLiteral("t/.hidden"));
    makeFile(QStringLiteral("t/sub/deeper/c"));
    makeFolder(QStringLiteral("t/empty"));
    makeLink(p(QStringLiteral("outside")), QStringLiteral("t/link-to-folder"));
    makeLink(p(QStringLiteral("outside/keep.txt")), QStringLiteral("t/sub/link-to-file"));
    makeLink(QStringLiteral("nowhere"), QStringLiteral("t/dangling"));
    // Opening a FIFO to read normally blocks until a writer comes, so the walk must remove it
    // without such an open.
    ASSERT_EQ(::mkfifo(local(p(QStringLiteral("t/fifo"))).constData(), 0600), 0);

    EXPECT_TRUE(FileSystem::deletePathRecursively(p(QStringLiteral("t")), false, false, false));
    EXPECT_FALSE(existsNoFollow(QStringLiteral("t")));
    EXPECT_TRUE(existsNoFollow(QStringLiteral("outside/keep.txt")));
    EXPECT_TRUE(existsNoFollow(QStringLiteral("outside/sub/keep2.txt")));

    // A link to a folder given as the path is removed as a link.
    makeLink(p(QStringLiteral("outside")), QStringLiteral("top-link"));
    // With all three options on, the link is still removed as a link and its target is not
    // entered.
    EXPECT_TRUE(FileSystem::deletePathRecursively(p(QStringLiteral("top-link")), true, true, true));
    EXPECT_FALSE(existsNoFollow(QStringLiteral("top-link")));
    EXPECT_TRUE(existsNoFollow(QStringLiteral("outside/sub/keep2.txt")));

    // The path need not be a folder: a single file is deleted too, but a missing path gives false.
    EXPECT_FALSE(FileSystem::deletePathRecursively(p(QStringLiteral("missing")), false, false, false));
    makeFile(QStringLiteral("single"));
    EXPECT_TRUE(FileSystem::deletePathRecursively(p(QStringLiteral("single")), false, false, false));
    EXPECT_FALSE(existsNoFollow(QStringLiteral("single")));
}

// The rule holds for the path given as well as for every level below it. A kept folder is not
// entered, so "inside" survives although its own name lacks the suffix.
TEST(FileSystemTest, NamesEndingInDeletedAreKept)
{
    hxtest::FakePlatformServices fake;
    makeFile(QStringLiteral("x_deleted/inside"));
    EXPECT_FALSE(FileSystem::deletePathRecursively(p(QStringLiteral("x_deleted")), false, false, false));
    EXPECT_TRUE(existsNoFollow(QStringLiteral("x_deleted/inside")));

    // Three items keep their place here, at the top and one level down. Everything else goes,
    // including "x_deleted2", where the text is not at the end of the name.
    makeFile(QStringLiteral("t/keep_deleted"));
    makeFile(QStringLiteral("t/sub_deleted/inside"));
    makeFile(QStringLiteral("t/nested/also_deleted"));
    makeFile(QStringLiteral("t/nested/gone"));
    makeFile(QStringLiteral("t/other"));
    makeFile(QStringLiteral("t/X_DELETED"));
    makeFile(QStringLiteral("t/x_deleted2"));
    EXPECT_FALSE(FileSystem::deletePathRecursively(p(QStringLiteral("t")), false, false, false))
        << "the folder holding kept items stays";
    EXPECT_TRUE(existsNoFollow(QStringLiteral("t/keep_deleted")));
    EXPECT_TRUE(existsNoFollow(QStringLiteral("t/sub_deleted/inside")));
    EXPECT_TRUE(existsNoFollow(QStringLiteral("t/nested/also_deleted")));
    EXPECT_FALSE(existsNoFollow(QStringLiteral("t/nested/gone")));
    EXPECT_FALSE(existsNoFollow(QStringLiteral("t/other")));
    EXPECT_FALSE(existsNoFollow(QStringLiteral("t/X_DELETED"))) << "the suffix is case-sensitive";
    EXPECT_FALSE(existsNoFollow(QStringLiteral("t/x_deleted2")));
}

// The last argument is unlockFirst. With it off, the file is unlocked when its turn comes, but the
// locked folders and the parent are left alone. The fake's flag on "t" does not stop the real
// folder from being removed; the test with real flags below shows a locked folder keeping its
// content.
TEST(FileSystemTest, WithoutUnlockFirstOnlyLockedFilesAreUnlocked)
{
    hxtest::FakePlatformServices fake;
    makeFile(QStringLiteral("parent/t/locked.txt"));
    makeFile(QStringLiteral("parent/t/lockedsub/plain"));
    fake.lock(p(QStringLiteral("parent")));
    fake.lock(p(QStringLiteral("parent/t")));
    fake.lock(p(QStringLiteral("parent/t/locked.txt")));
    fake.lock(p(QStringLiteral("parent/t/lockedsub")));

    EXPECT_TRUE(FileSystem::deletePathRecursively(p(QStringLiteral("parent/t")), false, false, false));
    EXPECT_FALSE(existsNoFollow(QStringLiteral("parent/t")));
    EXPECT_EQ(fake.unlockedPaths(), QStringList{p(QStringLiteral("parent/t/locked.txt"))});
    EXPECT_TRUE(fake.isLocked(p(QStringLiteral("parent"))));
}

// The same tree as in the test before, now with unlockFirst. All four locked items are unlocked,
// including the parent, which lies outside the deleted tree.
TEST(FileSystemTest, UnlockFirstUnlocksThePathItsParentsAndItsFolders)
{
    hxtest::FakePlatformServices fake;
    makeFile(QStringLiteral("parent/t/locked.txt"));
    makeFile(QStringLiteral("parent/t/lockedsub/plain"));
    for (const char* path : {"parent", "parent/t", "parent/t/locked.txt", "parent/t/lockedsub"})
        fake.lock(p(QString::fromLatin1(path)));

    EXPECT_TRUE(FileSystem::deletePathRecursively(p(QStringLiteral("parent/t")), false, false, true));
    QStringList unlocked = fake.unlockedPaths();
    // Both lists are sorted because the order of unlocking is not what this test checks.
    unlocked.sort();
    QStringList expected = {p(QStringLiteral("parent")), p(QStringLiteral("parent/t")),
                            p(QStringLiteral("parent/t/locked.txt")), p(QStringLiteral("parent/t/lockedsub"))};
    expected.sort();
    EXPECT_EQ(unlocked, expected);
    for (const auto& call : fake.flagCalls())
        EXPECT_NE(call.path, QStringLiteral("/")) << "the walk up stops below the root folder";
}

// The walk starts at the path and goes up through its parents. Only items that were locked are
// added, behind what the list already holds: "a/b" was not locked, so "a/b/c" is followed directly
// by "a".
TEST(FileSystemTest, UnlockPathRecursively)
{
    hxtest::FakePlatformServices fake;
    makeFolder(QStringLiteral("a/b/c"));
    fake.lock(p(QStringLiteral("a")));
    fake.lock(p(QStringLiteral("a/b/c")));
    QStringList unlocked = {QStringLiteral("earlier")};
    EXPECT_TRUE(FileSystem::unlockPathRecursively(p(QStringLiteral("a/b/c")), unlocked));
    EXPECT_EQ(unlocked, (QStringList{QStringLiteral("earlier"), p(QStringLiteral("a/b/c")), p(QStringLiteral("a"))}));
    for (const auto& call : fake.flagCalls())
        EXPECT_NE(call.path, QStringLiteral("/"));

    // The first round cleared the flags, so they are set again. "a/b" is locked this time too, as
    // the walk must have a flag to clear there for the failure to occur.
    fake.lock(p(QStringLiteral("a/b/c")));
    fake.lock(p(QStringLiteral("a/b")));
    fake.lock(p(QStringLiteral("a")));
    fake.failSettingFlag(p(QStringLiteral("a/b")));
    unlocked.clear();
    EXPECT_FALSE(FileSystem::unlockPathRecursively(p(QStringLiteral("a/b/c")), unlocked));
    // Items unlocked before the failure stay in the list, so a caller can tell what was changed.
    EXPECT_EQ(unlocked, QStringList{p(QStringLiteral("a/b/c"))});
    EXPECT_TRUE(fake.isLocked(p(QStringLiteral("a")))) << "stopped at the failure";
}

// Covers the gap between seeing a folder and entering it. A walk that went by the path alone would
// enter "outside" through the link and delete "precious".
TEST(FileSystemTest, WalkDoesNotFollowAFolderSwappedForALink)
{
    hxtest::FakePlatformServices fake;
    makeFile(QStringLiteral("outside/precious"));
    makeFile(QStringLiteral("t/victim/v1"));
    makeFile(QStringLiteral("t/other"));
    bool swapped = false;
    // Right after the walk has seen "victim" as a folder, put a link to "outside" in its place.
    fake.setBeforeFlagAccess([&](const QString& path) {
        // Acts once, and only for the folder in question; a second run would rename the link
        // itself.
        if (swapped || path != p(QStringLiteral("t/victim")))
            return;
        // Becomes true only when both the rename and the new link worked, so the assertion below
        // proves that the swap took place.
        swapped = QFile::rename(path, p(QStringLiteral("moved-victim")))
            && ::symlink(local(p(QStringLiteral("outside"))).constData(), local(path).constData()) == 0;
    });

    // unlockFirst is on, so the walk touches the flag of "victim" and thereby gives the hook its
    // moment.
    EXPECT_FALSE(FileSystem::deletePathRecursively(p(QStringLiteral("t")), false, false, true));
    ASSERT_TRUE(swapped);
    EXPECT_TRUE(existsNoFollow(QStringLiteral("outside/precious")));
    // The link stays and makes the result false, but the rest of the tree is still deleted.
    EXPECT_TRUE(QFileInfo(p(QStringLiteral("t/victim"))).isSymLink());
    EXPECT_FALSE(existsNoFollow(QStringLiteral("t/other")));
}

// The same swap on the path given by the caller, which is the start of the walk and not an entry
// found in a folder.
TEST(FileSystemTest, TopFolderSwappedForALinkIsNotFollowed)
{
    hxtest::FakePlatformServices fake;
    makeFile(QStringLiteral("outside/precious"));
    makeFile(QStringLiteral("t/inside"));
    bool swapped = false;
    fake.setBeforeFlagAccess([&](const QString& path) {
        if (swapped || path != p(QStringLiteral("t")))
            return;
        swapped = QFile::rename(path, p(QStringLiteral("moved-t")))
            && ::symlink(local(p(QStringLiteral("outside"))).constData(), local(path).constData()) == 0;
    });

    EXPECT_FALSE(FileSystem::deletePathRecursively(p(QStringLiteral("t")), false, false, true));
    ASSERT_TRUE(swapped);
    EXPECT_TRUE(existsNoFollow(QStringLiteral("outside/precious")));
}

TEST(FileSystemTest, RefusesFoldersOnUnmountableVolumes)
{
    hxtest::FakePlatformServices fake;
    makeFile(QStringLiteral("t/usb/file"));
    makeFile(QStringLiteral("t/local"));
    // From here on "t/usb" counts as the root of a volume that can be unmounted, though on disk it
    // is an ordinary folder.
    fake.addUnmountableVolume(p(QStringLiteral("t/usb")));
    EXPECT_FALSE(FileSystem::pathInInternalVolume(p(QStringLiteral("t/usb/file"))));
    EXPECT_TRUE(FileSystem::pathInInternalVolume(p(QStringLiteral("t/local"))));
    EXPECT_TRUE(FileSystem::pathInInternalVolume(p(QStringLiteral("missing")))) << "unknown counts as internal";

    // The second argument turns the refusal on. Only the folder on that volume is kept; its
    // sibling "local" is deleted, and the result is false because "t" could not be emptied.
    EXPECT_FALSE(FileSystem::deletePathRecursively(p(QStringLiteral("t")), true, false, false));
    EXPECT_TRUE(existsNoFollow(QStringLiteral("t/usb/file")));
    EXPECT_FALSE(existsNoFollow(QStringLiteral("t/local")));

    EXPECT_FALSE(FileSystem::deletePathRecursively(p(QStringLiteral("t/usb")), true, false, false));
    EXPECT_TRUE(existsNoFollow(QStringLiteral("t/usb/file")));
    EXPECT_TRUE(FileSystem::deletePathRecursively(p(QStringLiteral("t/usb/file")), true, false, false))
        << "only folders are refused";

    // The file on the volume was deleted just above, so a new one is needed. With the second
    // argument off, the volume makes no difference and the whole tree goes.
    makeFile(QStringLiteral("t/usb/again"));
    EXPECT_TRUE(FileSystem::deletePathRecursively(p(QStringLiteral("t")), false, false, false));
    EXPECT_FALSE(existsNoFollow(QStringLiteral("t")));
}

TEST(FileSystemTest, LockedFlagThroughThePlatform)
{
    hxtest::FakePlatformServices fake;
    makeFile(QStringLiteral("f"));
    EXPECT_FALSE(FileSystem::isFilePathOnDiskLocked(p(QStringLiteral("f"))));
    EXPECT_TRUE(FileSystem::lockFileAtPath(p(QStringLiteral("f"))));
    EXPECT_TRUE(FileSystem::isFilePathOnDiskLocked(p(QStringLiteral("f"))));
    EXPECT_TRUE(FileSystem::unlockFileAtPath(p(QStringLiteral("f"))));
    EXPECT_FALSE(FileSystem::isFilePathOnDiskLocked(p(QStringLiteral("f"))));
    // A missing file reads as not locked, while unlocking it reports failure.
    EXPECT_FALSE(FileSystem::isFilePathOnDiskLocked(p(QStringLiteral("missing"))));
    EXPECT_FALSE(FileSystem::unlockFileAtPath(p(QStringLiteral("missing"))));
}

// The same on the real file system, where an immutable item refuses to be removed.
struct ImmutableGuard {
    // Items whose flag is cleared at the end of the scope. One left immutable could not be removed
    // when the temp root is cleaned up.
    QStringList paths;
    ~ImmutableGuard()
    {
        // Results are ignored: in a run that succeeds these paths are already gone by now.
        for (const QString& path : paths)
            HX::nativePlatformServices().setImmutableFlag(AT_FDCWD, local(path), false);
    }
};

// Two separate trees, because a locked file and a locked folder behave differently when
// unlockFirst is off.
TEST(FileSystemTest, RealLockedItemsAreUnlockedWhereNeeded)
{
    makeFile(QStringLiteral("t/locked.txt"));
    makeFile(QStringLiteral("u/lockedsub/plain"));
    // Created before any flag is set, so that a skip on the second path still clears the flag on
    // the first.
    ImmutableGuard guard{{p(QStringLiteral("t/locked.txt")), p(QStringLiteral("u/lockedsub"))}};
    for (const QString& path : guard.paths) {
        if (!HX::nativePlatformServices().setImmutableFlag(AT_FDCWD, local(path), true))
            GTEST_SKIP() << "no immutable flags on this file system or for this user";
    }
    EXPECT_TRUE(FileSystem::isFilePathOnDiskLocked(p(QStringLiteral("t/locked.txt"))));

    // A locked file is unlocked on its way out, even without unlockFirst.
    EXPECT_TRUE(FileSystem::deletePathRecursively(p(QStringLiteral("t")), false, false, false));
    EXPECT_FALSE(existsNoFollow(QStringLiteral("t")));

    // A locked folder is only unlocked with unlockFirst; without, its content stays.
    EXPECT_FALSE(FileSystem::deletePathRecursively(p(QStringLiteral("u")), false, false, false));
    EXPECT_TRUE(existsNoFollow(QStringLiteral("u/lockedsub/plain")));
    EXPECT_TRUE(FileSystem::deletePathRecursively(p(QStringLiteral("u")), false, false, true));
    EXPECT_FALSE(existsNoFollow(QStringLiteral("u")));
}

TEST(FileSystemTest, DiskSizesOfTheRootVolumeMatchDf)
{
    const auto [total, available] = FileSystem::getDiskTotalAndFreeSize();
    QProcess df;
    // With -B1 df prints bytes, so no rounding to blocks gets in the way. The output is a heading
    // and one row, hence the two lines expected below.
    df.start(QStringLiteral("df"), {QStringLiteral("-B1"), QStringLiteral("--output=size,avail"), HX::systemPath(QStringLiteral("/"))});
    ASSERT_TRUE(df.waitForFinished(10000));
    const QList<QByteArray> lines = df.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    // Columns are padded with a varying number of spaces; simplified() reduces them to one, so the
    // split gives exactly two numbers.
    const QList<QByteArray> numbers = lines.at(1).simplified().split(' ');
    ASSERT_EQ(numbers.size(), 2);
    EXPECT_EQ(total, numbers.at(0).toULongLong());
    // Other programs write meanwhile: allow some drift in the free space.
    const qint64 drift = qint64(available) - numbers.at(1).toLongLong();
    // The difference may have either sign, so its absolute value is compared with 256 * 2^20
    // bytes, which is 256 MiB.
    EXPECT_LT(std::llabs(drift), 256LL << 20);
    EXPECT_GT(total, 0u);
}

TEST(FileSystemTest, ServerDataVolumeSizesFollowTheDataFolder)
{
    // A program-wide variable that is read again at each call: the second call below sees the new
    // folder. A folder that does not exist gives zero for both sizes.
    HX_SERVER_DEFAULT_DATA_FOLDER = hxtest::tempPath(QStringLiteral("missing-data"));
    EXPECT_EQ(FileSystem::getDataSizeTotalAndFreeSizeForServer(), (std::pair<quint64, quint64>{0, 0}));

    HX_SERVER_DEFAULT_DATA_FOLDER = hxtest::tempRoot();
    const auto [total, available] = FileSystem::getDataSizeTotalAndFreeSizeForServer();
    QProcess df;
    df.start(QStringLiteral("df"), {QStringLiteral("-B1"), QStringLiteral("--output=size"), hxtest::tempRoot()});
    ASSERT_TRUE(df.waitForFinished(10000));
    const QList<QByteArray> lines = df.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(total, lines.at(1).trimmed().toULongLong());
    // Free space is only bounded by the total and not compared with df, so no allowance for drift
    // is needed.
    EXPECT_LE(available, total);
}

} // namespace
