#pragma once
// A server connection whose bus controller reaches the Node actor playing the server through a
// real nats-server, with the device identity the TLS fallback presents to the fake management
// server: the set-up shared by the bus-first request tests.

#include "QtClient/server/ClientSecurity.h"
#include "QtClient/server/Connector.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/server/ServerConnection.h"

#include "core/foundation/HXSingleton.h"
#include "core/messaging/MessagingNames.h"
#include "core/messaging/nats/DeviceMessageSecurityHandler.h"
#include "core/messaging/nats/MessagingController.h"
#include "core/transport/SocketMan.h"

#include "support/BusActor.h"
#include "support/BusPeers.h"
#include "support/Peer.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>

#include <memory>

namespace hxtest {

class BusRequestFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("PYTHONPATH", QByteArrayLiteral(HX_GPB_PYTHONPATH));
        ASSERT_TRUE(peers.ok()) << peers.error().toStdString();
        bus = peers.startServer(QStringLiteral("server"));
        ASSERT_TRUE(bus) << peers.error().toStdString();
        actor = std::make_unique<hxtest::BusActor>(peers.actorFiles(bus->port()));
        ASSERT_TRUE(actor->started()) << actor->error().toStdString();
        actor->call({{"cmd", "publish-key"}});
        msg::nats::MessagingController::Timings timings;
        timings.connectTimeout = std::chrono::milliseconds(2000);
        controller.setTimings(timings);
        controller.addEncryptedSubject(msg::kTopicServerClientRequest);
        auto handler = std::make_unique<msg::nats::DeviceMessageSecurityHandler>(&controller, identity);
        msg::nats::DeviceMessageSecurityHandler* raw = handler.get();
        controller.setClientMessageSecurityHandler(std::move(handler));
        controller.configureClientConnection(peers.configuration({bus->port()}));
        ASSERT_TRUE(controller.isUp());
        ASSERT_TRUE(hxtest::processUntil([&] { return raw->hasKey(); }));

        // The request path only checks that the identity has a certificate on disk; the TLS
        // fallback trusts the test CA for the server.
        ClientSecurity* client = HX::HXSingleton<ClientSecurity>::instance();
        QDir().mkpath(QFileInfo(client->certificatePath()).absolutePath());
        QFile::remove(client->certificatePath());
        ASSERT_TRUE(QFile::copy(peers.device().certificatePath, client->certificatePath()));
        client->securityContext()->configuration().setCaCertificates({peers.ca().certificate()});
        HX::SocketMan::QAsetUsesSocketsInTests(true);
        HX::client::Connector::setProbeConnectorForTests([](const QString&, quint16, bool) { return true; });
    }
    void TearDown() override
    {
        connection.reset();
        QFile::remove(HX::HXSingleton<ClientSecurity>::instance()->certificatePath());
    }

    void configureServer(int requestPort)
    {
        HX::PrefManager* prefs = HX::HXSingleton<HX::PrefManager>::instance();
        {
            QMutexLocker lock(&HX::PrefManager::configLock());
            prefs->server = QStringLiteral("127.0.0.1");
            prefs->primaryPort = static_cast<quint16>(requestPort - 2);
        }
        ASSERT_TRUE(prefs->writeConfig());
        prefs->readConfig(true, false);
        connection = std::make_unique<HX::ServerConnection>(nullptr);
        connection->initServer(false, 0, &controller);
    }
    // A server whose endpoint nobody listens on: only the bus can carry a request.
    void configureServerReachableOnlyOverTheBus()
    {
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        const int port = closed.serverPort();
        closed.close();
        configureServer(port);
    }

    hxtest::BusPeers peers;
    std::unique_ptr<hxtest::Peer> bus;
    std::unique_ptr<hxtest::BusActor> actor;
    hxtest::BusTestSecurity identity;
    msg::nats::MessagingController controller;
    std::unique_ptr<HX::ServerConnection> connection;
};

} // namespace hxtest
