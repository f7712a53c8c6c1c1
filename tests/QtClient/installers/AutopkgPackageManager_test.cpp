// The AutoPkg package manager with its outside world replaced: the catalog in a bucket, the
// download, the receipts and the installation. Which entry is installed, where the package
// lands, the statuses of a download, and packages refused before anything runs them.
#include "QtClient/installers/InstallerSupport.h"
#include "QtClient/installers/AutopkgPackageManager.h"
#include "QtClient/server/DownloadManager.h"
#include "QtClient/fileset/FilesetContainer.h"

#include "core/foundation/FilesetPropertyKeys.h"
#include "core/foundation/InstallPaths.h"
#include "core/messaging/KeyValueReaderBase.h"
#include "core/messaging/MessagingNames.h"
#include "support/FakePackageInstallerCommands.h"
#include "support/LogFile.h"
#include "support/RecordingMessagingController.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using HX::FilesetContainer;

class DataBucket : public msg::KeyValueReaderBase {
public:
    explicit DataBucket(QByteArray json) : json_(std::move(json)) {}
    msg::KeyValueResult readKey(const QByteArray& key) const override
    {
        if (key == msg::kServerAutopkgDataKey)
            return {json_, {}};
        throw std::out_of_range("key not found");
    }
    void watchKey(const QByteArray&, std::function<void(const QByteArray&, const QByteArray&)>) override {}

private:
    QByteArray json_;
};

class CatalogBus : public hxtest::RecordingMessagingController {
public:
    QByteArray json;
    std::unique_ptr<msg::KeyValueReaderBase> createKeyValueReader(const QString&) const override
    {
        return std::make_unique<DataBucket>(json);
    }
};

// Writes `body` into the file the manager hands over, or throws.
class ScriptedDownloads : public DownloadManager {
public:
    ScriptedDownloads(QByteArray body, bool fail, QStringList* urls) : body_(std::move(body)), fail_(fail), urls_(urls) {}
    void downloadUrl(const RequestMetaData& meta, bool) const override
    {
        urls_->append(meta.url.toString());
        QFile part(DownloadManager::partialPath(meta.file->fileName()));
        part.open(QIODevice::WriteOnly);
        part.write(body_.left(10));
        part.close();
        if (fail_)
            throw DownloadError(QStringLiteral("HTTP 404"), 404);
        QFile::rename(part.fileName(), meta.file->fileName());
        QFile out(meta.file->fileName());
        out.open(QIODevice::WriteOnly);
        out.write(body_);
    }

private:
    QByteArray body_;
    bool fail_;
    QStringList* urls_;
};

class TestManager : public AutopkgPackageManager {
public:
    using AutopkgPackageManager::AutopkgPackageManager;
    QMap<QString, QString> receipts; // identifier -> installed version
    QByteArray body = "xar!package";
    bool failDownload = false;
    mutable QStringList urls;
    QList<std::pair<QString, gpb_installer::InstallerInfo>> installs;
    QList<FilesetStatusValue> statuses;

    std::unique_ptr<DownloadManager> downloadManager() const override
    {
        return std::make_unique<ScriptedDownloads>(body, failDownload, &urls);
    }
    bool isPkgInstalledOnSystem(const gpb_installer::InstallerInfo& info, bool checkVersion) const override
    {
        const QString id = QString::fromStdString(info.unique_identifier());
        if (!receipts.contains(id))
            return false;
        return !checkVersion || receipts.value(id) >= QString::fromStdString(info.version());
    }
    int installDownloadedPackage(const QString& path, const gpb_installer::InstallerInfo& info) override
    {
        installs.append({path, info});
        EXPECT_EQ(QFile(path).size(), body.size());
        return 0;
    }
};

QByteArray catalogJson(const QByteArray& extra = QByteArray())
{
    return R"({"zoom":{"versions":[
      {"name":"us.zoom.xos","url":"https://cdn.example.test/zoom/Zoom-6.1.pkg?sig=abc&e=1","version":"6.1.0","latest":true},
      {"name":"us.zoom.xos","url":"https://cdn.example.test/zoom/Zoom-6.0.pkg","version":"6.0.2"},
      {"name":"us.zoom.xos","url":"https://cdn.example.test/zoom/Zoom-Latest.pkg","version":"Latest"},
      {"name":"plain.http","url":"http://cdn.example.test/p.pkg","version":"1"},
      {"name":"dots","url":"https://cdn.example.test/x/..","version":"1"})"
        + extra + "]}}";
}

class AutopkgManagerTest : public ::testing::Test {
protected:
    std::unique_ptr<FilesetContainer> revision(const QString& name, const QString& version)
    {
        auto rev = std::make_unique<FilesetContainer>(nullptr, 77, 1, 7, QStringLiteral("Zoom"), QStringLiteral("1"),
                                                      kFSIdle, 0);
        rev->containerProcessed = true;
        rev->filesetProperties.insert(autopkgPackageName, name);
        rev->filesetProperties.insert(autopkgPackageVersion, version);
        QObject::connect(rev.get(), &FilesetContainer::statusUpdated,
                         [this](uint, FilesetStatusValue s, uint, float) { statuses.append(s); });
        return rev;
    }
    CatalogBus bus;
    QList<FilesetStatusValue> statuses;
};

TEST_F(AutopkgManagerTest, LatestInstallsTheNewestAndSavesUnderTheLastPathSegment)
{
    bus.json = catalogJson();
    auto rev = revision("us.zoom.xos", "latest");
    TestManager manager(rev.get(), &bus);
    EXPECT_TRUE(manager.autoUpgradeEnabled());
    ASSERT_EQ(manager.installPackage(), 0);
    ASSERT_EQ(manager.installs.size(), 1);
    EXPECT_EQ(manager.installs[0].first, UnixClientInstallersPath() + "/autopkg_77/Zoom-6.1.pkg");
    EXPECT_EQ(manager.installs[0].second.unique_identifier(), "us.zoom.xos");
    EXPECT_EQ(manager.installs[0].second.version(), "6.1.0");
    EXPECT_EQ(manager.urls, QStringList{"https://cdn.example.test/zoom/Zoom-6.1.pkg?sig=abc&e=1"});
    EXPECT_EQ(statuses, (QList<FilesetStatusValue>{kFSDownloading, kFSDownloaded}));

    // Installed at an older version: the catalog's newest is an upgrade.
    EXPECT_TRUE(manager.isUpgradeAvailable());
    manager.receipts["us.zoom.xos"] = "6.0.2";
    EXPECT_TRUE(manager.isPackageInstalled());
    EXPECT_TRUE(manager.isUpgradeAvailable());
    manager.receipts["us.zoom.xos"] = "6.1.0";
    EXPECT_FALSE(manager.isUpgradeAvailable());
    EXPECT_EQ(manager.uninstallPackage(), 0);
    EXPECT_TRUE(manager.isPackageInstalled());
}

TEST_F(AutopkgManagerTest, VersionsOtherThanLatestAreFixed)
{
    bus.json = catalogJson();
    struct Case {
        const char* version;
        bool autoUpgrade;
        const char* installed; // empty: nothing found
    } cases[] = {{"6.0.2", false, "Zoom-6.0.pkg"}, {"Latest", false, "Zoom-Latest.pkg"}, {"LATEST", false, ""},
                 {"6.0", false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        auto rev = revision("us.zoom.xos", c.version);
        TestManager manager(rev.get(), &bus);
        EXPECT_EQ(manager.autoUpgradeEnabled(), c.autoUpgrade);
        const int result = manager.installPackage();
        if (*c.installed) {
            EXPECT_EQ(result, 0);
            ASSERT_EQ(manager.installs.size(), 1);
            EXPECT_TRUE(manager.installs[0].first.endsWith(QLatin1String(c.installed)));
        } else {
            EXPECT_EQ(result, -1);
            EXPECT_TRUE(manager.installs.isEmpty());
            EXPECT_TRUE(manager.urls.isEmpty());
        }
    }
    // No bus: nothing can be looked up.
    auto rev = revision("us.zoom.xos", "6.0.2");
    TestManager offline(rev.get(), nullptr);
    EXPECT_EQ(offline.installPackage(), -1);
}

TEST_F(AutopkgManagerTest, FailedDownloadLeavesNoFileAndStatusDownloadError)
{
    hxtest::LogFile log;
    bus.json = catalogJson();
    auto rev = revision("us.zoom.xos", "6.0.2");
    TestManager manager(rev.get(), &bus);
    manager.failDownload = true;
    EXPECT_EQ(manager.installPackage(), -1);
    EXPECT_TRUE(manager.installs.isEmpty());
    EXPECT_EQ(rev->status, kFSDownloadError);
    EXPECT_EQ(statuses.value(0), kFSDownloading);
    const QString out = UnixClientInstallersPath() + "/autopkg_77/Zoom-6.0.pkg";
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_FALSE(QFile::exists(DownloadManager::partialPath(out)));
    EXPECT_FALSE(log.containing("Failed to download autopkg package: HTTP 404").isEmpty());
    EXPECT_FALSE(log.containing("Error trying to fetch URL for package us.zoom.xos.").isEmpty());
}

TEST_F(AutopkgManagerTest, PackagesThatCannotBeVouchedForAreNotInstalled)
{
    hxtest::LogFile log;
    const QByteArray body = "xar!package";
    const QByteArray digest = QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
    bus.json = catalogJson(R"(,
      {"name":"digest.ok","url":"http://cdn.example.test/ok.pkg","version":"1","sha256":")" + digest + R"("},
      {"name":"digest.bad","url":"https://cdn.example.test/bad.pkg","version":"1","sha256":")" + QByteArray(64, 'a') + R"("})");
    struct Case {
        const char* name;
        bool installed;
    } cases[] = {{"plain.http", false}, {"dots", false}, {"digest.bad", false}, {"digest.ok", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto rev = revision(c.name, "1");
        TestManager manager(rev.get(), &bus);
        EXPECT_EQ(manager.installPackage(), c.installed ? 0 : -1);
        EXPECT_EQ(manager.installs.size(), c.installed ? 1 : 0);
    }
    EXPECT_FALSE(log.containing("does not match the catalog's SHA-256 digest").isEmpty());
    EXPECT_FALSE(QFile::exists(UnixClientInstallersPath() + "/autopkg_77/bad.pkg"));
}

TEST_F(AutopkgManagerTest, APackageThisPlatformCannotInstallIsNeitherDownloadedNorRun)
{
    hxtest::NativePackageInstallerCommands linuxInstaller; // only Debian packages
    hxtest::LogFile log;
    bus.json = catalogJson();
    auto rev = revision("us.zoom.xos", "6.0.2");
    TestManager manager(rev.get(), &bus);
    EXPECT_EQ(manager.installPackage(), InstallerSupport::kNotOnThisPlatform);
    EXPECT_TRUE(manager.urls.isEmpty());
    EXPECT_TRUE(manager.installs.isEmpty());
    EXPECT_TRUE(statuses.isEmpty()) << "no download status either";
    EXPECT_EQ(log.containing("Package us.zoom.xos (Zoom-6.0.pkg) cannot be installed on this platform").size(), 1);
}

TEST_F(AutopkgManagerTest, OnlyAutopkgRevisionsHandOutThisManager)
{
    auto rev = revision("us.zoom.xos", "latest");
    rev->filesetProperties.insert(filesetSubTypeKey, 45);
    const std::unique_ptr<ThirdPartyPackageManager> manager = rev->thirdPartyPackageManager();
    ASSERT_NE(dynamic_cast<AutopkgPackageManager*>(manager.get()), nullptr);
    EXPECT_TRUE(manager->autoUpgradeEnabled());
    rev->filesetProperties.insert(filesetSubTypeKey, 50);
    EXPECT_EQ(rev->thirdPartyPackageManager(), nullptr);
}

} // namespace
