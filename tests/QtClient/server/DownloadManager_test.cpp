// The download manager's choices before anything is sent: the Range header, whether the bus
// runs through a relay, the relay and direct requests, the relay-to-direct fallback and the
// files it refuses.
#include "QtClient/catalog/Catalog.h"
#include "QtClient/server/ClientSecurity.h"
#include "QtClient/server/Connector.h"
#include "QtClient/server/DownloadManager.h"
#include "QtClient/server/ServerConnection.h"

#include "core/foundation/HXSingleton.h"
#include "core/http/NetworkReplyWrapper.h"
#include "support/CertFactory.h"
#include "support/RecordingMessagingController.h"
#include "support/TestRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSslConfiguration>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace {

using namespace std::chrono_literals;

class UpstreamController : public hxtest::RecordingMessagingController {
public:
    std::string upstream;
    std::string currentMessagingUpstream() const override { return upstream; }
};

class DownloadManagerChoices : public ::testing::Test {
protected:
    void SetUp() override { HX::Catalog::instance()->serverConnection()->initServer(false, 0, &bus); }
    void TearDown() override { HX::Catalog::instance()->serverConnection()->initServer(false, 0, nullptr); }

    UpstreamController bus;
};

TEST(DownloadRangeHeader, NamesTheOffsetsOrNothingForTheWholeResource)
{
    struct Row {
        const char* name;
        quint64 start;
        std::optional<quint64> end;
        QByteArray header;
    };
    const Row rows[] = {
        {"whole resource", 0, std::nullopt, ""},
        {"from an offset to the end", 1000, std::nullopt, "bytes=1000-"},
        {"closed range from the start", 0, 0, "bytes=0-0"},
        {"closed range", 10, 99, "bytes=10-99"},
        {"beyond 4 GiB", 5000000000ULL, std::nullopt, "bytes=5000000000-"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ((DownloadRange{row.start, row.end}.toHttpHeader()), row.header);
    }
}

TEST_F(DownloadManagerChoices, OnlyTheRelaysBusPortMeansARelay)
{
    struct Row {
        const char* name;
        std::string upstream;
        bool relay;
    };
    const Row rows[] = {
        {"relay's bus port", "tls://relay.example:20026", true},
        {"plain scheme, relay port", "nats://10.0.0.5:20026", true},
        {"the server's bus port", "tls://server.example:4222", false},
        {"no port", "tls://relay.example", false},
        {"not connected", "", false},
    };
    DownloadManager manager;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        bus.upstream = row.upstream;
        EXPECT_EQ(manager.isConnectedToDravik(), row.relay);
    }
    HX::Catalog::instance()->serverConnection()->initServer(false, 0, nullptr);
    EXPECT_TRUE(manager.getCurrentUpstreamUrl().isEmpty());
    EXPECT_FALSE(manager.isConnectedToDravik());
}

TEST_F(DownloadManagerChoices, RelayRequestGoesToTheRelaysFilesetPortInTheOriginsName)
{
    hxtest::CertFactory clients(hxtest::tempPath("pki/clients"));
    const hxtest::IssuedCertificate clientsCa = clients.createCa(QStringLiteral("Clients CA"));
    const hxtest::IssuedCertificate device =
        clients.issue(QStringLiteral("device"), {QStringLiteral("device.local")}, hxtest::CertUsage::Client);
    ASSERT_FALSE(device.isNull()) << clients.error().toStdString();
    ClientSecurity* identity = HX::HXSingleton<ClientSecurity>::instance();
    QDir().mkpath(QFileInfo(identity->certificatePath()).absolutePath());
    for (const auto& [from, to] : {std::pair{device.certificatePath, identity->certificatePath()},
                                   std::pair{device.keyPath, identity->privateKeyPath()},
                                   std::pair{clientsCa.certificatePath, identity->caForClientsPath()}}) {
        QFile::remove(to);
        ASSERT_TRUE(QFile::copy(from, to));
    }
    bus.upstream = "tls://10.1.2.3:20026";

    struct Row {
        const char* name;
        QString url;
        QString target;
        QByteArray host;
        QByteArray proto;
    };
    const Row rows[] = {
        {"http origin with port", "http://files.example.com:8080/sets/a%20b.pkg?v=2",
         "https://10.1.2.3:20030/sets/a%20b.pkg?v=2", "files.example.com:8080", "http"},
        {"https origin without port", "https://cdn.example.org/x.zip", "https://10.1.2.3:20030/x.zip",
         "cdn.example.org", "https"},
    };
    DownloadManager manager;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QNetworkRequest request = manager.prepareDravikRequest(QUrl(row.url), 10s);
        EXPECT_EQ(request.url().toString(QUrl::FullyEncoded), row.target);
        EXPECT_EQ(request.rawHeader("Host"), row.host);
        EXPECT_EQ(request.rawHeader("X-Forwarded-Proto"), row.proto);
        EXPECT_EQ(request.transferTimeout(), 10000);
        // A relay that crawls is left, as on its sockets.
        EXPECT_EQ(request.attribute(NetworkPrivate::NetworkReplyWrapper::kProgressFloorAttribute).toLongLong(),
                  HX::client::Connector::kRelayFloorBytesPerSecond);
        const QSslConfiguration tls = request.sslConfiguration();
        EXPECT_EQ(tls.localCertificate(), device.certificate());
        EXPECT_FALSE(tls.privateKey().isNull());
        // Only the clients' CA: a relay certificate from any other CA is refused.
        ASSERT_EQ(tls.caCertificates().size(), 1);
        EXPECT_EQ(tls.caCertificates().first(), clientsCa.certificate());
        EXPECT_EQ(tls.peerVerifyMode(), QSslConfiguration::defaultConfiguration().peerVerifyMode());
    }

    // The direct request keeps the URL; only a relay port gets the device's certificate.
    const QNetworkRequest direct = manager.prepareDirectRequest(QUrl("https://cdn.example.org/x.zip"), 30s);
    EXPECT_EQ(direct.url(), QUrl("https://cdn.example.org/x.zip"));
    EXPECT_EQ(direct.transferTimeout(), 30000);
    EXPECT_FALSE(direct.attribute(NetworkPrivate::NetworkReplyWrapper::kProgressFloorAttribute).isValid());
    EXPECT_TRUE(direct.sslConfiguration().localCertificate().isNull());
    const QNetworkRequest toRelay = manager.prepareDirectRequest(QUrl("https://relay.example:20030/x.zip"), 30s);
    EXPECT_EQ(toRelay.sslConfiguration().localCertificate(), device.certificate());
    EXPECT_EQ(toRelay.sslConfiguration().caCertificates(), QSslConfiguration::defaultConfiguration().caCertificates());
}

// Records which requests reach the attempts, and can make the relay's fail.
class ScriptedManager : public DownloadManager {
public:
    bool relay = false;
    bool relayFails = false;
    mutable QList<QString> executed;

    bool isConnectedToDravik() const override { return relay; }
    QUrl getCurrentUpstreamUrl() const override { return QUrl("tls://10.1.2.3:20026"); }
    void executeDownloadRequest(QNetworkRequest request, const RequestMetaData&) const override
    {
        executed << request.url().toString();
        if (relayFails && request.url().port() == kDravikFilesetPort)
            throw std::runtime_error("relay said no");
    }
};

TEST(DownloadManagerFallback, RelayFirstThenDirectOnlyWhenAllowed)
{
    const QUrl url("https://cdn.example.org/x.zip");
    auto file = std::make_shared<QFile>(hxtest::tempPath("x.zip"));
    const DownloadManager::RequestMetaData meta{url, file, 10s, 0, {}};
    const QString relayed = "https://10.1.2.3:20030/x.zip";
    const QString direct = url.toString();

    struct Row {
        const char* name;
        bool relay;
        bool relayFails;
        bool allowDirect;
        QList<QString> executed;
        const char* throws; // "logic", "runtime" or nullptr
    };
    const Row rows[] = {
        {"relay works", true, false, true, {relayed}, nullptr},
        {"relay works, no fallback allowed", true, false, false, {relayed}, nullptr},
        {"relay fails, fallback", true, true, true, {relayed, direct}, nullptr},
        {"relay fails, no fallback", true, true, false, {relayed}, "runtime"},
        {"no relay, direct allowed", false, false, true, {direct}, nullptr},
        {"no relay, relay required", false, false, false, {}, "logic"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedManager manager;
        manager.relay = row.relay;
        manager.relayFails = row.relayFails;
        std::string thrown;
        try {
            manager.downloadUrl(meta, row.allowDirect);
        } catch (const std::logic_error& error) {
            thrown = "logic";
            EXPECT_STREQ(error.what(), "Client is not connected to NATS via dravik");
        } catch (const std::runtime_error& error) {
            thrown = "runtime";
            EXPECT_STREQ(error.what(), "relay said no");
        }
        EXPECT_EQ(thrown, row.throws ? row.throws : "");
        EXPECT_EQ(manager.executed, row.executed);
    }
}

TEST(DownloadManagerFiles, AFileThatCannotBeWrittenFailsBeforeAnyRequest)
{
    DownloadManager manager;
    const QUrl url("https://127.0.0.1:1/x.zip");
    const QNetworkRequest request(url);

    std::shared_ptr<QFile> none;
    try {
        manager.executeDownloadRequest(request, {url, none, 1s, 0, {}});
        ADD_FAILURE() << "no file accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Failed to download file None: File was not specified");
    }

    auto inMissingFolder = std::make_shared<QFile>(hxtest::tempPath("no/such/folder/x.zip"));
    try {
        manager.executeDownloadRequest(request, {url, inMissingFolder, 1s, 0, {}});
        ADD_FAILURE() << "unwritable file accepted";
    } catch (const DownloadError&) {
        ADD_FAILURE() << "a request was made";
    } catch (const std::runtime_error& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith("Failed to download file " + inMissingFolder->fileName() + ": "))
            << error.what();
    }

    // An open file the caller can only read.
    const QString readOnlyPath = hxtest::tempPath("read-only.bin");
    { QFile make(readOnlyPath); ASSERT_TRUE(make.open(QIODevice::WriteOnly)); }
    auto readOnly = std::make_shared<QFile>(readOnlyPath);
    ASSERT_TRUE(readOnly->open(QIODevice::ReadOnly));
    try {
        manager.executeDownloadRequest(request, {url, readOnly, 1s, 0, {}});
        ADD_FAILURE() << "read-only file accepted";
    } catch (const DownloadError&) {
        ADD_FAILURE() << "a request was made";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), qPrintable("Failed to download file " + readOnlyPath + ": File is not open for writing"));
    }
}

} // namespace
