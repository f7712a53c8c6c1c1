// The daemon's top objects work with the collaborators they are built with, not with what
// instance() gives the process: each test builds a configuration, a status record or a catalog
// of its own next to the process's, and looks at which of the two the object reached.
#include "support/Ports.h"

#include "QtClient/catalog/Catalog.h"
#include "QtClient/daemon/MainController.h"
#include "QtClient/fileset/AllUsers.h"
#include "QtClient/kiosk/KioskServer.h"
#include "QtClient/kiosk/KioskServerThread.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/status/StatusServer.h"

#include "core/foundation/HXSingleton.h"

#include <QMutexLocker>
#include <QTest>

#include <gtest/gtest.h>

namespace {

HX::PrefManager& processPrefs() { return *HX::HXSingleton<HX::PrefManager>::instance(); }

void setPortalPort(HX::PrefManager& prefs, quint16 port)
{
    QMutexLocker lock(&HX::PrefManager::configLock());
    prefs.kioskPort = port;
}

TEST(TopObjectCollaborators, TheControllerTicksTheCatalogAndStatusRecordItWasBuiltWith)
{
    // What the (absent) configuration gives, so the pass's re-read finds no change: a change
    // would start a certificate check against no server.
    processPrefs().readConfig(true, false);
    HX::StatusServer status;
    HX::Catalog catalog(HX::Catalog::Collaborators{.prefs = processPrefs(), .status = status}, false);
    HX::Catalog* processCatalog = HX::Catalog::instance();
    ASSERT_NE(processCatalog, &catalog);
    int ownChecks = 0;
    int processChecks = 0;
    catalog.setModelCheckForTests([&](bool) { ++ownChecks; });
    processCatalog->setModelCheckForTests([&](bool) { ++processChecks; });
    HX::StatusServer::instance()->setStatusText(QString());
    {
        HX::MainController controller(
            HX::MainController::Collaborators{.prefs = processPrefs(),
                                              .catalog = catalog,
                                              .status = status,
                                              .allUsers = *HX::HXSingleton<HX::AllUsers>::instance(),
                                              .security = nullptr});
        controller.handleProcessing();
    }
    processCatalog->setModelCheckForTests(nullptr);
    EXPECT_EQ(ownChecks, 1);
    EXPECT_EQ(processChecks, 0);
    EXPECT_EQ(status.getCurrentStatusText(), "Connecting to HX Server...");
    EXPECT_EQ(HX::StatusServer::instance()->getCurrentStatusText(), QString());
}

TEST(TopObjectCollaborators, TheCatalogReportsItsConnectionToTheStatusRecordItWasBuiltWith)
{
    HX::StatusServer status;
    HX::StatusServer* processStatus = HX::StatusServer::instance();
    processStatus->setConnectedToServer(false);
    HX::Catalog catalog(HX::Catalog::Collaborators{.prefs = processPrefs(), .status = status}, false);
    catalog.setConnected(true);
    EXPECT_TRUE(status.connectedToServer());
    EXPECT_FALSE(processStatus->connectedToServer());
}

// The catalog hands its configuration to the portal server it makes, and that to the listener:
// the portal link listens on the port of the catalog's configuration, and a verification run
// of that configuration starts none.
TEST(TopObjectCollaborators, TheCatalogsPortalListensByTheConfigurationTheCatalogWasBuiltWith)
{
    KioskServer::setListenerEnabledForTests(true);
    const quint16 ownPort = hxtest::freePort();
    setPortalPort(processPrefs(), hxtest::freePort());
    HX::PrefManager prefs;
    setPortalPort(prefs, ownPort);
    {
        HX::Catalog catalog(HX::Catalog::Collaborators{.prefs = prefs, .status = *HX::StatusServer::instance()}, true);
        KioskServerThread* thread = catalog.kioskServer()->listenerThread();
        ASSERT_NE(thread, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return thread->listeningPort() == ownPort; }, 5000))
            << thread->listeningPort();
    }
    prefs.verifyOnlyRun = true;
    HX::Catalog verifying(HX::Catalog::Collaborators{.prefs = prefs, .status = *HX::StatusServer::instance()}, true);
    EXPECT_EQ(verifying.kioskServer()->listenerThread(), nullptr);
}

// A portal server on its own follows a change of its configuration's port, not the process's.
TEST(TopObjectCollaborators, APortalServerFollowsThePortOfItsOwnConfiguration)
{
    KioskServer::setListenerEnabledForTests(true);
    HX::PrefManager prefs;
    const quint16 first = hxtest::freePort();
    const quint16 second = hxtest::freePort();
    setPortalPort(prefs, first);
    setPortalPort(processPrefs(), hxtest::freePort());
    KioskServer server(prefs, [] { return false; });
    server.startServer();
    KioskServerThread* thread = server.listenerThread();
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return thread->listeningPort() == first; }, 5000)) << thread->listeningPort();
    setPortalPort(prefs, second);
    Q_EMIT prefs.preferencesChanged(&prefs);
    EXPECT_TRUE(QTest::qWaitFor([&] { return thread->listeningPort() == second; }, 5000)) << thread->listeningPort();
}

} // namespace
