// From the server's manifests to the work list: manifests encoded by protoc, read by the
// manifest pass, merged, turned into actions, portal offers and status reports; the files
// the pass keeps and removes; the model check that downloads them over the bus; the full
// status as the server receives it; and the remote wipe against a throw-away root.
#include "QtClient/catalog/Catalog.h"
#include "QtClient/server/FileDownloadMock.h"
#include "QtClient/settings/PathTool.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/server/ServerConnection.h"
#include "QtClient/server/ServerRequestAbstractMock.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/SystemRoot.h"
#include "core/services/ProfileHelper.h"
#include "core/transport/DravikRequest.h"

#include "halvex/hx_gpb/HXClientMessages.pb.h"

#include "support/FakeProcessLauncher.h"
#include "support/ProtocEncode.h"
#include "support/RecordingMessagingController.h"
#include "support/TestRoot.h"
#include "support/CatalogTestAccess.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

constexpr std::int64_t kNow = 1'700'000'000;

constexpr quint32 code(const char (&text)[5])
{
    return (quint32(quint8(text[0])) << 24) | (quint32(quint8(text[1])) << 16) | (quint32(quint8(text[2])) << 8)
        | quint32(quint8(text[3]));
}

// A manifest file: the big-endian length, then the message as protoc encodes its text form.
QByteArray manifestBytes(const QByteArray& text)
{
    QByteArray body;
    QString error;
    EXPECT_TRUE(hxtest::protocEncode(QStringLiteral("halvex/hx_gpb/HXClientMessages.proto"),
                                     QStringLiteral("gpb_client.UserManifest"), text, &body, &error))
        << error.toStdString();
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(body.size()), out.data());
    return out + body;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray serverReply56(quint32 requestCode)
{
    QByteArray reply(56, '\0');
    qToBigEndian<quint32>(code("Kemu"), reply.data());
    qToBigEndian<quint32>(requestCode, reply.data() + 4);
    return reply;
}

QByteArray framed(const google::protobuf::Message& message)
{
    const std::string body = message.SerializeAsString();
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(body.size()), out.data());
    return out + QByteArray::fromStdString(body);
}

// The management server as the QA mocks play it: fixed answers per code, and every status
// report it receives, decoded.
class Server : public HX::ServerRequestAbstractMock {
public:
    std::map<quint32, QByteArray> answers;
    QList<quint32> codes;
    std::vector<gpb_client::FilesetStatus> statuses; // "ssV2", in order
    std::vector<gpb_client::FilesetStatusList> fullStatuses;
    std::vector<DravikRequest> fullStatusHeaders;
    std::function<void(const gpb_client::FilesetStatus&)> onStatus;

    Server()
    {
        answers[code("ssV2")] = serverReply56(code("ssV2"));
        answers[code("fsV2")] = serverReply56(code("fsV2"));
    }
    bool matches(const Request& request) const override { return answers.count(request.first.requestCode) != 0; }
    QByteArray answer(const Request& request) override
    {
        codes << request.first.requestCode;
        if (request.first.requestCode == code("ssV2")) {
            gpb_client::FilesetStatus status;
            status.ParseFromArray(request.second.constData(), static_cast<int>(request.second.size()));
            if (onStatus)
                onStatus(status);
            statuses.push_back(status);
        } else if (request.first.requestCode == code("fsV2")) {
            gpb_client::FilesetStatusList list;
            list.ParseFromArray(request.second.constData(), static_cast<int>(request.second.size()));
            fullStatuses.push_back(list);
            fullStatusHeaders.push_back(request.first);
        }
        return answers.at(request.first.requestCode);
    }
    std::map<uint, int> statusByRevision() const
    {
        std::map<uint, int> out;
        for (const auto& s : statuses)
            out[s.fs_revision_id()] = s.status();
        return out;
    }
};

// The bus end of the server for manifest downloads: a "dlFI" request is answered with the
// 44-byte reply header and the file held for its kind and object id; anything else fails
// as a bus that is down.
class ManifestBus : public hxtest::RecordingMessagingController {
public:
    std::map<std::pair<char, quint64>, QByteArray> files;
    std::vector<DravikRequest> requests;
    bool down = false;

    msg::Message request(const msg::Message& message, const std::chrono::milliseconds&, const msg::Headers&) override
    {
        if (down)
            throw std::runtime_error("no bus");
        QDataStream in(message.payload());
        in.setByteOrder(QDataStream::BigEndian);
        DravikRequest header;
        header.fromStream(in);
        requests.push_back(header);
        const quint64 id = quint64(header.param1) | (quint64(header.param4) << 32);
        const auto found = files.find({char(header.subType), id});
        if (header.requestCode != code("dlFI") || found == files.end())
            throw std::runtime_error("not found");
        QByteArray reply(44, '\0');
        qToBigEndian<quint32>(code("Kemu"), reply.data());
        qToBigEndian<quint32>(code("dlFI"), reply.data() + 4);
        qToBigEndian<quint32>(1, reply.data() + 8);
        qToBigEndian<quint32>(static_cast<quint32>(found->second.size()), reply.data() + 12);
        return msg::Message(message.subject(), reply + found->second);
    }
};

class ManifestPass : public ::testing::Test {
protected:
    void SetUp() override
    {
        setUnitTestCurrentTime(kNow);
        catalog = HX::Catalog::instance();
        CatalogTestAccess::userID(*catalog) = ucgid_t(42);
        QMutexLocker lock(&HX::PrefManager::configLock());
        prefs()->managementMode = HXIClient::EManagement_mode::Managed;
        prefs()->tickleInterval = 120;
        prefs()->syncComputerName = 0;
    }
    void TearDown() override
    {
        setUnitTestCurrentTime(0);
        QMutexLocker lock(&HX::PrefManager::configLock());
        prefs()->managementMode = HXIClient::EManagement_mode::Managed;
    }
    static HX::PrefManager* prefs() { return HX::HXSingleton<HX::PrefManager>::instance(); }

    QString userManifest(const QByteArray& text)
    {
        const QString path = HX::PathTool::newUserManifestPath();
        writeFile(path, manifestBytes(text));
        return path;
    }
    QString smartFilterManifest(quint64 objectID, const QByteArray& text)
    {
        const QString path = HX::PathTool::getSmartFilterManifestPathFor(ucgid_t(objectID));
        writeFile(path, manifestBytes(text));
        return path;
    }
    void hold(uint revision, uint fileset, uint version = 1, FilesetStatusValue status = kFSActive)
    {
        catalog->QAaddFilesetToInventory(
            revision, QSharedPointer<HX::FilesetContainer>::create(catalog, revision, version, fileset,
                                                                   QStringLiteral("Held"), QStringLiteral("r"), status,
                                                                   static_cast<long>(kNow)));
    }
    // The work list as (revision, type, time) in its order.
    std::vector<std::tuple<uint, HX::ActionType, std::int64_t>> worklist() const
    {
        std::vector<std::tuple<uint, HX::ActionType, std::int64_t>> out;
        for (const auto& a : CatalogTestAccess::worklist(*catalog))
            out.emplace_back(a->filesetRevisionID, a->type, a->time);
        return out;
    }

    HX::Catalog* catalog = nullptr;
};

using A = HX::ActionType;

TEST_F(ManifestPass, EntriesBecomeTimedActionsPortalOffersAndDeletionsOfWhatIsNoLongerAssigned)
{
    hold(200, 20); // held, no longer named
    Server server;
    const QString path = userManifest(R"(
        model_number: 3 user_id: 42
        filesets { revision_id: 100 version: 1 id: 10 fileset_name: "Office" association_id: 5 }
        filesets { revision_id: 101 version: 1 id: 11 association_id: 5 delete_time: 1700001000 }
        filesets { revision_id: 102 version: 1 id: 12 association_id: 5 kiosk: true fileset_name: "Editor" }
        filesets { revision_id: 103 version: 1 id: 13 association_id: 5
                   download_time: 1699990000 activate_time: 1699990000 passive_time: 1699999000 }
        filesets { revision_id: 104 version: 2 id: 14 association_id: 5 download_time: 1700000500
                   activate_time: 1700000100 dependencies { fileset_revision_id: 105 version: 1 fileset_id: 15 } }
    )");
    ASSERT_TRUE(catalog->processManifestFiles({path}));

    const std::vector<std::tuple<uint, A, std::int64_t>> expected = {
        {200, A::deleteFiles, 0},
        {100, A::checkRequirements, 0},
        {100, A::downloadFiles, 0},
        {101, A::checkRequirements, 0},
        {101, A::downloadFiles, 0},
        {100, A::activateFiles, 0},
        {101, A::activateFiles, 0},
        // an activation before the download is moved one second behind it
        {104, A::checkRequirements, kNow + 500},
        {104, A::downloadFiles, kNow + 500},
        {104, A::activateFiles, kNow + 501},
        {101, A::deleteFiles, kNow + 1000},
    };
    auto got = worklist();
    // Same-second order among types is the store's concern; compare as sets per time.
    auto sorted = [](auto v) {
        std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) {
            return std::tie(std::get<2>(a), std::get<0>(a), std::get<1>(a))
                < std::tie(std::get<2>(b), std::get<0>(b), std::get<1>(b));
        });
        return v;
    };
    EXPECT_EQ(sorted(got), sorted(expected));

    // The portal entry is offered, reported available, and has no action.
    ASSERT_EQ(CatalogTestAccess::kioskFilesets(*catalog).count(102), 1u);
    EXPECT_EQ(CatalogTestAccess::kioskFilesets(*catalog).at(102).kiosk_info().title(), "Editor");
    EXPECT_EQ(server.statusByRevision().at(102), 25);
    EXPECT_TRUE(CatalogTestAccess::filesetSetChanged(*catalog));
    // A dependency nobody names is still assigned: its revision is not deleted when held.
    EXPECT_EQ(CatalogTestAccess::installTypeInfo(*catalog).value(105).isDependency, true);
    EXPECT_EQ(catalog->filesetInstallType(105), 2);
    EXPECT_TRUE(CatalogTestAccess::fullStatusNeeded(*catalog));
    EXPECT_EQ(CatalogTestAccess::modelNumber(*catalog), 3);
}

TEST_F(ManifestPass, TheSmallerDistanceThenTheLargerAssociationThenTheEarlierFileWins)
{
    Server server;
    const QString user = userManifest(R"(
        model_number: 1 user_id: 42
        filesets { revision_id: 100 version: 1 id: 10 distance_to_target: 2 association_id: 1 }
        filesets { revision_id: 101 version: 1 id: 11 distance_to_target: 1 association_id: 4 }
        filesets { revision_id: 102 version: 1 id: 12 distance_to_target: 1 association_id: 4 }
    )");
    // A smart-filter manifest carries another user id and is accepted all the same.
    const QString filter = smartFilterManifest(77, R"(
        model_number: 1 user_id: 9
        filesets { revision_id: 100 version: 2 id: 10 distance_to_target: 1 association_id: 1 }
        filesets { revision_id: 101 version: 2 id: 11 distance_to_target: 1 association_id: 6 }
        filesets { revision_id: 102 version: 2 id: 12 distance_to_target: 1 association_id: 4 }
    )");
    ASSERT_TRUE(catalog->processManifestFiles({user, filter}));
    const auto& records = CatalogTestAccess::manifestFilesetRevisionRecords(*catalog);
    EXPECT_EQ(records.value(100).version(), 2u) << "smaller distance";
    EXPECT_EQ(records.value(101).version(), 2u) << "larger association";
    EXPECT_EQ(records.value(102).version(), 1u) << "earlier file";
    EXPECT_TRUE(CatalogTestAccess::manifestRecordsPopulated(*catalog));
}

TEST_F(ManifestPass, AManifestOfAnotherUserIsDeletedAndFailsThePassLeavingTheWorkListAlone)
{
    struct Row {
        const char* name;
        quint64 userID;
        bool smartFilter;
        bool accepted;
    };
    const Row rows[] = {
        {"own user", 42, false, true},
        {"another user", 43, false, false},
        {"the id every client accepts", 101, false, true},
        {"another user in a smart-filter manifest", 43, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CatalogTestAccess::worklist(*catalog).clear();
        catalog->addActionToWorklist(kNow + 60, {}, A::downloadFiles, 7, 1, 70, false, QStringLiteral("x"),
                                     QStringLiteral("y"), {}, 0, 0, true, 0);
        const QByteArray text = "model_number: 1 user_id: " + QByteArray::number(row.userID)
            + " filesets { revision_id: 7 version: 1 id: 70 association_id: 1 }";
        const QString path = row.smartFilter ? smartFilterManifest(5, text) : userManifest(text);
        EXPECT_EQ(catalog->processManifestFiles({path}), row.accepted);
        if (!row.accepted) {
            EXPECT_FALSE(QFile::exists(path));
            ASSERT_EQ(worklist().size(), 1u);
            EXPECT_EQ(std::get<2>(worklist().front()), kNow + 60);
        }
    }
}

TEST_F(ManifestPass, ExcludedDeploymentsAreListedNotMergedAndOneSingleApplyConfigurationWins)
{
    Server server;
    const QString path = userManifest(R"(
        model_number: 1 user_id: 42
        excluded_deployments: 900
        filesets { revision_id: 100 version: 3 id: 10 association_id: 1 deployment_id: 900 fileset_name: "Ex" }
        filesets { revision_id: 66 id: 6 association_id: 1 deployment_id: 900 }
        filesets { revision_id: 101 version: 1 id: 11 association_id: 1 deployment_id: 901 }
        single_apply_configs { bundle_id: "a" fileset_revision_id: 31 fileset_version: 1 fileset_id: 1
                               distance_to_target: 2 association_id: 10 }
        single_apply_configs { bundle_id: "b" fileset_revision_id: 32 fileset_version: 1 fileset_id: 2
                               distance_to_target: 1 association_id: 11 }
        single_apply_configs { bundle_id: "c" fileset_revision_id: 33 fileset_version: 7 fileset_id: 1
                               distance_to_target: 3 association_id: 12 }
    )");
    bool wiped = false;
    CatalogTestAccess::rebootHook(*catalog) = [&](bool) { return wiped = true; };
    ASSERT_TRUE(catalog->processManifestFiles({path}));
    EXPECT_FALSE(wiped) << "a wipe entry of an excluded deployment is skipped";
    const auto& records = CatalogTestAccess::manifestFilesetRevisionRecords(*catalog);
    EXPECT_FALSE(records.contains(100));
    EXPECT_TRUE(records.contains(101));
    ASSERT_TRUE(CatalogTestAccess::excludedFilesets(*catalog).contains(100));
    EXPECT_EQ(CatalogTestAccess::excludedFilesets(*catalog).value(100)->status, 299);
    // B is applied under its fileset id; A stays superseded, C was dropped behind A.
    ASSERT_TRUE(records.contains(2));
    EXPECT_EQ(records.value(2).revision_id(), 32u);
    EXPECT_EQ(CatalogTestAccess::supersededDDMRevisions(*catalog).size(), 1);
    EXPECT_EQ(CatalogTestAccess::supersededDDMRevisions(*catalog).value(1), qMakePair(1u, 10u));
}

TEST_F(ManifestPass, TheNewUserManifestIsFiledUnderItsModelAndManifestsBeforeThePreviousOneGo)
{
    Server server;
    for (quint32 n = 1; n <= 4; ++n)
        writeFile(HX::PathTool::existingManifestPathForModelNumber(n), "old");
    const QString fresh = userManifest("model_number: 5 user_id: 42");
    CatalogTestAccess::manifestPaths(*catalog) = {fresh};
    quint32 announced = 0;
    QObject receiver; // the connection ends with the test
    QObject::connect(catalog, &HX::Catalog::newModelNumber, &receiver, [&](uint n) { announced = n; });
    ASSERT_TRUE(catalog->processManifestFiles({fresh}));
    EXPECT_EQ(CatalogTestAccess::modelNumber(*catalog), 5);
    EXPECT_EQ(announced, 5u);
    EXPECT_FALSE(QFile::exists(fresh));
    EXPECT_EQ(CatalogTestAccess::manifestPaths(*catalog), QList<QString>{HX::PathTool::existingManifestPathForModelNumber(5)});
    for (quint32 n = 1; n <= 5; ++n)
        EXPECT_EQ(QFile::exists(HX::PathTool::existingManifestPathForModelNumber(n)), n >= 4) << n;
}

TEST_F(ManifestPass, AnInventoryOnlyClientActsOnCriticalRevisionsAlone)
{
    {
        QMutexLocker lock(&HX::PrefManager::configLock());
        prefs()->managementMode = HXIClient::EManagement_mode::InventoryOnly;
    }
    hold(200, 20);
    Server server;
    const QString path = userManifest(R"(
        model_number: 1 user_id: 42
        filesets { revision_id: 100 version: 1 id: 10 association_id: 1 }
        filesets { revision_id: 101 version: 1 id: 11 association_id: 1 critical_level: 1 }
        filesets { revision_id: 102 version: 1 id: 12 association_id: 1 kiosk: true }
    )");
    ASSERT_TRUE(catalog->processManifestFiles({path}));
    std::set<uint> acted;
    for (const auto& [revision, type, time] : worklist())
        acted.insert(revision);
    EXPECT_EQ(acted, std::set<uint>{101}) << "held 200 is kept, 100 is only reported";
    EXPECT_EQ(server.statusByRevision().at(100), 23);
    EXPECT_EQ(server.statusByRevision().at(102), 23);
    EXPECT_TRUE(CatalogTestAccess::kioskFilesets(*catalog).empty());
}

TEST_F(ManifestPass, HeldRevisionsAreReconciledWithTheManifest)
{
    struct Row {
        const char* name;
        uint heldVersion;
        FilesetStatusValue heldStatus;
        QByteArray entry; // the fields after revision_id/id/association_id
        std::vector<std::pair<A, std::int64_t>> actions;
        int statusAfter;
    };
    const std::vector<Row> rows = {
        {"a new version without a pending download is updated at once", 1, kFSActive, "version: 2",
         {{A::updateFileset, 0}}, kFSActive},
        {"the same version, active, changes nothing", 1, kFSActive, "version: 1", {}, kFSActive},
        {"a network error is retried from the download", 1, static_cast<FilesetStatusValue>(-7), "version: 1",
         {{A::downloadFiles, 0}, {A::activateFiles, 0}}, -32},
        {"a passive time later than the delete time moves the deletion behind it", 1, kFSActive,
         "version: 1 passive_time: 1700002000 delete_time: 1700001000",
         {{A::makeFilesPassive, kNow + 2000}, {A::deleteFiles, kNow + 2001}}, kFSActive},
        {"failed requirements with a new version: the retry set", 1, static_cast<FilesetStatusValue>(96), "version: 2",
         {{A::checkRequirements, 0}, {A::downloadFiles, 0}, {A::activateFiles, 0}}, 96},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CatalogTestAccess::worklist(*catalog).clear();
        CatalogTestAccess::inventory(*catalog).clear();
        CatalogTestAccess::filesetsWithRequirementFailure(*catalog).clear();
        hold(300, 30, row.heldVersion, row.heldStatus);
        Server server;
        const QString path = userManifest("model_number: 1 user_id: 42 filesets { revision_id: 300 id: 30 "
                                          "association_id: 0 "
                                          + row.entry + " }");
        ASSERT_TRUE(catalog->processManifestFiles({path}));
        std::vector<std::pair<A, std::int64_t>> got;
        for (const auto& [revision, type, time] : worklist())
            got.emplace_back(type, time);
        std::sort(got.begin(), got.end());
        auto expected = row.actions;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected);
        const auto held = CatalogTestAccess::inventory(*catalog).contains(300) ? CatalogTestAccess::inventory(*catalog).value(300)
                                                            : CatalogTestAccess::filesetsWithRequirementFailure(*catalog).value(300);
        ASSERT_TRUE(held);
        EXPECT_EQ(held->status, row.statusAfter);
    }
    // The failed-requirement revision left the inventory for the failed list.
    EXPECT_FALSE(CatalogTestAccess::inventory(*catalog).contains(300));
    EXPECT_TRUE(CatalogTestAccess::filesetsWithRequirementFailure(*catalog).contains(300));
}

TEST_F(ManifestPass, ConflictsReachTheServerOnceAndTheFullStatusListsEveryKind)
{
    Server server;
    hold(400, 40, 1, kFSActive);
    hold(401, 41, 1, kFSSuccess); // status 0: not listed
    const QString path = userManifest(R"(
        model_number: 1 user_id: 42
        filesets { revision_id: 400 version: 1 id: 40 association_id: 3 }
        filesets { revision_id: 7 version: 1 id: 1 distance_to_target: 0 association_id: 8 }
        filesets { revision_id: 8 version: 1 id: 1 distance_to_target: 1 association_id: 2 }
        filesets { revision_id: 9 version: 1 id: 9 association_id: 2 kiosk: true fileset_name: "Tool" }
    )");
    ASSERT_TRUE(catalog->processManifestFiles({path}));
    EXPECT_EQ(server.statusByRevision().at(8), 24);
    const auto conflictReports = std::count_if(server.statuses.begin(), server.statuses.end(),
                                               [](const auto& s) { return s.fs_revision_id() == 8; });
    // A second pass with the same manifests does not report the conflict again.
    ASSERT_TRUE(catalog->processManifestFiles({HX::PathTool::existingManifestPathForModelNumber(1)}));
    EXPECT_EQ(std::count_if(server.statuses.begin(), server.statuses.end(),
                            [](const auto& s) { return s.fs_revision_id() == 8; }),
              conflictReports);

    // A dropped revision whose conflicts name others: they are listed too, exact matches not.
    HX::Catalog::droppedRevisionData dropped;
    dropped.associationID = 5;
    dropped.conflictRevisions = {{70, false}, {71, false}, {72, true}};
    CatalogTestAccess::droppedInConflictRevisions(*catalog).insert(70, dropped);
    CatalogTestAccess::supersededDDMRevisions(*catalog).insert(12, qMakePair(3u, 44u));
    catalog->sendFullStatus();
    ASSERT_EQ(server.fullStatuses.size(), 1u);
    const auto& list = server.fullStatuses.front();
    EXPECT_EQ(list.ucgid(), 42u);
    EXPECT_EQ(server.fullStatusHeaders.front().param1, static_cast<quint32>(list.ByteSizeLong()));
    std::multimap<uint, std::tuple<int, int, uint>> got; // revision -> (status, installType, association)
    for (const auto& s : list.filesetstatus())
        got.emplace(s.fs_revision_id(), std::make_tuple(s.status(), s.installtype(), s.trigger_association_id()));
    const std::multimap<uint, std::tuple<int, int, uint>> expected = {
        {400, {kFSActive, 0, 3}}, {8, {24, 0, 2}}, {70, {24, 0, 5}}, {71, {24, 2, 5}},
        {9, {25, 0, 2}},          {12, {138, 0, 44}},
    };
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(catalog->isConnected());
    // The full list is what the connection remembers as sent.
    EXPECT_EQ(catalog->serverConnection()->lastSentStatuses().keys(), (QList<quint32>{8, 9, 12, 70, 71, 400}));

    // Unanswered: the catalog counts as disconnected.
    server.answers.erase(code("fsV2"));
    catalog->sendFullStatus();
    EXPECT_FALSE(catalog->isConnected());
}

TEST_F(ManifestPass, RemoteWipeReportsFirstThenErasesTheRootAndRestarts)
{
    const QString root = hxtest::tempPath(QStringLiteral("machine"));
    const QString outside = hxtest::tempPath(QStringLiteral("outside/keep.txt"));
    writeFile(outside, "stays");
    const QString previousRoot = HX::systemRoot();
    HX::setSystemRoot(root);
    struct Restore {
        QString root;
        ~Restore() { HX::setSystemRoot(root); }
    } restore{previousRoot};
    CatalogTestAccess::userID(*catalog) = ucgid_t(42);
    const QString userFile = root + QStringLiteral("/Users/anna/Documents/letter.txt");
    writeFile(userFile, "dear");
    writeFile(root + QStringLiteral("/Documents and Settings/bob/x"), "x");
    writeFile(root + QStringLiteral("/Applications/Tool.app/bin"), "bin");
    writeFile(root + QStringLiteral("/Volumes/archive_deleted/kept"), "kept");
    Server server;
    bool dataPresentAtReport = false;
    server.onStatus = [&](const gpb_client::FilesetStatus& s) {
        if (s.fs_revision_id() == 66)
            dataPresentAtReport = QFile::exists(userFile);
    };
    int restarts = 0;
    CatalogTestAccess::rebootHook(*catalog) = [&](bool ask) {
        EXPECT_FALSE(ask);
        ++restarts;
        return true;
    };
    const QString path = userManifest(R"(
        model_number: 1 user_id: 42
        filesets { revision_id: 66 id: 6 association_id: 1 }
        filesets { revision_id: 100 version: 1 id: 10 association_id: 1 }
    )");
    QByteArray manifest;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        manifest = f.readAll();
    }
    // The manifest lies outside the wiped root, as the data root would be after a restart.
    const QString kept = hxtest::tempPath(QStringLiteral("outside/manifest"));
    writeFile(kept, manifest);
    EXPECT_TRUE(catalog->processManifestFiles({kept}));

    EXPECT_EQ(restarts, 1);
    EXPECT_TRUE(dataPresentAtReport) << "666 goes out before anything is deleted";
    EXPECT_EQ(server.statusByRevision().at(66), 666);
    EXPECT_FALSE(QFile::exists(userFile));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/Documents and Settings")));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/Applications")));
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("/Volumes/archive_deleted/kept")));
    EXPECT_TRUE(QFile::exists(outside));
    // The wipe entry is no fileset; the pass goes on with the others.
    EXPECT_FALSE(CatalogTestAccess::manifestFilesetRevisionRecords(*catalog).contains(66));
    EXPECT_TRUE(CatalogTestAccess::manifestFilesetRevisionRecords(*catalog).contains(100));
}

TEST_F(ManifestPass, TheWipeRefusesARealRootInTests)
{
    const QString previousRoot = HX::systemRoot();
    HX::setSystemRoot(QStringLiteral("/"));
    struct Restore {
        QString root;
        ~Restore() { HX::setSystemRoot(root); }
    } restore{previousRoot};
    bool restarted = false;
    CatalogTestAccess::rebootHook(*catalog) = [&](bool) { return restarted = true; };
    EXPECT_FALSE(catalog->executeRemoteWipe());
    EXPECT_FALSE(restarted);
}

// ---- the model check ----

class ModelCheckManifests : public ManifestPass {
protected:
    void SetUp() override
    {
        ManifestPass::SetUp();
        CatalogTestAccess::userID(*catalog) = ucgid_t(0);
        catalog->serverConnection()->initServer(false, 0, &bus);
        gpb_client::LoginResponse logon;
        logon.set_last_user_id(42);
        logon.set_user_allowed(true);
        logon.set_last_model_version(3);
        server.answers[code("F2BL")] = framed(logon);
        gpb_client::TickleResponse tickle;
        tickle.set_last_model_version(3);
        tickle.set_user_locked(false);
        server.answers[code("HXtk")] = framed(tickle);
        // Identities: one smart-filter match (filter 5, object 77) and one without a filter.
        QByteArray block(4, '\0');
        qToBigEndian<quint32>(2, block.data());
        auto match = [&](quint32 filter, quint64 object) {
            QByteArray m(16, '\0');
            qToBigEndian<quint32>(filter, m.data());
            qToBigEndian<quint64>(object, m.data() + 4);
            qToBigEndian<quint32>(1000, m.data() + 12);
            block += m;
        };
        match(5, 77);
        match(0, 78);
        QByteArray identities = serverReply56(code("FSsi"));
        qToBigEndian<quint32>(static_cast<quint32>(block.size()), identities.data() + 8);
        server.answers[code("FSsi")] = identities + block;
        gpb_client::RestrictionsResponse restrictions;
        restrictions.set_contents(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>payloads</key><array><string>no-usb</string></array></dict></plist>)");
        server.answers[code("HXgr")] = framed(restrictions);

        bus.files[{'M', 42}] = manifestBytes(R"(model_number: 3 user_id: 42
            filesets { revision_id: 100 version: 1 id: 10 association_id: 1 })");
        bus.files[{'S', 77}] = manifestBytes(R"(model_number: 3 user_id: 42
            filesets { revision_id: 101 version: 1 id: 11 association_id: 2 })");
        CatalogTestAccess::newPolicyHook(*catalog) = [this](const QVariantList& payloads) { policies << payloads; };
        CatalogTestAccess::blockerScriptHook(*catalog) = [this](bool force) {
            blockerRuns << force;
            return blocked;
        };
        CatalogTestAccess::startTime(*catalog) = kNow;
    }
    void TearDown() override
    {
        catalog->serverConnection()->initServer(false, 0, nullptr);
        ManifestPass::TearDown();
    }

    ManifestBus bus;
    Server server;
    QList<QVariantList> policies;
    QList<bool> blockerRuns;
    bool blocked = false;
};

TEST_F(ModelCheckManifests, ANewModelIsDownloadedOverTheBusAndBecomesTheWorkList)
{
    writeFile(HX::PathTool::getSmartFilterManifestPathFor(ucgid_t(55)), "stale");
    writeFile(HX::PathTool::getSmartFilterExistingManifestFolder().absoluteFilePath(QStringLiteral("ESFxyzM")), "not a number");
    catalog->checkForNewModel(false);

    // The restrictions come twice: for the model the tickle announced and for the changed
    // matches. The blocker script runs forced with each, then unforced for the check.
    EXPECT_EQ(policies, (QList<QVariantList>{{QStringLiteral("no-usb")}, {QStringLiteral("no-usb")}}));
    EXPECT_EQ(blockerRuns, (QList<bool>{true, true, false}));
    ASSERT_EQ(bus.requests.size(), 2u);
    EXPECT_EQ(char(bus.requests[0].subType), 'M');
    EXPECT_EQ(bus.requests[0].param1, 42u);
    EXPECT_EQ(bus.requests[0].param3, 1u);
    EXPECT_EQ(char(bus.requests[1].subType), 'S');
    EXPECT_EQ(bus.requests[1].param1, 77u);
    EXPECT_EQ(CatalogTestAccess::modelNumber(*catalog), 3);
    EXPECT_TRUE(QFile::exists(HX::PathTool::existingManifestPathForModelNumber(3)));
    EXPECT_FALSE(QFile::exists(HX::PathTool::newUserManifestPath()));
    EXPECT_FALSE(QFile::exists(HX::PathTool::getSmartFilterManifestPathFor(ucgid_t(55))));
    EXPECT_TRUE(QFile::exists(HX::PathTool::getSmartFilterExistingManifestFolder().absoluteFilePath(QStringLiteral("ESFxyzM"))));
    std::set<uint> revisions;
    for (const auto& a : CatalogTestAccess::worklist(*catalog))
        revisions.insert(a->filesetRevisionID);
    EXPECT_EQ(revisions, (std::set<uint>{100, 101}));
    EXPECT_TRUE(catalog->isConnected());

    // Nothing new: no download; the stored manifests stay as they are.
    bus.requests.clear();
    catalog->checkForNewModel(true);
    EXPECT_TRUE(bus.requests.empty());
}

TEST_F(ModelCheckManifests, ANewModelDropsTheCachedProfileListings)
{
    // The profiles tool writes an empty computer-level listing; every run is counted.
    hxtest::FakeProcessLauncher tool;
    tool.setHandler([](const hxtest::FakeProcessLauncher::Call& call) {
        const qsizetype o = call.arguments.indexOf(QStringLiteral("-o"));
        if (call.program != QStringLiteral("/usr/bin/profiles") || o < 0)
            return hxtest::FakeProcessLauncher::failedToStart();
        QFile file(call.arguments[o + 1]);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)"
                   R"(<key>_computerlevel</key><array/></dict></plist>)");
        return hxtest::FakeProcessLauncher::exited();
    });
    const auto listings = [&] {
        int count = 0;
        for (const auto& call : tool.calls())
            count += call.arguments.contains(QStringLiteral("-C")) ? 1 : 0;
        return count;
    };
    HX::ProfileHelper::getProfilesList(true);
    HX::ProfileHelper::getProfilesList(true);
    ASSERT_EQ(listings(), 1) << "cached within the minute";
    catalog->checkForNewModel(false);
    ASSERT_EQ(CatalogTestAccess::modelNumber(*catalog), 3);
    HX::ProfileHelper::getProfilesList(true);
    EXPECT_EQ(listings(), 2);

    // Nothing new: the listing stays cached.
    catalog->checkForNewModel(true);
    HX::ProfileHelper::getProfilesList(true);
    EXPECT_EQ(listings(), 2);
}

TEST_F(ModelCheckManifests, ABlockedClientDownloadsNothing)
{
    blocked = true;
    catalog->checkForNewModel(false);
    EXPECT_TRUE(catalog->serverConnection()->blocked_);
    EXPECT_TRUE(bus.requests.empty());
    EXPECT_TRUE(CatalogTestAccess::worklist(*catalog).isEmpty());
}

TEST_F(ModelCheckManifests, WithTheBusDownTheDownloadFailsAndTheWorkListStays)
{
    bus.down = true;
    CatalogTestAccess::userID(*catalog) = ucgid_t(42); // the same user: the logon keeps the catalog
    catalog->addActionToWorklist(kNow + 60, {}, A::downloadFiles, 7, 1, 70, false, QStringLiteral("x"),
                                 QStringLiteral("y"), {}, 0, 0, true, 0);
    bool found = true;
    QObject receiver; // the connection ends with the test
    QObject::connect(catalog, &HX::Catalog::updatesFound, &receiver, [&](bool f) { found = f; });
    catalog->checkForNewModel(false);
    EXPECT_FALSE(found);
    EXPECT_FALSE(catalog->isConnected());
    EXPECT_EQ(CatalogTestAccess::modelNumber(*catalog), 0);
    ASSERT_EQ(CatalogTestAccess::worklist(*catalog).size(), 1);
    EXPECT_EQ(CatalogTestAccess::worklist(*catalog).front()->filesetRevisionID, 7u);
}

TEST_F(ModelCheckManifests, WithTheBusDownTheManifestsComeOverTheDirectDownload)
{
    bus.down = true;
    const QString userFile = hxtest::tempPath(QStringLiteral("served/user"));
    const QString filterFile = hxtest::tempPath(QStringLiteral("served/filter"));
    writeFile(userFile, bus.files[{'M', 42}]);
    writeFile(filterFile, bus.files[{'S', 77}]);
    HX::client::FileDownloadMock user(42, 0, 'M', userFile);
    HX::client::FileDownloadMock filter(77, 0, 'S', filterFile);
    catalog->checkForNewModel(false);
    EXPECT_EQ(user.useCount(), 1u);
    EXPECT_EQ(filter.useCount(), 1u);
    EXPECT_EQ(CatalogTestAccess::modelNumber(*catalog), 3);
    std::set<uint> revisions;
    for (const auto& a : CatalogTestAccess::worklist(*catalog))
        revisions.insert(a->filesetRevisionID);
    EXPECT_EQ(revisions, (std::set<uint>{100, 101}));
}

TEST_F(ModelCheckManifests, AReplyWhoseSizeDisagreesIsNotTakenForTheManifest)
{
    // The bus answers with fewer bytes than its header announces.
    struct ShortBus : ManifestBus {
        msg::Message request(const msg::Message& m, const std::chrono::milliseconds& t, const msg::Headers& h) override
        {
            msg::Message full = ManifestBus::request(m, t, h);
            return msg::Message(full.subject(), full.payload().chopped(3));
        }
    } shortBus;
    shortBus.files = bus.files;
    catalog->serverConnection()->initServer(false, 0, &shortBus);
    const QString path = HX::PathTool::newUserManifestPath();
    EXPECT_NE(catalog->serverConnection()->downloadManifestFileDirectlyFromServer(path, ucgid_t(42), 'M', 1), 0);
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace

// ---- imaging manifests ----

namespace imaging {

void u32(QByteArray& out, quint32 v)
{
    char b[4];
    qToBigEndian<quint32>(v, b);
    out.append(b, 4);
}

QByteArray utf16be(const QString& s)
{
    QByteArray out;
    for (const QChar c : s) {
        out.append(char(c.unicode() >> 8));
        out.append(char(c.unicode() & 0xff));
    }
    return out;
}

void text(QByteArray& out, const QString& s)
{
    const QByteArray bytes = utf16be(s);
    u32(out, static_cast<quint32>(bytes.size()));
    out += bytes;
}

struct Record {
    quint32 revision, version, download, activate, fileset;
    bool critical = false;
    QString name = QStringLiteral("Image");
};

// One device entry as the appliance's format lays it out: the block (header and records),
// then name, serial, MAC list and the locked flag.
QByteArray device(quint64 id, const std::vector<Record>& records, const QString& name, bool locked,
                  const char* magic = "HXIm")
{
    QByteArray block;
    const quint32 m = qFromBigEndian<quint32>(magic);
    u32(block, m);
    u32(block, 1);
    u32(block, 0);
    u32(block, 0);
    u32(block, static_cast<quint32>(id));
    u32(block, 0);
    u32(block, static_cast<quint32>(records.size()));
    u32(block, 56);
    u32(block, 0);
    u32(block, static_cast<quint32>(id >> 32));
    u32(block, 0);
    u32(block, 0);
    u32(block, 0);
    u32(block, m);
    for (const Record& r : records) {
        const QByteArray n = utf16be(r.name);
        QByteArray rec;
        u32(rec, qFromBigEndian<quint32>("HIfs"));
        u32(rec, static_cast<quint32>(68 + n.size()));
        u32(rec, r.revision);
        u32(rec, r.version);
        u32(rec, r.download);
        u32(rec, r.activate);
        rec += QByteArray(24, '\0');
        rec += char(0);
        rec += char(0);
        rec += char(r.critical ? 1 : 0);
        rec += char(0);
        u32(rec, 0);
        u32(rec, r.fileset);
        u32(rec, qFromBigEndian<quint32>("HIfs"));
        u32(rec, static_cast<quint32>(n.size()));
        block += rec + n;
    }
    QByteArray out;
    u32(out, static_cast<quint32>(block.size()));
    out += block;
    text(out, name);
    text(out, QStringLiteral("SN-") + name);
    u32(out, 1);
    text(out, QStringLiteral("00:11:22:33:44:55"));
    out += char(locked ? 1 : 0);
    return out;
}

QByteArray file(qint32 model, const QByteArray& entries)
{
    QByteArray out;
    u32(out, static_cast<quint32>(model));
    return out + entries;
}

} // namespace imaging

TEST_F(ManifestPass, AnImagingManifestPlansItsFilesetsOnceAndRemovesWhatItNoLongerNames)
{
    using namespace imaging;
    hold(600, 60, 1);
    hold(601, 61, 1);
    hold(602, 62, 1);
    catalog->addActionToWorklist(kNow + 10, {}, A::downloadFiles, 700, 3, 70, false, QStringLiteral("Old"),
                                 QStringLiteral("r"), {}, 0, 0, true, 0);
    for (quint32 n = 1; n <= 4; ++n)
        writeFile(HX::PathTool::existingImagingManifestPathForModelNumber(n), "old");
    const QString path = HX::PathTool::imagingManifestPath();
    writeFile(path, file(5, device(0x100000001ULL,
                                   {{500, 2, 1700000100, 1700000200, 50}, {198, 1, 0, 0, 19}, {600, 1, 0, 0, 60}},
                                   QStringLiteral("mac-a"), false)
                                + device(2, {{500, 2, 0, 0, 50}, {601, 2, 0, 0, 61}}, QStringLiteral("mac-b"), true)));
    ASSERT_TRUE(catalog->processImagingManifestFiles({path}));

    const std::vector<std::tuple<uint, A, std::int64_t>> expected = {
        {601, A::updateFileset, 0},   {602, A::deleteFiles, 0},         {700, A::deleteFiles, 0},
        {500, A::checkRequirements, 0}, {500, A::downloadFiles, kNow + 100}, {500, A::activateFiles, kNow + 200},
    };
    auto got = worklist();
    std::sort(got.begin(), got.end());
    auto want = expected;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    EXPECT_EQ(CatalogTestAccess::imagingFilesetsByDevice(*catalog).values(ucgid_t(0x100000001ULL)).size(), 3);
    EXPECT_TRUE(CatalogTestAccess::imagingFilesetsByDevice(*catalog).contains(ucgid_t(2), 500));
    ASSERT_TRUE(CatalogTestAccess::imagingClients(*catalog).contains(ucgid_t(2)));
    EXPECT_EQ(CatalogTestAccess::imagingClients(*catalog).value(ucgid_t(2)).clientName, QStringLiteral("mac-b"));
    EXPECT_EQ(CatalogTestAccess::imagingClients(*catalog).value(ucgid_t(2)).serialNumber, QStringLiteral("SN-mac-b"));
    EXPECT_EQ(CatalogTestAccess::imagingClients(*catalog).value(ucgid_t(2)).macAddresses, QStringList{QStringLiteral("00:11:22:33:44:55")});
    EXPECT_TRUE(CatalogTestAccess::imagingClients(*catalog).value(ucgid_t(2)).locked);
    EXPECT_EQ(CatalogTestAccess::modelNumber(*catalog), 5);
    EXPECT_FALSE(QFile::exists(path));
    for (quint32 n = 1; n <= 5; ++n)
        EXPECT_EQ(QFile::exists(HX::PathTool::existingImagingManifestPathForModelNumber(n)), n >= 4) << n;
}

TEST_F(ManifestPass, AnImagingDeviceWithAWrongMagicFailsTheWholeManifest)
{
    using namespace imaging;
    hold(602, 62, 1);
    const QString path = HX::PathTool::imagingManifestPath();
    writeFile(path, file(5, device(1, {{500, 1, 0, 0, 50}}, QStringLiteral("a"), false)
                                + device(2, {{501, 1, 0, 0, 51}}, QStringLiteral("b"), false, "HXum")));
    EXPECT_FALSE(catalog->processImagingManifestFiles({path}));
    EXPECT_TRUE(CatalogTestAccess::imagingClients(*catalog).contains(ucgid_t(1)));
    EXPECT_FALSE(CatalogTestAccess::imagingClients(*catalog).contains(ucgid_t(2)));
    EXPECT_EQ(CatalogTestAccess::modelNumber(*catalog), 0);
    EXPECT_TRUE(QFile::exists(path));
    for (const auto& [revision, type, time] : worklist())
        EXPECT_NE(type, A::deleteFiles) << "nothing is removed after a failed read";

    // A file cut inside a device entry is no manifest read to its end either.
    writeFile(path, file(5, device(1, {{500, 1, 0, 0, 50}}, QStringLiteral("a"), false).chopped(5)));
    EXPECT_FALSE(catalog->processImagingManifestFiles({path}));
}

TEST_F(ModelCheckManifests, InImagingModeOnlyTheImagingManifestIsFetched)
{
    catalog->serverConnection()->initServer(true, 0, &bus);
    server.answers[code("HXIL")] = server.answers[code("F2BL")];
    bus.files[{'I', 42}] = imaging::file(3, imaging::device(9, {{500, 1, 0, 0, 50}}, QStringLiteral("m"), false));
    catalog->checkForNewModel(false);
    ASSERT_EQ(bus.requests.size(), 1u);
    EXPECT_EQ(char(bus.requests[0].subType), 'I');
    EXPECT_EQ(bus.requests[0].param3, 0u);
    EXPECT_FALSE(server.codes.contains(code("HXgr")));
    EXPECT_TRUE(blockerRuns.isEmpty());
    EXPECT_EQ(CatalogTestAccess::modelNumber(*catalog), 3);
    EXPECT_TRUE(QFile::exists(HX::PathTool::existingImagingManifestPathForModelNumber(3)));
    EXPECT_TRUE(CatalogTestAccess::imagingClients(*catalog).contains(ucgid_t(9)));
}

TEST_F(ManifestPass, TheModelNumberIsTheUserManifestsNotASmartFiltersReadAfterIt)
{
    Server server;
    const QString user = userManifest("model_number: 4 user_id: 42");
    const QString filter = smartFilterManifest(77, "model_number: 9 user_id: 42");
    ASSERT_TRUE(catalog->processManifestFiles({user, filter}));
    EXPECT_EQ(CatalogTestAccess::modelNumber(*catalog), 4);
    EXPECT_TRUE(QFile::exists(HX::PathTool::existingManifestPathForModelNumber(4)));
}

TEST_F(ManifestPass, PathsInUseAreThoseOfOtherActiveRevisionsAndOfThoseAboutToActivate)
{
    auto revision = [&](uint id, FilesetStatusValue status, const QString& file, const QString& folder) {
        hold(id, id, 1, status);
        auto r = CatalogTestAccess::inventory(*catalog).value(id);
        r->containerProcessed = true;
        r->filePaths = {file};
        r->folderPaths = {folder};
    };
    revision(1, kFSActive, QStringLiteral("/own"), QStringLiteral("/ownDir"));
    revision(2, kFSActive, QStringLiteral("/active"), QStringLiteral("/activeDir"));
    revision(3, kFSDownloaded, QStringLiteral("/due"), QStringLiteral("/dueDir"));
    revision(4, kFSDownloaded, QStringLiteral("/later"), QStringLiteral("/laterDir"));
    catalog->addActionToWorklist(kNow - 5, {}, A::activateFiles, 3, 1, 3, false, {}, {}, {}, 0, 0, true, 0);
    catalog->addActionToWorklist(kNow + 500, {}, A::activateFiles, 4, 1, 4, false, {}, {}, {}, 0, 0, true, 0);
    std::unordered_set<QString> files;
    catalog->getAllWaitingAndActivepaths(files, 1);
    EXPECT_EQ(files, (std::unordered_set<QString>{QStringLiteral("/active"), QStringLiteral("/due")}));
    std::unordered_set<QString> folders;
    catalog->getAllWaitingAndActiveFolders(folders, 1);
    EXPECT_EQ(folders, (std::unordered_set<QString>{QStringLiteral("/activeDir"), QStringLiteral("/dueDir")}));
}
