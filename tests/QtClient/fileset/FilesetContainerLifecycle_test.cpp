// A revision through its life on disk, as root in the test's own system root: activated from
// its passive copies, a file the user deleted fetched again by verification, updated to a
// version with moved, renamed, added and dropped files, made passive and deleted; the statuses
// it reports; the failures that must not end as "Active"; and the guard of its delete list.
#include "support/DataRoot.h"
#include "support/FakeProcessLauncher.h"
#include "support/LogFile.h"
#include "support/TestRoot.h"

#include "QtClient/catalog/Catalog.h"
#include "QtClient/fileset/FilesetContainer.h"
#include "QtClient/kiosk/KioskServer.h"
#include "QtClient/settings/PathTool.h"
#include "QtClient/server/ServerConnection.h"
#include "QtClient/fileset/ThirdPartyPackageManager.h"

#include "core/foundation/FilesetPropertyTools.h"
#include "halvex/hx_gpb/HXClientMessages.pb.h"
#include "halvex/hx_gpb/InstallersInfo.pb.h"

#include "core/foundation/ProcessFlags.h"
#include "core/foundation/SystemRoot.h"
#include "support/CatalogTestAccess.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

using HX::File;
using HX::FilesetContainer;
using HX::Folder;

// Both versions of the revision under test carry this id, and the fake server expects it on each
// request, so a fetch made for another revision fails the test.
constexpr uint kRevision = 5000;
constexpr std::int64_t kCreated = 1599998400;
constexpr std::int64_t kModified = 1650000000;
// Given to keep.txt alone: verification does not bring such a file back, and an update that drops
// it leaves it on disk.
constexpr quint32 kIgnoreAtVerify = 2;

// Uses lstat, so a symbolic link counts by itself: a link whose target is gone still exists, and a
// link is not taken for what it points to.
bool exists(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// A file that can't be opened reads as "<missing>", so a comparison tells it apart from an empty
// file and shows the reason in its failure text.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Makes the parent folders first: the section from 0 to -2 drops the last part, so "/a/b/c.txt"
// gives "/a/b". ASSERT_TRUE needs a function that returns void, and on failure it leaves this
// helper only; the calling test goes on.
void write(const QString& path, const QByteArray& data)
{
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// The running value starts at 0, as zlib expects for a new checksum, so the whole content is
// covered by this one call.
quint32 crcOf(const QByteArray& data)
{
    return quint32(::crc32(0L, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
}

QString rooted(const QString& path) { return HX::systemPath(path); }
// The path depends on the file id alone, not on the version. Two versions that share a file id
// therefore share its passive copy, and ids must not clash between the revisions of one test.
QString passive(uint id) { return HX::PathTool::getPassivePathForFile(id); }

// Owner and group are root on all test files and folders, which is why the container tests need to
// run as root.
accessRecord rootAccess(quint32 mode)
{
    accessRecord a;
    a.uid = 0;
    a.gid = 0;
    a.mode = mode;
    return a;
}

// The server side of fetching files: writes each requested file's data as its passive copy,
// and remembers what was asked for.
struct FakeFileServer {
    // Content by file id. A requested id that is not in here is left out without an error, and the
    // request still gets the usual answer.
    std::map<uint, QByteArray> data;
    std::vector<std::vector<uint>> requests;
    // What the fetcher returns. Any value but 0 also stops the writing of files, whatever deliver
    // says.
    int answer = 0;
    // When false, with answer at 0, the fetch claims success although no passive copy was written.
    bool deliver = true;

    // The fetcher is set for the class, not for one container, and it captures this, so it may be
    // called only while this object lives. SetUp puts in the current fixture's server before each
    // test body.
    void install()
    {
        FilesetContainer::setFilesFetcher([this](uint revisionId, uint, const FilesetContainer::FileMap& files) {
            EXPECT_EQ(revisionId, kRevision);
            std::vector<uint> ids;
            for (const auto& [id, file] : files) {
                ids.push_back(id);
                if (deliver && answer == 0 && data.count(id))
                    write(passive(id), data.at(id));
            }
            // Recorded whatever the outcome, so failed fetches and empty sets of files show up in
            // requests as well.
            requests.push_back(ids);
            return answer;
        });
    }
};

class FilesetContainerLifecycle : public ::testing::Test {
protected:
    // A skip here leaves SetUp at once, and googletest then does not run the test body, so nothing
    // that needs root is tried as another user.
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "owners can only be given as root";
        HX::ServerConnection::QAsetRetriesInTests(false);
        server.install();
    }

    // Returns an empty revision in status kFSDownloaded. Folders and files are put in by hand
    // afterwards, so the container is marked as processed here. Calling it with 1 and then 2 gives
    // two versions of the same revision, as the update tests need.
    std::unique_ptr<FilesetContainer> makeRevision(uint version)
    {
        auto revision = std::make_unique<FilesetContainer>(&catalog, kRevision, version, 12, QStringLiteral("Tools"),
                                                           QStringLiteral("1.0"), kFSDownloaded, 0);
        revision->containerProcessed = true;
        return revision;
    }
    // Parent 99 is never added as a folder, so a folder below it sits at the top: 200 becomes
    // /Tools. An id that is already there is replaced, and paths that were built before have to be
    // built again.
    static void addFolder(FilesetContainer& revision, uint id, uint parent, const QString& name)
    {
        revision.folders[id] = QSharedPointer<Folder>::create(id, parent, name, 0, 0, 0, rootAccess(0755), 0,
                                                              QByteArray(), false);
    }
    // Size and checksum come from the same bytes that the fake server keeps under this id, so a
    // delivered file matches its description. That is also why this one can't be static like
    // addFolder: it changes the server.
    void addFile(FilesetContainer& revision, uint id, uint folder, const QString& name, const QByteArray& data,
                 quint32 flags = 0)
    {
        revision.files[id] = QSharedPointer<File>::create(kRevision, id, folder, name, 0, 0, kCreated, kModified,
                                                          data.size(), 0, crcOf(data), 0, 0, rootAccess(0644), flags,
                                                          QByteArray());
        server.data[id] = data;
    }
    // Throws if a file's content was not registered with the server, so a file put into the
    // revision without addFile needs its own entry in data first.
    static void writePassiveCopies(FilesetContainer& revision, const FakeFileServer& from)
    {
        for (const auto& [id, file] : revision.files)
            write(passive(id), from.data.at(id));
    }
    // Version 1: /Tools/a.txt, /Tools/Sub/b.txt, /Tools/keep.txt (left behind), /Tools/old.txt,
    // an empty /Tools/Gone and a registry-difference file that is never placed.
    std::unique_ptr<FilesetContainer> versionOne()
    {
        auto revision = makeRevision(1);
        addFolder(*revision, 200, 99, QStringLiteral("Tools"));
        addFolder(*revision, 201, 200, QStringLiteral("Sub"));
        addFolder(*revision, 202, 200, QStringLiteral("Gone"));
        addFile(*revision, 1, 200, QStringLiteral("a.txt"), "alpha\n");
        addFile(*revision, 2, 201, QStringLiteral("b.txt"), "bravo\n");
        addFile(*revision, 3, 200, QStringLiteral("keep.txt"), "kept\n", kIgnoreAtVerify);
        addFile(*revision, 4, 200, QStringLiteral("old.txt"), "old\n");
        addFile(*revision, 8, 200, QStringLiteral("regdiff.halvex"), "<reg/>");
        revision->buildPathsForAllFilesAndFolders();
        return revision;
    }
    // The statuses sent to the server are the last of each revision the connection kept as
    // unsent (no server is reachable here), and every one is also set locally.
    FilesetStatusValue lastSent() const
    {
        // Looks up kRevision only; the second revision 6000 that some tests add has no influence
        // on the result.
        return FilesetStatusValue(catalog.serverConnection()->failedStatuses().value(kRevision).status());
    }
    // The status is the signal's second argument. The values become ints so that the lists can be
    // compared and printed by googletest.
    static std::vector<int> statuses(const QSignalSpy& spy)
    {
        std::vector<int> out;
        for (const auto& args : spy)
            out.push_back(int(args.at(1).value<FilesetStatusValue>()));
        return out;
    }

    // Declared first, so it is constructed before the catalog and destroyed after it: the catalog
    // never lives without the data root.
    hxtest::DataRoot m_dataRoot;
    HX::Catalog catalog{false};
    FakeFileServer server;
};

TEST_F(FilesetContainerLifecycle, ActivateRepairUpdatePassiveDelete)
{
    auto v1 = versionOne();
    writePassiveCopies(*v1, server);
    QFile::remove(passive(2)); // lost before activation: fetched again
    QSignalSpy spy(v1.get(), &FilesetContainer::statusUpdated);

    ASSERT_EQ(v1->activateAllFiles(), 0);
    // Compares the whole list, so an extra or repeated status fails as much as a missing one.
    EXPECT_EQ(statuses(spy), (std::vector<int>{kFSActivating, kFSActive}));
    EXPECT_EQ(lastSent(), kFSActive);
    EXPECT_TRUE(v1->filesActive);
    // One request for the one missing copy. The files whose passive copies were there are not
    // asked for.
    ASSERT_EQ(server.requests, (std::vector<std::vector<uint>>{{2}}));
    EXPECT_EQ(readAll(rooted(QStringLiteral("/Tools/a.txt"))), "alpha\n");
    EXPECT_EQ(readAll(rooted(QStringLiteral("/Tools/Sub/b.txt"))), "bravo\n");
    EXPECT_EQ(readAll(rooted(QStringLiteral("/Tools/keep.txt"))), "kept\n");
    EXPECT_TRUE(QFileInfo(rooted(QStringLiteral("/Tools/Gone"))).isDir());
    EXPECT_FALSE(exists(rooted(QStringLiteral("/Tools/regdiff.halvex"))));
    // Placing a file uses up its passive copy. File 8 is not in this list because it is never
    // placed, so the loop says nothing about its copy.
    for (uint id : {1u, 2u, 3u, 4u})
        EXPECT_FALSE(exists(passive(id))) << id;

    // The user deletes two files: only the self-healing one comes back.
    ASSERT_TRUE(QFile::remove(rooted(QStringLiteral("/Tools/a.txt"))));
    ASSERT_TRUE(QFile::remove(rooted(QStringLiteral("/Tools/keep.txt"))));
    // Cleared so that the count further down covers the verification alone and not the two
    // statuses of the activation.
    spy.clear();
    ASSERT_EQ(v1->verifyAllFilesAndFolders(), 0);
    EXPECT_EQ(server.requests.back(), (std::vector<uint>{1}));
    EXPECT_EQ(readAll(rooted(QStringLiteral("/Tools/a.txt"))), "alpha\n");
    EXPECT_FALSE(exists(rooted(QStringLiteral("/Tools/keep.txt"))));
    EXPECT_EQ(spy.count(), 0) << "a repair changes no status";
    // Put back by hand, since verification did not do it; the update below must find this file on
    // disk to show that it leaves it there.
    write(rooted(QStringLiteral("/Tools/keep.txt")), "kept\n");

    // Version 2: a.txt moved into Sub, b.txt renamed, old.txt and keep.txt dropped, Gone
    // dropped, new.txt added.
    auto v2 = makeRevision(2);
    // makeRevision starts at kFSDownloaded; here the new version takes over the status of the one
    // it replaces.
    v2->status = v1->status;
    addFolder(*v2, 200, 99, QStringLiteral("Tools"));
    addFolder(*v2, 201, 200, QStringLiteral("Sub"));
    // The ids tell the update what happened. File 1 keeps its id and name but goes from folder 200
    // to 201, a move; file 2 keeps its id and folder but gets another name, a rename; id 5 is
    // unknown to version 1, so it is added. Ids 3, 4, 8 and 202 are absent and count as dropped.
    // The paths are not built here: the update works without that call.
    addFile(*v2, 1, 201, QStringLiteral("a.txt"), "alpha\n");
    addFile(*v2, 2, 201, QStringLiteral("b2.txt"), "bravo\n");
    addFile(*v2, 5, 200, QStringLiteral("new.txt"), "new\n");
    // The checks after the update count from here, so they don't depend on how many requests
    // activation and repair made.
    const size_t requestsBefore = server.requests.size();
    hxtest::LogFile log;
    spy.clear();
    QSignalSpy spy2(v2.get(), &FilesetContainer::statusUpdated);
    ASSERT_EQ(v2->updateFromOldFileset(*v1), 0);
    ASSERT_EQ(server.requests.size(), requestsBefore + 1);
    EXPECT_EQ(server.requests.back(), (std::vector<uint>{5})) << "only the new file is fetched";
    EXPECT_EQ(readAll(rooted(QStringLiteral("/Tools/Sub/a.txt"))), "alpha\n");
    EXPECT_FALSE(exists(rooted(QStringLiteral("/Tools/a.txt"))));
    EXPECT_EQ(readAll(rooted(QStringLiteral("/Tools/Sub/b2.txt"))), "bravo\n");
    EXPECT_FALSE(exists(rooted(QStringLiteral("/Tools/Sub/b.txt"))));
    EXPECT_EQ(readAll(rooted(QStringLiteral("/Tools/new.txt"))), "new\n");
    EXPECT_FALSE(exists(rooted(QStringLiteral("/Tools/old.txt"))));
    EXPECT_TRUE(exists(rooted(QStringLiteral("/Tools/keep.txt")))) << "left-behind files stay";
    EXPECT_FALSE(exists(rooted(QStringLiteral("/Tools/Gone"))));
    // The total is 1 moved + 1 renamed + 1 added = 3. The dropped files are not part of it.
    EXPECT_EQ(log.containing(QStringLiteral("File modifications: 3 (moved: 1, renamed: 1, added 1, attributes: 0, acls: 0)"))
                  .size(),
              1)
        << log.messages().join(QLatin1Char('\n')).toStdString();
    // Folders 200 and 201 are unchanged, and dropping folder 202 alone does not bring out this
    // line.
    EXPECT_TRUE(log.containing(QStringLiteral("Folder modifications")).isEmpty());
    EXPECT_EQ(v2->status, kFSActive);
    EXPECT_EQ(lastSent(), kFSActive);
    EXPECT_TRUE(v2->filesActive);
    ASSERT_EQ(v2->verifyAllFilesAndFolders(), 0);
    EXPECT_EQ(server.requests.size(), requestsBefore + 1) << "nothing left to repair after the update";

    // Passive: the files go back into passive copies, the empty folders go.
    spy2.clear();
    ASSERT_EQ(v2->makeAllFilesPassive(true), 0);
    EXPECT_EQ(statuses(spy2), (std::vector<int>{kFSPassive}));
    EXPECT_EQ(lastSent(), kFSPassive);
    EXPECT_FALSE(v2->filesActive);
    // Sub goes because both files in it, a.txt and b2.txt, belong to the revision. /Tools can't be
    // empty, as keep.txt is still in it.
    EXPECT_FALSE(exists(rooted(QStringLiteral("/Tools/Sub"))));
    EXPECT_FALSE(exists(rooted(QStringLiteral("/Tools/new.txt"))));
    EXPECT_TRUE(exists(rooted(QStringLiteral("/Tools/keep.txt")))) << "not the revision's file any more";
    EXPECT_EQ(readAll(passive(1)), "alpha\n");
    EXPECT_EQ(readAll(passive(2)), "bravo\n");
    EXPECT_EQ(readAll(passive(5)), "new\n");
    EXPECT_EQ(v2->verifyAllFilesAndFolders(), 0) << "a passive revision is not verified";
    // The result 0 alone would not show that verification left the revision alone; the file that
    // is still absent does.
    EXPECT_FALSE(exists(rooted(QStringLiteral("/Tools/new.txt"))));

    // Delete: the passive copies and the container go.
    const QString container = HX::PathTool::getFilesetContainerPathFor(kRevision, 2);
    // Nothing has written a container for version 2 so far, so one is put there for the delete to
    // remove. The path holds both the revision id and the version.
    write(container, "container");
    ASSERT_EQ(v2->deleteAllFiles(true), 0);
    // The spy was last cleared before the passive step, so the list covers both steps. Deleting a
    // revision that is already passive adds kFSDeleted and no second kFSPassive.
    EXPECT_EQ(statuses(spy2), (std::vector<int>{kFSPassive, kFSDeleted}));
    EXPECT_EQ(lastSent(), kFSDeleted);
    for (uint id : {1u, 2u, 5u})
        EXPECT_FALSE(exists(passive(id))) << id;
    EXPECT_FALSE(exists(container));
    EXPECT_TRUE(exists(rooted(QStringLiteral("/Tools/keep.txt"))));
}

TEST_F(FilesetContainerLifecycle, ThePortalsProgressMovesAtEveryFifthOfTheFilesPlaced)
{
    struct Case {
        const char* name;
        uint files;
        // Steps over the files and the one folder (made first); the revision has no activation
        // scripts, so no phase of theirs starts again at 0.
        std::vector<double> shown;
    };
    // With 12 files and one folder there are 13 steps. A fifth of 12 is 2.4 and the progress moves
    // after every 2nd file: folder + 2 files is 3/13, then 5/13, up to 13/13. With 3 files a fifth
    // is less than one, so it moves at each file: folder + 1 file is 2/4, then 3/4 and 1.
    const Case cases[] = {
        {"12 files: after the 2nd, 4th, ... file", 12, {3 / 13.0, 5 / 13.0, 7 / 13.0, 9 / 13.0, 11 / 13.0, 1.0}},
        {"3 files: after every file", 3, {2 / 4.0, 3 / 4.0, 1.0}},
    };
    KioskServerController* portal = catalog.kioskServer()->controller();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The controller is shared by the cases and stands at 1.0 after the first one. It is reset
        // before the watch is connected, so this 0 is not recorded.
        portal->setCurrentProgress(0);
        auto revision = makeRevision(1);
        addFolder(*revision, 200, 99, QStringLiteral("Tools"));
        for (uint id = 1; id <= c.files; ++id)
            addFile(*revision, id, 200, QStringLiteral("f%1.txt").arg(id), QByteArray("file ") + QByteArray::number(id));
        revision->buildPathsForAllFilesAndFolders();
        writePassiveCopies(*revision, server);
        std::vector<double> shown;
        // A state that comes again with the same progress is recorded once, since the controller
        // may announce a change of something else.
        const auto watch = QObject::connect(portal, &KioskServerController::stateChanged,
                                            [&](const gpb_kiosk::ControllerState& state) {
                                                if (shown.empty() || shown.back() != state.progress())
                                                    shown.push_back(state.progress());
                                            });
        ASSERT_EQ(revision->activateAllFiles(), 0);
        // The lambda holds a reference to shown, and the connection has no receiver whose end
        // would cut it, so it has to be ended before shown goes out of scope. What the deletion
        // below does to the progress is not recorded either.
        QObject::disconnect(watch);
        // An ASSERT, because the loop below uses one index for both lists and must not run past
        // the shorter one.
        ASSERT_EQ(shown.size(), c.shown.size());
        for (std::size_t i = 0; i < shown.size(); ++i)
            EXPECT_DOUBLE_EQ(shown[i], c.shown[i]) << i;
        // Clears the disk for the next case, which uses the same ids and file names again.
        revision->deleteAllFiles(false);
    }
}

TEST_F(FilesetContainerLifecycle, FailedFetchesNeverEndAsActive)
{
    struct Case {
        const char* what;
        int answer;
        bool deliver;
        // The fetcher's own error comes back unchanged, 12 for 12. If the fetcher returns 0 but
        // the passive copy is still not there, the activation itself answers 13, so success from
        // the server is not taken on its word.
        int result;
    } cases[] = {
        {"the fetch fails", 12, true, 12},
        {"the fetch reports success but the file never came", 0, false, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto revision = versionOne();
        writePassiveCopies(*revision, server);
        QFile::remove(passive(1));
        server.answer = c.answer;
        server.deliver = c.deliver;
        EXPECT_EQ(revision->activateAllFiles(), c.result);
        // The status stays where the activation got to: it neither goes on to kFSActive nor back
        // to kFSDownloaded.
        EXPECT_EQ(revision->status, kFSActivating);
        EXPECT_FALSE(revision->filesActive);
        EXPECT_FALSE(revision->isActive());
        EXPECT_EQ(lastSent(), kFSActivating);
        EXPECT_EQ(readAll(rooted(QStringLiteral("/Tools/Sub/b.txt"))), "bravo\n") << "placed files stay";
        // A half-activated revision can be made passive, even though the server is still set to
        // fail at this point. It also takes the placed files away again before the next case.
        ASSERT_EQ(revision->makeAllFilesPassive(true), 0);
        EXPECT_EQ(revision->status, kFSPassive);
    }
}

TEST_F(FilesetContainerLifecycle, VerificationFailuresAndWhatIsNeverChecked)
{
    auto revision = versionOne();
    writePassiveCopies(*revision, server);
    ASSERT_EQ(revision->activateAllFiles(), 0);
    // The folder went with its file: made again before the file is checked.
    ASSERT_TRUE(QDir(rooted(QStringLiteral("/Tools/Sub"))).removeRecursively());
    // File 1 is still there but with other content, while file 2 is gone; the two kinds of damage
    // must end up in the same request.
    write(rooted(QStringLiteral("/Tools/a.txt")), "changed by someone\n");
    server.answer = 9;
    EXPECT_EQ(revision->verifyAllFilesAndFolders(), 9);
    EXPECT_EQ(server.requests.back(), (std::vector<uint>{1, 2}));
    // The folder is back although the fetch failed, so folders are repaired before the files and
    // independently of them.
    EXPECT_TRUE(QFileInfo(rooted(QStringLiteral("/Tools/Sub"))).isDir());
    // The changed file stays as it is until its replacement has arrived; a failed fetch does not
    // cost the user the file.
    EXPECT_EQ(readAll(rooted(QStringLiteral("/Tools/a.txt"))), "changed by someone\n") << "nothing re-activated";
    EXPECT_EQ(revision->status, kFSActive) << "verification changes no status";

    // The failed attempt leaves nothing behind that hinders the next one: with the server
    // answering again, the same two files are found and repaired.
    server.answer = 0;
    EXPECT_EQ(revision->verifyAllFilesAndFolders(), 0);
    EXPECT_EQ(readAll(rooted(QStringLiteral("/Tools/a.txt"))), "alpha\n");
    EXPECT_EQ(readAll(rooted(QStringLiteral("/Tools/Sub/b.txt"))), "bravo\n");
}

TEST_F(FilesetContainerLifecycle, PassiveUpdateOnlyRefreshesPassiveCopies)
{
    auto v1 = versionOne();
    writePassiveCopies(*v1, server);
    // Set by hand instead of activating first: nothing has been placed and the passive copies are
    // all there is on disk, so the update has to stay with the passive copies.
    v1->status = kFSPassive;
    auto v2 = makeRevision(2);
    addFolder(*v2, 200, 99, QStringLiteral("Tools"));
    addFile(*v2, 1, 200, QStringLiteral("a.txt"), "alpha\n");
    addFile(*v2, 9, 200, QStringLiteral("fresh.txt"), "fresh\n");
    v2->buildPathsForAllFilesAndFolders();
    ASSERT_EQ(v2->updateFromOldFileset(*v1), 0);
    // The passive copy of file 1 is already there and version 2 has the same content for it, so
    // only id 9 is fetched. The whole list is compared: there was no other request.
    EXPECT_EQ(server.requests, (std::vector<std::vector<uint>>{{9}}));
    EXPECT_EQ(v2->status, kFSPassive);
    EXPECT_EQ(lastSent(), kFSPassive);
    EXPECT_FALSE(v2->filesActive);
    EXPECT_TRUE(exists(passive(1)));
    for (uint id : {2u, 3u, 4u})
        EXPECT_FALSE(exists(passive(id))) << id << ": dropped from the new version";
}

TEST_F(FilesetContainerLifecycle, UpdateKeepsFilesOthersUseAndMovesRenamedFilesOnce)
{
    auto v1 = versionOne();
    writePassiveCopies(*v1, server);
    ASSERT_EQ(v1->activateAllFiles(), 0);
    // Another active revision delivers /Tools/old.txt too.
    auto other = QSharedPointer<FilesetContainer>::create(&catalog, 6000, 1, 13, QStringLiteral("Other"), QString(),
                                                          kFSActive, 0);
    other->containerProcessed = true;
    addFolder(*other, 200, 99, QStringLiteral("Tools"));
    addFile(*other, 40, 200, QStringLiteral("old.txt"), "old\n");
    other->buildPathsForAllFilesAndFolders();
    // The inventory is where the update can find other revisions that use a path. The other one is
    // entered after version 1 has placed old.txt, and it is not activated itself; its status and
    // its file list are what count.
    CatalogTestAccess::inventory(catalog).insert(6000, other);

    // a.txt moves into Sub and is renamed in the same step; old.txt is dropped.
    auto v2 = makeRevision(2);
    addFolder(*v2, 200, 99, QStringLiteral("Tools"));
    addFolder(*v2, 201, 200, QStringLiteral("Sub"));
    // File 1 changes folder and name together, from /Tools/a.txt to /Tools/Sub/a2.txt.
    addFile(*v2, 1, 201, QStringLiteral("a2.txt"), "alpha\n");
    addFile(*v2, 2, 201, QStringLiteral("b.txt"), "bravo\n");
    hxtest::LogFile log;
    ASSERT_EQ(v2->updateFromOldFileset(*v1), 0);
    EXPECT_EQ(readAll(rooted(QStringLiteral("/Tools/Sub/a2.txt"))), "alpha\n");
    EXPECT_FALSE(exists(rooted(QStringLiteral("/Tools/a.txt"))));
    // This is the path halfway, new folder with the old name; nothing may be left there by a move
    // done in two steps.
    EXPECT_FALSE(exists(rooted(QStringLiteral("/Tools/Sub/a.txt"))));
    EXPECT_EQ(readAll(rooted(QStringLiteral("/Tools/old.txt"))), "old\n");
    EXPECT_EQ(log.containing(QStringLiteral("didn't delete file %1 because it is used by another fileset")
                                 .arg(rooted(QStringLiteral("/Tools/old.txt"))))
                  .size(),
              1);
    EXPECT_TRUE(server.requests.back().empty()) << "the (empty) set of new files is still asked for";
    ASSERT_EQ(v2->verifyAllFilesAndFolders(), 0);
    // If verification asks for nothing, the last request is still the empty one of the update, so
    // this holds whether or not an empty request was made. A repair of any file would make it
    // fail.
    EXPECT_TRUE(server.requests.back().empty()) << "nothing to repair";
}

// Making a revision passive leaves in place a file that another revision still installs at the
// same path while that one is active; once it is passive too, the file goes to its passive copy.
TEST_F(FilesetContainerLifecycle, PassiveKeepsAFileAnotherActiveRevisionInstalls)
{
    struct Row {
        const char* name;
        FilesetStatusValue other;
        bool stays;
    };
    const Row rows[] = {
        {"the other revision is active", kFSActive, true},
        {"the other revision is passive", kFSPassive, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto v1 = versionOne();
        writePassiveCopies(*v1, server);
        ASSERT_EQ(v1->activateAllFiles(), 0);
        auto other = QSharedPointer<FilesetContainer>::create(&catalog, 6000, 1, 13, QStringLiteral("Other"),
                                                              QString(), row.other, 0);
        other->containerProcessed = true;
        // The other revision never goes through an activation, so the flag is set by hand to go
        // with its status.
        other->filesActive = row.other == kFSActive;
        addFolder(*other, 200, 99, QStringLiteral("Tools"));
        addFile(*other, 40, 200, QStringLiteral("a.txt"), "alpha\n");
        other->buildPathsForAllFilesAndFolders();
        CatalogTestAccess::inventory(catalog).insert(6000, other);

        ASSERT_EQ(v1->makeAllFilesPassive(true), 0);
        EXPECT_EQ(exists(rooted(QStringLiteral("/Tools/a.txt"))), row.stays);
        EXPECT_FALSE(exists(rooted(QStringLiteral("/Tools/Sub/b.txt")))) << "a file only this revision installs";
        EXPECT_TRUE(exists(passive(2)));
        // Both revisions use the same ids in each row, so the other one is taken out of the
        // inventory before the next row activates version 1 again. The file it kept in the first
        // row is then removed by hand; in the second row it is gone already and the removal does
        // nothing.
        CatalogTestAccess::inventory(catalog).remove(6000);
        QFile::remove(rooted(QStringLiteral("/Tools/a.txt")));
    }
}

TEST_F(FilesetContainerLifecycle, UpdateRenamesAFolderWithWhatItHolds)
{
    auto v1 = versionOne();
    writePassiveCopies(*v1, server);
    ASSERT_EQ(v1->activateAllFiles(), 0);
    // A second, equal object with the same ids. Afterwards only the name of folder 201 differs, so
    // anything the update does comes from that rename.
    auto v2 = versionOne();
    v2->version = 2;
    v2->folders[201] = QSharedPointer<Folder>::create(201, 200, QStringLiteral("Renamed"), 0, 0, 0, rootAccess(0755), 0,
                                                      QByteArray(), false);
    // versionOne has already built the paths with the old folder name; without building them
    // again, file 2 would still point to /Tools/Sub/b.txt.
    v2->buildPathsForAllFilesAndFolders();
    hxtest::LogFile log;
    ASSERT_EQ(v2->updateFromOldFileset(*v1), 0);
    EXPECT_EQ(readAll(rooted(QStringLiteral("/Tools/Renamed/b.txt"))), "bravo\n");
    EXPECT_FALSE(exists(rooted(QStringLiteral("/Tools/Sub"))));
    // One renamed folder is counted twice, as moved and as renamed, which gives 2. A renamed file,
    // by contrast, counts as renamed only.
    EXPECT_EQ(log.containing(QStringLiteral("Folder modifications: 2 (moved: 1, renamed: 1, added 0")).size(), 1);
    EXPECT_EQ(v2->status, kFSActive);
    const size_t requests = server.requests.size();
    ASSERT_EQ(v2->verifyAllFilesAndFolders(), 0);
    EXPECT_EQ(server.requests.size(), requests) << "the file came along with its folder";
}

TEST_F(FilesetContainerLifecycle, UpdateRunsTheDeleteListWhenItChangedOrAtEveryVerify)
{
    const struct {
        const char* what;
        QVariantList oldList;
        bool deleteAtVerify;
        bool deleted;
    } cases[] = {
        {"unchanged", {QStringLiteral("/Tools/Gone")}, false, false},
        {"changed", {QStringLiteral("/Tools/Other")}, false, true},
        {"unchanged, at every verify", {QStringLiteral("/Tools/Gone")}, true, true},
    };
    // Row 1: old and new list both hold /Tools/Gone and deleteAtVerify is off, so the list does
    // not run. Row 2: /Tools/Other against /Tools/Gone is a change, so it runs. Row 3: the lists
    // are equal again, but deleteAtVerify makes it run all the same.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto v1 = versionOne();
        writePassiveCopies(*v1, server);
        v1->filesetProperties.insert(QStringLiteral("deleteList"), c.oldList);
        ASSERT_EQ(v1->activateAllFiles(), 0);
        auto v2 = versionOne();
        v2->version = 2;
        v2->filesetProperties.insert(QStringLiteral("deleteListActive"), true);
        v2->filesetProperties.insert(QStringLiteral("deleteAtVerify"), c.deleteAtVerify);
        v2->filesetProperties.insert(QStringLiteral("deleteList"), QVariantList{QStringLiteral("/Tools/Gone")});
        v2->folders.erase(202);
        // The folder inside keeps Gone from being empty. Dropping folder 202 from version 2 can
        // then not remove it, so if it disappears, the delete list did it.
        ASSERT_TRUE(QDir().mkpath(rooted(QStringLiteral("/Tools/Gone/inside"))));
        ASSERT_EQ(v2->updateFromOldFileset(*v1), 0);
        EXPECT_EQ(!exists(rooted(QStringLiteral("/Tools/Gone"))), c.deleted);
        // Takes the placed files away so that the next case can activate version 1 again. Where
        // Gone was not deleted it stays, and the mkpath of the next case accepts a folder that
        // already exists.
        ASSERT_EQ(v2->makeAllFilesPassive(true), 0);
    }
}

// Scripts of the revision answer through the fake launcher; /Tools/setup.sh is file 6.
class FilesetContainerScriptsAndPackages : public FilesetContainerLifecycle {
protected:
    std::unique_ptr<FilesetContainer> withScript(std::unique_ptr<FilesetContainer> revision)
    {
        // Made without addFile, because the script needs mode 0755 and the executable flag. Size
        // and checksum must therefore be kept in step with the content by hand: "#!/bin/sh\n" is
        // 10 bytes long.
        revision->files[6] = QSharedPointer<File>::create(kRevision, 6, 200, QStringLiteral("setup.sh"), 0, 0, kCreated,
                                                          kModified, 10, 0, crcOf("#!/bin/sh\n"), 0, 0,
                                                          rootAccess(0755), File::kExecutableFlag, QByteArray());
        server.data[6] = "#!/bin/sh\n";
        // The paths passed in were built before the script was added, so they are built again to
        // give file 6 its place.
        revision->buildPathsForAllFilesAndFolders();
        return revision;
    }
    // Lists file 6 for the given phase. For a phase other than activation, the activation list is
    // first created empty, so the script belongs to the asked phase alone; for activation itself
    // the last call overwrites that empty list.
    static void setPhase(FilesetContainer& revision, ActivationState state)
    {
        // The per-phase layout exists with the activation phase's list.
        if (!revision.filesetProperties.contains(FilesetPropertyTools::key(kActivationStateActivation)))
            FilesetPropertyTools::setExecuteFilesForActivationState(kActivationStateActivation,
                                                                    revision.filesetProperties, {});
        gpb_client::FileToExecuteArray array;
        array.add_filestoexecute()->set_id(6);
        FilesetPropertyTools::setExecuteFilesForActivationState(state, revision.filesetProperties, array);
    }
    // Replaces the earlier handler. whileRunning is called before the exit code is returned, so it
    // sees the disk as a running script would see it.
    void scriptExits(int code, std::function<void()> whileRunning = {})
    {
        launcher.setHandler([code, whileRunning](const hxtest::FakeProcessLauncher::Call& call) {
            // Other programs (a scan some other part of the process started) are not ours.
            if (!call.program.endsWith(QLatin1String("/Tools/setup.sh")))
                return hxtest::FakeProcessLauncher::failedToStart();
            if (whileRunning)
                whileRunning();
            return hxtest::FakeProcessLauncher::exited({}, code);
        });
    }
    // Compares the end of the program path, because scripts are started from inside the test's
    // system root and have its path in front.
    int callsOf(const QString& programEnd) const
    {
        int count = 0;
        for (const auto& call : launcher.calls())
            count += call.program.endsWith(programEnd) ? 1 : 0;
        return count;
    }
    hxtest::FakeProcessLauncher launcher;
};

TEST_F(FilesetContainerScriptsAndPackages, AFailedActivationScriptLeavesTheRevisionActivating)
{
    auto revision = withScript(versionOne());
    setPhase(*revision, kActivationStateActivation);
    revision->filesetProperties.insert(QStringLiteral("deleteListActive"), true);
    revision->filesetProperties.insert(QStringLiteral("deleteList"), QVariantList{QStringLiteral("/Tools/Gone")});
    writePassiveCopies(*revision, server);
    scriptExits(3);
    // The script's exit code 3 is not passed on; the activation answers with its own 22.
    EXPECT_EQ(revision->activateAllFiles(), 22);
    EXPECT_EQ(revision->status, kFSActivating);
    EXPECT_FALSE(revision->filesActive);
    // Gone is folder 202 of this revision, so activation creates it and the delete list would then
    // remove it again. That it is still there shows that the list did not run.
    EXPECT_TRUE(exists(rooted(QStringLiteral("/Tools/Gone")))) << "the delete list waits for the scripts";
    EXPECT_EQ(callsOf(QStringLiteral("/Tools/setup.sh")), 1);

    // The same object is activated again from kFSActivating. With a script that succeeds it
    // reaches kFSActive, and now the delete list has run.
    scriptExits(0);
    EXPECT_EQ(revision->activateAllFiles(), 0);
    EXPECT_EQ(revision->status, kFSActive);
    EXPECT_FALSE(exists(rooted(QStringLiteral("/Tools/Gone"))));
}

TEST_F(FilesetContainerScriptsAndPackages, UninstallationScriptsAroundThePassiveStep)
{
    auto revision = withScript(versionOne());
    writePassiveCopies(*revision, server);
    scriptExits(0);
    ASSERT_EQ(revision->activateAllFiles(), 0);

    // A failing pre-uninstallation script stops everything.
    setPhase(*revision, kActivationStatePreUninstallation);
    scriptExits(1);
    EXPECT_NE(revision->makeAllFilesPassive(true), 0);
    EXPECT_EQ(revision->status, kFSActive);
    EXPECT_TRUE(exists(rooted(QStringLiteral("/Tools/a.txt"))));

    // The post-uninstallation script runs while it is still in place and the rest is passive.
    revision->filesetProperties.remove(FilesetPropertyTools::key(kActivationStatePreUninstallation));
    // The pre-uninstallation list was removed just above, and the activation list is empty, so the
    // script has this one phase left to run in and the values recorded below come from it.
    setPhase(*revision, kActivationStatePostUninstallation);
    // Both start as false and are set from inside the running script, so a script that was never
    // started fails the test too.
    bool sawItself = false;
    bool othersPassive = false;
    scriptExits(0, [&] {
        sawItself = exists(rooted(QStringLiteral("/Tools/setup.sh")));
        othersPassive = exists(passive(1)) && !exists(rooted(QStringLiteral("/Tools/a.txt")));
    });
    EXPECT_EQ(revision->makeAllFilesPassive(true), 0);
    EXPECT_TRUE(sawItself);
    EXPECT_TRUE(othersPassive);
    EXPECT_FALSE(exists(rooted(QStringLiteral("/Tools/setup.sh"))));
    EXPECT_TRUE(exists(passive(6)));
    EXPECT_EQ(revision->status, kFSPassive);
}

// Claims that the package is installed but fails to remove it, the one case the test below needs.
class FailingPackageManager : public ThirdPartyPackageManager {
public:
    using ThirdPartyPackageManager::ThirdPartyPackageManager;
    int installPackage() override { return 0; }
    int uninstallPackage() override { return 7; }
    bool isUpgradeAvailable() const override { return false; }
    bool isPackageInstalled() const override { return true; }
    bool autoUpgradeEnabled() const override { return false; }
};

// Overrides the one place where the container gets its package manager, so the rest of the delete
// runs as in the real class. The caller owns the manager, which holds a pointer to this revision
// and must not outlive it.
class PackageRevision : public FilesetContainer {
public:
    using FilesetContainer::FilesetContainer;
    std::unique_ptr<ThirdPartyPackageManager> thirdPartyPackageManager() override
    {
        return std::make_unique<FailingPackageManager>(this);
    }
};

TEST_F(FilesetContainerScriptsAndPackages, APackageThatCannotBeRemovedIsNeverReportedDeleted)
{
    PackageRevision revision(&catalog, kRevision, 1, 12, QStringLiteral("Tools"), QStringLiteral("1.0"), kFSActive, 0);
    revision.containerProcessed = true;
    addFolder(revision, 200, 99, QStringLiteral("Tools"));
    addFile(revision, 1, 200, QStringLiteral("a.txt"), "alpha\n");
    revision.buildPathsForAllFilesAndFolders();
    // The file is written straight to its place instead of being activated, so no status has been
    // announced and nothing has been fetched before the delete.
    write(rooted(QStringLiteral("/Tools/a.txt")), "alpha\n");
    const QString container = HX::PathTool::getFilesetContainerPathFor(kRevision, 1);
    write(container, "container");
    QSignalSpy spy(&revision, &FilesetContainer::statusUpdated);

    // The manager's 7 is not passed on; the container has its own result for a package that could
    // not be removed.
    EXPECT_EQ(revision.deleteAllFiles(true), 19);
    EXPECT_EQ(spy.count(), 0) << "neither passive nor deleted";
    EXPECT_EQ(revision.status, kFSActive);
    EXPECT_FALSE(revision.filesActive);
    // The rest of the delete is done in spite of the failure: placed file, passive copy and
    // container are gone, and only the status is held back.
    EXPECT_FALSE(exists(rooted(QStringLiteral("/Tools/a.txt"))));
    EXPECT_FALSE(exists(passive(1)));
    EXPECT_FALSE(exists(container));
}

TEST_F(FilesetContainerScriptsAndPackages, AnInstallerPackageIsCheckedAgainstTheReceipts)
{
    const QByteArray receipt = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                               "<key>pkgid</key><string>com.example.b</string>"
                               "<key>pkg-version</key><string>1.0</string></dict></plist>";
    // The installer information list, which is checked with versions and wins over the plain
    // identifiers.
    const auto infoList = [](const char* identifier, const char* version) {
        gpb_installer::InstallerInfoList list;
        gpb_installer::InstallerInfo* info = list.add_installer_info_list();
        info->set_unique_identifier(identifier);
        info->set_version(version);
        const std::string bytes = list.SerializeAsString();
        // The serialized message is binary and may contain zero bytes, so the length is given
        // instead of letting it end at the first zero.
        return QByteArray(bytes.data(), qsizetype(bytes.size()));
    };
    const struct {
        const char* what;
        QVariantList identifiers;
        QByteArray infoList;
        FilesetStatusValue before;
        FilesetStatusValue after;
        // One call for each identifier until a receipt is found: a then b makes 2. With an
        // information list only its own entry is asked, so b alone makes 1 even where the plain
        // identifier is a. No identifiers, or a revision that has already failed, makes 0 calls
        // and leaves the status alone.
        int pkgutilCalls;
    } cases[] = {
        {"the second receipt is there", {QStringLiteral("com.example.a"), QStringLiteral("com.example.b")}, {},
         kFSActive, kFSInstalledSuccessfully, 2},
        {"no receipt is there", {QStringLiteral("com.example.a")}, {}, kFSActive, kFSInstallFailed, 1},
        {"no identifiers at all", {}, {}, kFSActive, kFSActive, 0},
        {"already failed", {QStringLiteral("com.example.b")}, {}, kFSInstallFailed, kFSInstallFailed, 0},
        {"listed with the installed version", {QStringLiteral("com.example.a")}, infoList("com.example.b", "1.0"),
         kFSActive, kFSInstalledSuccessfully, 1},
        {"listed with a newer version", {QStringLiteral("com.example.b")}, infoList("com.example.b", "2.0"), kFSActive,
         kFSInstallFailed, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        hxtest::LogFile log;
        launcher.clearCalls();
        // Only com.example.b has a receipt, with version 1.0. Any other identifier gets exit code
        // 1 and no output, which is the answer for a package that is not installed.
        launcher.setHandler([&](const hxtest::FakeProcessLauncher::Call& call) {
            if (call.program != QStringLiteral("/usr/sbin/pkgutil"))
                return hxtest::FakeProcessLauncher::failedToStart();
            return call.arguments.contains(QStringLiteral("com.example.b")) ? hxtest::FakeProcessLauncher::exited(receipt)
                                                                            : hxtest::FakeProcessLauncher::exited({}, 1);
        });
        // The revision has no files or folders, so verification has nothing to repair and the
        // result depends on the receipts alone.
        auto revision = makeRevision(1);
        revision->patchInstaller = true;
        revision->filesActive = true;
        revision->status = c.before;
        revision->filesetProperties.insert(QStringLiteral("patchInstallerIndentifier"), c.identifiers);
        // Inserted only where the row has one, so the other rows test the plain identifiers with
        // this property absent.
        if (!c.infoList.isEmpty())
            revision->filesetProperties.insert(QStringLiteral("patchInstallerInfoList"), c.infoList);
        // A missing receipt is not an error of the verification: it returns 0 either way, and the
        // outcome is in the status.
        EXPECT_EQ(revision->verifyAllFilesAndFolders(), 0);
        EXPECT_EQ(revision->status, c.after);
        EXPECT_EQ(callsOf(QStringLiteral("/usr/sbin/pkgutil")), c.pkgutilCalls);
        // The line about the identifier list must be logged exactly when an information list was
        // given. The row that has already failed is left out, as nothing is checked there.
        if (c.before != kFSInstallFailed) {
            EXPECT_EQ(log.containing(QStringLiteral("DEBUG Checking package identifier list: ")).isEmpty(),
                      c.infoList.isEmpty());
        }
    }
}

// The stop lands while the receipts are asked: the query's "none" is no answer, so the revision
// keeps its status (it is checked again at the next start) rather than being marked failed.
TEST_F(FilesetContainerScriptsAndPackages, AStopDuringTheReceiptQueryDoesNotMarkTheInstallFailed)
{
    hxtest::LogFile log;
    launcher.setHandler([](const hxtest::FakeProcessLauncher::Call& call) {
        if (call.program != QStringLiteral("/usr/sbin/pkgutil"))
            return hxtest::FakeProcessLauncher::failedToStart();
        // Set from inside the query, so the stop comes after the verification has begun and before
        // it gets its answer.
        setShutdownRequested();
        return hxtest::FakeProcessLauncher::exited({}, 1); // no receipt
    });
    // The same set-up as the row "no receipt is there" above, which ends as kFSInstallFailed; the
    // stop is the only difference.
    auto revision = makeRevision(1);
    revision->patchInstaller = true;
    revision->filesActive = true;
    revision->status = kFSActive;
    revision->filesetProperties.insert(QStringLiteral("patchInstallerIndentifier"),
                                       QVariantList{QStringLiteral("com.example.a")});
    EXPECT_EQ(revision->verifyAllFilesAndFolders(), 0);
    const bool stopped = isShutdownRequested();
    // The flag is read and cleared before the ASSERT, because a failed ASSERT leaves the test at
    // once and the flag would still be set for the tests that follow.
    clearShutdownRequestedForTest();
    ASSERT_TRUE(stopped) << "the receipts were asked";
    EXPECT_EQ(revision->status, kFSActive);
    EXPECT_TRUE(log.containing(QStringLiteral("failed verification, could not find installerIDs")).isEmpty());
}

class DeleteListGuard : public ::testing::Test {
protected:
    hxtest::DataRoot m_dataRoot;
    // Has no catalog and no files, as the guard works on paths and properties. This fixture
    // doesn't ask for root either, since it gives no file an owner.
    FilesetContainer revision{nullptr, kRevision, 1, 12, QStringLiteral("Tools"), QString(), kFSActive, 0};
};

TEST_F(DeleteListGuard, RefusesTheRootProtectedPathsAndWhatHoldsThem)
{
    ASSERT_TRUE(QDir().mkpath(rooted(QStringLiteral("/Applications/Old.app"))));
    ASSERT_TRUE(QDir().mkpath(rooted(QStringLiteral("/usr/local/bin"))));
    ASSERT_TRUE(QDir().mkpath(rooted(QStringLiteral("/opt/tools"))));
    // The links test what a path really leads to: usrlink to a protected folder, realroot out of
    // the test's root, and toolslink to an ordinary folder.
    ASSERT_TRUE(QFile::link(rooted(QStringLiteral("/usr")), rooted(QStringLiteral("/opt/usrlink"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("/"), rooted(QStringLiteral("/opt/realroot"))));
    ASSERT_TRUE(QFile::link(rooted(QStringLiteral("/opt/tools")), rooted(QStringLiteral("/opt/toolslink"))));
    const QString root = HX::systemRoot();
    // Entries are judged after "." and "..", doubled slashes and links on the way are resolved:
    // /usr/local/../bin is /usr/bin and refused. Letter case doesn't help either, as /applications
    // shows. The last part is not followed, so /opt/usrlink means the link and not /usr. An entry
    // that already begins with the system root does not get it a second time.
    const struct {
        QString entry;
        QString deleted; // empty: refused
    } rows[] = {
        {QStringLiteral("/"), {}},
        {QStringLiteral("//"), {}},
        {root, {}},
        {root + QStringLiteral("/"), {}},
        {QStringLiteral("/Applications"), {}},
        {QStringLiteral("/Applications/"), {}},
        {QStringLiteral("/applications"), {}},
        {QStringLiteral("//usr"), {}},
        {QStringLiteral("/usr/local/../bin"), {}},
        {QStringLiteral("/usr/./"), {}},
        {QStringLiteral("/System/Library/../Library"), {}},
        {QStringLiteral("/private/var/spool"), {}},
        {QStringLiteral("/private"), {}}, // holds protected paths
        {QStringLiteral("/private/var/spool/postfix/.."), {}},
        {QStringLiteral("/../etc"), {}},
        {QStringLiteral("relative/path"), {}},
        {QStringLiteral("/usr/bin"), {}}, // below a protected system location
        {QStringLiteral("/opt/usrlink/bin"), {}},  // a link on the way leads to /usr/bin
        {QStringLiteral("/opt/realroot/tmp"), {}}, // a link out of the root
        {QStringLiteral("/Applications/Old.app"), rooted(QStringLiteral("/Applications/Old.app"))},
        {QStringLiteral("//Applications//Old.app/"), rooted(QStringLiteral("/Applications/Old.app"))},
        {QStringLiteral("/usr/local/bin"), rooted(QStringLiteral("/usr/local/bin"))},
        {QStringLiteral("/opt/usrlink"), rooted(QStringLiteral("/opt/usrlink"))}, // the link itself
        {QStringLiteral("/opt/toolslink/x"), rooted(QStringLiteral("/opt/tools/x"))},
        {root + QStringLiteral("/Applications/Old.app"), rooted(QStringLiteral("/Applications/Old.app"))},
    };
    // Asks for the target path only; nothing is deleted here. A null QString equals an empty one,
    // so the rows with {} match a refusal of either form.
    for (const auto& row : rows)
        EXPECT_EQ(revision.deleteListTargetPath(row.entry), row.deleted) << row.entry.toStdString();
}

TEST_F(DeleteListGuard, DeletesOnlyWhatPassesAndOnlyWhenActive)
{
    const QString app = rooted(QStringLiteral("/Applications/Old.app"));
    // Gives the application a folder and a file inside, so deleting it has to work on a tree and
    // not just on an empty folder.
    write(app + QStringLiteral("/Contents/Info.plist"), "x");
    write(rooted(QStringLiteral("/usr/bin/tool")), "y");
    revision.filesetProperties.insert(QStringLiteral("deleteList"),
                                      QVariantList{QStringLiteral("/"), QStringLiteral("/Applications/"),
                                                   QStringLiteral("//usr"), QStringLiteral("/Applications/Old.app"),
                                                   QStringLiteral("/Missing")});
    // The same list is run twice. This first run has no deleteListActive property and must leave
    // even the permitted entry alone.
    revision.executeDeleteList();
    EXPECT_TRUE(exists(app)) << "the list is not active";

    revision.filesetProperties.insert(QStringLiteral("deleteListActive"), true);
    hxtest::LogFile log;
    revision.executeDeleteList();
    EXPECT_FALSE(exists(app));
    EXPECT_TRUE(exists(rooted(QStringLiteral("/Applications"))));
    EXPECT_TRUE(exists(rooted(QStringLiteral("/usr/bin/tool"))));
    // The three refused entries are "/", "/Applications/" and "//usr". The log uses the same words
    // for protected folders as for the root itself, hence 3.
    EXPECT_EQ(log.containing(QStringLiteral("because it is the root folder")).size(), 3);
    // Of the five entries, three are refused and /Missing is not there to delete, which leaves
    // Old.app as the one success.
    EXPECT_EQ(log.containing(QStringLiteral("Successfully Deleted ")).size(), 1);
}

} // namespace
