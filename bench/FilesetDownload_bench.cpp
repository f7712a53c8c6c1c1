// Fileset file downloads ("dLAF") from the test serving program (hx_test_relay, a separate
// process) through the server connection, against curl fetching the same files from nginx
// over TLS, both writing every file to disk: 2,000 small files, and two 256 MiB files of one
// revision. The data is made at run time in a temporary folder. Read the ratios to curl; the
// "curl+sync" row is curl followed by a sync of the files it wrote, and the "write+sync" row the
// same files copied from the page cache and made durable, without a network: what the disk
// alone costs.
#include "DownloadBench.h"

#include "QtClient/catalog/Catalog.h"
#include "QtClient/server/ClientSecurity.h"
#include "QtClient/fileset/File.h"
#include "QtClient/fileset/FilesetContainer.h"
#include "QtClient/fileset/RevisionDownloadHandle.h"
#include "QtClient/fileset/ServerLinkViews.h"
#include "QtClient/settings/PathTool.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/daemon/RoomHooks.h"
#include "QtClient/server/ServerConnection.h"

#include "core/foundation/CRC32.h"
#include "core/foundation/DataFilePaths.h"
#include "core/foundation/HXSingleton.h"
#include "core/foundation/SystemRoot.h"
#include "core/transport/Security.h"
#include "core/transport/SocketMan.h"

#include "support/CertFactory.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr qint64 kMiB = qint64(1) << 20;

struct Revision {
    std::string name;
    quint32 id;
    std::vector<std::pair<quint32, qint64>> files; // id, size
    qint64 bytes = 0;
};

struct Setup {
    QTemporaryDir dir;
    std::unique_ptr<hxtest::CertFactory> factory;
    hxtest::IssuedCertificate ca, server, client;
    QString data, relayState, nginxState;
    int relayPort = 0, nginxPort = 0;
    std::vector<Revision> revisions;
    std::unique_ptr<HX::ServerConnection> connection;
    bench::Table table;

    static bool run(const QString& program, const QStringList& args, QByteArray* out = nullptr)
    {
        QProcess process;
        process.start(program, args);
        if (!process.waitForFinished(300000))
            return false;
        if (out)
            *out = process.readAllStandardOutput();
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
    static int valueOf(const QByteArray& out, const char* key)
    {
        for (const QByteArray& line : out.split('\n'))
            if (line.startsWith(key))
                return line.mid(int(strlen(key))).toInt();
        return 0;
    }

    bool addFile(quint32 id, qint64 size)
    {
        const QString path = HX::getDataFilePath(id, 'D', data);
        QDir().mkpath(QFileInfo(path).path());
        if (!bench::writeRandomFile(path, size))
            return false;
        return addCRCFileForFileID(id, getCRC32FromFileAtPath(path), 'D', data) == 4;
    }

    bool start()
    {
        const QString d = dir.path();
        factory = std::make_unique<hxtest::CertFactory>(d + "/pki");
        ca = factory->createCa(QStringLiteral("Bench CA"));
        hxtest::CertRequest request;
        request.commonName = QStringLiteral("127.0.0.1");
        request.dnsNames = {QStringLiteral("localhost")};
        request.ipAddresses = {QStringLiteral("127.0.0.1")};
        server = factory->issue(request);
        client = factory->issue(QStringLiteral("bench-client"), {QStringLiteral("client.halvex.internal")},
                                hxtest::CertUsage::Client);
        if (ca.isNull() || server.isNull() || client.isNull())
            return false;

        data = d + "/data";
        Revision small{"2000 small files", 700, {}};
        for (quint32 i = 0; i < 2000; ++i)
            small.files.push_back({10000 + i, 8 * 1024 + (i * 997) % (24 * 1024)});
        Revision large{"2 x 256 MiB", 701, {{20001, 256 * kMiB}, {20002, 256 * kMiB}}};
        for (Revision* revision : {&small, &large}) {
            for (const auto& [id, size] : revision->files) {
                if (!addFile(id, size))
                    return false;
                revision->bytes += size;
            }
            // The presence check is not timed, but the container makes the store complete.
            HX::getFilesetRevisionContainerFilePath(revision->id, data);
        }
        revisions = {small, large};

        const QString peers = QStringLiteral(HX_SOURCE_DIR "/tests/peers/");
        QByteArray out;
        relayState = d + "/relay";
        if (!run(peers + "hx-test-relay", {"start", relayState, QStringLiteral(HX_BENCH_TEST_RELAY), "--data", data,
                                           "--cert", server.certificatePath, "--key", server.keyPath, "--ca",
                                           ca.certificatePath},
                 &out))
            return false;
        relayPort = valueOf(out, "PORT=");
        nginxState = d + "/nginx";
        if (!run(peers + "nginx", {"start", nginxState, server.certificatePath, server.keyPath, data}, &out))
            return false;
        nginxPort = valueOf(out, "PORT=");
        return relayPort && nginxPort && prepareClient();
    }

    bool prepareClient()
    {
        HX::setSystemRoot(dir.path() + "/client-root");
        HX::SocketMan::QAsetUsesSocketsInTests(true);
        ClientSecurity* identity = HX::HXSingleton<ClientSecurity>::instance();
        QDir().mkpath(QFileInfo(identity->certificatePath()).absolutePath());
        QFile::remove(identity->certificatePath());
        if (!QFile::copy(client.certificatePath, identity->certificatePath()))
            return false;
        QSslConfiguration& tls = identity->securityContext()->configuration();
        tls.setCaCertificates({ca.certificate()});
        tls.setLocalCertificate(client.certificate());
        tls.setPrivateKey(client.key());
        Security::setCAForClientsCerts({ca.certificate()}, nullptr);
        HX::PrefManager* prefs = HX::HXSingleton<HX::PrefManager>::instance();
        {
            QMutexLocker lock(&HX::PrefManager::configLock());
            prefs->server = QStringLiteral("127.0.0.1");
            prefs->primaryPort = static_cast<quint16>(relayPort - 2);
            prefs->dravikRelays[0].host = QStringLiteral("127.0.0.1");
            prefs->dravikRelays[0].port = static_cast<quint16>(relayPort - 1);
            prefs->dravikRouting = true;
            prefs->freeSpaceMargin = 0;
        }
        prefs->writeConfig();
        prefs->readConfig(true, false);
        connection = std::make_unique<HX::ServerConnection>(nullptr);
        for (const Revision& revision : revisions) {
            auto container = QSharedPointer<HX::FilesetContainer>::create(
                nullptr, revision.id, 1, revision.id, QString::fromStdString(revision.name), "1", kFSIdle, 0);
            for (const auto& [id, size] : revision.files)
                container->files[id] = QSharedPointer<HX::File>::create(
                    revision.id, id, 99, QStringLiteral("f%1").arg(id), 0, 0, 0, 0, size, 0,
                    getCRCFromCRCFileForFileID(id, 'D', data), 0, 0, accessRecord{}, 0, QByteArray());
            HX::Catalog::instance()->QAaddFilesetToInventory(revision.id, container);
        }
        return true;
    }

    ~Setup()
    {
        connection.reset();
        if (relayPort)
            run(QStringLiteral(HX_SOURCE_DIR "/tests/peers/hx-test-relay"), {"stop", relayState});
        if (nginxPort)
            run(QStringLiteral(HX_SOURCE_DIR "/tests/peers/nginx"), {"stop", nginxState});
    }

    void clearCopies(const Revision& revision)
    {
        for (const auto& [id, size] : revision.files)
            QFile::remove(HX::PathTool::getPassivePathForFile(id));
        QDir(dir.path() + "/curl-out").removeRecursively();
    }

    void ours(const Revision& revision)
    {
        clearCopies(revision);
        const HX::FilesToFetch files = HX::filesToFetch(HX::Catalog::instance()->inventoryFileset(revision.id)->files);
        std::vector<HX::ServerWorkItemNetwork> items;
        quint64 total = 0, toDownload = 0;
        const double started = bench::monotonicSeconds();
        connection->_buildListOfFilesToDownload(items, files, &total, &toDownload);
        HX::RevisionDownloadHandle held(revision.id, HX::Catalog::instance()->inventoryFileset(revision.id));
        const int result = connection->downloadFilesetFiles(held, items, files, total, toDownload, 1);
        const double seconds = bench::monotonicSeconds() - started;
        if (result != 0)
            table.failed(revision.name, "dLAF relay");
        else
            table.add(revision.name, "dLAF relay", {double(revision.bytes) / kMiB / seconds, 0});
    }

    void curl(const Revision& revision)
    {
        clearCopies(revision);
        const QString out = dir.path() + "/curl-out";
        QDir().mkpath(out);
        // One curl, one kept-alive connection, every file written to disk.
        QFile config(dir.path() + "/curl.cfg");
        if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        for (const auto& [id, size] : revision.files) {
            const QString relative = HX::getDataFilePath(id, 'D', QString()).mid(1);
            config.write(QStringLiteral("url = \"https://127.0.0.1:%1/%2\"\noutput = \"%3/%4\"\n")
                             .arg(nginxPort)
                             .arg(relative, out)
                             .arg(id)
                             .toUtf8());
        }
        config.close();
        const double started = bench::monotonicSeconds();
        const bool ok = run("curl", {"-sS", "--fail", "--cacert", ca.certificatePath, "-K", config.fileName()});
        const double seconds = bench::monotonicSeconds() - started;
        if (!ok) {
            table.failed(revision.name, "curl");
            table.failed(revision.name, "curl+sync");
            return;
        }
        table.add(revision.name, "curl", {double(revision.bytes) / kMiB / seconds, 0});
        // The same files made durable after the fact, as ours are before the revision is done:
        // what durability costs shows between the two curl rows.
        QStringList written;
        for (const auto& [id, size] : revision.files)
            written.append(QStringLiteral("%1/%2").arg(out).arg(id));
        const bool synced = run("sync", written);
        const double withSync = bench::monotonicSeconds() - started;
        if (!synced)
            table.failed(revision.name, "curl+sync");
        else
            table.add(revision.name, "curl+sync", {double(revision.bytes) / kMiB / withSync, 0});
    }

    // Copies every file of the revision from the page cache (nginx and the relay have just read
    // them) in chunks of the daemon's size, starting the writeback every 8 MiB and as each file
    // ends, then one syncfs.
    void floor(const Revision& revision)
    {
        clearCopies(revision);
        const QString out = dir.path() + "/curl-out";
        QDir().mkpath(out);
        std::vector<char> chunk(512 * 1024);
        bool ok = true;
        const double started = bench::monotonicSeconds();
        for (const auto& [id, size] : revision.files) {
            const int in = ::open(QFile::encodeName(HX::getDataFilePath(id, 'D', data)).constData(), O_RDONLY);
            const int to = ::open(QFile::encodeName(QStringLiteral("%1/%2").arg(out).arg(id)).constData(),
                                  O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ok = ok && in >= 0 && to >= 0;
            qint64 n = 0, sinceWriteback = 0;
            while (ok && (n = ::read(in, chunk.data(), chunk.size())) > 0) {
                ok = ::write(to, chunk.data(), size_t(n)) == n;
                sinceWriteback += n;
                if (sinceWriteback >= 8 * kMiB) {
                    ::sync_file_range(to, 0, 0, SYNC_FILE_RANGE_WRITE);
                    sinceWriteback = 0;
                }
            }
            ok = ok && n == 0;
            if (to >= 0) {
                ::sync_file_range(to, 0, 0, SYNC_FILE_RANGE_WRITE);
                ::close(to);
            }
            if (in >= 0)
                ::close(in);
        }
        const int folder = ::open(QFile::encodeName(out).constData(), O_RDONLY | O_DIRECTORY);
        ok = ok && folder >= 0 && ::syncfs(folder) == 0;
        if (folder >= 0)
            ::close(folder);
        const double seconds = bench::monotonicSeconds() - started;
        if (!ok)
            table.failed(revision.name, "write+sync");
        else
            table.add(revision.name, "write+sync", {double(revision.bytes) / kMiB / seconds, 0});
    }

    void round(int index)
    {
        for (const Revision& revision : revisions) {
            if (index % 2 == 0) {
                curl(revision);
                ours(revision);
                floor(revision);
            } else {
                floor(revision);
                ours(revision);
                curl(revision);
            }
        }
    }
};

Setup* g_setup = nullptr;

void BM_InterleavedRounds(benchmark::State& state)
{
    int index = 0;
    for (auto _ : state)
        g_setup->round(index++);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    HX::installServerRoomHooks();
    benchmark::Initialize(&argc, argv);
    auto setup = std::make_unique<Setup>();
    if (!setup->start()) {
        std::fprintf(stderr, "could not prepare the files, the relay or nginx\n");
        return 1;
    }
    g_setup = setup.get();
    benchmark::RegisterBenchmark("BM_InterleavedRounds", BM_InterleavedRounds)
        ->Iterations(bench::rounds())
        ->Unit(benchmark::kSecond)
        ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    setup->table.print("curl");
    return 0;
}
