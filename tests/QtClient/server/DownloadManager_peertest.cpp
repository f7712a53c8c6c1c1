// Downloads through a relay or direct against nginx with TLS on loopback (and a scripted HTTPS
// server for answers nginx cannot give): which statuses are retried and how often, where an
// attempt resumes, what the relay request carries, the fallback to the resource's own URL,
// a completed answer of the wrong size, and a shutdown during the pause between attempts.
#include "QtClient/catalog/Catalog.h"
#include "QtClient/server/ClientSecurity.h"
#include "QtClient/server/DownloadManager.h"
#include "QtClient/server/ServerConnection.h"
#include "QtClient/settings/PrefManager.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/ProcessFlags.h"
#include "core/http/NetworkReplyWrapper.h"
#include "support/Ports.h"
#include "support/CertFactory.h"
#include "support/Peer.h"
#include "support/RecordingHttpsServer.h"
#include "support/RecordingMessagingController.h"
#include "support/TestRoot.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

class UpstreamController : public hxtest::RecordingMessagingController {
public:
    std::string upstream;
    std::string currentMessagingUpstream() const override { return upstream; }
};

QByteArray contents(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(data), data.size());
}

// What one DownloadManager call ended with.
struct Outcome {
    bool ok = false;
    qint32 status = 0;
    QString text;
};

class DownloadManagerPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        NetworkPrivate::NetworkReplyWrapper::setRetryDelayMs(20);
        DownloadManager::setRetryPauseForTests(10ms);
        HX::Catalog::instance()->serverConnection()->initServer(false, 0, &bus);

        certs = std::make_unique<hxtest::CertFactory>(hxtest::tempPath("pki"));
        ca = certs->createCa(QStringLiteral("Clients CA"));
        hxtest::CertRequest server;
        server.commonName = QStringLiteral("127.0.0.1");
        server.dnsNames = {QStringLiteral("localhost")};
        server.ipAddresses = {QStringLiteral("127.0.0.1")};
        const hxtest::IssuedCertificate serverCert = certs->issue(server);
        device = certs->issue(QStringLiteral("device"), {QStringLiteral("device.local")}, hxtest::CertUsage::Client);
        ASSERT_FALSE(serverCert.isNull() || device.isNull()) << certs->error().toStdString();

        ClientSecurity* identity = HX::HXSingleton<ClientSecurity>::instance();
        writeFile(identity->certificatePath(), contents(device.certificatePath));
        writeFile(identity->privateKeyPath(), contents(device.keyPath));
        writeFile(identity->caForClientsPath(), contents(ca.certificatePath));

        resource.resize(64 * 1024);
        for (char& byte : resource)
            byte = char(QRandomGenerator::global()->bounded(256));
        writeFile(hxtest::tempPath("www/files/blob.bin"), resource);
        nginx = std::make_unique<hxtest::Peer>(QStringLiteral("nginx"),
                                               QStringList{serverCert.certificatePath, serverCert.keyPath,
                                                           hxtest::tempPath("www")});
        ASSERT_TRUE(nginx->started()) << nginx->error().toStdString();
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates({ca.certificate()});
        QSslConfiguration::setDefaultConfiguration(tls);
    }

    void TearDown() override
    {
        clearShutdownRequestedForTest();
        HX::Catalog::instance()->serverConnection()->initServer(false, 0, nullptr);
    }

    QUrl direct(const QString& path) const
    {
        return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(nginx->port()).arg(path));
    }

    // nginx writes a request's line only after its answer: wait (bounded) for the lines expected.
    QStringList accessLog(int expected = 0) const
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

    static Outcome download(const QUrl& url, std::shared_ptr<QFile>& file, int maxRetries, bool allowDirect = true,
                            DownloadRange range = {})
    {
        Outcome outcome;
        try {
            DownloadManager().downloadUrl({url, file, 10s, maxRetries, range}, allowDirect);
            outcome.ok = true;
        } catch (const DownloadError& error) {
            outcome.status = error.httpStatus;
            outcome.text = QString::fromUtf8(error.what());
        } catch (const std::exception& error) {
            outcome.status = -1000;
            outcome.text = QString::fromUtf8(error.what());
        }
        return outcome;
    }

    // A loopback port where nothing listens.
    static int closedPort() { return hxtest::freePort(); }

    UpstreamController bus;
    std::unique_ptr<hxtest::CertFactory> certs;
    hxtest::IssuedCertificate ca;
    hxtest::IssuedCertificate device;
    std::unique_ptr<hxtest::Peer> nginx;
    QByteArray resource;
};

TEST_F(DownloadManagerPeer, ClientErrorsEndAtOnceOthersAreRetriedToTheCallersCount)
{
    struct Row {
        const char* name;
        QString path;
        int maxRetries;
        int requests;
        qint32 status;
    };
    const Row rows[] = {
        {"not found: one attempt", "/missing", 10, 1, 404},
        {"busy: every attempt the caller allows", "/busy", 10, 11, 503},
        {"busy, no retries", "/busy", 0, 1, 503},
    };
    int seen = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString target = hxtest::tempPath(QStringLiteral("out/%1.bin").arg(seen));
        QDir().mkpath(QFileInfo(target).absolutePath());
        auto file = std::make_shared<QFile>(target);
        const Outcome outcome = download(direct(row.path), file, row.maxRetries);
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.status, row.status);
        EXPECT_EQ(outcome.text, QStringLiteral("[DownloadManager::executeDownloadRequest] Failed to download %1 (HTTP %2) "
                                               "after %3 attempts.")
                                    .arg(row.path.mid(1))
                                    .arg(row.status)
                                    .arg(row.requests));
        seen += row.requests;
        const QStringList log = accessLog(seen);
        ASSERT_EQ(log.size(), seen);
        for (const QString& line : log.mid(seen - row.requests))
            EXPECT_TRUE(line.startsWith("GET " + row.path + " ")) << line.toStdString();
        // The error body never lands under the target's name.
        EXPECT_FALSE(QFile::exists(target));
    }
}

TEST_F(DownloadManagerPeer, EveryAttemptResumesAtTheFileSize)
{
    struct Row {
        const char* name;
        qsizetype held;
        bool callerOpensFile;
        QByteArray rangeSent;
    };
    const Row rows[] = {
        {"nothing held: no Range", 0, false, "-"},
        {"partial download left beside the target", 1000, false, "bytes=1000-"},
        {"caller's own open file", 1000, true, "bytes=1000-"},
    };
    int index = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString target = hxtest::tempPath(QStringLiteral("resume/%1.bin").arg(index++));
        auto file = std::make_shared<QFile>(target);
        if (row.callerOpensFile) {
            writeFile(target, resource.left(row.held));
            ASSERT_TRUE(file->open(QIODevice::ReadWrite));
        } else if (row.held > 0) {
            writeFile(DownloadManager::partialPath(target), resource.left(row.held));
        } else {
            // An older copy under the name stays until the new one is complete.
            writeFile(target, "old copy");
        }
        const Outcome outcome = download(direct("/files/blob.bin"), file, 2);
        ASSERT_TRUE(outcome.ok) << outcome.text.toStdString();
        if (row.callerOpensFile)
            file->close();
        EXPECT_TRUE(contents(target) == resource);
        EXPECT_FALSE(QFile::exists(DownloadManager::partialPath(target)));
        const QStringList log = accessLog(index);
        ASSERT_EQ(log.size(), index);
        EXPECT_TRUE(log.last().contains("range=\"" + row.rangeSent + "\"")) << log.last().toStdString();
    }
}

TEST_F(DownloadManagerPeer, AStagedFileThatHoldsTheWholeResourceOrMoreIsNotStuck)
{
    struct Row {
        const char* name;
        QByteArray staged;
        int requests;
    };
    const Row rows[] = {
        {"complete already: taken as it is", resource, 1},
        {"longer than the resource: fetched again", resource + "trailing bytes", 2},
    };
    int seen = 0;
    int index = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString target = hxtest::tempPath(QStringLiteral("stuck/%1.bin").arg(index++));
        writeFile(DownloadManager::partialPath(target), row.staged);
        auto file = std::make_shared<QFile>(target);
        const Outcome outcome = download(direct("/files/blob.bin"), file, 2);
        ASSERT_TRUE(outcome.ok) << outcome.text.toStdString();
        EXPECT_TRUE(contents(target) == resource);
        EXPECT_FALSE(QFile::exists(DownloadManager::partialPath(target)));
        seen += row.requests;
        const QStringList log = accessLog(seen);
        ASSERT_EQ(log.size(), seen);
        EXPECT_TRUE(log[seen - row.requests].contains(QStringLiteral("range=\"bytes=%1-\"").arg(row.staged.size())))
            << log[seen - row.requests].toStdString();
    }
}

TEST_F(DownloadManagerPeer, RelayRequestCarriesTheDeviceCertificateAndTheOriginsName)
{
    bus.upstream = "tls://127.0.0.1:20026";
    DownloadManager::setDravikFilesetPortForTests(nginx->port());
    const QString target = hxtest::tempPath("relay/blob.bin");
    QDir().mkpath(QFileInfo(target).absolutePath());
    auto file = std::make_shared<QFile>(target);

    // Not reachable directly: only the relay can serve it.
    const Outcome outcome = download(QUrl("http://files.example.com:8080/files/blob.bin"), file, 0, false);
    ASSERT_TRUE(outcome.ok) << outcome.text.toStdString();
    EXPECT_TRUE(contents(target) == resource);

    const QStringList log = accessLog(1);
    ASSERT_EQ(log.size(), 1);
    const QString serial = device.certificate().serialNumber().replace(':', "").toUpper();
    EXPECT_TRUE(log[0].startsWith("GET /files/blob.bin ")) << log[0].toStdString();
    EXPECT_TRUE(log[0].contains("client=\"" + serial + "\"")) << log[0].toStdString() << " want " << serial.toStdString();
    EXPECT_TRUE(log[0].contains("host=\"files.example.com:8080\"")) << log[0].toStdString();
    EXPECT_TRUE(log[0].contains("fwd=\"http\"")) << log[0].toStdString();
}

TEST_F(DownloadManagerPeer, AFailedRelayFallsBackToTheOwnUrlAndResumes)
{
    bus.upstream = "tls://127.0.0.1:20026";
    DownloadManager::setDravikFilesetPortForTests(closedPort());
    const QString target = hxtest::tempPath("fallback/blob.bin");
    writeFile(DownloadManager::partialPath(target), resource.left(1000));
    auto file = std::make_shared<QFile>(target);

    const Outcome refused = download(direct("/files/blob.bin"), file, 0, false);
    EXPECT_FALSE(refused.ok);
    EXPECT_LT(refused.status, 0) << refused.text.toStdString(); // a network error, negated
    EXPECT_EQ(accessLog().size(), 0);
    EXPECT_FALSE(QFile::exists(target));

    const Outcome fellBack = download(direct("/files/blob.bin"), file, 0, true);
    ASSERT_TRUE(fellBack.ok) << fellBack.text.toStdString();
    EXPECT_TRUE(contents(target) == resource);
    const QStringList log = accessLog(1);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains("range=\"bytes=1000-\"")) << log[0].toStdString();
    // The direct request is not the relay's: no device certificate, the own host name.
    EXPECT_TRUE(log[0].contains("client=\"-\"")) << log[0].toStdString();
    EXPECT_TRUE(log[0].contains(QStringLiteral("host=\"127.0.0.1:%1\"").arg(nginx->port()))) << log[0].toStdString();
}

// A relay whose fileset port takes the connection and never answers ends the relay's part
// after one transfer time-out, not after every retry (and the transport's own) of each; the
// resource comes from its own URL, and the next download goes there at once until the next
// probe results.
TEST_F(DownloadManagerPeer, ARelayThatStopsAnsweringIsLeftAfterOneTimeOutUntilTheNextProbe)
{
    hxtest::Peer hole(QStringLiteral("tls-blackhole"), {});
    ASSERT_TRUE(hole.started()) << hole.error().toStdString();
    HX::client::Connector& connector = HX::Catalog::instance()->serverConnection()->connector();
    // What this test left out of use goes with a new configuration, before the next test.
    struct Forget {
        HX::client::Connector& connector;
        ~Forget() { connector.configure(*HX::HXSingleton<HX::PrefManager>::instance()); }
    } forget{connector};
    bus.upstream = "tls://127.0.0.1:20026";
    DownloadManager::setDravikFilesetPortForTests(hole.port());
    const auto fetch = [&](const QString& name) {
        auto file = std::make_shared<QFile>(hxtest::tempPath("hung-relay/") + name);
        QDir().mkpath(QFileInfo(*file).absolutePath());
        QElapsedTimer clock;
        clock.start();
        DownloadManager().downloadUrl({direct("/files/blob.bin"), file, 2s, 5, {}}, true);
        EXPECT_TRUE(contents(file->fileName()) == resource);
        return clock.elapsed();
    };
    // One 2 s time-out; the relay's five retries would make it 12 s.
    EXPECT_LT(fetch(QStringLiteral("first.bin")), 6000);
    EXPECT_LT(fetch(QStringLiteral("second.bin")), 1500) << "the failed relay is not tried again";
    EXPECT_EQ(accessLog(2).size(), 2);
    EXPECT_FALSE(connector.relayHostUsable(QStringLiteral("127.0.0.1")));
}

TEST_F(DownloadManagerPeer, AnAnswerShorterThanItsResourceIsNotADownload)
{
    hxtest::RecordingHttpsServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    server.trustInDefaultConfiguration();
    const QByteArray whole = resource.left(2000);
    auto partial = [&](const QByteArray& path, int from, int to) {
        hxtest::ScriptedAnswer answer;
        answer.method = "GET";
        answer.path = path;
        answer.status = 206;
        answer.headers = {{"Content-Range", QByteArray("bytes %1-%2/2000").replace("%1", QByteArray::number(from))
                                                 .replace("%2", QByteArray::number(to))}};
        answer.body = whole.mid(from, to - from + 1);
        answer.times = 1;
        return answer;
    };

    // Short, then the rest: the next attempt asks for what is missing.
    server.addAnswer(partial("/short-then-rest.bin", 0, 499));
    server.addAnswer(partial("/short-then-rest.bin", 500, 1999));
    const QString completed = hxtest::tempPath("short/completed.bin");
    QDir().mkpath(QFileInfo(completed).absolutePath());
    auto file = std::make_shared<QFile>(completed);
    const Outcome outcome = download(QUrl(server.baseUrl() + "short-then-rest.bin"), file, 3);
    ASSERT_TRUE(outcome.ok) << outcome.text.toStdString();
    EXPECT_TRUE(contents(completed) == whole);
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_FALSE(server.requests()[0].hasHeader("Range"));
    EXPECT_EQ(server.requests()[1].header("Range"), QByteArray("bytes=500-"));

    // Short, then nothing more: no file under the name, the bytes kept for a later resume.
    server.addAnswer(partial("/short-only.bin", 0, 499));
    const QString failed = hxtest::tempPath("short/failed.bin");
    auto failedFile = std::make_shared<QFile>(failed);
    const Outcome gaveUp = download(QUrl(server.baseUrl() + "short-only.bin"), failedFile, 3);
    EXPECT_FALSE(gaveUp.ok);
    EXPECT_EQ(gaveUp.status, 404); // the scripted server's answer once its script ran out
    EXPECT_FALSE(QFile::exists(failed));
    EXPECT_TRUE(contents(DownloadManager::partialPath(failed)) == whole.left(500));
}

TEST_F(DownloadManagerPeer, AClosedRangeEndsAtItsLastByte)
{
    const QString target = hxtest::tempPath("range/part.bin");
    QDir().mkpath(QFileInfo(target).absolutePath());
    auto file = std::make_shared<QFile>(target);
    const Outcome outcome = download(direct("/files/blob.bin"), file, 0, true, DownloadRange{100, 1099});
    ASSERT_TRUE(outcome.ok) << outcome.text.toStdString();
    EXPECT_TRUE(contents(target) == resource.mid(100, 1000));
    const QStringList log = accessLog(1);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains("range=\"bytes=100-1099\"")) << log[0].toStdString();

    // Whole on disk already (a run that ended before the rename): taken without a request.
    const QString again = hxtest::tempPath("range/again.bin");
    writeFile(DownloadManager::partialPath(again), resource.mid(100, 1000));
    auto againFile = std::make_shared<QFile>(again);
    const Outcome second = download(direct("/files/blob.bin"), againFile, 0, true, DownloadRange{100, 1099});
    ASSERT_TRUE(second.ok) << second.text.toStdString();
    EXPECT_TRUE(contents(again) == resource.mid(100, 1000));
    EXPECT_EQ(accessLog(1).size(), 1);
}

TEST_F(DownloadManagerPeer, AShutdownEndsThePauseBetweenAttempts)
{
    DownloadManager::setRetryPauseForTests(120s);
    std::thread stopper([this] {
        for (int wait = 0; wait < 20 && accessLog(1).isEmpty(); ++wait) {
        }
        setShutdownRequested();
    });
    const QString target = hxtest::tempPath("shutdown/busy.bin");
    QDir().mkpath(QFileInfo(target).absolutePath());
    auto file = std::make_shared<QFile>(target);
    const Outcome outcome = download(direct("/busy"), file, 10);
    stopper.join();
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.status, 503);
    EXPECT_TRUE(outcome.text.endsWith("after 1 attempts.")) << outcome.text.toStdString();
    EXPECT_EQ(accessLog().size(), 1);
}

} // namespace
