// A revision's files fetched from an HTTPS storage service played by nginx on loopback: the
// index once, then one Range request per run of wanted files, unpacked into the passive copies
// with their resource forks; and a range the relay serves only in part, resumed
// from nginx after the bytes already received. Also the container of a revision over HTTPS.
#include "support/CertFactory.h"
#include "support/DataRoot.h"
#include "support/FilesetContainerBytes.h"
#include "support/LogFile.h"
#include "support/Peer.h"
#include "support/RecordingHttpsServer.h"
#include "support/RecordingMessagingController.h"
#include "support/TestRoot.h"

#include "QtClient/catalog/Catalog.h"
#include "QtClient/server/ClientSecurity.h"
#include "QtClient/server/DownloadManager.h"
#include "QtClient/fileset/FilesetContainer.h"
#include "QtClient/server/FilesetSyncProcessor.h"
#include "QtClient/settings/PathTool.h"
#include "QtClient/server/ServerConnection.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/PListDocument.h"
#include "core/http/NetworkReplyWrapper.h"
#include "core/platform/ResourceFork.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSslConfiguration>
#include <QThread>

#include <gtest/gtest.h>

#include <zstd.h>

#include <map>

namespace {

using namespace std::chrono_literals;

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(data), data.size());
}

QByteArray zstd(const QByteArray& plain)
{
    QByteArray out(qsizetype(ZSTD_compressBound(size_t(plain.size()))), '\0');
    const size_t n = ZSTD_compress(out.data(), size_t(out.size()), plain.constData(), size_t(plain.size()), 3);
    EXPECT_FALSE(ZSTD_isError(n));
    out.resize(qsizetype(n));
    return out;
}

QByteArray pattern(int size, char seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(seed + (i * 7) % 251 + i / 1000);
    return bytes;
}

// Answers with the storage URLs of every revision asked for.
class StorageBus : public hxtest::RecordingMessagingController {
public:
    QString base;
    std::string upstream;
    // Revisions answered with another status than Success.
    std::map<uint32_t, gpb_https_filesets::Status> statuses;
    int metadataRequests = 0;
    std::string currentMessagingUpstream() const override { return upstream; }
    msg::Message request(const msg::Message& message, const std::chrono::milliseconds&, const msg::Headers&) override
    {
        ++metadataRequests;
        gpb_https_filesets::RevisionMetadataRequest request;
        request.ParseFromArray(message.payload().constData(), int(message.payload().size()));
        gpb_https_filesets::RevisionMetadataList list;
        for (const auto& item : request.items()) {
            auto* answer = list.add_items();
            const auto status = statuses.find(item.revision_id());
            answer->set_status(status == statuses.end() ? gpb_https_filesets::Success : status->second);
            answer->set_revision_id(item.revision_id());
            answer->set_fileset_version(item.version());
            const QString revision = base + QStringLiteral("/files/rev%1/").arg(item.revision_id());
            answer->set_fileset_container_url((revision + "container.zst").toStdString());
            answer->set_index_url((revision + "index.zst").toStdString());
            (*answer->mutable_data_url())[0] = (revision + "data-0.bin").toStdString();
            (*answer->mutable_data_url())[1] = (revision + "data-1.bin").toStdString();
        }
        return msg::Message("reply", QByteArray::fromStdString(list.SerializeAsString()));
    }
};

struct StoredFile {
    uint32_t id;
    QByteArray data;
    QByteArray resource;
};

class FilesetSyncPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        NetworkPrivate::NetworkReplyWrapper::setRetryDelayMs(20);
        DownloadManager::setRetryPauseForTests(10ms);
        HX::Catalog::instance()->serverConnection()->initServer(false, 0, &bus);
        FilesetSyncProcessor::initTempStorage();

        certs = std::make_unique<hxtest::CertFactory>(hxtest::tempPath("pki"));
        ca = certs->createCa(QStringLiteral("Storage CA"));
        hxtest::CertRequest server;
        server.commonName = QStringLiteral("127.0.0.1");
        server.ipAddresses = {QStringLiteral("127.0.0.1")};
        const hxtest::IssuedCertificate serverCert = certs->issue(server);
        ASSERT_FALSE(serverCert.isNull()) << certs->error().toStdString();

        // Data file 0: files 1 (with a resource fork), 2, an empty 5, 3 and 4; data file 1: file 6.
        files = {{1, pattern(70000, 'a'), pattern(3000, 'r')}, {2, pattern(5000, 'b'), {}},
                 {5, {}, {}},                                   {3, pattern(9000, 'c'), {}},
                 {4, pattern(40000, 'd'), {}}};
        writeData(0, files);
        writeData(1, {{6, pattern(1234, 'e'), {}}});
        const std::string indexBytes = index.SerializeAsString();
        writeFile(hxtest::tempPath("www/files/rev60/index.zst"), zstd(QByteArray::fromStdString(indexBytes)));

        nginx = std::make_unique<hxtest::Peer>(
            QStringLiteral("nginx"), QStringList{serverCert.certificatePath, serverCert.keyPath, hxtest::tempPath("www")});
        ASSERT_TRUE(nginx->started()) << nginx->error().toStdString();
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates({ca.certificate()});
        QSslConfiguration::setDefaultConfiguration(tls);
        bus.base = QStringLiteral("https://127.0.0.1:%1").arg(nginx->port());
        sync.init(&bus);
    }

    void TearDown() override
    {
        HX::Catalog::instance()->serverConnection()->setFeatureFlags(gpb_server::FeatureFlags());
        HX::Catalog::instance()->serverConnection()->initServer(false, 0, nullptr);
    }

    void writeData(uint32_t suffix, const std::vector<StoredFile>& stored)
    {
        gpb_https_filesets::DataIndexEntry* entry = index.add_entries();
        entry->set_data_suffix(suffix);
        QByteArray blob;
        for (const StoredFile& f : stored) {
            const QByteArray data = f.data.isEmpty() ? QByteArray() : zstd(f.data);
            const QByteArray resource = f.resource.isEmpty() ? QByteArray() : zstd(f.resource);
            auto* file = entry->add_entries();
            file->set_file_id(f.id);
            file->set_compressed_data_size(uint64_t(data.size()));
            file->set_compressed_resource_size(uint64_t(resource.size()));
            offsets[f.id] = {blob.size(), blob.size() + data.size() + resource.size() - 1};
            blob += data + resource;
        }
        writeFile(hxtest::tempPath(QStringLiteral("www/files/rev60/data-%1.bin").arg(suffix)), blob);
    }

    // nginx writes a request's line only after its answer: wait (bounded) for the lines expected.
    QStringList accessLog(int expected) const
    {
        QStringList lines;
        for (int attempt = 0; attempt < 100; ++attempt) {
            lines = QString::fromUtf8(contents(nginx->stateDir() + "/access.log")).split('\n', Qt::SkipEmptyParts);
            if (lines.size() >= expected)
                break;
            QThread::msleep(30);
        }
        return lines;
    }

    QByteArray rangeOf(std::initializer_list<uint32_t> ids) const
    {
        qsizetype first = -1, last = -1;
        for (uint32_t id : ids) {
            const auto [from, to] = offsets.at(id);
            first = first < 0 ? from : qMin(first, from);
            last = qMax(last, to);
        }
        return QByteArray("bytes=") + QByteArray::number(first) + "-" + QByteArray::number(last);
    }

    hxtest::DataRoot m_dataRoot;
    StorageBus bus;
    FilesetSyncProcessor sync;
    std::unique_ptr<hxtest::CertFactory> certs;
    hxtest::IssuedCertificate ca;
    std::unique_ptr<hxtest::Peer> nginx;
    std::vector<StoredFile> files;
    gpb_https_filesets::Index index;
    std::map<uint32_t, std::pair<qsizetype, qsizetype>> offsets;
};

TEST_F(FilesetSyncPeer, WantedFilesComeInOneRangeRequestPerRun)
{
    hxtest::LogFile log;
    ASSERT_EQ(sync.processFilesetFiles(60, 1, {1, 2, 4, 6}), 0);

    for (const StoredFile& f : files) {
        const QString passive = HX::PathTool::getPassivePathForFile(f.id);
        if (f.id == 3) {
            EXPECT_FALSE(QFile::exists(passive)) << "not wanted, not downloaded";
            continue;
        }
        EXPECT_TRUE(contents(passive) == f.data) << f.id;
        const QString fork = HX::ResourceFork::resourceForkPathForFile(passive);
        if (!f.resource.isEmpty()) {
            EXPECT_TRUE(contents(fork) == f.resource) << f.id;
        }
    }
    EXPECT_TRUE(contents(HX::PathTool::getPassivePathForFile(6)) == pattern(1234, 'e'));

    const QStringList lines = accessLog(4);
    ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith("GET /files/rev60/index.zst ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("range=\"-\"")) << lines[0].toStdString();
    // File 3 splits data file 0 in two runs; the empty file 5 between 2 and 3 splits nothing.
    EXPECT_TRUE(lines[1].startsWith("GET /files/rev60/data-0.bin ")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains("range=\"" + rangeOf({1, 2}) + "\"")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].contains("range=\"" + rangeOf({4}) + "\"")) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].startsWith("GET /files/rev60/data-1.bin ")) << lines[3].toStdString();
    EXPECT_TRUE(lines[3].contains("range=\"" + rangeOf({6}) + "\"")) << lines[3].toStdString();
    EXPECT_EQ(log.containing("Processing range " + rangeOf({4}) + " for data_suffix 0").size(), 1);

    // The index is kept whole in the data root and not fetched again; no temporary file stays.
    EXPECT_TRUE(QFileInfo(HX::PathTool::getFilesetIndexPathFor(60, 1)).isFile());
    EXPECT_TRUE(FilesetSyncProcessor::tempDataFolder().entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    ASSERT_EQ(sync.processFilesetFiles(60, 1, {3}), 0);
    const QStringList again = accessLog(5);
    ASSERT_EQ(again.size(), 5);
    EXPECT_TRUE(again[4].contains("range=\"" + rangeOf({3}) + "\"")) << again[4].toStdString();
    EXPECT_TRUE(contents(HX::PathTool::getPassivePathForFile(3)) == pattern(9000, 'c'));
}

TEST_F(FilesetSyncPeer, AForkLargerThanExpectedIsRefused)
{
    const FilesetSyncProcessor::ExpectedSizes expected{{4, {100, 0}}};
    EXPECT_EQ(sync.processFilesetFiles(60, 1, {4}, expected), -1);
    EXPECT_FALSE(QFile::exists(HX::PathTool::getPassivePathForFile(4)));
    const FilesetSyncProcessor::ExpectedSizes right{{4, {40000, 0}}};
    EXPECT_EQ(sync.processFilesetFiles(60, 1, {4}, right), 0);
    EXPECT_TRUE(contents(HX::PathTool::getPassivePathForFile(4)) == pattern(40000, 'd'));
}

TEST_F(FilesetSyncPeer, ARangeTheRelayServesInPartIsResumedFromTheStorage)
{
    // The relay's port serves part of the range and then nothing.
    hxtest::RecordingHttpsServer relay;
    ASSERT_TRUE(relay.started()) << relay.error().toStdString();
    ClientSecurity* identity = HX::HXSingleton<ClientSecurity>::instance();
    const hxtest::IssuedCertificate device =
        certs->issue(QStringLiteral("device"), {QStringLiteral("device.local")}, hxtest::CertUsage::Client);
    ASSERT_FALSE(device.isNull()) << certs->error().toStdString();
    writeFile(identity->certificatePath(), contents(device.certificatePath));
    writeFile(identity->privateKeyPath(), contents(device.keyPath));
    writeFile(identity->caForClientsPath(), relay.caCertificate().toPem());
    bus.upstream = "tls://127.0.0.1:20026";
    DownloadManager::setDravikFilesetPortForTests(relay.port());

    const auto [from, to] = offsets.at(4);
    const QByteArray blob = contents(hxtest::tempPath("www/files/rev60/data-0.bin"));
    const int received = int(to - from + 1) / 2;
    ASSERT_GT(received, 0);
    // The relay's answer holds only the first part of the range.
    hxtest::ScriptedAnswer cut;
    cut.method = "GET";
    cut.path = "/files/rev60/data-0.bin";
    cut.status = 206;
    cut.headers = {{"Content-Range", "bytes " + QByteArray::number(from) + "-" + QByteArray::number(from + received - 1)
                                         + "/" + QByteArray::number(blob.size())}};
    cut.body = blob.mid(from, received);
    cut.times = 1;
    relay.addAnswer(cut);
    // The index straight from the storage, so the relay sees only the range.
    writeFile(HX::PathTool::getFilesetIndexPathFor(60, 1), QByteArray::fromStdString(index.SerializeAsString()));

    hxtest::LogFile log;
    ASSERT_EQ(sync.processFilesetFiles(60, 1, {4}), 0) << log.messages().join('\n').toStdString();
    EXPECT_TRUE(contents(HX::PathTool::getPassivePathForFile(4)) == pattern(40000, 'd'));
    ASSERT_GE(relay.requests().size(), 1);
    EXPECT_EQ(relay.requests()[0].header("Range"), rangeOf({4}));
    const QStringList lines = accessLog(1);
    QStringList seen;
    for (const auto& r : relay.requests())
        seen << QString::fromUtf8(r.target + " " + r.header("Range"));
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString() << "\nrelay: " << seen.join('\n').toStdString();
    const QByteArray rest = "bytes=" + QByteArray::number(from + received) + "-" + QByteArray::number(to);
    EXPECT_TRUE(lines[0].contains("range=\"" + rest + "\"")) << lines[0].toStdString() << " want " << rest.constData();
}

TEST_F(FilesetSyncPeer, AContainerComesFromTheStorageWhenItHasIt)
{
    const QByteArray container = pattern(20000, 'k');
    writeFile(hxtest::tempPath("www/files/rev61/container.zst"), zstd(container));
    HX::FilesetContainer::setHttpsSyncProcessor(&sync);
    int serverFetches = 0;
    HX::FilesetContainer::setContainerFetcher([&](uint, uint, char, const QString&) { return ++serverFetches, 5; });
    HX::FilesetContainer revision(nullptr, 61, 2, 12, QStringLiteral("name"), QStringLiteral("1.0"), kFSIdle, 0);
    ASSERT_EQ(revision.downloadFilesetContainer(), 0);
    EXPECT_TRUE(contents(revision.containerPath()) == container);
    EXPECT_EQ(serverFetches, 0);
    EXPECT_FALSE(QFile::exists(revision.containerPath() + ".tmp"));
    EXPECT_TRUE(FilesetSyncProcessor::tempDataFolder().entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

    // Not on the storage (no such file there): the server is asked instead.
    HX::FilesetContainer other(nullptr, 62, 1, 12, QStringLiteral("name"), QStringLiteral("1.0"), kFSIdle, 0);
    EXPECT_EQ(other.downloadFilesetContainer(), 13);
    EXPECT_EQ(serverFetches, 1);
    EXPECT_FALSE(QFile::exists(other.containerPath()));
}

// The portal's fileset properties with HTTP filesets on: a container on disk answers at once,
// a missing one comes from the storage (its stored properties are the answer), and one the
// storage has not got ready yet is to be asked for again later. Nothing goes to the relays.
TEST_F(FilesetSyncPeer, PropertiesOfMissingContainersComeFromTheStorage)
{
    const auto containerOf = [](quint32 revision, quint32 version, const QByteArray& name) {
        hxtest::ContainerBytes c;
        c.revisionId = revision;
        c.version = version;
        c.filesetId = 9;
        c.properties = hxtest::plistWithEntries("<key>name</key><string>" + name + "</string>");
        return c.bytes();
    };
    writeFile(HX::PathTool::getFilesetContainerPathFor(70, 1), containerOf(70, 1, "On disk"));
    const QByteArray fromStorage = containerOf(71, 2, "From storage");
    writeFile(hxtest::tempPath("www/files/rev71/container.zst"), zstd(fromStorage));
    bus.statuses[73] = gpb_https_filesets::Queued;
    int relayFetches = 0;
    HX::FilesetContainer::setContainerFetcher([&](uint, uint, char, const QString&) { return ++relayFetches, 5; });

    HX::ServerConnection* connection = HX::Catalog::instance()->serverConnection();
    gpb_server::FeatureFlags flags;
    flags.set_is_http_filesets_enabled(true);
    connection->setFeatureFlags(flags);
    gpb_server::FilesetPropertiesList list;
    for (const auto& [id, version] : {std::pair{70u, 1u}, std::pair{71u, 2u}, std::pair{73u, 1u}}) {
        gpb_server::FilesetProperty* entry = list.add_fs_property();
        entry->set_id(id);
        entry->set_version(version);
    }
    hxtest::LogFile log;
    ASSERT_TRUE(connection->getFilesetPropertiesList(list)) << log.messages().join('\n').toStdString();
    ASSERT_EQ(list.fs_property_size(), 3);

    const gpb_server::FilesetProperty& onDisk = list.fs_property(0);
    EXPECT_TRUE(onDisk.found());
    EXPECT_FALSE(onDisk.askagainlater());
    const PListDocument onDiskProperties(QByteArray::fromStdString(onDisk.plist_data()));
    EXPECT_EQ(onDiskProperties.value(QStringLiteral("name")).toString(), "On disk");

    const gpb_server::FilesetProperty& fetched = list.fs_property(1);
    EXPECT_TRUE(fetched.found());
    EXPECT_FALSE(fetched.askagainlater());
    EXPECT_EQ(QByteArray::fromStdString(fetched.plist_data()),
              hxtest::plistWithEntries("<key>name</key><string>From storage</string>"));
    EXPECT_TRUE(contents(HX::PathTool::getFilesetContainerPathFor(71, 2)) == fromStorage);

    const gpb_server::FilesetProperty& queued = list.fs_property(2);
    EXPECT_FALSE(queued.found());
    EXPECT_TRUE(queued.askagainlater());
    EXPECT_TRUE(queued.plist_data().empty());

    EXPECT_EQ(relayFetches, 0);
    EXPECT_TRUE(log.containing("failing to download missing fileset containers").isEmpty());
}

} // namespace
