/*
 * Checks the inventory record of a Mac without needing one: kernel, platform, directory and tool
 * answers come from fakes, and system files are written below a test root. SetUp() describes a
 * complete machine, and a test then changes single sources before it scans. Most tests go through
 * scan(), which starts the scanner as its manager would and waits for the result signal; a few
 * call the gathering functions directly. The cached system version is shared by the whole process,
 * so it has to be reset before a different version file can count.
 */
#include "core/inventory/SystemInfoScanner.h"

#include "core/foundation/FileSystem.h"
#include "core/foundation/SystemRoot.h"
#include "core/platform/OSVersion.h"
#include "support/FakeAccountDatabase.h"
#include "support/FakeDirectoryServices.h"
#include "support/FakeKernelQueries.h"
#include "support/FakePlatformServices.h"
#include "support/FakeProcessLauncher.h"
#include "support/LogFile.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTimeZone>

namespace {

using Kind = HX::PlatformPropertyValue::Kind;

// Writes to the place that systemPath() maps the fixed path to. Existing content is replaced, so a
// test can install over what SetUp() wrote. A failed ASSERT leaves only this helper, not the
// calling test, though the test is still marked as failed.
void installFile(const QString& fixedPath, const QByteArray& content)
{
    const QString path = HX::systemPath(fixedPath);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file is closed and flushed when it goes out of scope, so the content is complete by the
    // time the caller scans.
    file.write(content);
}

// A fixture that cannot be opened marks the test as failed but still returns empty bytes, because
// ASSERT cannot be used in a function that returns a value.
QByteArray fixture(const char* name)
{
    // The system version files belong to the version reader's tests.
    const QString folder = QLatin1String(name).startsWith(QLatin1String("SystemVersion-"))
                               ? QStringLiteral("core/platform/testdata/")
                               : QStringLiteral("core/inventory/testdata/");
    QFile file(hxtest::testDataPath(folder + QLatin1String(name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

HX::PlatformPropertyValue text(const QString& value)
{
    return {Kind::Text, value, {}, {}};
}

const QString kCsrutil = QStringLiteral("/usr/bin/csrutil");
const QString kFdesetup = QStringLiteral("/usr/bin/fdesetup");
const QString kAssetCache = QStringLiteral("/usr/bin/AssetCacheManagerUtil");

// A Mac as the fakes describe it; each test changes what it is about.
class SystemInfoScan : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Drops a version remembered from an earlier test, so that the next scan reads the file
        // installed here.
        OSVersion::singleton_version = OSVersion();
        installFile(QStringLiteral("/System/Library/CoreServices/SystemVersion.plist"),
                    fixture("SystemVersion-14.5.plist"));

        kernel.memory = 17179869184ull;
        kernel.cpus = 10;
        kernel.frequency = 3200000000ull;
        kernel.brand = QByteArray("Apple M1 Pro");

        platform.setProperty(QStringLiteral("IOPlatformSerialNumber"), text(QStringLiteral("C02XL0GHJGH5")));
        platform.setProperty(QStringLiteral("model"), text(QStringLiteral("MacBookPro18,3")));
        platform.setProperty(QStringLiteral("manufacturer"), text(QStringLiteral("Apple Inc.")));
        // The ROM version sits in a registry node of its own, apart from the platform properties
        // above.
        platform.setRegistryProperty(QStringLiteral("IODeviceTree:/rom@0"), QStringLiteral("version"),
                                     text(QStringLiteral("10151.121.1")));
        platform.setComputerName(QStringLiteral("Jane's MacBook Pro"));
        platform.setConsoleUserName(QStringLiteral("jdoe"));
        // This user is added to the directory but not to the local accounts, and that is what
        // makes the scan report it as the last LDAP user.
        directory.addUser(QStringLiteral("jdoe"), 1104, 20);

        tools.setResult(kCsrutil, {QStringLiteral("status")},
                        hxtest::FakeProcessLauncher::exited("System Integrity Protection status: enabled.\n"));
        tools.setResult(kFdesetup, {QStringLiteral("status")}, hxtest::FakeProcessLauncher::exited("FileVault is On.\n"));
        // Answers are kept per program and argument list, so this one stands beside the plain
        // "status" answer. Naming HFS+ here is what leads the scan to go on and ask about the
        // authenticated restart.
        tools.setResult(kFdesetup, {QStringLiteral("status"), QStringLiteral("-extended")},
                        hxtest::FakeProcessLauncher::exited("FileVault is On.\nVolume is HFS+.\n"));
        tools.setResult(kFdesetup, {QStringLiteral("supportsauthrestart")}, hxtest::FakeProcessLauncher::exited("true\n"));
        tools.setResult(kAssetCache, {QStringLiteral("-j"), QStringLiteral("isActivated")},
                        hxtest::FakeProcessLauncher::exited(R"({"name":"isActivated","result":true})"));
    }

    // Through the scanner base, as the inventory manager runs it.
    QVariantMap scan()
    {
        SystemInfoScanner scanner;
        // The spy has to be connected before the scan starts, or the signal could be missed.
        QSignalSpy spy(&scanner, &InventoryScanner::dataScanned);
        EXPECT_TRUE(scanner.startScan());
        // wait() counts only signals that arrive while it runs, so the scan must deliver after
        // startScan() has returned. That fits a scanner that runs in a thread; the limit is ten
        // seconds.
        EXPECT_TRUE(spy.wait(10000));
        EXPECT_EQ(spy.count(), 1);
        // Read only after the signal, when the result has been stored. The map is returned by
        // value because the scanner ends with this function.
        return scanner.lastResult().m_data;
    }

    hxtest::FakeKernelQueries kernel;
    hxtest::FakePlatformServices platform;
    hxtest::FakeDirectoryServices directory;
    hxtest::FakeAccountDatabase accounts; // users added here are in the local files
    // Calls are recorded across all scans of a test until clearCalls() is used.
    hxtest::FakeProcessLauncher tools;
};

TEST_F(SystemInfoScan, EveryKeyFromItsSource)
{
    const QVariantMap result = scan();
    const auto [total, free] = HX::FileSystem::getDiskTotalAndFreeSize();
    EXPECT_GT(total, 0u);
    EXPECT_EQ(result.value("total_disk_space").toULongLong(), total);
    // Free space can change between the scan and this check, so it only has to be above zero,
    // while the total is compared exactly.
    EXPECT_GT(result.value("free_disk_space").toULongLong(), 0u);
    EXPECT_EQ(result.value("serial_number"), QVariant(QStringLiteral("C02XL0GHJGH5")));
    EXPECT_EQ(result.value("ram_size").toLongLong(), 17179869184ll);
    EXPECT_EQ(result.value("cpu_count").toLongLong(), 10);
    EXPECT_EQ(result.value("cpu_speed").toLongLong(), 3200000000ll);
    EXPECT_EQ(result.value("is_content_caching_enabled"), QVariant(true));
    EXPECT_EQ(result.value("cpu_type"), QVariant(QStringLiteral("Apple M1 Pro")));
    EXPECT_EQ(result.value("device_name"), QVariant(QStringLiteral("Jane's MacBook Pro")));
    EXPECT_EQ(result.value("is_system_integrity_protection_enabled"), QVariant(true));
    EXPECT_EQ(result.value("security").toMap(),
              (QVariantMap{{"fde_enabled", true}, {"fde_auth_restart_supported", true}}));
    EXPECT_EQ(result.value("device_product_name"), QVariant(QStringLiteral("MacBookPro18,3")));
    EXPECT_EQ(result.value("last_ldap_username"), QVariant(QStringLiteral("jdoe")));
    EXPECT_EQ(result.value("device_manufacturer"), QVariant(QStringLiteral("Apple Inc.")));
    EXPECT_EQ(result.value("rom_bios_version"), QVariant(QStringLiteral("10151.121.1")));
    // The time zone has no fake, so the expected value is taken from the machine running the test.
    EXPECT_EQ(result.value("time_zone"), QVariant(QString::fromUtf8(QTimeZone::systemTimeZoneId())));

    const QVariantMap os = result.value("operating_system").toMap();
    // The version is always compared in three parts, here with a zero at the end.
    EXPECT_EQ(os.value("version"), QVariant(QStringLiteral("14.5.0")));
    EXPECT_EQ(os.value("name"), QVariant(QStringLiteral("macOS 14 Sonoma")));
    EXPECT_EQ(os.value("type"), QVariant(QStringLiteral("OSX")));
    EXPECT_EQ(os.value("edition"), QVariant(QStringLiteral("Desktop")));
    EXPECT_FALSE(os.value("build").toString().isEmpty());

    const QStringList keys{"free_disk_space", "total_disk_space", "serial_number", "ram_size", "cpu_count",
                           "cpu_speed", "is_content_caching_enabled", "cpu_type", "device_name",
                           "is_system_integrity_protection_enabled", "security", "device_product_name",
                           "last_ldap_username", "device_manufacturer", "rom_bios_version", "operating_system",
                           "time_zone"};
    QStringList sortedKeys = keys;
    // QVariantMap returns its keys in sorted order, so the list is sorted to match. Comparing the
    // whole list catches missing keys as well as additional ones; a complete Mac has 17.
    sortedKeys.sort();
    EXPECT_EQ(result.keys(), sortedKeys);

    // Every tool ran by absolute path with its time-out.
    for (const auto& call : tools.calls()) {
        SCOPED_TRACE(call.program.toStdString());
        EXPECT_TRUE(call.program.startsWith(QLatin1Char('/')));
        // Times are in milliseconds: csrutil gets ten seconds, the other tools thirty.
        if (call.program == kCsrutil)
            EXPECT_EQ(call.timeoutMs, 10000);
        else
            EXPECT_EQ(call.timeoutMs, 30000);
    }
}

// Compatibility versions are turned into real ones by moving the part after 10.16 up behind 11:
// 10.16 gives 11.0.0 and 10.16.1 gives 11.1.0.
TEST_F(SystemInfoScan, CompatibilityVersionReadsAsEleven)
{
    const struct {
        const char* plist;
        const char* version;
        const char* name;
    } rows[] = {
        {"SystemVersion-10.16.plist", "11.0.0", "macOS 11 Big Sur"},
        {"SystemVersion-10.16.1-compat.plist", "11.1.0", "macOS 11 Big Sur"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.plist);
        // Needed for each row, since the scan of the row before has already filled the shared
        // version.
        OSVersion::singleton_version = OSVersion();
        installFile(QStringLiteral("/System/Library/CoreServices/SystemVersion.plist"), fixture(row.plist));
        const QVariantMap os = scan().value("operating_system").toMap();
        EXPECT_EQ(os.value("version"), QVariant(QString::fromLatin1(row.version)));
        EXPECT_EQ(os.value("name"), QVariant(QString::fromLatin1(row.name)));
    }
}

// Two things make a server: an app whose property list is that of the Server app, or the mere
// presence of the server version file. The steps build on each other, so their order matters.
TEST_F(SystemInfoScan, ServerEdition)
{
    const QString serverApp = QStringLiteral("/Applications/Server.app/Contents/Info.plist");
    const QString serverVersion = QStringLiteral("/System/Library/CoreServices/ServerVersion.plist");
    // An app at the right path is not enough; the content of its property list decides.
    installFile(serverApp, fixture("OtherApp-Info.plist"));
    EXPECT_EQ(SystemInfoScanner::gatherOperatingSystem().getEdition(), QStringLiteral("Desktop"));
    installFile(serverApp, "not a property list");
    EXPECT_EQ(SystemInfoScanner::gatherOperatingSystem().getEdition(), QStringLiteral("Desktop"));
    installFile(serverApp, fixture("ServerApp-Info.plist"));
    EXPECT_EQ(SystemInfoScanner::gatherOperatingSystem().getEdition(), QStringLiteral("Server"));
    // Without this removal the app installed above would still give "Server", and the last check
    // would say nothing about the version file.
    QFile::remove(HX::systemPath(serverApp));
    // Empty content is enough here, unlike for the app's property list.
    installFile(serverVersion, "");
    EXPECT_EQ(SystemInfoScanner::gatherOperatingSystem().getEdition(), QStringLiteral("Server"));
}

TEST_F(SystemInfoScan, ToolAnswers)
{
    using Result = hxtest::FakeProcessLauncher::Result;
    // Doubtful answers must read as false. A tool that timed out counts as false even though its
    // output says enabled, and the protection text has to match in letter case. It may follow
    // another line and have more text behind it, as the last row shows. There "true" in quotes is
    // a string, so caching stays off.
    const struct {
        const char* name;
        Result csrutil;
        Result assetCache;
        bool sip;
        bool caching;
    } rows[] = {
        {"disabled", hxtest::FakeProcessLauncher::exited("System Integrity Protection status: disabled.\n"), hxtest::FakeProcessLauncher::exited(R"({"name":"isActivated","result":false})"), false, false},
        {"did not finish", hxtest::FakeProcessLauncher::timedOut("System Integrity Protection status: enabled.\n"), hxtest::FakeProcessLauncher::timedOut(R"({"name":"isActivated","result":true})"), false, false},
        {"other answers", hxtest::FakeProcessLauncher::exited("system integrity protection status: enabled\n"), hxtest::FakeProcessLauncher::exited(R"({"name":"isRegistered","result":true})"), false, false},
        {"not JSON", hxtest::FakeProcessLauncher::exited(""), hxtest::FakeProcessLauncher::exited("true"), false, false},
        {"result not a boolean", hxtest::FakeProcessLauncher::exited("x\nSystem Integrity Protection status: enabled (Custom Configuration).\n"), hxtest::FakeProcessLauncher::exited(R"({"name":"isActivated","result":"true"})"), true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Replaces the answer SetUp() stored for the same program and arguments.
        tools.setResult(kCsrutil, {QStringLiteral("status")}, row.csrutil);
        tools.setResult(kAssetCache, {QStringLiteral("-j"), QStringLiteral("isActivated")}, row.assetCache);
        const QVariantMap result = scan();
        // A missing key would give an invalid QVariant, which does not equal false, so the key
        // must be present in each row.
        EXPECT_EQ(result.value("is_system_integrity_protection_enabled"), QVariant(row.sip));
        EXPECT_EQ(result.value("is_content_caching_enabled"), QVariant(row.caching));
    }
}

TEST_F(SystemInfoScan, KeysLeftOutWhenTheirSourceHasNothing)
{
    kernel.frequency.reset(); // Apple silicon publishes none
    platform.setConsoleUserName(QStringLiteral("local"));
    directory.addUser(QStringLiteral("local"), 501, 20);
    // Being in the local accounts as well as in the directory makes this a local user, so no LDAP
    // name is reported.
    accounts.addUser(QStringLiteral("local"), 501, 20);
    tools.setResult(kFdesetup, {QStringLiteral("status")}, hxtest::FakeProcessLauncher::timedOut());
    const QVariantMap result = scan();
    EXPECT_FALSE(result.contains("cpu_speed"));
    EXPECT_FALSE(result.contains("last_ldap_username"));
    EXPECT_FALSE(result.contains("security")) << "FileVault status could not be read";
    EXPECT_TRUE(result.contains("cpu_count"));
    EXPECT_TRUE(result.contains("operating_system"));
    // The 17 keys of a complete Mac less the three above.
    EXPECT_EQ(result.size(), 14);
}

TEST_F(SystemInfoScan, FileVaultSecurityRecord)
{
    // FileVault being off does not stop the restart query, so the first row expects false and
    // true. On APFS the query is skipped and the answer is false, although the tool would say
    // true. If the query fails, the whole record is left out and the last two fields are not
    // looked at.
    const struct {
        const char* name;
        QByteArray status;
        QByteArray extended;
        hxtest::FakeProcessLauncher::Result restart;
        bool present;
        bool enabled;
        bool authRestart;
    } rows[] = {
        {"off, restart supported", "FileVault is Off.\n", "Volume is HFS+.\n", hxtest::FakeProcessLauncher::exited("true\n"), true, false, true},
        {"APFS: no restart query", "FileVault is On.\n", "FileVault is On.\nVolume is APFS.\n", hxtest::FakeProcessLauncher::exited("true\n"), true, true, false},
        {"restart query fails", "FileVault is On.\n", "Volume is HFS+.\n", hxtest::FakeProcessLauncher::timedOut(), false, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        tools.setResult(kFdesetup, {QStringLiteral("status")}, hxtest::FakeProcessLauncher::exited(row.status));
        tools.setResult(kFdesetup, {QStringLiteral("status"), QStringLiteral("-extended")}, hxtest::FakeProcessLauncher::exited(row.extended));
        tools.setResult(kFdesetup, {QStringLiteral("supportsauthrestart")}, row.restart);
        // Recorded calls pile up over the rows. Without clearing them, the query made in the first
        // row would make the APFS row look as if it had asked too.
        tools.clearCalls();
        const QVariantMap result = scan();
        EXPECT_EQ(result.contains("security"), row.present);
        if (row.present) {
            EXPECT_EQ(result.value("security").toMap(),
                      (QVariantMap{{"fde_enabled", row.enabled}, {"fde_auth_restart_supported", row.authRestart}}));
        }
        bool askedRestart = false;
        for (const auto& call : tools.calls())
            askedRestart = askedRestart || call.arguments == QList<QString>{QStringLiteral("supportsauthrestart")};
        // The third row expects a query as well: it was made, it just timed out.
        EXPECT_EQ(askedRestart, !QByteArray(row.extended).contains("APFS"));
    }
}

TEST_F(SystemInfoScan, ModelStoredAsDataKeepsItsNul)
{
    // The explicit length 11 covers ten characters and the NUL; without it the array would end
    // before the NUL.
    platform.setProperty(QStringLiteral("model"), {Kind::Data, {}, QByteArray("Macmini9,1\0", 11), {}});
    const QString model = scan().value("device_product_name").toString();
    EXPECT_EQ(model.size(), 11);
    EXPECT_EQ(model, QString::fromUtf8("Macmini9,1\0", 11));
}

TEST_F(SystemInfoScan, DirectRunOutsideTheScanCycle)
{
    SystemInfoScanner scanner;
    QSignalSpy spy(&scanner, &InventoryScanner::dataScanned);
    // A direct call returns the record but neither emits the signal nor stores a last result. Both
    // belong to the cycle that startScan() runs.
    const HXIMacOSClient result = scanner.runScanner();
    EXPECT_EQ(result.m_data.value("cpu_count").toLongLong(), 10);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(scanner.lastResult().m_data.isEmpty());
    EXPECT_FALSE(scanner.runInThread() == false);
    EXPECT_FALSE(scanner.expressDelivery());
}

} // namespace
