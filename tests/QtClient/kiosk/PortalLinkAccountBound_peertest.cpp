// One local account holds only so many connections of the portal link: its next one is closed
// as it comes, its open ones stay served, and every other account still gets in; nor does it
// hold more than two large frames at once. Raw
// connections from chosen local ports, whose owner the fake tells; the real listener thread.
#include "QtClient/kiosk/KioskServer.h"
#include "QtClient/kiosk/KioskServerThread.h"
#include "QtClient/kiosk/KioskSocketUtil.h"
#include "QtClient/settings/PrefManager.h"

#include "core/foundation/HXSingleton.h"

#include "support/FakeAccountDatabase.h"
#include "support/FakeSocketPeers.h"
#include "support/LogFile.h"
#include "support/Ports.h"
#include "support/PumpUntil.h"
#include "support/RawPortal.h"

#include <QTcpSocket>
#include <QtEndian>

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

// Large frames of one signed-in account: two are read at once, the third waits unread (its
// bytes in the kernel) and is taken as soon as one of the others has been: nothing is lost.
TEST_F(PortalLinkAccountBound, AThirdLargeFrameOfAnAccountWaitsForRoomAndIsTakenOnceAnotherIsDone)
{
    hxtest::FakeAccountDatabase accounts;
    accounts.addUser("ann", 1001, 20);
    accounts.addLogin("ann", "console");
    hxtest::FakeSocketPeers peers(std::nullopt);
    hxtest::LogFile log;
    // A verification request padded to the largest frame but a hundred bytes, its last byte held.
    auto frame = [](int requestId) {
        const QByteArray body = R"({"msgType":"verifyReq","verifyReq":{"requestId":)" + QByteArray::number(requestId) + "}}";
        const int length = int(HX::KioskSocketUtil::kMaxFrameLength) - 100;
        QByteArray bytes(4, '\0');
        qToBigEndian(quint32(length), reinterpret_cast<uchar*>(bytes.data()));
        return bytes + QByteArray(length - body.size(), ' ') + body;
    };
    std::vector<std::unique_ptr<RawPortal>> portals;
    std::vector<QByteArray> frames, received(3);
    for (int i = 0; i < 3; ++i) {
        portals.push_back(connectAs(peers, 1001u));
        ASSERT_TRUE(pumpUntil([&] { return portals.back()->greeted(); }));
        frames.push_back(frame(i + 1));
        portals.back()->socket.write(frames.back().left(frames.back().size() - 1));
    }
    auto answered = [&](int i) {
        received[i] += portals[i]->socket.readAll();
        return received[i].contains("verifyResp");
    };
    ASSERT_TRUE(pumpUntil([&] { return !log.containing(QStringLiteral("it is read once there is room")).isEmpty(); }))
        << log.messages().join('\n').toStdString();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(answered(i)) << i;
    // The waiting frame's last byte is sent: still no room for it.
    portals[2]->socket.write(frames[2].right(1));
    EXPECT_FALSE(pumpUntil([&] { return answered(2); }, 1000)) << "taken past the account's bound";
    portals[0]->socket.write(frames[0].right(1));
    EXPECT_TRUE(pumpUntil([&] { return answered(0); }, 30000));
    EXPECT_TRUE(pumpUntil([&] { return answered(2); }, 30000)) << "taken once there was room";
    portals[1]->socket.write(frames[1].right(1));
    EXPECT_TRUE(pumpUntil([&] { return answered(1); }, 30000));
    for (auto& portal : portals)
        EXPECT_FALSE(portal->closedByDaemon());
}

// A large frame has its room for a time that its length bounds: one that stops short of its
// last byte gives its room back when that time is up, and its connection is closed, said once;
// the account's other connection, whose frame came whole, is answered and stays.
TEST_F(PortalLinkAccountBound, ALargeFrameThatStallsGivesItsRoomBackAndItsConnectionIsClosed)
{
    hxtest::FakeAccountDatabase accounts;
    accounts.addUser("ann", 1001, 20);
    accounts.addLogin("ann", "pts/1");
    hxtest::FakeSocketPeers peers(std::nullopt);
    hxtest::LogFile log;
    constexpr int kLength = 1024 * 1024;
    const QByteArray body = R"({"msgType":"verifyReq","verifyReq":{"requestId":9}})";
    QByteArray frame(4, '\0');
    qToBigEndian(quint32(kLength), reinterpret_cast<uchar*>(frame.data()));
    frame += QByteArray(kLength - body.size(), ' ') + body;
    auto stalling = connectAs(peers, 1001u);
    auto whole = connectAs(peers, 1001u);
    ASSERT_TRUE(pumpUntil([&] { return stalling->greeted() && whole->greeted(); }));
    stalling->socket.readAll();
    stalling->socket.write(frame.left(frame.size() - 1));
    whole->socket.write(frame);
    QByteArray answers;
    EXPECT_TRUE(pumpUntil([&] {
        answers += whole->socket.readAll();
        return answers.contains("verifyResp");
    }, 30000));
    const QString line = QStringLiteral("closing its connection and taking back the frame's room");
    const int deadline = KioskSocket::largeFrameDeadlineMs(kLength + 4);
    EXPECT_TRUE(log.containing(line).isEmpty()) << "not before its time";
    EXPECT_TRUE(pumpUntil([&] { return stalling->closedByDaemon(); }, deadline + 20000));
    const QStringList said = log.containing(line);
    ASSERT_EQ(said.size(), 1) << log.messages().join('\n').toStdString();
    EXPECT_TRUE(said[0].startsWith("WARN ")) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains(QStringLiteral("of the %1 bytes of its frame").arg(kLength + 4))) << said[0].toStdString();
    EXPECT_FALSE(whole->closedByDaemon());
}

} // namespace
