// The scanners of the daemon's own state: what each reads from the configuration, the catalog,
// the answers the daemon's other parts install, and the upgrade helper, and which of the
// daemon's signals start them.

#include "QtClient/catalog/Catalog.h"
#include "QtClient/inventory/ClientConfigurationScanner.h"
#include "QtClient/inventory/FilesetScanner.h"
#include "QtClient/inventory/HalvexClientVersionScanner.h"
#include "QtClient/inventory/HalvexScanner.h"
#include "QtClient/inventory/InventorySources.h"
#include "QtClient/inventory/LoginScanner.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/inventory/SoftwareUpdateScanner.h"
#include "QtClient/inventory/UpgraderVersionScanner.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/HalvexVersion.h"
#include "core/foundation/InstallPaths.h"

#include "support/FakeProcessLauncher.h"
#include "support/LogFile.h"
#include "support/CatalogTestAccess.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

namespace {

HX::PrefManager* prefs()
{
    return HX::HXSingleton<HX::PrefManager>::instance();
}

HX::InventorySources* sources()
{
    return HX::InventorySources::instance();
}

// Runs one pooled scan to its announcement.
bool scanAndWait(InventoryScanner& scanner, QSignalSpy& spy)
{
    const qsizetype before = spy.count();
    if (!scanner.startScan())
        return false;
    return spy.count() > before || spy.wait(10000);
}

HXIMacOSClient pooledScan(InventoryScanner& scanner)
{
    QSignalSpy spy(&scanner, &InventoryScanner::dataScanned);
    EXPECT_TRUE(scanAndWait(scanner, spy));
    return scanner.lastResult();
}

HXIUserLogin login(const QString& name, bool current)
{
    HXIUserLogin entry;
    entry.setUsername(name);
    entry.setCurrently_logged_in(current);
    return entry;
}

// --- Client configuration --------------------------------------------------------------------------

TEST(ClientConfigurationScan, RelaySlotsKeepTheirSlotNumbers)
{
    const struct {
        const char* name;
        QStringList hosts; // five slots, "" for unset
        QList<QVariantMap> sources;
    } rows[] = {
        {"all unset: an empty list, not a missing key", {"", "", "", "", ""}, {}},
        {"slots 2 and 5",
         {"", "relay-b.example.com", "", "", "relay-e.example.com"},
         {{{"address", "relay-b.example.com"}, {"port", 20022}, {"order_number", 2}},
          {{"address", "relay-e.example.com"}, {"port", 20025}, {"order_number", 5}}}},
        {"the unset text with a port is still unset", {"no.dravik.set", "", "relay-c", "", ""},
         {{{"address", "relay-c"}, {"port", 20023}, {"order_number", 3}}}},
    };
    ClientConfigurationScanner scanner;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (int slot = 0; slot < 5; ++slot) {
            prefs()->dravikRelays[std::size_t(slot)].host = row.hosts.at(slot);
            prefs()->dravikRelays[std::size_t(slot)].port = quint16(20021 + slot);
        }
        const HXIMacOSClient record = pooledScan(scanner);
        ASSERT_TRUE(record.m_data.contains(QStringLiteral("dravik_source")));
        const QVariantList list = record.m_data.value(QStringLiteral("dravik_source")).toList();
        ASSERT_EQ(list.size(), row.sources.size());
        for (qsizetype i = 0; i < list.size(); ++i)
            for (auto it = row.sources[i].cbegin(); it != row.sources[i].cend(); ++it)
                EXPECT_EQ(list[i].toMap().value(it.key()).toString(), it.value().toString()) << it.key().toStdString();
    }
}

TEST(ClientConfigurationScan, RemoteAccessPolicyServerAndUpstream)
{
    const struct {
        bool managed;
        bool prompt;
        int wire;
    } rows[] = {{false, false, 0}, {false, true, 0}, {true, true, 1}, {true, false, 2}};
    sources()->upstream = [] { return HX::UpstreamState{QStringLiteral("relay-b.example.com"), 20017, QStringLiteral("nats://relay-b:4222")}; };
    prefs()->server = QStringLiteral("hx.example.com");
    prefs()->dravikRouting = true;
    ClientConfigurationScanner scanner;
    EXPECT_TRUE(scanner.expressDelivery());
    EXPECT_TRUE(scanner.runInThread());
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "vncManaged " << row.managed << " vncPromptClient " << row.prompt);
        prefs()->vncManaged = row.managed;
        prefs()->vncPromptClient = row.prompt;
        const HXIMacOSClient record = pooledScan(scanner);
        EXPECT_EQ(record.m_data.value(QStringLiteral("remote_access_policy")), QVariant(row.wire));
        EXPECT_EQ(record.getServer_address(), QStringLiteral("hx.example.com"));
        EXPECT_TRUE(record.getRoute_messages_is_used());
        EXPECT_EQ(record.getCurrent_upstream_host(), QStringLiteral("relay-b.example.com"));
        EXPECT_EQ(record.m_data.value(QStringLiteral("current_upstream_port")), QVariant(qint64(20017)));
        EXPECT_EQ(record.getCurrent_messaging_upstream(), QStringLiteral("nats://relay-b:4222"));
    }
    prefs()->server = QString();
    EXPECT_EQ(pooledScan(scanner).getServer_address(), QStringLiteral("no.server.set"));
}

// --- Versions ------------------------------------------------------------------------------------

TEST(VersionScans, TheDaemonsOwnVersion)
{
    HalvexClientVersionScanner scanner;
    QSignalSpy spy(&scanner, &InventoryScanner::dataScanned);
    ASSERT_TRUE(scanner.startScan());
    ASSERT_EQ(spy.count(), 1) << "a main-thread scan has announced itself when startScan returns";
    const HalvexVersion version;
    EXPECT_EQ(scanner.lastResult().getHalvex_client_version(),
              QStringLiteral("%1.%2.%3")
                  .arg(version.part(HalvexVersion::Major))
                  .arg(version.part(HalvexVersion::Minor))
                  .arg(version.part(HalvexVersion::Patch)));
    EXPECT_EQ(scanner.lastResult().getHalvex_client_revision(), version.revision());
}

TEST(VersionScans, TheUpgradeHelpersVersionWhenItAnswers)
{
    const QString helper = getClientUpgraderPath();
    hxtest::FakeProcessLauncher tools;
    UpgraderVersionScanner scanner;
    {
        hxtest::LogFile log;
        ASSERT_TRUE(scanner.startScan());
        EXPECT_TRUE(scanner.lastResult().m_data.isEmpty());
        EXPECT_EQ(log.containing(QStringLiteral("DEBUG UpgraderVersionScanner: No upgrader version found")).size(), 1);
        EXPECT_TRUE(tools.calls().isEmpty()) << "a helper that is not installed is not run";
    }
    ASSERT_TRUE(QDir().mkpath(QFileInfo(helper).path()));
    QFile file(helper);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    const struct {
        const char* name;
        hxtest::FakeProcessLauncher::Result result;
        const char* version; // nullptr: no key
    } rows[] = {
        {"answers, trimmed", hxtest::FakeProcessLauncher::exited("  2.4.1\n"), "2.4.1"},
        {"exit code not looked at", hxtest::FakeProcessLauncher::exited("2.4.2\n", 3), "2.4.2"},
        {"does not finish", hxtest::FakeProcessLauncher::timedOut("2.4"), nullptr},
        {"does not start", hxtest::FakeProcessLauncher::failedToStart(), nullptr},
        {"says nothing", hxtest::FakeProcessLauncher::exited(" \n"), nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        tools.clearCalls();
        tools.setResult(helper, {QStringLiteral("--version")}, row.result);
        ASSERT_TRUE(scanner.startScan());
        ASSERT_EQ(tools.calls().size(), 1);
        EXPECT_EQ(tools.calls()[0].timeoutMs, 5000);
        if (row.version)
            EXPECT_EQ(scanner.lastResult().getHalvex_upgrader_version(), QString::fromLatin1(row.version));
        else
            EXPECT_FALSE(scanner.lastResult().m_data.contains(QStringLiteral("halvex_upgrader_version")));
    }
}

// --- Filesets and identity -----------------------------------------------------------------------

TEST(CatalogScans, FilesetsAreReportedEvenWhenNoneAndRescannedOnCatalogChanges)
{
    FilesetScanner scanner;
    QSignalSpy spy(&scanner, &InventoryScanner::dataScanned);
    ASSERT_TRUE(scanner.startScan());
    EXPECT_TRUE(scanner.lastResult().m_data.contains(QStringLiteral("filesets")));
    EXPECT_TRUE(scanner.lastResult().getFilesets().empty());

    HXIFileset fileset;
    fileset.setFileset_id(12);
    fileset.setRevision_id(34);
    fileset.setName(QStringLiteral("Office"));
    sources()->filesetsForInventory = [fileset] { return JsonObjectList<HXIFileset>{fileset}; };
    Q_EMIT HX::Catalog::instance()->catalogChanged();
    ASSERT_EQ(spy.count(), 2);
    EXPECT_TRUE(spy.last().at(1).toBool());
    ASSERT_EQ(scanner.lastResult().getFilesets().size(), 1u);
    EXPECT_EQ(scanner.lastResult().getFilesets()[0].m_data, fileset.m_data);
}

TEST(CatalogScans, IdentityAndStanding)
{
    HX::Catalog* catalog = HX::Catalog::instance();
    CatalogTestAccess::userID(*catalog) = 0;
    CatalogTestAccess::modelNumber(*catalog) = 17;
    prefs()->clientName = QStringLiteral("Jane's Mac");
    HXIPolicy policy;
    policy.setIs_active(true);
    sources()->policyInfo = [policy] { return JsonObjectList<HXIPolicy>{policy}; };
    sources()->lastAllowed = [] { return false; };
    sources()->isMDMEnrolled = [] { return true; };

    HalvexScanner scanner;
    ASSERT_TRUE(scanner.startScan());
    HXIMacOSClient record = scanner.lastResult();
    EXPECT_FALSE(record.m_data.contains(QStringLiteral("halvex_id"))) << "user id 0";
    EXPECT_EQ(record.getHalvex_client_name(), QStringLiteral("Jane's Mac"));
    EXPECT_EQ(record.getHalvex_model_number(), 17);
    EXPECT_TRUE(record.getHalvex_client_locked());
    ASSERT_EQ(record.getPolicies().size(), 1u);
    EXPECT_TRUE(record.getSu_via_mdm());
    EXPECT_TRUE(record.getIs_mdm_enrolled_from_device_perspective());

    CatalogTestAccess::userID(*catalog) = ucgid_t(4294967297ULL);
    sources()->lastAllowed = [] { return true; };
    sources()->policyInfo = [] { return JsonObjectList<HXIPolicy>(); };
    ASSERT_TRUE(scanner.startScan());
    record = scanner.lastResult();
    EXPECT_EQ(record.m_data.value(QStringLiteral("halvex_id")), QVariant(qint64(4294967297LL)));
    EXPECT_FALSE(record.getHalvex_client_locked());
    EXPECT_TRUE(record.m_data.contains(QStringLiteral("policies"))) << "set even when empty";
}

TEST(CatalogScans, IdentityIsRescannedOnEachOfItsSignals)
{
    HalvexScanner scanner;
    QSignalSpy spy(&scanner, &InventoryScanner::dataScanned);
    HX::Catalog* catalog = HX::Catalog::instance();
    Q_EMIT catalog->connected(true);
    Q_EMIT catalog->newModelNumber(4);
    Q_EMIT sources()->lockStatusChanged(true);
    Q_EMIT sources()->policyChanged();
    EXPECT_EQ(spy.count(), 4);
}

// --- Portal logins -------------------------------------------------------------------------------

TEST(LoginScan, TheLastLoggedInUserIsTheFirstPersonInListOrder)
{
    const struct {
        const char* name;
        JsonObjectList<HXIUserLogin> logins;
        const char* last; // nullptr: a null value
    } rows[] = {
        {"no logins", {}, nullptr},
        {"SYSTEM only", {login("SYSTEM", true)}, nullptr},
        {"first real user after SYSTEM", {login("SYSTEM", true), login("jdoe", true), login("asmith", false)}, "jdoe"},
        {"lower-case system is a user", {login("system", false), login("jdoe", false)}, "system"},
    };
    int saved = 0;
    sources()->saveUserLogins = [&saved] { ++saved; };
    LoginScanner scanner;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        sources()->userLoginListSortedByLoginTime = [&row] { return row.logins; };
        const int savedBefore = saved;
        ASSERT_TRUE(scanner.startScan());
        const HXIMacOSClient record = scanner.lastResult();
        ASSERT_TRUE(record.m_data.contains(QStringLiteral("last_logged_in_username")));
        if (row.last)
            EXPECT_EQ(record.getLast_logged_in_username(), QString::fromLatin1(row.last));
        else
            EXPECT_TRUE(record.m_data.value(QStringLiteral("last_logged_in_username")).isNull());
        ASSERT_EQ(record.getUser_logins().size(), row.logins.size());
        for (std::size_t i = 0; i < row.logins.size(); ++i)
            EXPECT_EQ(record.getUser_logins()[i].getUsername(), row.logins[i].getUsername());
        EXPECT_EQ(saved, savedBefore + 1) << "each scan has the portal link store its list";
    }
}

TEST(LoginScan, RescansOnLoginChangesAndOnEveryPermissionChange)
{
    LoginScanner scanner;
    QSignalSpy spy(&scanner, &InventoryScanner::dataScanned);
    Q_EMIT sources()->loggedInUserDataChanged();
    scanner.slotAllowedUserDataCollectionChanged(false);
    scanner.slotAllowedUserDataCollectionChanged(true);
    EXPECT_EQ(spy.count(), 3);
}

// --- Software updates ----------------------------------------------------------------------------

TEST(SoftwareUpdateScan, AlwaysEmptyNeverNew)
{
    SoftwareUpdateScanner scanner;
    QSignalSpy spy(&scanner, &InventoryScanner::dataScanned);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(scanAndWait(scanner, spy));
        EXPECT_FALSE(spy.last().at(1).toBool());
    }
    EXPECT_TRUE(scanner.lastResult().m_data.isEmpty());
}

} // namespace
