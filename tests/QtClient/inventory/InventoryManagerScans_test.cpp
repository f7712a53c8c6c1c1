// Which inventory scans run when: modes asked for during a scan wait and run after it, the wait
// before sending follows the tickle interval, new inventory settings start a full scan, and a
// standard scan that a configuration or upstream change took over still signals its end. The
// client is not connected, so nothing is sent; every scanner announces a stored record.

#include "QtClient/catalog/Catalog.h"
#include "QtClient/fileset/FilesetContainer.h"
#include "QtClient/inventory/ClientConfigurationScanner.h"
#include "QtClient/inventory/GeoLocationScanner.h"
#include "QtClient/inventory/InventoryManager.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/inventory/SoftwareUpdateScanner.h"

#include "core/foundation/FilesetPropertyTools.h"
#include "core/foundation/HXSingleton.h"
#include "core/http/InventoryClient.h"
#include "core/inventory/SystemInfoScanner.h"

#include "support/DataRoot.h"
#include "support/LogFile.h"

#include <QMutexLocker>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

class InventoryManagerScans : public ::testing::Test {
protected:
    void SetUp() override
    {
        HX::Catalog::instance()->setConnected(false);
        InventoryManager::setTimerDivisorForTests(1000);
        HXIMacOSClient system;
        system.insert(QStringLiteral("cpu_count"), 4);
        InventoryScanner::setMock(typeid(SystemInfoScanner), system);
        HXIMacOSClient configuration;
        configuration.insert(QStringLiteral("server_address"), QStringLiteral("mdm.example.com"));
        InventoryScanner::setMock(typeid(ClientConfigurationScanner), configuration);
        HXIMacOSClient geo;
        geo.insert(QStringLiteral("is_tracking_enabled"), false);
        InventoryScanner::setMock(typeid(GeoLocationScanner), geo);
        m_tickle = prefs()->tickleInterval;
    }
    void TearDown() override
    {
        setTickle(m_tickle);
        // Back to the unconfigured service: no other test may reach out to these names.
        HX::HXSingleton<InventoryClient>::instance()->configure(QStringLiteral("127.0.0.1"), 20445, QString(), false);
    }

    static HX::PrefManager* prefs() { return HX::HXSingleton<HX::PrefManager>::instance(); }
    static void setTickle(qint32 seconds)
    {
        QMutexLocker lock(&HX::PrefManager::configLock());
        prefs()->tickleInterval = seconds;
    }
    static bool waitFor(const std::function<bool()>& condition)
    {
        for (int i = 0; i < 2000 && !condition(); ++i)
            QTest::qWait(5);
        return condition();
    }

    hxtest::DataRoot m_dataRoot;
    qint32 m_tickle = 120;
};

TEST_F(InventoryManagerScans, ModesAskedForDuringAScanRunAfterIt)
{
    InventoryManager manager;
    QSignalSpy express(&manager, &InventoryManager::expressScannersCompleted);
    QSignalSpy finished(&manager, &InventoryManager::finishedRunningScanners);
    int pendingAtExpressEnd = -1;
    QObject::connect(&manager, &InventoryManager::expressScannersCompleted, &manager,
                     [&] { pendingAtExpressEnd = manager.pendingScanMode().toInt(); });
    hxtest::LogFile log(10);
    manager.runVerifyNow();
    ASSERT_EQ(manager.runningScanMode(), InventoryManager::ScanMode(InventoryManager::ExpressScan));
    manager.runScanners(InventoryManager::StandardScan);
    manager.runScanners(InventoryManager::StandardScan);
    manager.runScanners(InventoryManager::ExpressScan);
    EXPECT_EQ(log.containing(QStringLiteral("already running")),
              (QStringList{
                  "INFO Inventory scan (express) already running, the standard scan will start when it finishes.",
                  "INFO Inventory scan (express) already running, the full scan will start when it finishes."}))
        << "a mode already pending writes nothing";

    // The express scan ends with its refused send; the full one starts on the next pass.
    ASSERT_TRUE(waitFor([&] { return express.count() == 1; }));
    EXPECT_EQ(pendingAtExpressEnd, 3);
    ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }));
    EXPECT_EQ(log.containing(QStringLiteral("Starting the full inventory scan.")).size(), 1);
    EXPECT_EQ(manager.pendingScanMode().toInt(), 0);
    EXPECT_EQ(manager.runningScanMode().toInt(), 0);
}

TEST_F(InventoryManagerScans, TheWaitBeforeSendingFollowsTheTickleInterval)
{
    const struct {
        qint32 tickle;
        int lowest;
        int highest;
    } cases[] = {{1, 2250, 3749}, {2, 2250, 3749}, {120, 90000, 149999}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tickle);
        setTickle(c.tickle);
        InventoryManager manager;
        QSignalSpy finished(&manager, &InventoryManager::finishedRunningScanners);
        manager.resetAndRunStandardScanners();
        ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }));
        EXPECT_GE(manager.sendDelayMs(), c.lowest);
        EXPECT_LE(manager.sendDelayMs(), c.highest);
    }
}

TEST_F(InventoryManagerScans, ATakenOverStandardScanStillSignalsItsEnd)
{
    const struct {
        const char* name;
        std::function<void(InventoryManager&)> change;
    } cases[] = {
        {"upstream change", [](InventoryManager& m) { m.runScannersWhenCurrentUpstreamChanged(); }},
        {"configuration change", [](InventoryManager& m) { m.runScannersWhenPreferencesChanged(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InventoryManager manager;
        QSignalSpy finished(&manager, &InventoryManager::finishedRunningScanners);
        manager.resetAndRunStandardScanners();
        ASSERT_EQ(manager.runningScanMode().toInt(), 1) << "pooled scanners still awaited";
        c.change(manager);
        ASSERT_TRUE(waitFor([&] { return finished.count() == 1 && manager.runningScanMode().toInt() == 0; }));
        QTest::qWait(50);
        EXPECT_EQ(finished.count(), 1);
    }
}

TEST_F(InventoryManagerScans, NewInventorySettingsConfigureTheClientAndStartAFullScan)
{
    {
        QMutexLocker lock(&HX::PrefManager::configLock());
        prefs()->server = QStringLiteral("mdm.example.com");
    }
    const struct {
        const char* host;
        const char* configured;
    } cases[] = {{"127.0.0.1", "mdm.example.com"}, {"localhost", "mdm.example.com"}, {"inv.example.com", "inv.example.com"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        InventoryManager manager;
        gpb_server::DjangoServerData data;
        data.set_host(c.host);
        data.set_server_ssl_port(20445);
        manager.inventorySettingsChanged(data);
        EXPECT_EQ(HX::HXSingleton<InventoryClient>::instance()->configuration().host(), std::string(c.configured));
        EXPECT_EQ(manager.runningScanMode().toInt(), 3);
        QSignalSpy finished(&manager, &InventoryManager::finishedRunningScanners);
        ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }));
    }
}

TEST_F(InventoryManagerScans, ScriptVariablesOfTheInstalledFilesetsAreRequested)
{
    PListDocument properties;
    auto phase = [&properties](ActivationState state, const char* argument, const char* value) {
        gpb_client::FileToExecuteArray array;
        gpb_client::FileToExecute* file = array.add_filestoexecute();
        file->set_id(7);
        file->add_arguments(argument);
        gpb_client::EnvironmentVariable* variable = file->add_env_variables();
        variable->set_name("V");
        variable->set_value(value);
        FilesetPropertyTools::setExecuteFilesForActivationState(state, properties, array);
    };
    phase(kActivationStateRequirements, "--a=%room%", "%Client.serial_number%");
    phase(kActivationStateActivation, "%not a name%", "%CustomFields.dept%");
    phase(kActivationStatePostUninstallation, "%building%", "");
    EXPECT_EQ(InventoryManager::extractVariablesFromFilesetProperties(properties),
              (QSet<QString>{"room", "Client.serial_number", "CustomFields.dept", "building"}));

    InventoryManager manager;
    manager.updateInventoryValuesCache({{"serial_number", "C02XYZ"}}, false, false);
    HX::Catalog* catalog = HX::Catalog::instance();
    auto revision = QSharedPointer<HX::FilesetContainer>::create(catalog, 31, 1, 3, QStringLiteral("F"),
                                                                 QStringLiteral("R"), kFSActive, 0L);
    revision->filesetProperties = properties;
    ASSERT_TRUE(catalog->QAaddFilesetToInventory(31, revision));
    Q_EMIT catalog->catalogChanged();
    // What the values cache answers is not asked of the server.
    EXPECT_EQ(manager.requestedVariables(), (QSet<QString>{"room", "CustomFields.dept", "building"}));
    catalog->QAdeleteFilesetFromInventory(31);
    Q_EMIT catalog->catalogChanged();
    EXPECT_TRUE(manager.requestedVariables().isEmpty()) << "names of filesets no longer there drop out";
}

} // namespace
