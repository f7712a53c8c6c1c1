// Replication of "/Users/All Users" items into every user's home folder, as root in the test's
// own system root with three home folders, one of which holds a link planted by its user that
// must never be followed.
#include "support/DataRoot.h"
#include "support/FakeProcessLauncher.h"
#include "support/LogFile.h"
#include "support/TestRoot.h"

#include "QtClient/fileset/AllUsers.h"
#include "QtClient/fileset/File.h"
#include "QtClient/fileset/FilesetContainer.h"
#include "QtClient/fileset/Folder.h"
#include "QtClient/settings/PathTool.h"

#include "core/foundation/FileSystem.h"
#include "core/foundation/HXSingleton.h"
#include "core/foundation/SystemRoot.h"
#include "core/platform/FileAttributes.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

using HX::AllUsers;
using HX::File;

// Puts an absolute path below the current system root. The tests wrap every path they hand over or
// look up this way, except a link's target text and the program name of a launched command.
QString rooted(const QString& path) { return HX::systemPath(path); }
QByteArray enc(const QString& path) { return QFile::encodeName(path); }

// Uses lstat, so a link is described itself and not what it leads to. The result of the call is
// dropped: the zeroed struct then stands for a missing path, with mode 0 but also uid 0, so an
// owner check for root says nothing unless the mode is checked too.
struct stat lstatOf(const QString& path)
{
    struct stat st {};
    ::lstat(enc(path).constData(), &st);
    return st;
}

// Counts a dangling link as existing, which QFile::exists would not, since that follows links. A
// false result therefore means that nothing at all has this name.
bool exists(const QString& path)
{
    struct stat st {};
    return ::lstat(enc(path).constData(), &st) == 0;
}

// Makes the parent folders first: for "/a/b/c.txt" the section call gives "/a/b". It follows
// links, so writing below mallory's Preferences would land in /secret. A failed ASSERT leaves only
// this helper; the calling test runs on.
void write(const QString& path, const QByteArray& data)
{
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// The "<missing>" text keeps a file that cannot be opened apart from an empty one, so comparing
// contents also checks that the file is there.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Gives every test three homes with known owners and a user list read from them. The AllUsers
// object is the process's own and outlives a test, so the list has to be read again after the
// homes are made.
class AllUsersReplication : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Giving files to other uids needs root. A skip in SetUp also keeps the test body from
        // running, so no test sees half-made homes.
        if (::geteuid() != 0)
            GTEST_SKIP() << "owners can only be given as root";
        // Uid and gid differ in every home, so a copy given to the wrong user shows up in either
        // number.
        makeHome(QStringLiteral("alice"), 501, 20);
        makeHome(QStringLiteral("bob"), 502, 21);
        makeHome(QStringLiteral("mallory"), 503, 22);
        // mallory's Preferences leads to a folder root owns.
        ASSERT_TRUE(QDir().mkpath(rooted(QStringLiteral("/secret"))));
        // Mode 0700 and owner root are the state the folder test later compares with, to see that
        // nothing changed this folder through the link.
        ASSERT_EQ(::chmod(enc(rooted(QStringLiteral("/secret"))).constData(), 0700), 0);
        // Needs mallory's Library, which makeHome has just made, and no Preferences in it yet, or
        // symlink fails.
        ASSERT_EQ(::symlink(enc(rooted(QStringLiteral("/secret"))).constData(),
                            enc(rooted(QStringLiteral("/Users/mallory/Library/Preferences"))).constData()),
                  0);
        // Has to come after the homes and the link. The result is not checked because it depends
        // on the list an earlier test may have left in the shared object.
        allUsers->prepareUserAttributes();
    }
    // Only Library is given to the user; the home folder above it keeps the owner it was made
    // with. Library's owner is what a user is recognised by and what the copies are expected to
    // take over.
    static void makeHome(const QString& user, quint32 uid, quint32 gid)
    {
        const QString library = rooted(QStringLiteral("/Users/") + user + QStringLiteral("/Library"));
        ASSERT_TRUE(QDir().mkpath(library));
        ASSERT_EQ(::chown(enc(library).constData(), uid, gid), 0);
    }
    // The rest must begin with a slash: "alice" and "/a" give /Users/alice/a below the test root.
    static QString userCopy(const QString& user, const QString& rest)
    {
        return rooted(QStringLiteral("/Users/") + user + rest);
    }

    // Members are built in the order they are declared, so this one is in place before instance()
    // is called on the next line, and it is destroyed last.
    hxtest::DataRoot m_dataRoot;
    // Shared by all tests of the process: a user list or a repairMode set in one test can still be
    // there in the next.
    AllUsers* allUsers = HX::HXSingleton<AllUsers>::instance();
    PListDocument properties;
};

TEST_F(AllUsersReplication, UsersAreHomeFoldersWithAUserOwnedLibrary)
{
    // The order matters too. Other tests count on alice being first and bob second.
    EXPECT_EQ(allUsers->userList(), (QStringList{QStringLiteral("alice"), QStringLiteral("bob"),
                                                 QStringLiteral("mallory")}));
    // The result tells whether the list changed, not whether there are users: SetUp has already
    // read these homes, so a second pass finds nothing new.
    EXPECT_FALSE(allUsers->prepareUserAttributes());

    // Each of these homes breaks one rule. Uid 600 and gid 20 would be accepted, so the first
    // three can fail only by their names; the next two have uid 0 or gid 0, and the last has no
    // Library.
    makeHome(QStringLiteral("Shared"), 600, 20);
    makeHome(QStringLiteral(".localized"), 600, 20);
    makeHome(QStringLiteral("with space"), 600, 20);
    makeHome(QStringLiteral("rooty"), 0, 20);
    makeHome(QStringLiteral("groupless"), 600, 0);
    ASSERT_TRUE(QDir().mkpath(rooted(QStringLiteral("/Users/nolibrary"))));
    EXPECT_FALSE(allUsers->prepareUserAttributes());
    EXPECT_EQ(allUsers->userList().size(), 3);

    // A valid home makes the next pass report a change once; the pass after that is quiet again.
    makeHome(QStringLiteral("dave"), 504, 20);
    EXPECT_TRUE(allUsers->prepareUserAttributes());
    EXPECT_FALSE(allUsers->prepareUserAttributes());
    EXPECT_TRUE(allUsers->userList().contains(QStringLiteral("dave")));
}

TEST_F(AllUsersReplication, WhichPathsAreAllUsersPaths)
{
    // The rows cover the folder itself, a path below it, other letter case, a name that merely
    // starts with "All Users", and an ordinary home. The "All Users2" row fails if the match is a
    // bare prefix test that does not stop at a path separator.
    const struct {
        QString path;
        bool allUsers;
    } rows[] = {
        {rooted(QStringLiteral("/Users/All Users")), true},
        {rooted(QStringLiteral("/Users/All Users/Library/x")), true},
        {rooted(QStringLiteral("/Users/all users/Library/x")), true},
        {rooted(QStringLiteral("/Users/All Users2/x")), false},
        {rooted(QStringLiteral("/Users/alice/x")), false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(allUsers->isAllUsersFile(row.path), row.allUsers) << row.path.toStdString();
    // A path in other letters still maps into the users' folders, never onto the source.
    const QStringList copies = allUsers->getStringListOfUserPaths(rooted(QStringLiteral("/Users/all users/a")));
    // value(0) gives an empty string for an empty list, so a missing result fails the comparison
    // instead of ending the program.
    EXPECT_EQ(copies.value(0), userCopy(QStringLiteral("alice"), QStringLiteral("/a")));
}

TEST_F(AllUsersReplication, ActivatedFileIsCopiedToEveryUserButNotThroughAPlantedLink)
{
    // These are 8 bytes, and the checksum below is taken over a literal 8. Other data needs that
    // number changed with it.
    const QByteArray data("<plist/>");
    const QString rest = QStringLiteral("/Library/Preferences/com.example.plist");
    // The record names owner and group 0 with mode 0640, and two different times, so the checks
    // below can tell which values come from the record and which from the user.
    auto file = QSharedPointer<File>::create(5000, 11, 200, QStringLiteral("com.example.plist"), 0, 0, 1600000000,
                                             1650000000, data.size(),
                                             0, quint32(::crc32(0, reinterpret_cast<const Bytef*>(data.data()), 8)),
                                             0, 0x80000000, accessRecord{0, 0, 0640}, 0, QByteArray());
    file->targetPath = rooted(QStringLiteral("/Users/All Users") + rest);
    ASSERT_TRUE(QDir().mkpath(file->targetPath.section(QLatin1Char('/'), 0, -2)));
    // The content must lie at the passive path of the same number, 11, before activation, which
    // takes it from there.
    write(HX::PathTool::getPassivePathForFile(11), data);
    // bob has no Preferences folder yet: the copy cannot be made there and that is logged.
    ASSERT_TRUE(QDir().mkpath(userCopy(QStringLiteral("alice"), QStringLiteral("/Library/Preferences"))));
    hxtest::LogFile log;

    // Activation reports 0 although only alice's copy can be made; the two that fail show up only
    // in the log.
    ASSERT_EQ(file->activateFile(properties), 0);

    const QString alice = userCopy(QStringLiteral("alice"), rest);
    EXPECT_EQ(readAll(alice), data);
    const struct stat st = lstatOf(alice);
    // Owner and group come from alice's Library, not from the record's 0 and 0, while mode and
    // times follow the record.
    EXPECT_EQ(st.st_uid, 501u);
    EXPECT_EQ(st.st_gid, 20u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1650000000);
    EXPECT_EQ(HX::fileAttributes().status(alice)->birthTime.value_or(0), 1600000000);
    EXPECT_EQ(uchar(HX::fileAttributes().finderInfo(alice).at(8)) & 0x40, 0x40);
    EXPECT_FALSE(exists(rooted(QStringLiteral("/secret/com.example.plist"))));
    // One line for bob, who has no Preferences folder, and one for mallory, whose Preferences is a
    // link.
    EXPECT_EQ(log.containing(QStringLiteral("Error copying All Users file to")).size(), 2);

    // Verification: a changed copy sets the repair mark; a re-moded one is put right.
    ASSERT_EQ(::chmod(enc(alice).constData(), 0666), 0);
    // Returns true even with copies missing; the need for repair is told through repairMode.
    // Alice's mode, set to 0666 just before, is back at 0640 when the call returns.
    EXPECT_TRUE(file->verifyFile()); // bob's and mallory's copies are missing
    EXPECT_TRUE(allUsers->repairMode);
    EXPECT_EQ(lstatOf(alice).st_mode & 07777, 0640u);

    // Making the file passive removes the users' copies.
    ASSERT_EQ(file->makeFilePassive(), 0);
    EXPECT_FALSE(exists(alice));
}

TEST_F(AllUsersReplication, FoldersAreMadeInEveryHomeOwnedByTheUser)
{
    // The folder is entered under 300, the same number it is built with, and the revision is
    // marked as processed before the folder is created.
    HX::FilesetContainer revision{nullptr, 5000, 2, 12, QStringLiteral("Apps"), QString(), kFSIdle, 0};
    revision.containerProcessed = true;
    auto folder = QSharedPointer<HX::Folder>::create(300, 99, QString(), 0, 0, 0, accessRecord{0, 0, 0755}, 0,
                                                     QByteArray(), false);
    folder->targetPath = rooted(QStringLiteral("/Users/All Users/Library/Preferences/Tools"));
    revision.folders[300] = folder;
    ASSERT_TRUE(QDir().mkpath(rooted(QStringLiteral("/Users/All Users/Library/Preferences"))));

    // Returns 0 although mallory's home gets no folder.
    ASSERT_EQ(folder->createFolder(revision, false), 0);

    // Neither home had a Preferences folder, so the missing parent is made as well. A file copy
    // does not do that: in the activation test bob's copy fails for want of the same folder.
    for (const auto& [user, uid] : {std::pair{QStringLiteral("alice"), 501u}, std::pair{QStringLiteral("bob"), 502u}}) {
        for (const QString& rest : {QStringLiteral("/Library/Preferences"), QStringLiteral("/Library/Preferences/Tools")}) {
            const struct stat st = lstatOf(userCopy(user, rest));
            EXPECT_TRUE(S_ISDIR(st.st_mode)) << user.toStdString() << rest.toStdString();
            EXPECT_EQ(st.st_uid, uid);
            // The record asks for 0755, yet the users' folders get 0700, so their mode does not
            // come from the record.
            EXPECT_EQ(st.st_mode & 07777, 0700u);
        }
    }
    EXPECT_FALSE(exists(rooted(QStringLiteral("/secret/Tools"))));
    // The link must still be a link: it is neither followed nor replaced by a real folder.
    EXPECT_TRUE(S_ISLNK(lstatOf(userCopy(QStringLiteral("mallory"), QStringLiteral("/Library/Preferences"))).st_mode));
    const struct stat secret = lstatOf(rooted(QStringLiteral("/secret")));
    // The owner is the telling check here. New folders get mode 0700 as well, so a change made
    // through the link would show only as uid 503.
    EXPECT_EQ(secret.st_uid, 0u);
    EXPECT_EQ(secret.st_mode & 07777, 0700u);
}

TEST_F(AllUsersReplication, LinksAndDeletionStayInsideHomeFolders)
{
    // Has the name of the link made below, so work through mallory's Preferences would hit exactly
    // this file.
    write(rooted(QStringLiteral("/secret/victim")), "root's");
    const QString linkPath = rooted(QStringLiteral("/Users/All Users/Library/Preferences/victim"));
    ASSERT_TRUE(QDir().mkpath(userCopy(QStringLiteral("alice"), QStringLiteral("/Library/Preferences"))));
    // True means that the path belongs to All Users, not that every home got its link: mallory's
    // is refused. The path outside All Users at the end gives false.
    EXPECT_TRUE(allUsers->createSymLinkForAllUsers(QStringLiteral("/Applications/Tool.app"), linkPath));
    // The target is compared without the test root: it is stored in the link as given, and only
    // the place of the link is mapped.
    EXPECT_EQ(QFile::symLinkTarget(userCopy(QStringLiteral("alice"), QStringLiteral("/Library/Preferences/victim"))),
              QStringLiteral("/Applications/Tool.app"));

    EXPECT_TRUE(allUsers->deleteFileFromAllUsers(linkPath, false));
    EXPECT_FALSE(exists(userCopy(QStringLiteral("alice"), QStringLiteral("/Library/Preferences/victim"))));
    EXPECT_EQ(readAll(rooted(QStringLiteral("/secret/victim"))), QByteArray("root's"));
    EXPECT_FALSE(allUsers->deleteFileFromAllUsers(rooted(QStringLiteral("/Applications/x")), false));
}

TEST_F(AllUsersReplication, NoUsers)
{
    // The homes go as a whole, and the user list must then be read again, or the object would go
    // on with the three names from SetUp.
    for (const char* user : {"alice", "bob", "mallory"})
        ASSERT_TRUE(QDir(rooted(QStringLiteral("/Users/") + QLatin1String(user))).removeRecursively());
    allUsers->prepareUserAttributes();
    hxtest::LogFile log;
    File file(5000, 12, 200, QStringLiteral("x"), 0, 0, 0, 0, 0, 0, 0, 0, 0, {}, 0, {});
    file.targetPath = rooted(QStringLiteral("/Users/All Users/x"));
    // Having no users is not a failure: both calls return true and leave one log line each. No
    // content for this file was ever written.
    EXPECT_TRUE(allUsers->copyFiletoAllUsers(file, false));
    EXPECT_TRUE(allUsers->createFolderForAllUsers(rooted(QStringLiteral("/Users/All Users/f"))));
    EXPECT_EQ(log.containing(QStringLiteral("No valid users found for All Users file")).size(), 1);
    EXPECT_EQ(log.containing(QStringLiteral("No valid users found for All Users folder")).size(), 1);
}

TEST_F(AllUsersReplication, MovingWithinAllUsersMovesEveryCopyButNeverThroughALink)
{
    const QString pref = QStringLiteral("/Library/Preferences/");
    // Each copy holds its user's name, so the check after the move shows that every home kept its
    // own file and that no single copy was spread to all. Nothing is written below All Users
    // itself; only the copies exist.
    for (const char* user : {"alice", "bob"})
        write(userCopy(QLatin1String(user), pref + QStringLiteral("old")), user);
    // Followed through mallory's link, the move would rename this file to /secret/new.
    write(rooted(QStringLiteral("/secret/old")), "root's");
    hxtest::LogFile log;

    EXPECT_TRUE(allUsers->unlockSourcePathThenMoveToTargetPath(
        rooted(QStringLiteral("/Users/All Users/Library/Preferences/old")),
        rooted(QStringLiteral("/Users/All Users/Library/Preferences/new"))));

    for (const char* user : {"alice", "bob"}) {
        EXPECT_FALSE(exists(userCopy(QLatin1String(user), pref + QStringLiteral("old"))));
        EXPECT_EQ(readAll(userCopy(QLatin1String(user), pref + QStringLiteral("new"))), QByteArray(user));
    }
    EXPECT_EQ(readAll(rooted(QStringLiteral("/secret/old"))), QByteArray("root's"));
    EXPECT_FALSE(exists(rooted(QStringLiteral("/secret/new"))));
    EXPECT_EQ(log.containing(QStringLiteral("Error moving file")).size(), 1); // mallory's
}

TEST_F(AllUsersReplication, MovingOutOfAllUsersKeepsTheFirstCopyLockedAndDeletesTheOthers)
{
    // The contents differ so that the target shows whose copy was kept. Alice is first in the user
    // list, so hers is moved and bob's is deleted.
    const QString alice = userCopy(QStringLiteral("alice"), QStringLiteral("/tool.cfg"));
    const QString bob = userCopy(QStringLiteral("bob"), QStringLiteral("/tool.cfg"));
    write(alice, "alice's");
    write(bob, "bob's");
    // A locked file can't be moved or deleted as it is, so the call has to unlock both copies, and
    // the lock has to be set again at the target.
    ASSERT_TRUE(HX::FileSystem::lockFileAtPath(alice));
    ASSERT_TRUE(HX::FileSystem::lockFileAtPath(bob));
    const QString target = rooted(QStringLiteral("/Applications/tool.cfg"));
    ASSERT_TRUE(QDir().mkpath(rooted(QStringLiteral("/Applications"))));

    EXPECT_TRUE(allUsers->unlockSourcePathThenMoveToTargetPath(rooted(QStringLiteral("/Users/All Users/tool.cfg")),
                                                               target));

    EXPECT_EQ(readAll(target), QByteArray("alice's"));
    EXPECT_TRUE(HX::FileSystem::isFilePathOnDiskLocked(target));
    EXPECT_FALSE(exists(alice));
    EXPECT_FALSE(exists(bob)); // locked, still deleted
}

TEST_F(AllUsersReplication, MovingIntoAllUsersCopiesToEveryUserAndKeepsTheSourceWhenACopyFailed)
{
    const struct {
        const char* rest;
        bool sourceDeleted;
    } rows[] = {
        {"/moved.txt", true},
        // mallory's Preferences is a link: her copy is refused, so the source stays.
        {"/Library/Preferences/moved.txt", false},
    };
    // With these folders in place, mallory's link is the one thing that can make a copy fail in
    // the second row.
    for (const char* user : {"alice", "bob"})
        ASSERT_TRUE(QDir().mkpath(userCopy(QLatin1String(user), QStringLiteral("/Library/Preferences"))));
    for (const auto& row : rows) {
        const QString source = rooted(QStringLiteral("/Applications/moved.txt"));
        // Written anew for each row, because the first row's move deletes it.
        write(source, "payload");
        const QString rest = QLatin1String(row.rest);

        // True in both rows: a refused copy shows only in the source that stays behind, so no
        // content is lost.
        EXPECT_TRUE(allUsers->unlockSourcePathThenMoveToTargetPath(source, rooted(QStringLiteral("/Users/All Users") + rest)));

        for (const char* user : {"alice", "bob"})
            EXPECT_EQ(readAll(userCopy(QLatin1String(user), rest)), QByteArray("payload")) << row.rest;
        EXPECT_EQ(exists(source), !row.sourceDeleted) << row.rest;
    }
    EXPECT_FALSE(exists(rooted(QStringLiteral("/secret/moved.txt"))));
    // This copy comes from the first row. Mallory's home itself is an ordinary folder, so only
    // paths through her link are refused.
    EXPECT_EQ(readAll(userCopy(QStringLiteral("mallory"), QStringLiteral("/moved.txt"))), QByteArray("payload"));
}

// False tells the caller that neither path lies in All Users; the call must then leave the disk as
// it was.
TEST_F(AllUsersReplication, MovingBetweenOrdinaryPathsIsNotOurs)
{
    const QString source = rooted(QStringLiteral("/Applications/a"));
    write(source, "a");
    EXPECT_FALSE(allUsers->unlockSourcePathThenMoveToTargetPath(source, rooted(QStringLiteral("/Applications/b"))));
    EXPECT_TRUE(exists(source));
    EXPECT_FALSE(exists(rooted(QStringLiteral("/Applications/b"))));
}

TEST_F(AllUsersReplication, EmptyFolderCopiesOfTheRevisionAreRemovedAndNothingElse)
{
    const QString tools = QStringLiteral("/Library/Application Support/Tools");
    const QString shared = rooted(QStringLiteral("/Users/All Users") + tools);
    // Only folders named here may go, each given by its All Users path and not by a user's own.
    const QSet<QString> folders = {shared, shared + QStringLiteral("/Sub")};
    // alice: empty but for a .DS_Store; bob: holds a file; mallory: her Library/Application
    // Support leads to root's folder holding an empty Tools.
    ASSERT_TRUE(QDir().mkpath(userCopy(QStringLiteral("alice"), tools + QStringLiteral("/Sub"))));
    // This file alone must not count as content, or Sub, and with it Tools, would stay.
    write(userCopy(QStringLiteral("alice"), tools + QStringLiteral("/Sub/.DS_Store")), "x");
    write(userCopy(QStringLiteral("bob"), tools + QStringLiteral("/Sub/keep.txt")), "x");
    // Empty on purpose: if mallory's link were followed, these folders would qualify for removal.
    ASSERT_TRUE(QDir().mkpath(rooted(QStringLiteral("/secret/Tools/Sub"))));
    ASSERT_EQ(::symlink(enc(rooted(QStringLiteral("/secret"))).constData(),
                        enc(userCopy(QStringLiteral("mallory"), QStringLiteral("/Library/Application Support"))).constData()),
              0);

    // The users' own top folders are never removed, even when empty and named in the set.
    ASSERT_TRUE(QDir().mkpath(userCopy(QStringLiteral("alice"), QStringLiteral("/Desktop"))));
    // Returns true although nothing is removed, since the path is an All Users path.
    EXPECT_TRUE(allUsers->deleteFolderFromAllUsersInSet(rooted(QStringLiteral("/Users/All Users/Desktop")),
                                                        {rooted(QStringLiteral("/Users/All Users/Desktop"))}));
    EXPECT_TRUE(exists(userCopy(QStringLiteral("alice"), QStringLiteral("/Desktop"))));
    // In alice's home Sub goes with its .DS_Store, which leaves Tools empty, so it goes too. In
    // bob's home keep.txt holds both folders.
    EXPECT_TRUE(allUsers->deleteFolderFromAllUsersInSet(shared, folders));

    EXPECT_FALSE(exists(userCopy(QStringLiteral("alice"), tools)));
    // The folder above, now empty, is not one of the revision's.
    EXPECT_TRUE(exists(userCopy(QStringLiteral("alice"), QStringLiteral("/Library/Application Support"))));
    EXPECT_TRUE(exists(userCopy(QStringLiteral("bob"), tools + QStringLiteral("/Sub/keep.txt"))));
    EXPECT_TRUE(exists(rooted(QStringLiteral("/secret/Tools/Sub"))));
    // The path given decides: outside All Users the result is false, whatever the set holds.
    EXPECT_FALSE(allUsers->deleteFolderFromAllUsersInSet(rooted(QStringLiteral("/Library/Tools")), folders));
}

TEST_F(AllUsersReplication, DefaultOwnershipIsGivenBackToEveryUserWithoutWaiting)
{
    // Has to exist before the call, so that the commands are recorded here and chown is not really
    // run.
    hxtest::FakeProcessLauncher launcher;
    launcher.setDefaultResult(hxtest::FakeProcessLauncher::exited());
    allUsers->setDefaultOwnershipForUserFolders();
    const QList<hxtest::FakeProcessLauncher::Call> calls = launcher.calls();
    // One command for each user. An ASSERT, because at(1) below needs a second entry.
    ASSERT_EQ(calls.size(), 3);
    for (const auto& call : calls) {
        EXPECT_EQ(call.program, QStringLiteral("/usr/sbin/chown"));
        EXPECT_TRUE(call.detached);
    }
    // Index 1 is bob by the order of the user list. Only the user name is passed to chown, without
    // a group, so the groups of his files are not reset.
    EXPECT_EQ(calls.at(1).arguments,
              (QStringList{QStringLiteral("-R"), QStringLiteral("bob"), rooted(QStringLiteral("/Users/bob"))}));
}

} // namespace
