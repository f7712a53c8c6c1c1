// The catalog object and its side of the work-list store: the action built from its arguments,
// the inventory-only client, the progress totals over the tickle window, the connected state
// and the reset. The store itself is WorkList's (WorkList_test.cpp).
#include "support/DataRoot.h"
#include "support/LogFile.h"
#include "support/TestRoot.h"

#include "QtClient/catalog/Catalog.h"
#include "QtClient/kiosk/KioskServer.h"
#include "QtClient/settings/PathTool.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/server/ServerConnection.h"
#include "QtClient/status/StatusServer.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/ProcessFlags.h"
#include "support/CatalogTestAccess.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using HX::ActionType;
using HX::Catalog;

class CatalogWorklist : public ::testing::Test {
protected:
    void SetUp() override
    {
        prefs()->managementMode = HXIClient::EManagement_mode::Managed;
        prefs()->tickleInterval = 120;
        setUnitTestCurrentTime(1700000000);
    }
    void TearDown() override
    {
        prefs()->managementMode = HXIClient::EManagement_mode::Managed;
        setUnitTestCurrentTime(0);
    }
    static HX::PrefManager* prefs() { return HX::HXSingleton<HX::PrefManager>::instance(); }

    void add(ActionType type, uint revision, std::int64_t time = 0, bool critical = false,
             QList<HX::ActionDependency> deps = {}, uint fileset = 12)
    {
        catalog.addActionToWorklist(time, QByteArray(), type, revision, 3, fileset, critical, QStringLiteral("N"),
                                    QStringLiteral("R"), deps, 7, 2, false, 0);
    }

    hxtest::DataRoot m_dataRoot;
    Catalog catalog{false};
};

TEST_F(CatalogWorklist, SameTypeAndRevisionReplacesInPlaceOtherwiseAppends)
{
    for (uint r = 30; r < 35; ++r)
        add(ActionType::downloadFiles, r);
    add(ActionType::activateFiles, 34, 100);
    hxtest::LogFile log;
    add(ActionType::activateFiles, 34, 200);
    ASSERT_EQ(CatalogTestAccess::worklist(catalog).size(), 6);
    EXPECT_EQ(CatalogTestAccess::worklist(catalog)[5]->time, 200);
    EXPECT_EQ(log.containing(QStringLiteral("replaced action at index 5, ActionContainer: type 2/activateFiles, time = 200")).size(), 1);
    add(ActionType::downloadFiles, 99);
    EXPECT_EQ(CatalogTestAccess::worklist(catalog).size(), 7);
    EXPECT_EQ(log.containing(QStringLiteral("adding action ActionContainer: type 1/downloadFiles")).size(), 1);
    // The new action carries every argument.
    const auto& a = *CatalogTestAccess::worklist(catalog)[5];
    EXPECT_EQ(a.associationID, 7u);
    EXPECT_EQ(a.distanceToTarget, 2u);
    EXPECT_EQ(a.name, QStringLiteral("N"));
}

TEST_F(CatalogWorklist, InventoryOnlyClientGetsStatusInsteadOfActionsUnlessCritical)
{
    prefs()->managementMode = HXIClient::EManagement_mode::InventoryOnly;
    auto revision = QSharedPointer<HX::FilesetContainer>::create(&catalog, 34, 3, 12, QString(), QString(), kFSIdle, 0L);
    CatalogTestAccess::inventory(catalog).insert(34, revision);
    add(ActionType::downloadFiles, 34);
    EXPECT_TRUE(CatalogTestAccess::worklist(catalog).isEmpty());
    EXPECT_EQ(int(revision->status), 23);
    // The status was saved with the catalog.
    EXPECT_EQ(QFile(HX::PathTool::catalogFilePath()).size(), 80 + 52 + 8);
    add(ActionType::downloadFiles, 34, 0, true);
    EXPECT_EQ(CatalogTestAccess::worklist(catalog).size(), 1);
}

TEST_F(CatalogWorklist, TotalsCountWhatIsDueWithinTheTickleWindow)
{
    prefs()->tickleInterval = 60; // the window is at least 120 s
    const std::int64_t now = 1700000000;
    add(ActionType::activateFiles, 1, now + 100);
    add(ActionType::activateFiles, 2, now + 130);
    add(ActionType::downloadFiles, 3, now - 5);
    CatalogTestAccess::activationsDone(catalog) = CatalogTestAccess::downloadsDone(catalog) = 9;
    catalog.setTotalsOfAction(ActionType::deleteFiles);
    EXPECT_EQ(CatalogTestAccess::activationsDone(catalog), 9u);
    catalog.setTotalDownloadsAndActivationsInManifest();
    EXPECT_EQ(CatalogTestAccess::totalActivations(catalog), 1u);
    EXPECT_EQ(CatalogTestAccess::totalDownloads(catalog), 1u);
    EXPECT_EQ(CatalogTestAccess::activationsDone(catalog), 0u);
    EXPECT_EQ(CatalogTestAccess::downloadsDone(catalog), 0u);
    prefs()->tickleInterval = 300;
    catalog.setTotalsOfAction(ActionType::activateFiles);
    EXPECT_EQ(CatalogTestAccess::totalActivations(catalog), 2u);
}

TEST_F(CatalogWorklist, ConnectedIsAnnouncedOnChangeOnly)
{
    QSignalSpy spy(&catalog, &Catalog::connected);
    catalog.setConnected(true);
    catalog.setConnected(true);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(HX::StatusServer::instance()->connectedToServer());
    catalog.resetConnection();
    EXPECT_EQ(spy.count(), 2);
    EXPECT_FALSE(HX::StatusServer::instance()->connectedToServer());
}

TEST_F(CatalogWorklist, ConnectedStateReachesThePortalOnChangeOnly)
{
    KioskServerController* portal = catalog.kioskServer()->controller();
    QSignalSpy pushed(portal, &KioskServerController::stateChanged);
    catalog.setConnected(true);
    catalog.setConnected(true);
    ASSERT_EQ(pushed.count(), 1);
    EXPECT_TRUE(portal->currentControllerState().connected());
    catalog.resetConnection();
    ASSERT_EQ(pushed.count(), 2);
    EXPECT_FALSE(portal->currentControllerState().has_connected() && portal->currentControllerState().connected());
}

// A retry wait shows the connection lost; the next exchange that goes through shows it back,
// as the server link says, rather than the next logon, minutes later. What another step decided
// meanwhile (a failed tickle, no logon yet) stands.
TEST_F(CatalogWorklist, ALossARetrySaidEndsWithTheNextExchangeThatGoesThrough)
{
    KioskServerController* portal = catalog.kioskServer()->controller();
    HX::ServerConnection* link = catalog.serverConnection();
    struct Case {
        const char* name;
        bool connectedBefore;
        int retries;
        bool decidedNotConnectedMeanwhile;
        bool connectedAfter;
    };
    for (const Case& c : {Case{"connected, a retry, then an exchange", true, 1, false, true},
                          Case{"two retries before the exchange", true, 2, false, true},
                          Case{"a failed tickle after the retry", true, 1, true, false},
                          Case{"never logged on", false, 1, false, false}}) {
        SCOPED_TRACE(c.name);
        catalog.setConnected(c.connectedBefore);
        for (int i = 0; i < c.retries; ++i)
            Q_EMIT link->connectionLost();
        EXPECT_FALSE(catalog.isConnected());
        EXPECT_FALSE(portal->currentControllerState().connected());
        if (c.decidedNotConnectedMeanwhile)
            catalog.setConnected(false);
        Q_EMIT link->connectionBack();
        EXPECT_EQ(catalog.isConnected(), c.connectedAfter);
        EXPECT_EQ(portal->currentControllerState().connected(), c.connectedAfter);
        EXPECT_EQ(HX::StatusServer::instance()->connectedToServer(), c.connectedAfter);
        catalog.setConnected(false);
    }
}

TEST_F(CatalogWorklist, GuiProgressReachesThePortalOnlyWhenItsWholePercentChanges)
{
    KioskServerController* portal = catalog.kioskServer()->controller();
    struct Step {
        const char* name;
        double shown;
        double fraction;
        bool passed;
    };
    const Step steps[] = {
        {"12.3 % against 12 %", 0.12, 0.123, false},
        {"12.5 % rounds up to 13 %", 0.12, 0.125, true},
        {"99.5 % rounds up to 100 %", 0.99, 0.995, true},
        {"back to 0", 0.5, 0.0, true},
        {"0.4 % is still 0 %", 0.0, 0.004, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        portal->setCurrentProgress(s.shown);
        catalog.setGuiProgress(s.fraction);
        EXPECT_DOUBLE_EQ(portal->currentProgress(), s.passed ? s.fraction : s.shown);
    }
}

TEST_F(CatalogWorklist, GuiTextBecomesThePortalsStatusText)
{
    catalog.setGuiText(QStringLiteral("Installing Tools.pkg"));
    EXPECT_EQ(catalog.kioskServer()->controller()->currentControllerState().status_text(), "Installing Tools.pkg");
}

TEST_F(CatalogWorklist, ResetEmptiesTheStateSavesAndAnnouncesOnlyWhenSomethingWasThere)
{
    QSignalSpy spy(&catalog, &Catalog::wasReset);
    catalog.resetCatalog();
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(QFile(HX::PathTool::catalogFilePath()).size(), 88);

    CatalogTestAccess::modelNumber(catalog) = 5;
    CatalogTestAccess::userID(catalog) = ucgid_t(77);
    CatalogTestAccess::filesetReinstallCounters(catalog)[3] = 1;
    CatalogTestAccess::imagingPaths(catalog)[198] = QStringLiteral("/x");
    add(ActionType::downloadFiles, 1);
    CatalogTestAccess::SUFilesets(catalog).insert(4);
    CatalogTestAccess::droppedInConflictRevisions(catalog)[9].associationID = 2;
    CatalogTestAccess::revisionRanks(catalog)[9] = 3;
    catalog.resetCatalog();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(CatalogTestAccess::modelNumber(catalog), 0);
    EXPECT_TRUE(CatalogTestAccess::worklist(catalog).isEmpty());
    EXPECT_TRUE(CatalogTestAccess::SUFilesets(catalog).empty());
    EXPECT_TRUE(CatalogTestAccess::droppedInConflictRevisions(catalog).isEmpty());
    EXPECT_TRUE(CatalogTestAccess::revisionRanks(catalog).isEmpty());
    // Members outside the list keep their values.
    EXPECT_EQ(static_cast<quint64>(CatalogTestAccess::userID(catalog)), 77u);
    EXPECT_EQ(CatalogTestAccess::filesetReinstallCounters(catalog).value(3), 1u);
    EXPECT_EQ(CatalogTestAccess::imagingPaths(catalog).size(), 1);
}

TEST_F(CatalogWorklist, AnInstallerResultIsKeptForTheNextStatusAndReplacesTheEarlierOne)
{
    gpb_client::FilesetScriptStatus postflight;
    postflight.set_file_id(5);
    postflight.set_exit_code(0);
    catalog.setScriptStatus(34, postflight);
    catalog.sendInstallerScriptStatus(34, 1, QStringLiteral("/tmp/first.pkg"));
    catalog.sendInstallerScriptStatus(34, 0, QStringLiteral("/tmp/second.pkg"));
    const auto kept = catalog.scriptStatus(34);
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[0].file_id(), 5u);
    EXPECT_EQ(kept[1].file_id(), 0u);
    EXPECT_EQ(kept[1].script_path(), "/tmp/second.pkg");
    EXPECT_EQ(kept[1].exit_code(), 0);
    EXPECT_EQ(kept[1].activation_state(), 8u);
    EXPECT_EQ(kept[1].script_type(), gpb_client::FilesetScriptStatus::Installer);
    EXPECT_GT(kept[1].execution_date(), 0);
}

TEST_F(CatalogWorklist, RevisionStatusChangesReachTheCatalogSignal)
{
    auto revision = QSharedPointer<HX::FilesetContainer>::create(&catalog, 34, 3, 12, QString(), QString(), kFSIdle, 0L);
    QSignalSpy spy(&catalog, &Catalog::filesetStatusChanged);
    revision->setStatus(kFSIdle);
    EXPECT_EQ(spy.count(), 0);
    revision->setStatus(kFSIdle, 0.5f);
    revision->setStatus(kFSActive);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(0).toUInt(), 34u);
    EXPECT_EQ(spy.at(1).at(2).toUInt(), 1700000000u);
    EXPECT_EQ(revision->statusTime, 1700000000);
}

TEST_F(CatalogWorklist, LoggedOutStateIsSetOnceAndClearedAlways)
{
    hxtest::LogFile log;
    // Nothing waits for a restart: nothing to mark.
    catalog.checkForLoggedInUsers();
    EXPECT_FALSE(CatalogTestAccess::hasLoggedOut(catalog));
    // A rebooting fileset and nobody at the graphical login (the test root has no login records).
    CatalogTestAccess::rebootingFilesets(catalog).insert(34);
    ASSERT_FALSE(catalog.isGuiUserLoggedIn());
    catalog.checkForLoggedInUsers();
    catalog.checkForLoggedInUsers();
    EXPECT_TRUE(CatalogTestAccess::hasLoggedOut(catalog));
    EXPECT_EQ(CatalogTestAccess::loggedOutTime(catalog), 1700000000);
    EXPECT_EQ(log.containing(QStringLiteral("[checkForLoggedInUsers] Setting hasLoggedOut to true")).size(), 1);
    CatalogTestAccess::rebootRequestCount(catalog) = 3;
    catalog.clearLoggedOutState();
    catalog.clearLoggedOutState();
    EXPECT_FALSE(CatalogTestAccess::hasLoggedOut(catalog));
    EXPECT_EQ(CatalogTestAccess::rebootRequestCount(catalog), 0);
    EXPECT_EQ(log.containing(QStringLiteral("[clearLoggedOutState] Reboot filesets will wait")).size(), 2);
    // An upgrade restart counts like a rebooting fileset.
    CatalogTestAccess::rebootingFilesets(catalog).clear();
    CatalogTestAccess::upgradeReboot(catalog).required = true;
    catalog.checkForLoggedInUsers();
    EXPECT_TRUE(CatalogTestAccess::hasLoggedOut(catalog));
}

TEST_F(CatalogWorklist, TestEntryPointsInsertOnlyWhenAbsent)
{
    auto a = QSharedPointer<HX::FilesetContainer>::create(&catalog, 1, 1, 1, QString(), QString(), kFSIdle, 0L);
    EXPECT_TRUE(catalog.QAaddFilesetToInventory(1, a));
    EXPECT_FALSE(catalog.QAaddFilesetToInventory(1, new HX::FilesetContainer(&catalog, 1, 2, 1, {}, {}, kFSIdle, 0)));
    EXPECT_EQ(CatalogTestAccess::inventory(catalog).value(1)->version, 1u);
    EXPECT_TRUE(catalog.QAdeleteFilesetFromInventory(1));
    EXPECT_FALSE(catalog.QAdeleteFilesetFromInventory(1));
    EXPECT_TRUE(catalog.QAaddFilesetIdToSUFilesets(9));
    EXPECT_FALSE(catalog.QAaddFilesetIdToSUFilesets(9));
}

} // namespace
