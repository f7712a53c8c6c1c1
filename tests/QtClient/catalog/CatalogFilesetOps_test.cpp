// The catalog's fileset operations on held revisions, as root in the test's own system root:
// a downloaded revision activated, made passive and deleted with the statuses it reports; an
// update from an older version; a deletion that fails and keeps the revision; the full check
// bringing back a removed file; how results of the file activation, the installer run and the
// requirements steer an activation; installer runs; reinstall requests, the consistency repair
// and the priority hold.
#include "support/FakePackageInstallerCommands.h"
#include "support/DataRoot.h"
#include "support/FakeAccountDatabase.h"
#include "support/FakeProcessLauncher.h"
#include "support/FilesetContainerBytes.h"
#include "support/LogFile.h"
#include "support/TestRoot.h"

#include "QtClient/catalog/Catalog.h"
#include "QtClient/fileset/FilesetContainer.h"
#include "QtClient/settings/PathTool.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/server/ServerConnection.h"
#include "QtClient/status/StatusServer.h"
#include "QtClient/fileset/ThirdPartyPackageManager.h"

#include "core/foundation/FilesetPropertyKeys.h"
#include "core/foundation/HXSingleton.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/SystemRoot.h"
#include "core/transport/GPBUtilities.h"
#include "support/CatalogTestAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <unistd.h>
#include <zlib.h>

namespace {

using HX::ActionType;
using HX::Catalog;
using HX::FilesetContainer;
using hxtest::ContainerBytes;
using hxtest::ContainerFile;
using hxtest::ContainerFolder;

// The one revision that most of the fileset tests work with; the fake server refuses containers of
// any other number.
constexpr uint kRevision = 700;
constexpr uint kFileset = 70;

// The checksum a container states for a file, computed from the data the fake server will hand
// out, so that the downloaded copy matches its entry.
quint32 crcOf(const QByteArray& data)
{
    return quint32(::crc32(0L, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
}

// Makes the parent folders first, since most targets lie in a fresh root. The ASSERT leaves this
// helper and not the calling test.
void write(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Gives a marker text for a file that cannot be opened, so a missing file and an empty one look
// different in a failed comparison.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Turns an absolute path such as /Tools/a.txt into its place under the test's system root; the
// tests look there for activated files.
QString rooted(const QString& path) { return HX::systemPath(path); }
// Where the data of a file waits while it is not in place: downloads arrive here, and making a
// revision passive moves the files back here.
QString passive(uint id) { return HX::PathTool::getPassivePathForFile(id); }

// One version of the revision: its files (ID to name and data) in the folder /Tools.
struct Version {
    std::map<uint, std::pair<QString, QByteArray>> files;
    // Left empty, it stands for a property list with just the name Tools. A test sets it to add
    // keys such as applyToActive or reboot.
    QByteArray properties;

    // Builds the container from the current contents of this struct at each call, so changes a
    // test makes to files or properties show up in the next container fetched or written.
    QByteArray container(uint version) const
    {
        ContainerBytes c;
        c.revisionId = kRevision;
        c.version = version;
        c.filesetId = kFileset;
        c.properties = properties.isEmpty() ? hxtest::plistWithEntries("<key>name</key><string>Tools</string>")
                                            : properties;
        ContainerFolder folder;
        folder.folderId = 200;
        folder.parentId = 99;
        folder.name = QStringLiteral("Tools");
        folder.creationDate = folder.modificationDate = 1650000000;
        c.folders << folder;
        for (const auto& [id, entry] : files) {
            ContainerFile f;
            f.fileId = id;
            f.folderId = 200;
            f.name = entry.first;
            // Size and checksum follow from the data: file 1 has 6 bytes in version 1 and 10 in
            // version 2, so the two containers describe it differently under the same ID.
            f.dataSize = quint64(entry.second.size());
            f.dataCrc = crcOf(entry.second);
            f.creationDate = f.modificationDate = 1650000000;
            c.files << f;
        }
        return c.bytes();
    }
};

// The server: serves containers of the versions it knows and writes requested file data as
// passive copies.
struct FakeServer {
    std::map<uint, Version> versions;
    // One list of file IDs for each call of the files fetcher, in call order, so a test can tell
    // exactly what was asked for and not just what arrived.
    std::vector<std::vector<uint>> fileRequests;

    // Both fetchers are set on the class, not on a revision, and keep a pointer to this object, so
    // it must stay alive and in place while revisions fetch through them. They look into the
    // versions at each call, which lets a test change the server after it was installed.
    void install()
    {
        // Answers 13 for a revision or version it does not have and for a path it cannot open, and
        // 0 once the container is written.
        FilesetContainer::setContainerFetcher([this](uint revision, uint version, char, const QString& path) {
            if (revision != kRevision || !versions.count(version))
                return 13;
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return 13;
            f.write(versions.at(version).container(version));
            return 0;
        });
        // Writes the data of the files it knows to their passive paths. A file it does not know is
        // skipped without an error, and the request is noted in either case; the answer is 0
        // throughout.
        FilesetContainer::setFilesFetcher([this](uint, uint version, const FilesetContainer::FileMap& files) {
            std::vector<uint> ids;
            for (const auto& [id, file] : files) {
                ids.push_back(id);
                if (versions.count(version) && versions.at(version).files.count(id))
                    write(passive(id), versions.at(version).files.at(id).second);
            }
            fileRequests.push_back(ids);
            return 0;
        });
    }
};

class CatalogFilesetOps : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skip macro returns from this function only. A derived SetUp goes on after it and has
        // to ask IsSkipped() itself.
        if (::geteuid() != 0)
            GTEST_SKIP() << "owners can only be given as root";
        HX::ServerConnection::QAsetRetriesInTests(false);
        // A fixed clock keeps times out of the results; TearDown sets it back to 0 so the value
        // does not stay for later tests.
        setUnitTestCurrentTime(1700000000);
        // Version 2 changes file 1, drops file 2 and adds file 3, so one update goes through all
        // three cases.
        server.versions[1].files = {{1, {QStringLiteral("a.txt"), "alpha\n"}}, {2, {QStringLiteral("b.txt"), "bravo\n"}}};
        server.versions[2].files = {{1, {QStringLiteral("a.txt"), "alpha two\n"}},
                                    {3, {QStringLiteral("c.txt"), "charlie\n"}}};
        server.install();
    }
    void TearDown() override { setUnitTestCurrentTime(0); }

    // A revision of version 1 whose container and files were downloaded (status 3).
    QSharedPointer<FilesetContainer> holdDownloaded()
    {
        // Status 3 means downloaded, so an activation starts right away. The container and the
        // passive files are written by hand below, which spares the tests a fetch from the server.
        auto revision = QSharedPointer<FilesetContainer>::create(&catalog, kRevision, 1, kFileset,
                                                                 QStringLiteral("Tools"), QStringLiteral("1.0"),
                                                                 FilesetStatusValue(3), 0L);
        write(revision->containerPath(), server.versions[1].container(1));
        for (const auto& [id, entry] : server.versions[1].files)
            write(passive(id), entry.second);
        // Goes straight into the inventory, replacing a revision already held under this number.
        // The returned pointer shares the object with the inventory, so a status set through
        // either shows in both.
        CatalogTestAccess::inventory(catalog).insert(kRevision, revision);
        return revision;
    }
    int lastSent(uint revision = kRevision) const
    {
        // No server takes the statuses in these tests, so the connection keeps the last one for
        // each revision among those it could not deliver, and it can be read from there.
        return int(catalog.serverConnection()->failedStatuses().value(revision).status());
    }
    // Every status the catalog sent for the revision, in order.
    static std::vector<int> sent(const hxtest::LogFile& log)
    {
        std::vector<int> out;
        for (const QString& line : log.containing(QStringLiteral("[sendFilesetStatusImpl] status = "))) {
            // Takes the text after "status = " up to the next comma: "status = 21, ..." gives 21,
            // and negative codes such as -51 convert as well.
            const QString rest = line.section(QStringLiteral("status = "), 1).section(QLatin1Char(','), 0, 0);
            out.push_back(rest.toInt());
        }
        return out;
    }

    // The order of these members matters: the data root has to be there when the catalog is built,
    // and as members are destroyed in reverse, it also outlives the catalog.
    hxtest::DataRoot m_dataRoot;
    Catalog catalog{false};
    FakeServer server;
};

TEST_F(CatalogFilesetOps, HeldRevisionIsActivatedMadePassiveAndDeleted)
{
    holdDownloaded();
    hxtest::LogFile log;
    ASSERT_EQ(int(catalog.actionActivateFileset(kRevision, false, 7)), 0);
    EXPECT_EQ(readAll(rooted(QStringLiteral("/Tools/a.txt"))), "alpha\n");
    EXPECT_EQ(readAll(rooted(QStringLiteral("/Tools/b.txt"))), "bravo\n");
    EXPECT_EQ(int(CatalogTestAccess::inventory(catalog).value(kRevision)->status), 4);
    // Activating, then Active (sent again with the postflight result while no server took it).
    const auto statuses = sent(log);
    // Has to hold before front() and begin() + 1 below, which are undefined on an empty list.
    ASSERT_GE(statuses.size(), 2u);
    EXPECT_EQ(statuses.front(), 21);
    // Put into a set because the active status may be sent more than once. Any status other than 4
    // after the first one still fails.
    EXPECT_EQ(std::set<int>(statuses.begin() + 1, statuses.end()), std::set<int>{4});

    ASSERT_EQ(int(catalog.actionMakeFilesetPassive(kRevision, 1, kFileset)), 0);
    // Passive means that the file has left its place but its data is back at the passive path,
    // ready for another activation without a download.
    EXPECT_FALSE(QFile::exists(rooted(QStringLiteral("/Tools/a.txt"))));
    EXPECT_EQ(readAll(passive(1)), "alpha\n") << "the files are put aside, not removed";
    ASSERT_TRUE(CatalogTestAccess::inventory(catalog).contains(kRevision));
    EXPECT_EQ(int(CatalogTestAccess::inventory(catalog).value(kRevision)->status), 5);
    EXPECT_EQ(lastSent(), 5);

    // Taken before the deletion, as the revision is no longer in the inventory afterwards to give
    // its path.
    const QString container = CatalogTestAccess::inventory(catalog).value(kRevision)->containerPath();
    ASSERT_EQ(int(catalog.actionDeleteFileset(kRevision, 1, kFileset)), 0);
    EXPECT_FALSE(CatalogTestAccess::inventory(catalog).contains(kRevision));
    EXPECT_FALSE(QFile::exists(passive(1)));
    EXPECT_FALSE(QFile::exists(passive(2)));
    EXPECT_FALSE(QFile::exists(container));
    // The revision is gone, yet its last status, 6, can still be read from the connection.
    EXPECT_EQ(lastSent(), 6);
}

TEST_F(CatalogFilesetOps, UpdateFromAnOlderVersionReplacesTheHeldRevision)
{
    holdDownloaded();
    ASSERT_EQ(int(catalog.actionActivateFileset(kRevision, false, 7)), 0);
    ASSERT_EQ(int(catalog.mergeFilesetChanges(kRevision, 2, kFileset)), 0);
    // Looked up by number again after the update instead of using an earlier pointer, because the
    // held revision may by now be another object.
    const auto held = CatalogTestAccess::inventory(catalog).value(kRevision);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->version, 2u);
    EXPECT_EQ(readAll(rooted(QStringLiteral("/Tools/a.txt"))), "alpha two\n");
    EXPECT_EQ(readAll(rooted(QStringLiteral("/Tools/c.txt"))), "charlie\n");
    EXPECT_FALSE(QFile::exists(rooted(QStringLiteral("/Tools/b.txt")))) << "a file the new version dropped";
    // A temporary revision of version 1, tied to no catalog and held nowhere, serves just to work
    // out where the old container lay.
    EXPECT_FALSE(QFile::exists(FilesetContainer(nullptr, kRevision, 1, kFileset, {}, {}, kFSIdle, 0).containerPath()));
}

TEST_F(CatalogFilesetOps, UpdateOfARevisionNotHeldOrNotServedFails)
{
    // 11 is the answer for a revision that is not in the inventory; nothing is fetched for it.
    EXPECT_EQ(int(catalog.mergeFilesetChanges(kRevision, 2, kFileset)), 11);
    holdDownloaded();
    // No version 5 on the server: the held revision stays as it was.
    EXPECT_NE(int(catalog.mergeFilesetChanges(kRevision, 5, kFileset)), 0);
    // The failed fetch must not have touched the held version.
    EXPECT_EQ(CatalogTestAccess::inventory(catalog).value(kRevision)->version, 1u);
}

TEST_F(CatalogFilesetOps, NewVersionThatFailsItsRequirementsRemovesTheHeldRevision)
{
    // With applyToActive the requirements count for active revisions as well. The key is set in
    // version 2, so the held version 1 is not affected.
    server.versions[2].properties = hxtest::plistWithEntries("<key>applyToActive</key><true/>");
    holdDownloaded();
    ASSERT_EQ(int(catalog.actionActivateFileset(kRevision, false, 7)), 0);

    // Requirements met: the new container comes back, the caller decides; the old file goes.
    QSharedPointer<FilesetContainer> fresh;
    // This call just fetches the new container and checks it. It hands the revision back through
    // the last argument and leaves the inventory at version 1; entering it is up to the caller.
    ASSERT_EQ(int(catalog.actionDownloadNewFilesetContainer(kRevision, 2, kFileset, fresh)), 0);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->version, 2u);
    EXPECT_EQ(CatalogTestAccess::inventory(catalog).value(kRevision)->version, 1u) << "not entered here";

    // Fails version 2 and passes any other, so the held version 1 keeps meeting its requirements
    // and the removal below can come from the new version alone.
    catalog.revisionSteps().checkRequirements = [](FilesetContainer& r) { return r.version == 2 ? 96 : 0; };
    EXPECT_EQ(int(catalog.mergeFilesetChanges(kRevision, 2, kFileset)), 96);
    // The update ends as a removal: the code 96 is returned, and both the held revision and its
    // files in place are gone.
    EXPECT_FALSE(CatalogTestAccess::inventory(catalog).contains(kRevision));
    EXPECT_FALSE(QFile::exists(rooted(QStringLiteral("/Tools/a.txt")))) << "removed instead of updated";
}

TEST_F(CatalogFilesetOps, AFailedDeletionKeepsTheRevisionToTryAgain)
{
    holdDownloaded();
    ASSERT_EQ(int(catalog.actionActivateFileset(kRevision, false, 7)), 0);
    // Replaces the one step that removes the files, while the rest of the deletion runs as usual
    // and has to deal with code 19.
    catalog.revisionSteps().deleteAllFiles = [](FilesetContainer&, bool) { return 19; };
    const QString container = CatalogTestAccess::inventory(catalog).value(kRevision)->containerPath();
    EXPECT_EQ(int(catalog.actionDeleteFileset(kRevision, 1, kFileset)), 19);
    ASSERT_TRUE(CatalogTestAccess::inventory(catalog).contains(kRevision));
    // The code becomes the status of the held revision and is also what was sent, so both sides
    // know that the deletion is still open.
    EXPECT_EQ(int(CatalogTestAccess::inventory(catalog).value(kRevision)->status), 19);
    EXPECT_EQ(lastSent(), 19);
    EXPECT_TRUE(QFile::exists(container)) << "the retry needs the container";
    // The next try succeeds and lets it go.
    catalog.revisionSteps() = HX::RevisionSteps::defaults();
    EXPECT_EQ(int(catalog.actionDeleteFileset(kRevision, 1, kFileset)), 0);
    EXPECT_FALSE(CatalogTestAccess::inventory(catalog).contains(kRevision));
    EXPECT_FALSE(QFile::exists(rooted(QStringLiteral("/Tools/a.txt"))));
}

TEST_F(CatalogFilesetOps, FullCheckBringsBackARemovedFile)
{
    holdDownloaded();
    ASSERT_EQ(int(catalog.actionActivateFileset(kRevision, false, 7)), 0);
    ASSERT_TRUE(QFile::remove(rooted(QStringLiteral("/Tools/b.txt"))));
    // A locked client skips the check, so the lock is lifted for this call. The status server is
    // one shared instance, hence the lock is set again right after it.
    HX::StatusServer::instance()->setClientLock(false);
    hxtest::LogFile log;
    catalog.checkAllFilesets(false);
    HX::StatusServer::instance()->setClientLock(true);
    EXPECT_EQ(readAll(rooted(QStringLiteral("/Tools/b.txt"))), "bravo\n");
    // The last request named file 2 alone: a.txt was still in place and was not fetched again.
    EXPECT_EQ(server.fileRequests.back(), (std::vector<uint>{2}));
    EXPECT_TRUE(CatalogTestAccess::inventory(catalog).contains(kRevision));
    EXPECT_EQ(log.containing(QStringLiteral("Done checking all files...")).size(), 1);
}

TEST_F(CatalogFilesetOps, FullCheckRemovesRevisionsThatStoppedMeetingTheirRequirements)
{
    // Status is what the revision should have after the check. In the first row the revision is
    // removed, so its -1 is not looked at.
    const struct {
        const char* name;
        bool applyToActive;
        int requirements;
        bool removed;
        int status;
    } rows[] = {
        {"failed, apply to active", true, 96, true, -1},
        {"skip requested", true, 210, false, 210},
        {"failed, not applied to active", false, 96, false, 4},
        {"retry later", true, 14, false, 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // All rows share one catalog, so each one begins by emptying it.
        catalog.resetForTests();
        // Set before the revision is held, because holdDownloaded() writes the container from
        // these properties.
        server.versions[1].properties =
            hxtest::plistWithEntries(row.applyToActive ? "<key>applyToActive</key><true/>" : "");
        holdDownloaded();
        ASSERT_EQ(int(catalog.actionActivateFileset(kRevision, false, 7)), 0);
        const int requirements = row.requirements;
        // Put in place after the activation, which has to succeed with the normal step; the
        // changed answer then meets a revision that is already active.
        catalog.revisionSteps().checkRequirements = [requirements](FilesetContainer&) { return requirements; };
        HX::StatusServer::instance()->setClientLock(false);
        catalog.checkAllFilesets(false);
        HX::StatusServer::instance()->setClientLock(true);
        // Just a true failure (96) together with applyToActive removes the revision. A skip (210)
        // is noted as its status, while a retry (14), or a failure without the key, leaves it
        // active at 4.
        EXPECT_EQ(CatalogTestAccess::inventory(catalog).contains(kRevision), !row.removed);
        // A removed revision is not forgotten: it moves to the list of those that failed their
        // requirements.
        EXPECT_EQ(CatalogTestAccess::filesetsWithRequirementFailure(catalog).contains(kRevision), row.removed);
        EXPECT_EQ(QFile::exists(rooted(QStringLiteral("/Tools/a.txt"))), !row.removed);
        if (!row.removed) {
            EXPECT_EQ(int(CatalogTestAccess::inventory(catalog).value(kRevision)->status), row.status);
        }
        // The next row activates again and would fail on the answer of this one.
        catalog.revisionSteps() = HX::RevisionSteps::defaults();
    }
}

TEST_F(CatalogFilesetOps, FullCheckOfALockedClientDoesNothing)
{
    holdDownloaded();
    ASSERT_EQ(int(catalog.actionActivateFileset(kRevision, false, 7)), 0);
    ASSERT_TRUE(QFile::remove(rooted(QStringLiteral("/Tools/b.txt"))));
    // Set here by hand, so the test does not depend on what an earlier one left in the shared
    // status server.
    HX::StatusServer::instance()->setClientLock(true);
    hxtest::LogFile log;
    catalog.checkAllFilesets(false);
    // The removed file staying away shows that the check really did nothing, and the log line
    // gives the reason.
    EXPECT_FALSE(QFile::exists(rooted(QStringLiteral("/Tools/b.txt"))));
    EXPECT_EQ(log.containing(QStringLiteral("because this client is locked")).size(), 1);
}

// How the results of the file activation and of the installer run steer an activation.
TEST_F(CatalogFilesetOps, FileActivationResultsThatStopAndThatDoNot)
{
    // One result of the file activation, the code the whole activation should return, and whether
    // the installer is still run in between.
    struct Case {
        int filesResult;
        int expected;
        bool installerRuns;
    };
    const Case cases[] = {
        {0, 0, true},
        // Not stopping: the installer still runs, but the step is not reported as done.
        {8, 8, true},
        {19, 19, true},
        {13, 13, true},
        {9, 9, false},
        {22, 22, false},
        {2050, 2050, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filesResult);
        // The rows share the catalog; without this the revision and status of the last row would
        // still be held.
        CatalogTestAccess::inventory(catalog).clear();
        holdDownloaded();
        int installs = 0;
        auto& steps = catalog.revisionSteps();
        steps = HX::RevisionSteps::defaults();
        steps.activateAllFiles = [&](FilesetContainer& r) {
            if (c.filesResult == 0)
                r.setStatus(FilesetStatusValue(10));
            return c.filesResult;
        };
        // Makes the revision a package one, as the installer is not run for others.
        steps.isPatchInstall = [](FilesetContainer&) { return true; };
        steps.patchInstallerNameAndPath = [](FilesetContainer&) {
            return QPair<QString, QString>(QStringLiteral("Tool.pkg"), HX::systemPath(QStringLiteral("/Tools/a.txt")));
        };
        // The file activation is replaced and puts nothing in place, yet the installer run first
        // looks for its file: a missing one ends with 8 before the install step.
        write(HX::systemPath(QStringLiteral("/Tools/a.txt")), "pkg");
        steps.installPackage = [&](FilesetContainer&, const QString&, const QString&, const QList<QString>&,
                                   const gpb_installer::InstallerInfo&) {
            ++installs;
            return 0;
        };
        // With 8, 19 or 13 the installer runs and succeeds, but the earlier code is still what
        // comes back. With 9, 22 or 2050 the activation ends before the installer.
        EXPECT_EQ(int(catalog.actionActivateFileset(kRevision, false, 7)), c.expected);
        EXPECT_EQ(installs, c.installerRuns ? 1 : 0);
    }
}

TEST_F(CatalogFilesetOps, ActivationWaitsOrSkipsBeforeTouchingFiles)
{
    EXPECT_EQ(int(catalog.actionActivateFileset(kRevision, false, 7)), -5) << "not held";
    auto revision = holdDownloaded();
    int activations = 0;
    // The comma expression counts the call and returns 0, so a wrongly started activation would
    // look successful and be seen by the counter alone.
    catalog.revisionSteps().activateAllFiles = [&](FilesetContainer&) { return ++activations, 0; };

    catalog.revisionSteps().checkRequirements = [](FilesetContainer&) { return 14; };
    // The code 14 from the requirements asks for another try and is turned into -2, whereas 96 is
    // passed on unchanged.
    EXPECT_EQ(int(catalog.actionActivateFileset(kRevision, false, 7)), -2);
    catalog.revisionSteps().checkRequirements = [](FilesetContainer&) { return 96; };
    EXPECT_EQ(int(catalog.actionActivateFileset(kRevision, false, 7)), 96);
    catalog.revisionSteps().checkRequirements = [](FilesetContainer&) { return 0; };

    revision->setStatus(FilesetStatusValue(210));
    // Status 210 and status 4 both return 0 without doing anything: 0 here means nothing left to
    // do, not that files were placed.
    EXPECT_EQ(int(catalog.actionActivateFileset(kRevision, false, 7)), 0) << "skipped revisions are left alone";
    revision->setStatus(FilesetStatusValue(4));
    EXPECT_EQ(int(catalog.actionActivateFileset(kRevision, false, 7)), 0) << "already active";
    // None of the five calls got as far as the files.
    EXPECT_EQ(activations, 0);
}

// A revision that needs a restart is never put in place while someone is at the console: it
// waits for the log-out (-51), and goes ahead once nobody is logged in. One that
// needs no restart is not held back by the login.
TEST_F(CatalogFilesetOps, RestartBoundActivationWaitsForTheLogOut)
{
    struct Row {
        const char* name;
        bool needsRestart;
        bool loggedIn;
        int result;
        bool placed;
    };
    const Row rows[] = {
        {"restart, user at the console", true, true, -51, false},
        {"restart, nobody logged in", true, false, 0, true},
        {"no restart, user at the console", false, true, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Held revisions, the noted restarts, the log-out mark and the placed file would all carry
        // over from the row before and change its outcome.
        CatalogTestAccess::inventory(catalog).clear();
        CatalogTestAccess::rebootingFilesets(catalog).clear();
        CatalogTestAccess::hasLoggedOut(catalog) = false;
        QFile::remove(rooted(QStringLiteral("/Tools/a.txt")));
        // The wish for a restart comes from the reboot key in the container, so it has to be set
        // before the revision is held. Empty properties fall back to the plain list without that
        // key.
        server.versions[1].properties = row.needsRestart
            ? hxtest::plistWithEntries("<key>name</key><string>Tools</string><key>reboot</key><true/>")
            : QByteArray();
        auto revision = holdDownloaded();
        // Stands in for the login records during this row. With no login added, nobody is at the
        // console.
        hxtest::FakeAccountDatabase console;
        if (row.loggedIn)
            console.addLogin("alice", "console");
        hxtest::LogFile log;
        EXPECT_EQ(int(catalog.actionActivateFileset(kRevision, false, 7)), row.result);
        EXPECT_EQ(QFile::exists(rooted(QStringLiteral("/Tools/a.txt"))), row.placed);
        if (row.result == -51) {
            EXPECT_EQ(int(revision->status), -51);
            // Not even the activating status 21 was sent, which shows that the wait is decided
            // before the activation begins.
            EXPECT_EQ(sent(log), std::vector<int>{-51});
            EXPECT_EQ(CatalogTestAccess::rebootingFilesets(catalog).count(kRevision), 1u) << "the restart stays asked for";
            // Asked again while the user stays: the same answer.
            EXPECT_EQ(int(catalog.actionActivateFileset(kRevision, false, 7)), -51);
            EXPECT_FALSE(QFile::exists(rooted(QStringLiteral("/Tools/a.txt"))));
        }
    }
    server.versions[1].properties = QByteArray();
}

TEST_F(CatalogFilesetOps, PortalRevisionIsBroughtToTheOfferedVersionFirst)
{
    holdDownloaded();
    gpb_kiosk::KioskFileset entry;
    entry.set_version(2);
    // The portal offers version 2 while version 1 is held. The activation then runs the same
    // update as mergeFilesetChanges() before it goes on.
    CatalogTestAccess::kioskFilesets(catalog)[kRevision] = entry;
    ASSERT_EQ(int(catalog.actionActivateFileset(kRevision, false, 7)), 0);
    EXPECT_EQ(CatalogTestAccess::inventory(catalog).value(kRevision)->version, 2u);
    EXPECT_EQ(readAll(rooted(QStringLiteral("/Tools/c.txt"))), "charlie\n");

    // An offered version the server cannot give: the code comes back and nothing is activated.
    entry.set_version(9);
    // The server has no version 9, so the update fails on the fetch and its code ends the
    // activation.
    CatalogTestAccess::kioskFilesets(catalog)[kRevision] = entry;
    int activations = 0;
    catalog.revisionSteps().activateAllFiles = [&](FilesetContainer&) { return ++activations, 0; };
    EXPECT_NE(int(catalog.actionActivateFileset(kRevision, false, 7)), 0);
    EXPECT_EQ(activations, 0);
    // The failed update leaves the revision at the version it had reached before.
    EXPECT_EQ(CatalogTestAccess::inventory(catalog).value(kRevision)->version, 2u);
}

TEST_F(CatalogFilesetOps, PackageManagerOutcomes)
{
    // A package manager with a fixed answer. The catalog destroys it after use, so the number of
    // checks is kept in a counter of the test and reached through a pointer.
    struct Manager : ThirdPartyPackageManager {
        Manager(FilesetContainer* r, int answer, int* verified) : ThirdPartyPackageManager(r), answer(answer), verified(verified) {}
        int installPackage() override { return answer; }
        int uninstallPackage() override { return 0; }
        void verifyFileset() override { ++*verified; }
        bool isUpgradeAvailable() const override { return false; }
        bool isPackageInstalled() const override { return answer == 0; }
        bool autoUpgradeEnabled() const override { return false; }
        int answer;
        int* verified;
    };
    // A package this platform can never install ends as "requirements not met" (97).
    const std::pair<int, int> cases[] = {{0, 0}, {-2, 3500}, {5, 8}, {-97, 97}};
    // The manager's answer, then the code expected from the activation: success stays 0, -2
    // becomes 3500, -97 becomes 97, and 5, as an ordinary failure, becomes 8.
    for (const auto& [answer, expected] : cases) {
        SCOPED_TRACE(answer);
        CatalogTestAccess::inventory(catalog).clear();
        auto revision = holdDownloaded();
        int verified = 0;
        // The answer is copied under its own name because it is a structured binding, which C++17
        // does not let a lambda capture directly.
        catalog.revisionSteps().packageManager = [&, answer = answer](FilesetContainer& r) {
            return std::unique_ptr<ThirdPartyPackageManager>(new Manager(&r, answer, &verified));
        };
        EXPECT_EQ(int(catalog.actionActivateFileset(kRevision, false, 7)), expected);
        // A success ends in status 7, as after an installer run; in the other cases the returned
        // code is also the status.
        EXPECT_EQ(int(revision->status), expected == 0 ? 7 : expected);
        // The check of the fileset runs once in each case, also after a failed install.
        EXPECT_EQ(verified, 1);
    }
}

// Installer runs: a package revision whose installer lies in /Installers.
class CatalogInstallerRuns : public CatalogFilesetOps {
protected:
    void SetUp() override
    {
        CatalogFilesetOps::SetUp();
        // The base class may have skipped the test, but that returned from its own SetUp only.
        // Going on would set up a revision for a body that does not run.
        if (IsSkipped())
            return;
        revision = holdDownloaded();
        installer = HX::systemPath(QStringLiteral("/Installers/Tool.deb"));
        write(installer, "package bytes");
        auto& steps = catalog.revisionSteps();
        steps.isPatchInstall = [](FilesetContainer&) { return true; };
        // Reads the path when it is called, so it follows the member and also names a file that a
        // test has removed.
        steps.patchInstallerNameAndPath = [this](FilesetContainer&) {
            return QPair<QString, QString>(QStringLiteral("Tool.deb"), installer);
        };
    }
    void setProperties(const QByteArray& entries)
    {
        // The properties are loaded from the container at first use. Without this call that load
        // would come later and overwrite the list set in the next line.
        revision->properties(); // read the container first, then replace what it gave
        revision->filesetProperties = PListDocument(hxtest::plistWithEntries(entries));
    }
    // Builds the property-list entry in its stored form: the serialized protobuf message as base64
    // text inside a data element.
    static QByteArray infoList(std::initializer_list<const char*> identifiers)
    {
        gpb_installer::InstallerInfoList list;
        for (const char* id : identifiers)
            list.add_installer_info_list()->set_unique_identifier(id);
        const std::string bytes = list.SerializeAsString();
        return "<key>patchInstallerInfoList</key><data>" + QByteArray::fromStdString(bytes).toBase64() + "</data>";
    }

    QSharedPointer<FilesetContainer> revision;
    QString installer;
};

TEST_F(CatalogInstallerRuns, PackageRunsThroughThePlatformInstallerWithItsExitCode)
{
    for (const int exitCode : {0, 1}) {
        SCOPED_TRACE(exitCode);
        write(installer, "package bytes"); // the installer support removes it after a run
        hxtest::NativePackageInstallerCommands linuxInstaller;
        hxtest::FakeProcessLauncher launcher;
        // Decides the exit code that dpkg reports in this round; no real package tool is started.
        launcher.setResult(QStringLiteral("/usr/bin/dpkg"), hxtest::FakeProcessLauncher::exited({}, exitCode));
        // Each round writes to a log of its own, so the first status found below cannot come from
        // the round before.
        hxtest::LogFile log(101, QStringLiteral("run%1.log").arg(exitCode));
        const int r = catalog.runInstallerWithID(revision);
        // Only the installer's calls: a scan of another test may still be running meanwhile.
        QList<hxtest::FakeProcessLauncher::Call> installs;
        for (const auto& call : launcher.calls())
            if (call.program == QStringLiteral("/usr/bin/dpkg"))
                installs << call;
        ASSERT_EQ(installs.size(), 1);
        // Compared from the end, which leaves room for other options in front of them.
        EXPECT_EQ(installs[0].arguments.mid(installs[0].arguments.size() - 2), (QStringList{QStringLiteral("-i"), installer}));
        // The run must have a time limit, as an installer that hangs would otherwise hold up the
        // catalog.
        EXPECT_GT(installs[0].timeoutMs, 0);
        // An exit code other than 0 is not passed on as it is: 1 turns into 8, both as the result
        // and as the status.
        EXPECT_EQ(r, exitCode == 0 ? 0 : 8);
        EXPECT_EQ(sent(log).front(), 10) << "Installer running now, first";
        EXPECT_EQ(int(revision->status), exitCode == 0 ? 7 : 8);
        EXPECT_EQ(lastSent(), exitCode == 0 ? 7 : 8);
    }
}

TEST_F(CatalogInstallerRuns, OnlyTheFirstIdentifierAndTheSplitOptionsReachTheInstaller)
{
    // The option text is -v "a b" C:\x once the C++ escapes are resolved.
    setProperties(infoList({"com.example.one", "com.example.two"})
                  + "<key>customMsiInstallOptions</key><string>-v \"a b\" C:\\x</string>");
    QList<QString> arguments;
    std::string identifier;
    catalog.revisionSteps().installPackage = [&](FilesetContainer&, const QString&, const QString&,
                                                 const QList<QString>& args, const gpb_installer::InstallerInfo& entry) {
        arguments = args;
        identifier = entry.unique_identifier();
        return 0;
    };
    EXPECT_EQ(int(catalog.runInstallerWithID(revision)), 0);
    EXPECT_EQ(identifier, "com.example.one");
    // Split at the spaces outside the quotes. The quotes stay part of their argument, and the
    // backslash is no escape character here, so three arguments come out.
    EXPECT_EQ(arguments, (QList<QString>{QStringLiteral("-v"), QStringLiteral("\"a b\""), QStringLiteral("C:\\x")}));
}

TEST_F(CatalogInstallerRuns, OutcomesWithoutRunningThePackageInstaller)
{
    struct Case {
        const char* what;
        QByteArray properties;
        bool removeInstaller;
        int expected;
        int firstStatus; // -1: MDM reports its own OS updates, nothing goes from here
    };
    // The first three fail with 8 before the install step, either because the file is missing or
    // because the subtype is an update of another platform. The MDM update ends well without
    // running or sending anything.
    const Case cases[] = {
        {"missing installer", "", true, 8, 10},
        {"Windows software update", "<key>subType</key><integer>48</integer>", false, 8, 10},
        {"Linux software update", "<key>subType</key><integer>49</integer>", false, 8, 10},
        {"MDM OS update", "<key>subType</key><integer>40</integer><key>softwareUpdateID</key><string>macOS 15</string>" + infoList({"macOS"}),
         false, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setProperties(c.properties);
        // The file is written anew for the other rows because the first one removes it.
        if (c.removeInstaller)
            QFile::remove(installer);
        else
            write(installer, "package bytes");
        int installs = 0;
        catalog.revisionSteps().installPackage = [&](FilesetContainer&, const QString&, const QString&,
                                                     const QList<QString>&, const gpb_installer::InstallerInfo&) {
            return ++installs, 0;
        };
        hxtest::LogFile log(101, QString::fromLatin1(c.what) + QStringLiteral(".log"));
        EXPECT_EQ(int(catalog.runInstallerWithID(revision)), c.expected);
        EXPECT_EQ(installs, 0);
        if (c.firstStatus < 0) {
            EXPECT_TRUE(sent(log).empty());
        } else {
            // An ASSERT, since front() below needs at least one status.
            ASSERT_FALSE(sent(log).empty());
            EXPECT_EQ(sent(log).front(), c.firstStatus);
        }
        // The status is kept in the revision in all four cases, also for the MDM update, which
        // sent none.
        EXPECT_EQ(int(revision->status), c.expected == 0 ? 7 : 8);
    }
    // Not a package fileset: nothing runs and nothing is sent.
    catalog.revisionSteps().isPatchInstall = [](FilesetContainer&) { return false; };
    hxtest::LogFile log(101, QStringLiteral("plain.log"));
    EXPECT_EQ(int(catalog.runInstallerWithID(revision)), 0);
    EXPECT_TRUE(sent(log).empty());
}

TEST_F(CatalogInstallerRuns, AnInstalledSoftwareUpdateLeavesThePendingList)
{
    // With a softwareUpdateID the run goes through installSoftwareUpdatePackages instead of the
    // package step, so that is the step replaced below.
    setProperties("<key>softwareUpdateID</key><string>Safari 19</string>");
    CatalogTestAccess::SUFilesets(catalog).insert(kRevision);
    catalog.revisionSteps().installSoftwareUpdatePackages = [](FilesetContainer&, const QString&, const QString&,
                                                               const gpb_installer::InstallerInfoList&) { return 1; };
    // The failure comes back as 8, and the revision stays on the pending list for another try.
    // After the success below it has to be gone from there.
    EXPECT_EQ(int(catalog.runInstallerWithID(revision)), 8);
    EXPECT_TRUE(CatalogTestAccess::SUFilesets(catalog).count(kRevision));
    catalog.revisionSteps().installSoftwareUpdatePackages = [](FilesetContainer&, const QString&, const QString&,
                                                               const gpb_installer::InstallerInfoList&) { return 0; };
    EXPECT_EQ(int(catalog.runInstallerWithID(revision)), 0);
    EXPECT_FALSE(CatalogTestAccess::SUFilesets(catalog).count(kRevision));
}

// Fetching a revision's container and its files.
TEST_F(CatalogFilesetOps, RequirementsCheckEntersANewRevisionAndLeavesHeldOnesAlone)
{
    hxtest::LogFile log;
    // Nothing is held yet, so the container comes from the fake server. The numbers 99, 7 and 2
    // differ from each other, so the three checks below would notice if they were mixed up.
    ASSERT_EQ(int(catalog.actionDownloadFilesetContainer(kRevision, 1, kFileset, QStringLiteral("Tools"),
                                                         QStringLiteral("1.0"), 99, 7, 2)),
              0);
    const auto entered = CatalogTestAccess::inventory(catalog).value(kRevision);
    ASSERT_TRUE(entered);
    EXPECT_EQ(entered->rebootDeadline, 99);
    EXPECT_EQ(entered->associationId, 7u);
    EXPECT_EQ(entered->distanceToTarget, 2u);
    EXPECT_TRUE(entered->containerProcessed);

    // Skipped by its requirements: returned without the failure line; other codes are logged.
    entered->setStatus(FilesetStatusValue(2));
    catalog.revisionSteps().checkRequirements = [](FilesetContainer&) { return 210; };
    // Status 2 makes the catalog check the requirements of the held revision again; with 3, 4 or 5
    // it does not, as the loop further down shows.
    EXPECT_EQ(int(catalog.actionDownloadFilesetContainer(kRevision, 1, kFileset, {}, {}, 0, 0, 0)), 210);
    catalog.revisionSteps().checkRequirements = [](FilesetContainer&) { return 96; };
    EXPECT_EQ(int(catalog.actionDownloadFilesetContainer(kRevision, 1, kFileset, {}, {}, 0, 0, 0)), 96);
    // One line from two codes: 96 is logged as a failure, the skip 210 is not.
    EXPECT_EQ(log.containing(QStringLiteral("failed with error")).size(), 1);
    EXPECT_EQ(CatalogTestAccess::inventory(catalog).value(kRevision), entered) << "a failed revision stays held";

    int checks = 0;
    catalog.revisionSteps().checkRequirements = [&](FilesetContainer&) { return ++checks, 0; };
    // The entry is empty but exists, so contains() at the end can tell whether it was removed.
    CatalogTestAccess::scriptStatus(catalog)[kRevision] = {};
    for (const int held : {3, 4, 5}) {
        entered->setStatus(FilesetStatusValue(held));
        EXPECT_EQ(int(catalog.actionDownloadFilesetContainer(kRevision, 1, kFileset, {}, {}, 0, 0, 0)), 0);
    }
    // Revisions that are downloaded, active or passive are answered with 0 without a look at their
    // requirements.
    EXPECT_EQ(checks, 0);
    EXPECT_FALSE(CatalogTestAccess::scriptStatus(catalog).contains(kRevision)) << "script results go with every fetch";
}

TEST_F(CatalogFilesetOps, FileDownloadOutcomes)
{
    EXPECT_EQ(int(catalog.actionDownloadFilesetFiles(kRevision, 1)), 11) << "not held";
    auto revision = holdDownloaded();
    // Takes the revision back to a state before its files came, and the loop below removes the
    // passive copies, so the download has real work to do.
    revision->setStatus(FilesetStatusValue(2));
    for (uint id : {1u, 2u})
        QFile::remove(passive(id));

    auto* prefs = HX::HXSingleton<HX::PrefManager>::instance();
    const qint64 margin = prefs->freeSpaceMargin;
    // No disk has this much room to spare, so the check for free space has to refuse with 9. A
    // quarter of the maximum leaves room to add file sizes without an overflow.
    prefs->freeSpaceMargin = std::numeric_limits<qint64>::max() / 4;
    EXPECT_EQ(int(catalog.actionDownloadFilesetFiles(kRevision, 1)), 9);
    prefs->freeSpaceMargin = 0;

    // Waiting for a relay: held in both inventories; the next try finds it held.
    catalog.revisionSteps().downloadEveryFile = [](FilesetContainer&) { return -5; };
    EXPECT_EQ(int(catalog.actionDownloadFilesetFiles(kRevision, 1)), -5);
    EXPECT_TRUE(CatalogTestAccess::inventory(catalog).contains(kRevision));
    EXPECT_TRUE(CatalogTestAccess::deferredInventory(catalog).contains(kRevision));
    // Leaves the deferred inventory as the sole holder, so the next call succeeds only if it looks
    // there as well.
    CatalogTestAccess::inventory(catalog).remove(kRevision);
    catalog.revisionSteps() = HX::RevisionSteps::defaults();
    EXPECT_EQ(int(catalog.actionDownloadFilesetFiles(kRevision, 1)), 0);
    // The preferences are a shared instance, so the old margin has to be put back for later tests.
    prefs->freeSpaceMargin = margin;
    EXPECT_TRUE(CatalogTestAccess::inventory(catalog).contains(kRevision)) << "moved back from the deferred inventory";
    EXPECT_FALSE(CatalogTestAccess::deferredInventory(catalog).contains(kRevision));
    EXPECT_EQ(readAll(passive(1)), "alpha\n");
    EXPECT_EQ(readAll(passive(2)), "bravo\n");
}

// Reinstall requests, the consistency repair and the priority hold: inventory and work list only.
class CatalogReinstalls : public CatalogFilesetOps {
protected:
    // Holds a revision in memory alone, by default with version 10 and the fileset number 1000
    // above its own, so revision 7 belongs to fileset 1007.
    QSharedPointer<FilesetContainer> hold(uint revision, int status, uint version = 10, uint fileset = 0,
                                          const QByteArray& properties = {})
    {
        auto c = QSharedPointer<FilesetContainer>::create(&catalog, revision, version, fileset ? fileset : revision + 1000,
                                                          QStringLiteral("F%1").arg(revision), QStringLiteral("R"),
                                                          FilesetStatusValue(status), 0L);
        // There is no container on disk for these revisions, so it is marked as processed and its
        // properties are given directly.
        c->containerProcessed = true;
        c->filesetProperties = PListDocument(hxtest::plistWithEntries(properties));
        CatalogTestAccess::inventory(catalog).insert(revision, c);
        return c;
    }
    // Queues an action with the same default fileset number as hold(), so that actions and held
    // revisions belong together unless a test says otherwise.
    void add(ActionType type, uint revision, uint version, std::int64_t time = 0, uint fileset = 0,
             QList<HX::ActionDependency> deps = {})
    {
        catalog.addActionToWorklist(time, QByteArray(), type, revision, version, fileset ? fileset : revision + 1000,
                                    true, QStringLiteral("N"), QStringLiteral("R"), deps, 7, 2, false, 0);
    }
};

TEST_F(CatalogReinstalls, AcceptedRequestBecomesAFreshChainAndLeavesTheInventory)
{
    hold(1, 4);
    hold(7, 4);
    hold(9, 4);
    // The waiting update knows newer versions than the inventory: 12 for revision 1 itself and 15
    // for its dependency 7, while both are held with version 10.
    add(ActionType::updateFileset, 1, 12, 0, 0, {{7, 15, 1007}});
    CatalogTestAccess::reactivationRequests(catalog).append({1, {7, 9}});
    catalog.handleReactivations();
    const auto actions = catalog.getAllActions(1u);
    // The update action is gone: the three actions of a new installation have taken its place.
    ASSERT_EQ(actions.size(), 3);
    std::set<ActionType> types;
    for (const auto& a : actions) {
        types.insert(a->type);
        EXPECT_EQ(a->version, 12u) << "the pending update's version";
        ASSERT_EQ(a->dependencies.size(), 2);
        // The version of dependency 7 comes from the waiting update, that of 9 from the held
        // revision, as no action names it.
        EXPECT_EQ(a->dependencies[0].version, 15u);
        EXPECT_EQ(a->dependencies[1].version, 10u);
    }
    EXPECT_EQ(types, (std::set<ActionType>{ActionType::checkRequirements, ActionType::downloadFiles,
                                           ActionType::activateFiles}));
    // The dependencies 7 and 9 leave the inventory together with revision 1, so they count as not
    // installed as well.
    EXPECT_TRUE(CatalogTestAccess::inventory(catalog).isEmpty());
    EXPECT_TRUE(CatalogTestAccess::reactivationRequests(catalog).isEmpty());
}

TEST_F(CatalogReinstalls, RefusedRequests)
{
    hold(1, 4);
    hold(2, 3);
    hold(3, 4);
    hxtest::LogFile log;
    // In turn: a dependency that is not held, a revision that is merely downloaded (status 3), a
    // good request, and a second one for the same revision.
    CatalogTestAccess::reactivationRequests(catalog) = {{1, {8}}, {2, {}}, {3, {}}, {3, {1}}};
    catalog.handleReactivations();
    EXPECT_EQ(log.containing(QStringLiteral("(not in inventory)")).size(), 1);
    EXPECT_EQ(log.containing(QStringLiteral("Will not reactivate fileset because its status")).size(), 1);
    EXPECT_EQ(log.containing(QStringLiteral("there is a previous request for fileset 3, with dependencies []")).size(), 1);
    // Revision 1 stays although the second request for 3 names it as a dependency: that request is
    // dropped whole, and its list is not merged into the first.
    EXPECT_TRUE(CatalogTestAccess::inventory(catalog).contains(1));
    EXPECT_TRUE(CatalogTestAccess::inventory(catalog).contains(2));
    EXPECT_FALSE(CatalogTestAccess::inventory(catalog).contains(3));
    EXPECT_TRUE(catalog.getAllActions(1u).isEmpty());
    // Refused requests are taken off the list as well and are not tried again later.
    EXPECT_TRUE(CatalogTestAccess::reactivationRequests(catalog).isEmpty());
}

TEST_F(CatalogReinstalls, DiskFullRevisionsAreQueued)
{
    hold(4, 9);
    hold(5, 4);
    catalog.reactivateDiskFullStatusFilesets();
    // Revision 4 with status 9, the code for too little space, is queued; the active revision 5 is
    // not. The call just queues, and the reinstall itself is left to handleReactivations().
    ASSERT_EQ(CatalogTestAccess::reactivationRequests(catalog).size(), 1);
    EXPECT_EQ(CatalogTestAccess::reactivationRequests(catalog)[0].first, 4u);
}

TEST_F(CatalogReinstalls, ConsistencyRepair)
{
    hold(1, 2);            // downloading, no action: dropped
    hold(3, 22);           // script failure with no action: kept, still listed
    hold(4, 3);            // downloaded with its activation: kept
    hold(5, 4);            // active: kept
    hold(6, 2, 10, 500);   // downloading with an update action of its own: kept
    add(ActionType::updateFileset, 6, 11, 0, 500);
    add(ActionType::activateFiles, 4, 10);
    // Nothing brings in revision 77: it is not held and no requirements check is queued for it, so
    // the repair has to drop this action.
    add(ActionType::downloadFiles, 77, 1); // a download of a revision not held, without requirements
    hxtest::LogFile log;
    EXPECT_TRUE(catalog.consistencyCheckForDownloadingAndActivatingFilesets());
    EXPECT_EQ(QList<uint>(CatalogTestAccess::inventory(catalog).keys()), (QList<uint>{3, 4, 5, 6}));
    EXPECT_TRUE(catalog.getAllActions(77u).isEmpty());
    // The script failure is listed although it stays.
    const QString all = QString::fromUtf8(readAll(log.path()));
    EXPECT_TRUE(all.contains(QStringLiteral("with no download action found. Fileset IDs removed from the inventory:\n1, 3")))
        << all.toStdString();
}

TEST_F(CatalogReinstalls, HigherPriorityActivationHoldsALowerOne)
{
    // Both revisions are still downloading. The priorities are stored as text, and the larger
    // number goes first: 5 holds back 3.
    hold(1, 2, 10, 0, "<key>priority</key><string>3</string>");
    auto other = hold(2, 2, 10, 0, "<key>priority</key><string>5</string>");
    add(ActionType::activateFiles, 2, 10);
    EXPECT_TRUE(catalog.higherPriorityFilesetFound(1));
    // Once revision 2 is active it no longer holds others back, even with its activation still in
    // the work list.
    other->setStatus(FilesetStatusValue(4));
    EXPECT_FALSE(catalog.higherPriorityFilesetFound(1));
    other->setStatus(FilesetStatusValue(2));
    // Back to the downloading state but now with the same priority: a tie holds nobody, so two
    // equal revisions cannot wait for each other.
    other->filesetProperties = PListDocument(hxtest::plistWithEntries("<key>priority</key><string>3</string>"));
    EXPECT_FALSE(catalog.higherPriorityFilesetFound(1)) << "equal priorities";
    EXPECT_FALSE(catalog.higherPriorityFilesetFound(2));
}

} // namespace
