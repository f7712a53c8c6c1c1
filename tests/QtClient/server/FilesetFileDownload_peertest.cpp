// Fileset file downloads ("dLAF") against the fake management server and the project's relay
// program: passive copies identical to the served forks, resource forks moved into place, a
// transfer cut mid-file resumed from the bytes on disk, forks failing their CRC fetched again,
// a file missing upstream, disk space refused before and during the transfer, and shutdown.
#include "tests/QtClient/server/DownloadPeerFixture.h"

#include "support/LogFile.h"

#include "QtClient/catalog/Catalog.h"
#include "QtClient/kiosk/KioskServerController.h"
#include "QtClient/kiosk/KioskServer.h"
#include "QtClient/fileset/File.h"
#include "QtClient/fileset/FilesetContainer.h"
#include "QtClient/fileset/RevisionDownloadHandle.h"
#include "QtClient/server/FilesetSyncProcessor.h"
#include "QtClient/settings/PathTool.h"

#include "core/foundation/BatchedFlush.h"
#include "core/foundation/DataFilePaths.h"
#include "core/foundation/SafeFile.h"
#include "core/messaging/MessagingNames.h"
#include "core/transport/GPBUtilities.h"
#include "core/platform/ResourceFork.h"
#include "core/relay/ServerWorkItemNetwork.h"
#include "core/transport/DravikRequestCodes.h"

#include "support/RecordingMessagingController.h"
#include "support/SmallVolume.h"

#include <QProcess>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>

namespace {

using namespace downloadtest;

// The HTTPS storage's metadata over the bus: every revision answered with `status`; any other
// request fails as a lost bus does. With `broken` the metadata request fails too.
class StorageMetadataBus : public hxtest::RecordingMessagingController {
public:
    gpb_https_filesets::Status status = gpb_https_filesets::Queued;
    bool broken = false;
    int metadataRequests = 0;

    msg::Message request(const msg::Message& message, const std::chrono::milliseconds&, const msg::Headers&) override
    {
        if (broken || message.subject() != QByteArray(msg::kTopicHttpsFilesetMetadataRequest))
            throw std::runtime_error("bus down");
        ++metadataRequests;
        gpb_https_filesets::RevisionMetadataRequest request;
        request.ParseFromArray(message.payload().constData(), int(message.payload().size()));
        gpb_https_filesets::RevisionMetadataList list;
        for (const auto& item : request.items()) {
            auto* answer = list.add_items();
            answer->set_revision_id(item.revision_id());
            answer->set_fileset_version(item.version());
            answer->set_status(status);
        }
        return msg::Message("reply", HX::GPBUtilities::convertToByteArray(list));
    }
};

struct Item {
    quint32 fileNum;
    char fork;
    qint64 offset;
    qint64 size;
};

// The work items of a recorded "dLAF" request.
std::vector<Item> itemsOf(const QJsonObject& entry)
{
    const QByteArray payload = QByteArray::fromHex(entry["payload_hex"].toString().toLatin1());
    std::vector<Item> items;
    for (qsizetype at = 0; at + 48 <= payload.size(); at += 48) {
        HX::ServerWorkItemNetwork item;
        memcpy(&item, payload.constData() + at, 48);
        item.ntoh();
        items.push_back({item.fileNum, item.fork, item.fileOffset, item.fileSize});
    }
    return items;
}

bool operator==(const Item& a, const Item& b)
{
    return a.fileNum == b.fileNum && a.fork == b.fork && a.offset == b.offset && a.size == b.size;
}

void PrintTo(const Item& item, std::ostream* out)
{
    *out << "{" << item.fileNum << " " << item.fork << " @" << item.offset << "/" << item.size << "}";
}

class FilesetFileDownloadPeer : public FileDownloadPeer {
protected:
    static constexpr quint32 kRevision = 500;
    static constexpr quint32 kVersion = 2;

    void SetUp() override
    {
        FileDownloadPeer::SetUp();
        m_data1 = bytesOf(3 * 524288 + 4321, 21);
        m_data2 = bytesOf(9000, 22);
        m_resource2 = bytesOf(6000, 23);
        {
            QMutexLocker lock(&HX::PrefManager::configLock());
            m_prefs->freeSpaceMargin = 0;
        }
    }
    void TearDown() override
    {
        HX::Catalog::instance()->QAdeleteFilesetFromInventory(kRevision);
        FileDownloadPeer::TearDown();
    }

    // Revision 500 v2: file 1 (data only), file 2 (data and resource fork), file 3 (empty).
    QSharedPointer<HX::FilesetContainer> addRevision(HX::RevisionOwner* owner = nullptr)
    {
        auto revision = QSharedPointer<HX::FilesetContainer>::create(owner, kRevision, kVersion, 50,
                                                                     QStringLiteral("Office"), QStringLiteral("2.0"),
                                                                     kFSIdle, 0);
        auto file = [&](quint32 id, const QByteArray& data, const QByteArray& resource) {
            revision->files[id] = QSharedPointer<HX::File>::create(
                kRevision, id, 99, QStringLiteral("file%1").arg(id), 0, 0, 0, 0, data.size(), resource.size(),
                data.isEmpty() ? 0 : crcOf(data), resource.isEmpty() ? 0 : crcOf(resource), 0, accessRecord{}, 0,
                QByteArray());
        };
        file(1, m_data1, {});
        file(2, m_data2, m_resource2);
        file(3, {}, {});
        HX::Catalog::instance()->QAaddFilesetToInventory(kRevision, revision);
        return revision;
    }

    // The download of the revision the catalog holds, as the revision's own caller hands it.
    int downloadHeld()
    {
        HX::RevisionDownloadHandle held(kRevision, HX::Catalog::instance()->inventoryFileset(kRevision));
        return m_connection->downloadAllFilesetFiles(held);
    }

    QJsonObject behaviour(QJsonObject extra = {})
    {
        QByteArray ack(56, '\0');
        memcpy(ack.data(), "KemussV2", 8);
        QJsonObject result{
            {"files", QJsonObject{{"F:500:2", serve("container", "container")},
                                  {"D:1", serve("d1", m_data1)},
                                  {"D:2", serve("d2", m_data2)},
                                  {"R:2", serve("r2", m_resource2)},
                                  {"D:3", serve("d3", {})}}},
            {"replies", QJsonObject{{"ssV2", QJsonObject{{"hex", QString::fromLatin1(ack.toHex())}, {"format", "raw"}}}}},
        };
        for (auto it = extra.begin(); it != extra.end(); ++it)
            result.insert(it.key(), it.value());
        return result;
    }

    static QList<QJsonObject> ofCode(const QList<QJsonObject>& entries, const char* code)
    {
        QList<QJsonObject> result;
        for (const QJsonObject& entry : entries)
            if (entry["code"].toString() == QLatin1String(code))
                result.append(entry);
        return result;
    }

    void expectPassiveCopies()
    {
        EXPECT_TRUE(readAll(HX::PathTool::getPassivePathForFile(1)) == m_data1);
        EXPECT_TRUE(readAll(HX::PathTool::getPassivePathForFile(2)) == m_data2);
        EXPECT_TRUE(readAll(HX::ResourceFork::resourceForkPathForFile(HX::PathTool::getPassivePathForFile(2))) == m_resource2);
        EXPECT_FALSE(QFileInfo::exists(HX::PathTool::getPassivePathForFile(2) + "R"));
    }

    QByteArray m_data1, m_data2, m_resource2;
};

TEST_F(FilesetFileDownloadPeer, AWholeRevisionArrivesIdenticalInOneRequest)
{
    const auto revision = addRevision();
    const auto server = startPeer(QStringLiteral("server"), behaviour());
    ASSERT_TRUE(server->started());
    configure(server->port(), {});
    m_connection->setUserId(ucgid_t(0x0000000300000004ULL));

    EXPECT_EQ(downloadHeld(), 0);
    expectPassiveCopies();
    EXPECT_EQ(QProcess::execute(QStringLiteral("cmp"), {m_files + "/d1", HX::PathTool::getPassivePathForFile(1)}), 0);
    EXPECT_EQ(revision->status, kFSDownloaded);

    const QList<QJsonObject> seen = requests(*server);
    ASSERT_EQ(ofCode(seen, "gFIN").size(), 1);
    const QJsonArray gfin = ofCode(seen, "gFIN")[0]["params"].toArray();
    EXPECT_EQ(gfin[0].toInt(), 500);
    EXPECT_EQ(gfin[1].toInt(), 2);
    const QList<QJsonObject> dlaf = ofCode(seen, "dLAF");
    ASSERT_EQ(dlaf.size(), 1);
    EXPECT_EQ(dlaf[0]["version_or_user_id"].toInt(), 4);
    EXPECT_EQ(dlaf[0]["sub_type"].toInt(), 'D');
    const QJsonArray params = dlaf[0]["params"].toArray();
    EXPECT_EQ(params[0].toInt(), 4);
    EXPECT_EQ(params[2].toInt(), 3);
    EXPECT_EQ(itemsOf(dlaf[0]), (std::vector<Item>{{1, 'D', 0, m_data1.size()},
                                                   {2, 'D', 0, m_data2.size()},
                                                   {2, 'R', 0, m_resource2.size()},
                                                   {3, 'D', 0, 0}}));
    // Progress went to the server, and the final status after the data.
    const QList<QJsonObject> statuses = ofCode(seen, "ssV2");
    ASSERT_GE(statuses.size(), 2);

    // A second run finds every copy complete: nothing to fetch.
    EXPECT_EQ(downloadHeld(), 0);
    const QList<QJsonObject> again = ofCode(requests(*server), "dLAF");
    ASSERT_EQ(again.size(), 2);
    EXPECT_EQ(itemsOf(again[1]), (std::vector<Item>{{3, 'D', 0, 0}}));
}

// The portal shows a download's progress as its bytes come: the revision's status carries a
// rising part done every few hundredths, not once per large read from the socket.
TEST_F(FilesetFileDownloadPeer, TheProgressRisesAsTheBytesCome)
{
    const auto revision = addRevision();
    const auto server = startPeer(QStringLiteral("server"), behaviour());
    ASSERT_TRUE(server->started());
    configure(server->port(), {});
    QList<float> parts;
    QObject::connect(revision.data(), &HX::FilesetContainer::statusUpdated, revision.data(),
                     [&](uint, FilesetStatusValue status, uint, float progress) {
                         if (status == kFSDownloading && progress > 0)
                             parts.append(progress);
                     });

    ASSERT_EQ(downloadHeld(), 0);
    // The first file alone is three chunks and a bit: each chunk is told.
    ASSERT_GE(parts.size(), 3) << parts.size();
    for (qsizetype i = 1; i < parts.size(); ++i)
        EXPECT_GT(parts[i], parts[i - 1]);
    EXPECT_LT(parts.first(), 0.5f);
    EXPECT_LE(parts.last(), 1.0f);
}

// The portal hears the download's text and how far it is whenever the server does (at each
// fifth of the bytes), not only once it has ended.
TEST_F(FilesetFileDownloadPeer, ThePortalHearsTheDownloadAsTheServerDoes)
{
    HX::Catalog* catalog = HX::Catalog::instance();
    ASSERT_NE(catalog->kioskServer(), nullptr);
    const auto revision = addRevision(catalog);
    const auto server = startPeer(QStringLiteral("server"), behaviour());
    ASSERT_TRUE(server->started());
    configure(server->port(), {});
    KioskServerController* portal = catalog->kioskServer()->controller();
    portal->setCurrentProgress(0);
    portal->setCurrentStatusText(QStringLiteral("Executing Preflight Scripts..."));
    QList<double> progress;
    QStringList texts;
    const auto watch = QObject::connect(portal, &KioskServerController::stateChanged,
                                        [&](const gpb_kiosk::ControllerState& state) {
                                            if (state.progress() > 0
                                                && (progress.isEmpty() || progress.last() != state.progress()))
                                                progress.append(state.progress());
                                            const QString text = QString::fromStdString(state.status_text());
                                            if (texts.isEmpty() || texts.last() != text)
                                                texts.append(text);
                                        });
    ASSERT_EQ(downloadHeld(), 0);
    QObject::disconnect(watch);
    ASSERT_GE(progress.size(), 4) << progress.size();
    for (qsizetype i = 1; i < progress.size(); ++i)
        EXPECT_GT(progress[i], progress[i - 1]);
    EXPECT_LE(progress.last(), 1.0);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts.first().startsWith(QStringLiteral("Downloading "))) << texts.join('|').toStdString();
}

// Each fork's data reaches the disk whole, and before the revision is reported downloaded.
TEST_F(FilesetFileDownloadPeer, EveryForkIsOnDiskBeforeTheRevisionIsReportedDownloaded)
{
    const auto revision = addRevision();
    const auto server = startPeer(QStringLiteral("server"), behaviour());
    ASSERT_TRUE(server->started());
    configure(server->port(), {});
    const QString data1 = HX::PathTool::getPassivePathForFile(1);
    const QString data2 = HX::PathTool::getPassivePathForFile(2);
    const QString fork2 = HX::ResourceFork::resourceForkPathForFile(data2);
    const std::map<QString, qint64> sizes{{data1, m_data1.size()}, {data2, m_data2.size()}, {fork2, m_resource2.size()}};
    QStringList flushed;
    HX::BatchedFlush::setObserverForTests([&](const char* step, const QString& path) {
        if (std::strcmp(step, "flushed") != 0)
            return; // an early flush of a large fork, from the helper thread
        flushed.append(path);
        EXPECT_NE(revision->status, kFSDownloaded) << path.toStdString() << " flushed after the report";
        const auto expected = sizes.find(path);
        if (expected != sizes.end()) {
            EXPECT_EQ(QFileInfo(path).size(), expected->second) << path.toStdString() << " flushed before it was whole";
        }
    });

    EXPECT_EQ(downloadHeld(), 0);
    HX::BatchedFlush::setObserverForTests({});

    EXPECT_EQ(revision->status, kFSDownloaded);
    expectPassiveCopies();
    // The fork's temporary copy is gone before the flush and is not asked for.
    std::sort(flushed.begin(), flushed.end());
    QStringList expected{data1, data2, fork2};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(flushed, expected);
}

// A large fork is flushed in parts while it comes, and those flushes end before the last one.
TEST_F(FilesetFileDownloadPeer, ALargeForkIsFlushedInPartsWhileItArrives)
{
    m_data1 = bytesOf(int(HX::BatchedFlush::kEarlyFlushBytes) + 3 * 524288 + 4321, 21);
    addRevision();
    const auto server = startPeer(QStringLiteral("server"), behaviour());
    ASSERT_TRUE(server->started());
    configure(server->port(), {});
    const QString data1 = HX::PathTool::getPassivePathForFile(1);
    std::mutex mutex;
    std::vector<std::pair<std::string, QString>> events;
    HX::BatchedFlush::setObserverForTests([&](const char* step, const QString& path) {
        std::lock_guard<std::mutex> lock(mutex);
        events.emplace_back(step, path);
    });

    EXPECT_EQ(downloadHeld(), 0);
    HX::BatchedFlush::setObserverForTests({});

    expectPassiveCopies();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), std::make_pair(std::string("early"), data1));
    const auto firstFinal = std::find_if(events.begin(), events.end(), [](const auto& e) { return e.first == "flushed"; });
    EXPECT_TRUE(std::none_of(firstFinal, events.end(), [](const auto& e) { return e.first == "early"; }));
    EXPECT_EQ(std::count(events.begin(), events.end(), std::make_pair(std::string("flushed"), data1)), 1);
}

TEST_F(FilesetFileDownloadPeer, ATransferCutMidFileResumesFromTheBytesOnDisk)
{
    addRevision();
    const auto server = startPeer(QStringLiteral("server"),
                                  behaviour({{"cut_first_dLAF", 524288 + 1000}, {"close_after_reply", true}}));
    ASSERT_TRUE(server->started());
    configure(server->port(), {});
    EXPECT_EQ(downloadHeld(), 0);
    expectPassiveCopies();
    const QList<QJsonObject> dlaf = ofCode(requests(*server), "dLAF");
    ASSERT_EQ(dlaf.size(), 2);
    // Every byte that came was kept; the first file goes on from there.
    EXPECT_EQ(itemsOf(dlaf[1])[0], (Item{1, 'D', 524288 + 1000, m_data1.size()}));
    EXPECT_EQ(m_sleeps, std::vector<qint64>{1000});
}

TEST_F(FilesetFileDownloadPeer, APartialCopyOnDiskIsResumedAndChecked)
{
    addRevision();
    QDir().mkpath(QFileInfo(HX::PathTool::getPassivePathForFile(1)).path());
    ASSERT_TRUE(HX::SafeFile::write(HX::PathTool::getPassivePathForFile(1), m_data1.left(m_data1.size() - 1)));
    const auto server = startPeer(QStringLiteral("server"), behaviour());
    configure(server->port(), {});
    EXPECT_EQ(downloadHeld(), 0);
    expectPassiveCopies();
    const QList<QJsonObject> dlaf = ofCode(requests(*server), "dLAF");
    ASSERT_EQ(dlaf.size(), 1);
    EXPECT_EQ(itemsOf(dlaf[0])[0], (Item{1, 'D', m_data1.size() - 1, m_data1.size()}));
}

// The active copy of file 1 at its target path, and (when asked) of the empty file 3.
void placeActiveCopies(HX::FilesetContainer& revision, const QString& folder, const QByteArray& data1, bool withEmpty)
{
    QDir().mkpath(QFileInfo(HX::PathTool::getPassivePathForFile(1)).path());
    revision.files[1]->targetPath = folder + "/active1";
    ASSERT_TRUE(HX::SafeFile::write(revision.files[1]->targetPath, data1));
    if (withEmpty) {
        revision.files[3]->targetPath = folder + "/active3";
        ASSERT_TRUE(HX::SafeFile::write(revision.files[3]->targetPath, QByteArray()));
    }
}

ino_t inodeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

TEST_F(FilesetFileDownloadPeer, FilesMatchingTheirActiveCopyAreLinkedNotFetched)
{
    auto revision = addRevision();
    placeActiveCopies(*revision, m_out, m_data1, false);
    // File 2's active copy differs by one byte: it is fetched as usual.
    revision->files[2]->targetPath = m_out + "/active2";
    QByteArray almost = m_data2;
    almost[0] = char(almost[0] ^ 1);
    ASSERT_TRUE(HX::SafeFile::write(revision->files[2]->targetPath, almost));
    const auto server = startPeer(QStringLiteral("server"), behaviour());
    configure(server->port(), {});

    EXPECT_EQ(downloadHeld(), 0);
    expectPassiveCopies();
    EXPECT_EQ(inodeOf(HX::PathTool::getPassivePathForFile(1)), inodeOf(revision->files[1]->targetPath));
    EXPECT_NE(inodeOf(HX::PathTool::getPassivePathForFile(2)), inodeOf(revision->files[2]->targetPath));
    const QList<QJsonObject> dlaf = ofCode(requests(*server), "dLAF");
    ASSERT_EQ(dlaf.size(), 1);
    EXPECT_EQ(itemsOf(dlaf[0]), (std::vector<Item>{{2, 'D', 0, m_data2.size()},
                                                   {2, 'R', 0, m_resource2.size()},
                                                   {3, 'D', 0, 0}}));
}

TEST_F(FilesetFileDownloadPeer, ARevisionWhoseEveryFileMatchesSendsNoFileRequest)
{
    auto revision = addRevision();
    revision->files.erase(2);
    placeActiveCopies(*revision, m_out, m_data1, true);
    const auto server = startPeer(QStringLiteral("server"), behaviour());
    configure(server->port(), {});

    EXPECT_EQ(downloadHeld(), 0);
    EXPECT_TRUE(readAll(HX::PathTool::getPassivePathForFile(1)) == m_data1);
    EXPECT_TRUE(QFileInfo::exists(HX::PathTool::getPassivePathForFile(3)));
    EXPECT_TRUE(ofCode(requests(*server), "dLAF").isEmpty());
}

TEST_F(FilesetFileDownloadPeer, ForksFailingTheirCrcAreFetchedAgainWhole)
{
    auto revision = addRevision();
    revision->files.erase(1); // file 2 first: its data fork is the one corrupted
    const auto server = startPeer(QStringLiteral("server"), behaviour({{"corrupt_first", 1}}));
    configure(server->port(), {});
    EXPECT_EQ(downloadHeld(), 0);
    EXPECT_TRUE(readAll(HX::PathTool::getPassivePathForFile(2)) == m_data2);
    EXPECT_TRUE(readAll(HX::ResourceFork::resourceForkPathForFile(HX::PathTool::getPassivePathForFile(2))) == m_resource2);
    const QList<QJsonObject> dlaf = ofCode(requests(*server), "dLAF");
    ASSERT_EQ(dlaf.size(), 2);
    // The resource fork of the failed file goes along unchecked.
    EXPECT_EQ(itemsOf(dlaf[1]), (std::vector<Item>{{2, 'D', 0, m_data2.size()}, {2, 'R', 0, m_resource2.size()}}));
    EXPECT_EQ(m_sleeps, std::vector<qint64>{500});
}

TEST_F(FilesetFileDownloadPeer, AFileMissingUpstreamEndsTheDownloadWithoutTryingOthers)
{
    addRevision();
    QJsonObject files = behaviour()["files"].toObject();
    files.remove("D:2");
    const auto relay = startPeer(QStringLiteral("relay"), behaviour({{"files", files}}));
    const auto server = startPeer(QStringLiteral("server"), behaviour());
    configure(server->port(), {relay->port()}, true);
    EXPECT_EQ(downloadHeld(), 12);
    EXPECT_EQ(ofCode(requests(*relay), "dLAF").size(), 1);
    EXPECT_TRUE(ofCode(requests(*server), "dLAF").isEmpty());
    EXPECT_TRUE(m_sleeps.empty());
}

TEST_F(FilesetFileDownloadPeer, DiskSpaceIsCheckedBeforeAndDuringTheTransfer)
{
    addRevision();
    const auto server = startPeer(QStringLiteral("server"), behaviour());
    configure(server->port(), {});
    {
        QMutexLocker lock(&HX::PrefManager::configLock());
        m_prefs->freeSpaceMargin = std::numeric_limits<qint64>::max() / 2;
    }
    EXPECT_EQ(downloadHeld(), 9);
    EXPECT_TRUE(ofCode(requests(*server), "dLAF").isEmpty());
    {
        QMutexLocker lock(&HX::PrefManager::configLock());
        m_prefs->freeSpaceMargin = 0;
    }

    // A volume that fills up mid-transfer: the copies' folder on a 64 KiB tmpfs.
    const QString folder = QFileInfo(HX::PathTool::getPassivePathForFile(1)).path();
    const hxtest::SmallVolume volume(folder);
    if (!volume.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    // The identity lives in the data folder too.
    ClientSecurity* identity = HX::HXSingleton<ClientSecurity>::instance();
    QDir().mkpath(QFileInfo(identity->certificatePath()).absolutePath());
    QFile::remove(identity->certificatePath());
    ASSERT_TRUE(QFile::copy(m_clientCert.certificatePath, identity->certificatePath()));
    hxtest::LogFile log;
    EXPECT_EQ(downloadHeld(), 9);
    EXPECT_FALSE(QFileInfo::exists(HX::PathTool::getPassivePathForFile(1)));
    EXPECT_EQ(ofCode(requests(*server), "dLAF").size(), 1);
    // The cause is named, not an empty error.
    const QStringList lines = log.containing("writing local datafile");
    ASSERT_EQ(lines.size(), 1) << log.messages().join('\n').toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(": No space left on device"))) << lines[0].toStdString();
}

// Whichever request of the download the stop cuts, the presence check that opens it or the
// transfer, the download hands back the stop's code, not the network error the cut request
// left behind.
TEST_F(FilesetFileDownloadPeer, TheShutdownFlagEndsADownloadWhereverItFalls)
{
    for (const char* held : {"gFIN", "dLAF"}) {
        SCOPED_TRACE(held);
        clearShutdownRequestedForTest();
        addRevision();
        const auto server =
            startPeer(QStringLiteral("server-") + QLatin1String(held), behaviour({{"modes", QJsonObject{{held, "stall"}}}}));
        configure(server->port(), {});
        // Once the server holds the request (looked for on this thread, bounded).
        std::thread stopper([&] {
            for (int i = 0; i < 1000 && ofCode(requests(*server), held).isEmpty(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            setShutdownRequested();
        });
        const int result = downloadHeld();
        stopper.join();
        EXPECT_EQ(result, 30);
        EXPECT_EQ(ofCode(requests(*server), held).size(), 1);
        EXPECT_TRUE(m_sleeps.empty());
    }
}

// A relay that ends the connection before its reply is whole (no answer at all, half a header,
// a few kilobytes into the forks) has failed: it is left, and the server sends the revision at
// once, from where the relay stopped, with no retry wait and no FATAL line.
TEST_F(FilesetFileDownloadPeer, ARelayThatCutsItsReplyShortIsLeftAndTheServerSendsTheRestAtOnce)
{
    struct Case {
        const char* name;
        int cutAt;          // bytes of the relay's answer, its 44-byte header included
        bool resumed;       // the server is asked for the first fork from past its start
    };
    for (const Case& c : {Case{"no answer", 0, false}, Case{"half a header", 20, false},
                          Case{"a few kilobytes into the forks", 44 + 3500, true}}) {
        SCOPED_TRACE(c.name);
        hxtest::LogFile log(101, QStringLiteral("cut-%1.log").arg(c.cutAt));
        m_sleeps.clear();
        QFile::remove(HX::PathTool::getPassivePathForFile(1));
        QFile::remove(HX::PathTool::getPassivePathForFile(2));
        QFile::remove(HX::ResourceFork::resourceForkPathForFile(HX::PathTool::getPassivePathForFile(2)));
        addRevision();
        const auto relay = startPeer(QStringLiteral("relay-%1").arg(c.cutAt),
                                     behaviour({{"cut_first_reply", QJsonObject{{"dLAF", c.cutAt}}}}));
        const auto server = startPeer(QStringLiteral("server-%1").arg(c.cutAt), behaviour());
        configure(server->port(), {relay->port()});
        m_connection->connector().stopProbingForTests();
        ASSERT_EQ(m_connection->connector().currentUpstreamPort(), relay->port());

        EXPECT_EQ(downloadHeld(), 0);
        expectPassiveCopies();
        EXPECT_EQ(ofCode(requests(*relay), "dLAF").size(), 1);
        const QList<QJsonObject> asked = ofCode(requests(*server), "dLAF");
        ASSERT_EQ(asked.size(), 1);
        const std::vector<Item> items = itemsOf(asked[0]);
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items[0].fileNum, 1u);
        EXPECT_EQ(items[0].offset > 0, c.resumed);
        EXPECT_TRUE(m_sleeps.empty()) << "a retry wait on the relay it left";
        EXPECT_TRUE(log.containing(QStringLiteral("FATAL")).isEmpty()) << log.containing(QStringLiteral("FATAL")).join('\n').toStdString();
        EXPECT_EQ(log.containing(QStringLiteral("ended the connection in the middle of a reply")).size(), 1);
        // Out of the list until a probe reaches it again.
        EXPECT_EQ(m_connection->connector().currentUpstreamPort(), server->port());
    }
}

// The same cut on the server is the exchange breaking off: tried again on the server after a
// retry wait, from where it stopped, rather than given up as a reply that is wrong.
TEST_F(FilesetFileDownloadPeer, AServerThatCutsItsReplyShortIsAskedAgain)
{
    for (const int cutAt : {20, 44 + 3500}) {
        SCOPED_TRACE(cutAt);
        hxtest::LogFile log(101, QStringLiteral("server-cut-%1.log").arg(cutAt));
        m_sleeps.clear();
        QFile::remove(HX::PathTool::getPassivePathForFile(1));
        QFile::remove(HX::PathTool::getPassivePathForFile(2));
        QFile::remove(HX::ResourceFork::resourceForkPathForFile(HX::PathTool::getPassivePathForFile(2)));
        addRevision();
        const auto server = startPeer(QStringLiteral("server-%1").arg(cutAt),
                                      behaviour({{"cut_first_reply", QJsonObject{{"dLAF", cutAt}}}}));
        configure(server->port(), {});
        EXPECT_EQ(downloadHeld(), 0);
        expectPassiveCopies();
        EXPECT_EQ(ofCode(requests(*server), "dLAF").size(), 2);
        EXPECT_EQ(m_sleeps, (std::vector<qint64>{1000}));
        EXPECT_TRUE(log.containing(QStringLiteral("FATAL")).isEmpty());
    }
}

TEST_F(FilesetFileDownloadPeer, TheRelayProgramServesTheRevision)
{
    addRevision();
    const QString data = hxtest::tempPath(QStringLiteral("relay-data"));
    relaytest::writeFork(data, 1, 'D', m_data1);
    relaytest::writeFork(data, 2, 'D', m_data2);
    relaytest::writeFork(data, 2, 'R', m_resource2);
    relaytest::writeFork(data, 3, 'D', {});
    relaytest::writeFile(HX::getFilesetRevisionContainerFilePath(kRevision, data),
                         relaytest::container(kRevision, kVersion, {}, "<plist/>"));
    hxtest::Peer relay(QStringLiteral("hx-test-relay"),
                       {QStringLiteral(HX_TEST_RELAY), QStringLiteral("--data"), data, QStringLiteral("--cert"),
                        m_serverCert.certificatePath, QStringLiteral("--key"), m_serverCert.keyPath,
                        QStringLiteral("--ca"), m_ca.certificatePath});
    ASSERT_TRUE(relay.started()) << relay.error().toStdString();
    const auto server = startPeer(QStringLiteral("server"), behaviour());
    configure(server->port(), {relay.port()}, true);
    // The relay answers the presence check of the revision ("gFIN"), then serves every fork.
    EXPECT_EQ(downloadHeld(), 0);
    expectPassiveCopies();
    EXPECT_TRUE(m_sleeps.empty());
    EXPECT_TRUE(ofCode(requests(*server), "dLAF").isEmpty());
}

// ---- HTTPS fileset storage on, the relay protocol as the fallback ----

class HttpFilesetsDownloadPeer : public FilesetFileDownloadPeer {
protected:
    void start()
    {
        m_revision = addRevision();
        m_server = startPeer(QStringLiteral("server"), behaviour());
        ASSERT_TRUE(m_server->started());
        configure(m_server->port(), {});
        m_connection->setUserId(ucgid_t(0x0000000300000004ULL));
        m_connection->initServer(false, 0, &m_bus);
        gpb_server::FeatureFlags flags;
        flags.set_is_http_filesets_enabled(true);
        m_connection->setFeatureFlags(flags);
    }

    StorageMetadataBus m_bus;
    QSharedPointer<HX::FilesetContainer> m_revision;
    std::unique_ptr<hxtest::Peer> m_server;
};

TEST_F(HttpFilesetsDownloadPeer, MetadataNotReadyIsRetriedLaterThreeTimesThenTheRelayServes)
{
    start();
    for (int call = 1; call <= 3; ++call) {
        EXPECT_EQ(downloadHeld(), -32) << "call " << call;
        EXPECT_EQ(m_connection->httpMetadataMisses().at(kRevision), quint32(call));
    }
    EXPECT_TRUE(ofCode(requests(*m_server), "dLAF").isEmpty()) << "nothing asked of the relay while waiting";
    EXPECT_TRUE(ofCode(requests(*m_server), "gFIN").isEmpty()) << "the storage answered the presence check";

    EXPECT_EQ(downloadHeld(), 0);
    expectPassiveCopies();
    EXPECT_EQ(ofCode(requests(*m_server), "dLAF").size(), 1);
    EXPECT_GE(m_bus.metadataRequests, 4);
}

TEST_F(HttpFilesetsDownloadPeer, ABusFailureFallsBackToTheRelayForPresenceAndFiles)
{
    start();
    m_bus.broken = true;
    EXPECT_EQ(downloadHeld(), 0);
    expectPassiveCopies();
    EXPECT_EQ(ofCode(requests(*m_server), "gFIN").size(), 1);
    EXPECT_EQ(ofCode(requests(*m_server), "dLAF").size(), 1);
    EXPECT_TRUE(m_connection->httpMetadataMisses().empty());
}

TEST_F(HttpFilesetsDownloadPeer, ARevisionTheStorageLacksIsNotFetched)
{
    start();
    m_bus.status = gpb_https_filesets::NotFound;
    short result = 0;
    EXPECT_FALSE(m_connection->filesetOnDravik(kRevision, kVersion, result));
    EXPECT_EQ(result, -1);
    EXPECT_NE(downloadHeld(), 0);
    EXPECT_TRUE(ofCode(requests(*m_server), "gFIN").isEmpty());
    EXPECT_TRUE(ofCode(requests(*m_server), "dLAF").isEmpty());
}

TEST_F(HttpFilesetsDownloadPeer, SwitchingTheFlagOffLeavesTheStorageAlone)
{
    start();
    m_connection->setFeatureFlags(gpb_server::FeatureFlags());
    EXPECT_EQ(downloadHeld(), 0);
    EXPECT_EQ(m_bus.metadataRequests, 0);
    EXPECT_EQ(ofCode(requests(*m_server), "gFIN").size(), 1);
}

// ---- the revision's container through the connection ----

// The catalog hands its connection to the revisions while it lives.
TEST_F(FilesetFileDownloadPeer, ARevisionFetchesItsContainerThroughTheCatalogsConnectionWhileItExists)
{
    const auto revision = addRevision();
    const auto server = startPeer(QStringLiteral("server"), behaviour());
    ASSERT_TRUE(server->started());
    configure(server->port(), {});
    QFile::remove(revision->containerPath());
    auto catalog = std::make_unique<HX::Catalog>(false);
    EXPECT_EQ(revision->downloadFilesetContainer(), 0);
    EXPECT_TRUE(readAll(revision->containerPath()) == QByteArray("container"));

    QFile::remove(revision->containerPath());
    catalog.reset();
    EXPECT_EQ(revision->downloadFilesetContainer(), 13) << "no connection, nothing to fetch with";
    EXPECT_FALSE(QFileInfo::exists(revision->containerPath()));
}

} // namespace
