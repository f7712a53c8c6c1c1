// The portal synchronisation through the real portal link: the catalog's own portal server on a
// loopback port and an independent portal (tests/peers/fake-kiosk-portal.py) that reads and
// writes the link from its byte layout. The portal sees the offer with its installability
// answers; what it sends back is acted on with the catalog's own copy of each fileset, and what
// the offer does not allow is refused, whatever the portal claims.
#include "tests/QtClient/catalog/CatalogPassFixture.h"

#include "QtClient/inventory/AnalyticsManager.h"
#include "QtClient/kiosk/KioskServer.h"
#include "QtClient/kiosk/KioskServerController.h"
#include "QtClient/kiosk/KioskServerThread.h"

#include "support/Ports.h"
#include "support/FakePortal.h"
#include "support/LogFile.h"
#include "support/CatalogTestAccess.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

using hxtest::freePort;

using gpb_kiosk::KioskFileset;
using HX::ActionType;
using hxtest::FakePortal;
using hxtest::pumpUntil;

QJsonObject msg(const char* type, const QJsonObject& body) { return QJsonObject{{"msgType", type}, {type, body}}; }

class PortalSyncLink : public hxtest::CatalogPassFixture {
protected:
    void SetUp() override
    {
        CatalogPassFixture::SetUp();
        // Made here, so that it lives in the main thread and not in the listener's, which
        // counts the portal's requests in it.
        HX::HXSingleton<HX::AnalyticsManager>::instance();
        KioskServer::setListenerEnabledForTests(true);
        port = freePort();
        prefs()->kioskPort = port;
        CatalogTestAccess::connected(catalog) = true;
        CatalogTestAccess::userID(catalog) = 42;
        CatalogTestAccess::lastTickleTime(catalog) = kNow;
        catalog.kioskServer()->startServer();
        ASSERT_TRUE(pumpUntil([this] { return catalog.kioskServer()->listenerThread()->listeningPort() == port; }));

        // 10 is offered and not installed, 11 its offered dependency; 20 is installed and may go,
        // 30 is installed but its package cannot be uninstalled.
        offer(10, 1, KioskFileset::NOT_INSTALLED, {11});
        offer(11, 2, KioskFileset::NOT_INSTALLED);
        hold(20, 7, 3);
        offer(20, 3, KioskFileset::INSTALLED);
        hold(30, 7, 4);
        KioskFileset& locked = offer(30, 4, KioskFileset::INSTALLED);
        locked.set_package(true);
        locked.set_package_uninstallable(false);
    }

    KioskServerController& controller() { return *catalog.kioskServer()->controller(); }

    KioskFileset& offer(uint revision, uint fileset, KioskFileset::Status status, QList<uint> deps = {})
    {
        KioskFileset& f = CatalogTestAccess::kioskFilesets(catalog)[revision];
        f.set_fileset_revision_id(revision);
        f.set_fileset_id(fileset);
        f.set_version(3);
        f.set_status(status);
        f.mutable_kiosk_info()->set_title("App " + std::to_string(revision));
        f.set_trigger_association_id(700 + revision);
        for (const uint d : deps) {
            auto* dep = f.add_dependencies();
            dep->set_fileset_revision_id(d);
            dep->set_version(5);
            dep->set_fileset_id(d + 100);
        }
        return f;
    }

    std::unique_ptr<FakePortal> portal()
    {
        auto p = std::make_unique<FakePortal>(port);
        EXPECT_TRUE(p->connected()) << p->errorOutput().toStdString();
        EXPECT_EQ(p->waitForReceived().value("msgType").toString(), "controllerState") << "the first state";
        return p;
    }
    // The fileset entries of the next state the portal receives, by revision.
    static QMap<int, QJsonObject> nextOffer(FakePortal& p)
    {
        QMap<int, QJsonObject> out;
        const QJsonObject sent = p.waitForMessage("controllerState");
        for (const QJsonValue& v :
             sent.value("message").toObject().value("controllerState").toObject().value("fileset").toArray())
            out.insert(v.toObject().value("filesetRevisionId").toInt(), v.toObject());
        return out;
    }
    // A request as a portal would forge it: another version, fileset, title and dependency.
    static QJsonObject forgedEntry(int revision)
    {
        return QJsonObject{{"filesetRevisionId", revision},
                           {"version", 99},
                           {"filesetId", 9999},
                           {"updateAvailable", true},
                           {"kioskInfo", QJsonObject{{"title", "forged"}}},
                           {"dependencies", QJsonArray{QJsonObject{{"filesetRevisionId", 666}, {"version", 1}}}}};
    }
    // Sends the request and waits until the controller queued it.
    void send(FakePortal& p, const char* type, const QJsonArray& filesets)
    {
        const qsizetype before = controller().getOutstandingRequests().size();
        p.send(msg(type, {{"filesets", filesets}}));
        ASSERT_TRUE(pumpUntil([&] { return controller().getOutstandingRequests().size() > before; })) << type;
    }

    quint16 port = 0;
};

TEST_F(PortalSyncLink, ThePortalReceivesTheOfferWithItsInstallabilityAnswers)
{
    auto p = portal();
    catalog.syncWithKioskController(true);
    EXPECT_EQ(nextOffer(*p).keys(), (QList<int>{10, 11, 20, 30}));
    // A publishing call computes the answers after the state is built: the next one carries them.
    catalog.syncWithKioskController(true);
    const QMap<int, QJsonObject> shown = nextOffer(*p);
    ASSERT_EQ(shown.keys(), (QList<int>{10, 11, 20, 30}));
    EXPECT_EQ(shown[10].value("installability").toString(), "Installable");
    EXPECT_EQ(shown[10].value("uninstallability").toString(), "NotInstalled");
    EXPECT_EQ(shown[10].value("kioskInfo").toObject().value("title").toString(), "App 10");
    EXPECT_EQ(shown[20].value("installability").toString(), "Installed");
    EXPECT_EQ(shown[20].value("uninstallability").toString(), "Uninstallable");
    EXPECT_EQ(shown[20].value("reinstallability").toString(), "Reinstallable");
    EXPECT_EQ(shown[30].value("uninstallability").toString(), "NotUninstallable")
        << QJsonDocument(shown[30]).toJson().toStdString();
}

TEST_F(PortalSyncLink, ForgedInstallAndUninstallRequestsAreQueuedWithTheCatalogsOwnDetails)
{
    auto p = portal();
    send(*p, "installReq", QJsonArray{forgedEntry(10)});
    send(*p, "uninstallReq", QJsonArray{forgedEntry(20)});
    catalog.syncWithKioskController(true);

    for (const ActionType type :
         {ActionType::checkRequirements, ActionType::downloadFiles, ActionType::activateFiles}) {
        SCOPED_TRACE(int(type));
        const auto found = catalog.getAllActions(10, type);
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found.first()->version, 3u);
        EXPECT_EQ(found.first()->filesetID, 1u);
        EXPECT_EQ(found.first()->name, "App 10");
        EXPECT_EQ(found.first()->associationID, 710u);
        EXPECT_EQ(found.first()->dependencies, (QList<HX::ActionDependency>{{11, 5, 111}}));
    }
    const auto deletes = catalog.getAllActions(20, ActionType::deleteFiles);
    ASSERT_EQ(deletes.size(), 1);
    EXPECT_EQ(deletes.first()->version, 3u);
    EXPECT_EQ(deletes.first()->filesetID, 3u);
    EXPECT_EQ(deletes.first()->name, "App 20");
    EXPECT_TRUE(deletes.first()->dependencies.isEmpty());
    EXPECT_TRUE(catalog.getAllActions(666).isEmpty());

    const QMap<int, QJsonObject> shown = nextOffer(*p);
    EXPECT_EQ(shown[10].value("status").toString(), "WAITING_FOR_INSTALLATION");
    EXPECT_EQ(shown[20].value("status").toString(), "UNINSTALLING");
    EXPECT_TRUE(controller().getOutstandingRequests().isEmpty());
}

TEST_F(PortalSyncLink, ForgedRequestsForWhatIsNotOfferedOrNotAllowedAreRefused)
{
    auto p = portal();
    hxtest::LogFile log;
    // 20 is installed with no update: the portal's updateAvailable does not make it installable.
    send(*p, "installReq", QJsonArray{forgedEntry(20), forgedEntry(555)});
    send(*p, "uninstallReq", QJsonArray{forgedEntry(30)});
    send(*p, "reinstallReq", QJsonArray{forgedEntry(10)});
    catalog.syncWithKioskController(true);
    EXPECT_TRUE(CatalogTestAccess::worklist(catalog).isEmpty());
    EXPECT_TRUE(CatalogTestAccess::reactivationRequests(catalog).isEmpty());
    EXPECT_EQ(log.containing("Refusing to install revision 20").size(), 1);
    EXPECT_EQ(log.containing("Refusing to uninstall revision 30").size(), 1);
    EXPECT_EQ(log.containing("found a command for fileset id: 555 that is not in the kiosk state").size(), 1);

    const QMap<int, QJsonObject> shown = nextOffer(*p);
    EXPECT_EQ(shown[30].value("status").toString(), "INSTALLED");
    EXPECT_FALSE(shown.contains(555));
}

} // namespace
