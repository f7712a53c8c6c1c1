// One local account holds only so many connections of the portal link: its next one is closed
// as it comes, its open ones stay served, and every other account still gets in. Raw
// connections from chosen local ports, whose owner the fake tells; the real listener thread.
#include "QtClient/kiosk/KioskServer.h"
#include "QtClient/kiosk/KioskServerThread.h"
#include "QtClient/settings/PrefManager.h"

#include "core/foundation/HXSingleton.h"

#include "support/FakeAccountDatabase.h"
#include "support/FakeSocketPeers.h"
#include "support/LogFile.h"
#include "support/Ports.h"
#include "support/PumpUntil.h"
#include "support/RawPortal.h"

#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

using hxtest::freePort;
using hxtest::pumpUntil;
using hxtest::RawPortal;

class PortalLinkAccountBound : public ::testing::Test {
protected:
    void SetUp() override
    {
        KioskServer::setListenerEnabledForTests(true);
        m_port = freePort();
        HX::HXSingleton<HX::PrefManager>::instance()->kioskPort = m_port;
        m_server = std::make_unique<KioskServer>([] { return true; });
        m_server->startServer();
        ASSERT_TRUE(pumpUntil([this] { return m_server->listenerThread()->listeningPort() == m_port; }));
    }
    void TearDown() override { m_server.reset(); }

    std::unique_ptr<RawPortal> connectAs(hxtest::FakeSocketPeers& peers, unsigned uid)
    {
        const quint16 from = freePort();
        peers.setOwner(from, uid);
        auto portal = std::make_unique<RawPortal>();
        EXPECT_TRUE(portal->open(m_port, from)) << uid;
        return portal;
    }

    std::unique_ptr<KioskServer> m_server;
    quint16 m_port = 0;
};

TEST_F(PortalLinkAccountBound, AnAccountsConnectionBeyondItsBoundIsClosedAndOthersStillGetIn)
{
    hxtest::FakeAccountDatabase accounts;
    accounts.addUser("ann", 1001, 20);
    accounts.addLogin("ann", "console");
    const struct {
        const char* name;
        unsigned uid;
    } rows[] = {
        {"an account that may not act", 50001u},
        {"a signed-in account, whose portal may act", 1001u},
    };
    hxtest::FakeSocketPeers peers(std::nullopt);
    constexpr int kBound = KioskServerThread::kMaxConnectionsPerAccount;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        hxtest::LogFile log;
        std::vector<std::unique_ptr<RawPortal>> own;
        for (int i = 0; i < kBound; ++i) {
            own.push_back(connectAs(peers, row.uid));
            ASSERT_TRUE(pumpUntil([&] { return own.back()->greeted(); })) << "connection " << i + 1 << " taken";
        }
        auto beyond = connectAs(peers, row.uid);
        EXPECT_TRUE(pumpUntil([&] { return beyond->closedByDaemon(); })) << "connection " << kBound + 1;
        EXPECT_FALSE(
            log.containing(QStringLiteral("that account has %1 portal connections open").arg(kBound)).isEmpty())
            << log.messages().join('\n').toStdString();
        for (auto& portal : own)
            EXPECT_FALSE(portal->closedByDaemon()) << "the account's open connections stay";

        auto other = connectAs(peers, row.uid + 7);
        EXPECT_TRUE(pumpUntil([&] { return other->greeted(); })) << "another account gets in";

        // Once one of its connections ends, the account may open another.
        own.front()->socket.disconnectFromHost();
        own.erase(own.begin());
        std::unique_ptr<RawPortal> again;
        EXPECT_TRUE(pumpUntil([&] {
            again = connectAs(peers, row.uid);
            return pumpUntil([&] { return again->greeted() || again->closedByDaemon(); }) && !again->closedByDaemon();
        })) << "a place freed is taken again";
    }
}

} // namespace
