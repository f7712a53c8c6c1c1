// A revision's folders on disk, as root in the test's own system root: creating missing
// parents outermost first, owners and modes from the records or the defaults, existing folders,
// things in a folder's place, links planted in home folders, and the deletion checks.
#include "support/DataRoot.h"
#include "support/LogFile.h"
#include "support/TestRoot.h"

#include "QtClient/fileset/FilesetContainer.h"
#include "QtClient/fileset/Folder.h"
#include "QtClient/settings/PathTool.h"

#include "core/foundation/FilesetPropertyKeys.h"
#include "core/foundation/SystemRoot.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Holds what one lstat call found. The defaults describe a path that is not there, and they also
// read as mode 0 and root's uid and gid, so check exists or isDir before trusting the numbers.
struct OnDisk {
    bool exists = false;
    bool isDir = false;
    quint32 mode = 0;
    quint32 uid = 0;
    quint32 gid = 0;
};

OnDisk onDisk(const QString& path)
{
    struct stat st {};
    OnDisk d;
    // lstat looks at the path itself, so a symbolic link gives exists true and isDir false even
    // when it points at a folder. With stat, the checks on links would see the target instead. A
    // failed call for any reason counts as not existing.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return d;
    d.exists = true;
    d.isDir = S_ISDIR(st.st_mode);
    // The mask keeps the permission bits with setuid, setgid and sticky and drops the file type,
    // so a folder's 040750 becomes 0750.
    d.mode = st.st_mode & 07777;
    d.uid = st.st_uid;
    d.gid = st.st_gid;
    return d;
}

// Tests put folder records into revision.folders with addFolder, call createFolder on one of them
// and compare the disk with the record through onDisk. googletest builds a new fixture for each
// test, so the records and IDs of one test do not reach another.
class FolderOnDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp, and googletest then leaves out the test body, so no chown
        // is tried without root.
        if (::geteuid() != 0)
            GTEST_SKIP() << "owners can only be given as root";
        revision.containerProcessed = true;
    }
    // Stores the record under its ID, replacing an earlier one with that ID, and returns the
    // pointer that the map shares. Loops that reuse an ID depend on this to start with a fresh
    // record.
    QSharedPointer<HX::Folder> addFolder(uint id, uint parent, const QString& path, accessRecord access = {},
                                         bool placeholder = false)
    {
        auto folder = QSharedPointer<HX::Folder>::create(id, parent, QString(), 0, 0, 0, access, 0, QByteArray(),
                                                         placeholder);
        // An empty path stays empty instead of being mapped below the system root, which lets the
        // deletion test have a folder without any target path.
        folder->targetPath = path.isEmpty() ? QString() : HX::systemPath(path);
        revision.folders[id] = folder;
        return folder;
    }
    static accessRecord access(quint32 uid, quint32 gid, quint32 mode)
    {
        accessRecord a;
        a.uid = uid;
        a.gid = gid;
        a.mode = mode;
        return a;
    }
    static QString rooted(const QString& path) { return HX::systemPath(path); }
    static void makeDir(const QString& path, quint32 mode = 0755, quint32 uid = 0, quint32 gid = 0)
    {
        // mkpath also makes missing parents and accepts a folder that exists, but mode and owner
        // are given to the last folder alone. The explicit chmod makes the mode independent of the
        // umask and resets it on a repeated call. A failed ASSERT leaves this helper, not the
        // calling test.
        ASSERT_TRUE(QDir().mkpath(rooted(path)));
        ASSERT_EQ(::chmod(QFile::encodeName(rooted(path)).constData(), mode), 0);
        ASSERT_EQ(::chown(QFile::encodeName(rooted(path)).constData(), uid, gid), 0);
    }
    // A home folder whose Library belongs to the user.
    static void makeHome(const QString& user, quint32 uid, quint32 gid)
    {
        // The user's own folder above Library stays as mkpath made it, owned by root. When a new
        // folder in that home is expected to belong to 501:20, the owner can therefore not have
        // come from the folder directly above it.
        makeDir(QStringLiteral("/Users/") + user + QStringLiteral("/Library"), 0700, uid, gid);
    }

    // Declared before revision, so the data root is set up before the container is built and
    // outlives it.
    hxtest::DataRoot m_dataRoot;
    HX::FilesetContainer revision{nullptr, 5000, 2, 12, QStringLiteral("Apps"), QString(), kFSIdle, 0};
};

TEST_F(FolderOnDisk, MissingParentsAreCreatedOutermostFirstEachWithItsAccess)
{
    // Parent 99 has no record in the map and is still accepted as the top of the chain, unlike the
    // unknown 777 in the next test.
    addFolder(200, 99, QStringLiteral("/Apps"), access(12, 34, 0750));
    addFolder(201, 200, QStringLiteral("/Apps/Tool"), access(0, 0, 0711));
    auto leaf = addFolder(202, 201, QStringLiteral("/Apps/Tool/Data"), access(56, 78, 0700));
    hxtest::LogFile log;

    // Only the leaf is asked for. Its parent IDs lead from 202 to 201 to 200, and the call has to
    // create those two before it can make Data.
    ASSERT_EQ(leaf->createFolder(revision, false), 0);

    const struct {
        QString path;
        quint32 uid, gid, mode;
    } rows[] = {
        {QStringLiteral("/Apps"), 12, 34, 0750},
        {QStringLiteral("/Apps/Tool"), 0, 0, 0711},
        {QStringLiteral("/Apps/Tool/Data"), 56, 78, 0700},
    };
    for (const auto& row : rows) {
        const OnDisk d = onDisk(rooted(row.path));
        EXPECT_TRUE(d.isDir) << row.path.toStdString();
        EXPECT_EQ(d.uid, row.uid) << row.path.toStdString();
        EXPECT_EQ(d.gid, row.gid) << row.path.toStdString();
        EXPECT_EQ(d.mode, row.mode) << row.path.toStdString();
    }
    for (uint id : {200u, 201u, 202u})
        EXPECT_TRUE(revision.folders.at(id)->created) << id;
    // The finished tree cannot show the order of creation, but the log can: the first of the three
    // lines must name 200 and the last one 202.
    const QStringList created = log.containing(QStringLiteral("About to set access of new folder"));
    ASSERT_EQ(created.size(), 3);
    EXPECT_TRUE(created[0].contains(QStringLiteral("ID: 200")));
    EXPECT_TRUE(created[2].contains(QStringLiteral("ID: 202")));

    // Marked created: the same pass does not look again, even when the folder went away.
    ASSERT_TRUE(QDir(rooted(QStringLiteral("/Apps/Tool/Data"))).removeRecursively());
    // The result 0 comes from the created flag and not from the disk, so it does not prove that
    // the folder is there now.
    EXPECT_EQ(leaf->createFolder(revision, false), 0);
    EXPECT_FALSE(onDisk(rooted(QStringLiteral("/Apps/Tool/Data"))).exists);
}

TEST_F(FolderOnDisk, UnknownParentGivesMinusTwoAndCreatesNothing)
{
    auto orphan = addFolder(300, 777, QStringLiteral("/Lost/Child"));
    // The code -2 sets a missing parent record apart from the -1 given for a loop or for something
    // in the folder's place.
    EXPECT_EQ(orphan->createFolder(revision, false), -2);
    // Looks at the outer folder, because a creation given up halfway would leave /Lost behind even
    // without Child.
    EXPECT_FALSE(onDisk(rooted(QStringLiteral("/Lost"))).exists);
    EXPECT_FALSE(orphan->created);
}

TEST_F(FolderOnDisk, ParentsThatLeadRoundEndWithAFailure)
{
    // 400 names 401 as its parent and 401 names 400, so following parents never reaches a top. The
    // call has to notice this and return; an unbounded walk would hang or use up the stack.
    auto a = addFolder(400, 401, QStringLiteral("/Loop/A"));
    addFolder(401, 400, QStringLiteral("/Loop/B"));
    EXPECT_EQ(a->createFolder(revision, false), -1);
    EXPECT_FALSE(a->created);
}

TEST_F(FolderOnDisk, ExistingFolderGetsItsAccessAgainUnlessTold)
{
    const struct {
        const char* name;
        bool skip;
        bool ignoreProperty;
        quint32 expectedMode;
    } rows[] = {
        {"applied", false, false, 0751},
        {"skipAccessUpdate", true, false, 0700},
        {"ignoreFolderPermissions", false, true, 0700},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Puts the mode back to 0700, since the first row leaves 0751 on the same folder and the
        // later rows expect to find 0700 untouched.
        makeDir(QStringLiteral("/Existing"), 0700, 0, 0);
        // Without this, an ignore property set for one row would still apply to the rows after it.
        revision.filesetProperties.clear();
        if (row.ignoreProperty)
            revision.filesetProperties.insert(ignorePermissionsKey, true);
        // A new record under ID 200 starts with created false. Reusing the old one would make
        // createFolder return early without looking at the folder.
        auto folder = addFolder(200, 99, QStringLiteral("/Existing"), access(3, 4, 0751));
        EXPECT_EQ(folder->createFolder(revision, row.skip), 0);
        EXPECT_TRUE(folder->created);
        EXPECT_EQ(onDisk(rooted(QStringLiteral("/Existing"))).mode, row.expectedMode);
    }
}

TEST_F(FolderOnDisk, SomethingElseInTheFolderPlace)
{
    ASSERT_TRUE(QDir().mkpath(rooted(QStringLiteral("/private/var"))));
    // The relative target is resolved from the link's own folder, so it stays inside the test's
    // root. An absolute /private/var would lead out to the machine's real folder.
    ASSERT_EQ(::symlink("private/var", QFile::encodeName(rooted(QStringLiteral("/var"))).constData()), 0);
    QFile file(rooted(QStringLiteral("/Plain")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    hxtest::LogFile log;

    auto plain = addFolder(200, 99, QStringLiteral("/Plain"));
    EXPECT_EQ(plain->createFolder(revision, false), -1);
    EXPECT_FALSE(plain->created);
    EXPECT_EQ(log.containing(QStringLiteral("already exists but it is not a folder")).size(), 1);

    auto var = addFolder(201, 99, QStringLiteral("/var"));
    EXPECT_EQ(var->createFolder(revision, false), 0);
    // A link at /var is accepted with 0 but is not marked as created, so the return value and the
    // flag have to be read separately.
    EXPECT_FALSE(var->created);
    EXPECT_TRUE(onDisk(rooted(QStringLiteral("/var"))).exists);
}

TEST_F(FolderOnDisk, OwnerAndModeDefaults)
{
    makeHome(QStringLiteral("alice"), 501, 20);
    makeDir(QStringLiteral("/Users/carol"), 0755, 0, 0);
    const QString installers = HX::PathTool::getInstallersFolder();
    // Cuts the system root off, because addFolder puts it in front again. cleanPath drops a
    // trailing slash so that the rest keeps its leading one: root /r/ and folder /r/a/b give /a/b.
    const QString installersRel = installers.mid(QDir::cleanPath(HX::systemRoot()).size());
    // For alice the record's 0040 gains the owner bits 0700 and becomes 0740. carol has no Library
    // to take an owner from, so her folder stays root's. Below the installers folder the record's
    // owner 9:9 gives way to root, while a mode that is set, such as 0700, is kept.
    const struct {
        QString path;
        accessRecord record;
        quint32 uid, gid, mode;
        // What the record holds afterwards can differ from the disk. The defaults for /Opt/Tools
        // and carol's folder reach the disk while the record keeps 0, but 0740 and the installers'
        // 0775 are written back into the record.
        quint32 storedMode;
    } rows[] = {
        // The home folder's owner, and the owner bits added to the record's mode.
        {QStringLiteral("/Users/alice/Docs"), access(0, 0, 0040), 501, 20, 0740, 0740},
        // No mode: home folders get a root-owned folder closed to writes by others.
        {QStringLiteral("/Users/carol/Shared Tools"), access(0, 0, 0), 0, 0, 0755, 0},
        {QStringLiteral("/Opt/Tools"), access(7, 8, 0), 7, 8, 0775, 0},
        {installersRel + QStringLiteral("/Pkg"), access(9, 9, 0), 0, 0, 0775, 0775},
        {installersRel + QStringLiteral("/Kept"), access(9, 9, 0700), 0, 0, 0700, 0700},
    };
    uint id = 200;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        // section drops the last part, so /r/Opt/Tools creates /r/Opt. The parent has no record to
        // be made from, and the folder itself must stay missing for the creation path to be
        // tested.
        ASSERT_TRUE(QDir().mkpath(rooted(row.path).section(QLatin1Char('/'), 0, -2)));
        auto folder = addFolder(id++, 99, row.path, row.record);
        ASSERT_EQ(folder->createFolder(revision, false), 0);
        const OnDisk d = onDisk(rooted(row.path));
        EXPECT_EQ(d.uid, row.uid);
        EXPECT_EQ(d.gid, row.gid);
        EXPECT_EQ(d.mode, row.mode);
        EXPECT_EQ(folder->access.mode, row.storedMode);
    }
}

TEST_F(FolderOnDisk, SpecialSystemPathKeepsOwnerAndMode)
{
    makeDir(QStringLiteral("/Library"), 0701, 5, 6);
    // The record asks for root and 0777, which differs from the 5:6 and 0701 on disk, so any
    // update would show. An ordinary existing folder does get its record's access, as the
    // /Existing rows show.
    auto library = addFolder(150, 99, QStringLiteral("/Library"), access(0, 0, 0777));
    EXPECT_EQ(library->createFolder(revision, false), 0);
    const OnDisk d = onDisk(rooted(QStringLiteral("/Library")));
    EXPECT_EQ(d.mode, 0701u);
    EXPECT_EQ(d.uid, 5u);
    EXPECT_FALSE(library->isDeletable());
}

TEST_F(FolderOnDisk, PlantedLinkInAHomeFolderIsNotFollowed)
{
    makeHome(QStringLiteral("mallory"), 601, 20);
    makeDir(QStringLiteral("/etc-secret"), 0700, 0, 0);
    // The user points a folder of the fileset somewhere root owns.
    ASSERT_EQ(::symlink(QFile::encodeName(rooted(QStringLiteral("/etc-secret"))).constData(),
                        QFile::encodeName(rooted(QStringLiteral("/Users/mallory/Library/Tools"))).constData()),
              0);
    // Both records ask for root and 0755. Had the link been followed, the 0700 of /etc-secret
    // would have changed, or Sub would have appeared in it.
    auto tools = addFolder(200, 99, QStringLiteral("/Users/mallory/Library/Tools"), access(0, 0, 0755));
    auto inner = addFolder(201, 200, QStringLiteral("/Users/mallory/Library/Tools/Sub"), access(0, 0, 0755));

    EXPECT_EQ(tools->createFolder(revision, false), -1);
    // The parent was refused and is not marked as created, so the child has to fail as well
    // instead of being made through the link.
    EXPECT_NE(inner->createFolder(revision, false), 0);
    EXPECT_FALSE(onDisk(rooted(QStringLiteral("/etc-secret/Sub"))).exists);
    const OnDisk secret = onDisk(rooted(QStringLiteral("/etc-secret")));
    EXPECT_EQ(secret.uid, 0u);
    EXPECT_EQ(secret.mode, 0700u);

    // The path operations refuse the link too.
    EXPECT_FALSE(HX::Folder::folderExists(rooted(QStringLiteral("/Users/mallory/Library/Tools"))));
    EXPECT_FALSE(HX::Folder::setMode(rooted(QStringLiteral("/Users/mallory/Library/Tools")), 0777));
    EXPECT_TRUE(HX::File::setMode(rooted(QStringLiteral("/Users/mallory/Library/Tools/x")), 0777));
    EXPECT_EQ(onDisk(rooted(QStringLiteral("/etc-secret"))).mode, 0700u);
}

TEST_F(FolderOnDisk, Deletable)
{
    // The first three rows share a path and differ by ID: 99 and 150 are refused, 250 is allowed.
    // The other rows keep 250 and vary the placeholder flag or the path; five null characters at
    // the end rule deletion out, four do not.
    const struct {
        uint id;
        QString path;
        bool placeholder;
        bool deletable;
    } rows[] = {
        {99, QStringLiteral("/Apps"), false, false},
        {150, QStringLiteral("/Apps"), false, false},
        {250, QStringLiteral("/Apps"), false, true},
        {250, QStringLiteral("/Apps"), true, false},
        {250, QStringLiteral("/Library"), false, false},
        {250, QString(), false, false},
        {250, QStringLiteral("/Apps") + QString(5, QChar(0)), false, false},
        {250, QStringLiteral("/Apps") + QString(4, QChar(0)), false, true},
    };
    for (const auto& row : rows) {
        auto folder = addFolder(row.id, 99, row.path, {}, row.placeholder);
        // The path's size is printed because null characters would not show up in a message: /Apps
        // has 5 characters, with five nulls 10.
        EXPECT_EQ(folder->isDeletable(), row.deletable) << row.id << " " << row.path.size();
    }
    HX::Folder shortBad(250, 99, QString(), 0, 0, 0, {}, 0, QByteArray(), false);
    // Set directly, so the path is the four null characters alone, without the system root in
    // front. Four are too few here too.
    shortBad.targetPath = QString(4, QChar(0));
    EXPECT_FALSE(shortBad.isBadFolder());
}

TEST_F(FolderOnDisk, EmptyAtPath)
{
    // The lambda returns nothing, as ASSERT requires, and a failure leaves only the lambda. The
    // file is closed when f goes out of scope.
    const auto touch = [](const QString& path) {
        QFile f(rooted(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    makeDir(QStringLiteral("/E/sub/deeper"));
    makeDir(QStringLiteral("/Elsewhere"));
    touch(QStringLiteral("/E/.DS_Store"));
    touch(QStringLiteral("/E/sub/.DS_Store"));
    ASSERT_EQ(::symlink("../Elsewhere", QFile::encodeName(rooted(QStringLiteral("/E/folderlink"))).constData()), 0);
    HX::Folder folder(250, 99, QString(), 0, 0, 0, {}, 0, QByteArray(), false);
    // Nested folders, .DS_Store files and a link to a folder do not count as content. The path
    // given decides, as this record has no target path of its own.
    EXPECT_TRUE(folder.isEmptyAtPath(rooted(QStringLiteral("/E"))));
    // A missing folder is not reported as empty, so true also tells the caller that there is a
    // folder.
    EXPECT_FALSE(folder.isEmptyAtPath(rooted(QStringLiteral("/Missing"))));

    touch(QStringLiteral("/Elsewhere/file"));
    ASSERT_EQ(::symlink("../Elsewhere/file", QFile::encodeName(rooted(QStringLiteral("/E/sub/filelink"))).constData()),
              0);
    EXPECT_FALSE(folder.isEmptyAtPath(rooted(QStringLiteral("/E"))));
    // Each obstacle is taken away before the next is put in, so that a later result does not rest
    // on an earlier one.
    ASSERT_EQ(::unlink(QFile::encodeName(rooted(QStringLiteral("/E/sub/filelink"))).constData()), 0);
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(rooted(QStringLiteral("/E/dangling"))).constData()), 0);
    EXPECT_FALSE(folder.isEmptyAtPath(rooted(QStringLiteral("/E"))));
    ASSERT_EQ(::unlink(QFile::encodeName(rooted(QStringLiteral("/E/dangling"))).constData()), 0);
    touch(QStringLiteral("/E/sub/deeper/note.txt"));
    EXPECT_FALSE(folder.isEmptyAtPath(rooted(QStringLiteral("/E"))));
}

TEST_F(FolderOnDisk, PathOperationsActOnlyOnFolders)
{
    makeDir(QStringLiteral("/Here"), 0750);
    QFile f(rooted(QStringLiteral("/File")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(HX::Folder::getMode(rooted(QStringLiteral("/Here"))), 0750u);
    // For a path that is not a folder the answer is 0, which a folder with no permission bits
    // would have as well.
    EXPECT_EQ(HX::Folder::getMode(rooted(QStringLiteral("/File"))), 0u);
    EXPECT_FALSE(HX::Folder::setMode(rooted(QStringLiteral("/File")), 0700));
    EXPECT_NE(onDisk(rooted(QStringLiteral("/File"))).mode, 0700u);
    // False comes back although the owner did change to 11, as the next check shows, so false does
    // not mean here that nothing was done.
    EXPECT_FALSE(HX::Folder::setOwnership(rooted(QStringLiteral("/Here")), 11, 12));
    EXPECT_EQ(onDisk(rooted(QStringLiteral("/Here"))).uid, 11u);
}

} // namespace
