// The AutoPkg package manager over real HTTPS: the catalog downloaded from the management
// server (nginx with TLS on loopback) and checked against the digest the bucket publishes,
// the package downloaded into the revision's folder; a damaged catalog falls back to the
// bucket's. Only the installation itself is replaced.
#include "QtClient/installers/AutopkgPackageManager.h"
#include "QtClient/catalog/Catalog.h"
#include "QtClient/server/DownloadManager.h"
#include "QtClient/fileset/FilesetContainer.h"
#include "QtClient/server/ServerConnection.h"

#include "core/foundation/FilesetPropertyKeys.h"
#include "core/foundation/InstallPaths.h"
#include "core/http/NetworkReplyWrapper.h"
#include "core/messaging/KeyValueReaderBase.h"
#include "core/messaging/MessagingNames.h"
#include "core/transport/AuthRestClient.h"
#include "support/CertFactory.h"
#include "support/Peer.h"
#include "support/RecordingMessagingController.h"
#include "support/RunProgram.h"
#include "support/TestRoot.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSslConfiguration>
#include <QThread>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using HX::FilesetContainer;

void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class Bucket : public msg::KeyValueReaderBase {
public:
    explicit Bucket(QMap<QByteArray, QByteArray> values) : values_(std::move(values)) {}
    msg::KeyValueResult readKey(const QByteArray& key) const override
    {
        if (!values_.contains(key))
            throw std::out_of_range("key not found");
        return {values_.value(key), {}};
    }
    void watchKey(const QByteArray&, std::function<void(const QByteArray&, const QByteArray&)>) override {}

private:
    QMap<QByteArray, QByteArray> values_;
};

class BucketBus : public hxtest::RecordingMessagingController {
public:
    QMap<QByteArray, QByteArray> values;
    std::unique_ptr<msg::KeyValueReaderBase> createKeyValueReader(const QString&) const override
    {
        return std::make_unique<Bucket>(values);
    }
};

class RecordingInstall : public AutopkgPackageManager {
public:
    using AutopkgPackageManager::AutopkgPackageManager;
    QString path;
    QByteArray bytes;
    std::string version;
    int installDownloadedPackage(const QString& file, const gpb_installer::InstallerInfo& info) override
    {
        path = file;
        bytes = contents(file);
        version = info.version();
        return 0;
    }
};

class AutopkgPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        NetworkPrivate::NetworkReplyWrapper::setRetryDelayMs(20);
        DownloadManager::setRetryPauseForTests(std::chrono::milliseconds(10));
        HX::Catalog::instance()->serverConnection()->initServer(false, 0, &bus);
        certs = std::make_unique<hxtest::CertFactory>(hxtest::tempPath("pki"));
        ca = certs->createCa(QStringLiteral("Server CA"));
        hxtest::CertRequest server;
        server.commonName = QStringLiteral("127.0.0.1");
        server.ipAddresses = {QStringLiteral("127.0.0.1")};
        const hxtest::IssuedCertificate cert = certs->issue(server);
        ASSERT_FALSE(cert.isNull()) << certs->error().toStdString();
        www = hxtest::tempPath("www");
        writeFile(www + "/pkgs/Demo-2.0.pkg", QByteArray("xar!") + QByteArray(4000, 'p'));
        nginx = std::make_unique<hxtest::Peer>(QStringLiteral("nginx"), QStringList{cert.certificatePath, cert.keyPath, www});
        ASSERT_TRUE(nginx->started()) << nginx->error().toStdString();
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates({ca.certificate()});
        QSslConfiguration::setDefaultConfiguration(tls);
        AuthRestClient::instance()->setHost(QStringLiteral("127.0.0.1"));
        AuthRestClient::instance()->setPort(nginx->port());

        bus.values[msg::kServerAutopkgDataKey] =
            R"({"demo":{"versions":[{"name":"com.example.demo","url":"https://127.0.0.1:1/nowhere/Demo-1.0.pkg","version":"1.0","latest":true}]}})";
    }
    void TearDown() override { HX::Catalog::instance()->serverConnection()->initServer(false, 0, nullptr); }

    // Publishes the catalog as a zstd file on the server; digest given or its own.
    void publishCatalog(const QByteArray& json, const QByteArray& digest = QByteArray())
    {
        writeFile(hxtest::tempPath("catalog.json"), json);
        QFile::remove(www + "/media/autopkg/catalog.json.zst");
        QDir().mkpath(www + "/media/autopkg");
        ASSERT_EQ(hxtest::runProgram("/usr/bin/zstd", {"-q", "-o", www + "/media/autopkg/catalog.json.zst",
                                                       hxtest::tempPath("catalog.json")}),
                  0);
        const QByteArray file = contents(www + "/media/autopkg/catalog.json.zst");
        const QByteArray sha = digest.isEmpty() ? QCryptographicHash::hash(file, QCryptographicHash::Sha256).toHex() : digest;
        bus.values[msg::kServerAutopkgCatalogKey] = R"({"path":"media/autopkg/catalog.json.zst","sha256":")" + sha + "\"}";
    }

    int catalogRequests() const
    {
        const auto count = [this] {
            return QString::fromUtf8(contents(nginx->stateDir() + "/access.log"))
                .count("GET /media/autopkg/catalog.json.zst");
        };
        // nginx writes a request's line only after its answer: wait (bounded) for the first.
        for (int attempt = 0; attempt < 100 && count() == 0; ++attempt)
            QThread::msleep(30);
        return count();
    }

    std::unique_ptr<FilesetContainer> revision()
    {
        auto rev = std::make_unique<FilesetContainer>(nullptr, 88, 1, 8, "Demo", "1", kFSIdle, 0);
        rev->containerProcessed = true;
        rev->filesetProperties.insert(autopkgPackageName, QStringLiteral("com.example.demo"));
        rev->filesetProperties.insert(autopkgPackageVersion, QStringLiteral("latest"));
        return rev;
    }

    BucketBus bus;
    std::unique_ptr<hxtest::CertFactory> certs;
    hxtest::IssuedCertificate ca;
    std::unique_ptr<hxtest::Peer> nginx;
    QString www;
};

TEST_F(AutopkgPeer, DownloadsTheCheckedCatalogOnceAndThePackageIntoTheRevisionsFolder)
{
    publishCatalog(QStringLiteral(R"({"demo":{"versions":[{"name":"com.example.demo","url":"https://127.0.0.1:%1/pkgs/Demo-2.0.pkg?token=1","version":"2.0","latest":true}]}})")
                       .arg(nginx->port())
                       .toUtf8());
    auto rev = revision();
    RecordingInstall manager(rev.get(), &bus);
    ASSERT_EQ(manager.installPackage(), 0);
    EXPECT_EQ(manager.path, UnixClientInstallersPath() + "/autopkg_88/Demo-2.0.pkg");
    EXPECT_EQ(manager.bytes, contents(www + "/pkgs/Demo-2.0.pkg"));
    EXPECT_EQ(manager.version, "2.0");
    EXPECT_EQ(rev->status, kFSDownloaded);
    EXPECT_TRUE(manager.isUpgradeAvailable());
    EXPECT_EQ(catalogRequests(), 1);
}

TEST_F(AutopkgPeer, CatalogNotMatchingItsDigestIsRefusedForTheBucketsOwn)
{
    publishCatalog(QStringLiteral(R"({"demo":{"versions":[{"name":"com.example.demo","url":"https://127.0.0.1:%1/pkgs/Demo-2.0.pkg","version":"2.0","latest":true}]}})")
                       .arg(nginx->port())
                       .toUtf8(),
                   QByteArray(64, '0'));
    auto rev = revision();
    RecordingInstall manager(rev.get(), &bus);
    // The bucket's catalog points at a port where nothing listens: the download fails.
    EXPECT_EQ(manager.installPackage(), -1);
    EXPECT_TRUE(manager.path.isEmpty());
    EXPECT_EQ(rev->status, kFSDownloadError);
    // Within the hour the damaged catalog is not fetched again.
    manager.installPackage();
    EXPECT_EQ(catalogRequests(), 1);
}

} // namespace
