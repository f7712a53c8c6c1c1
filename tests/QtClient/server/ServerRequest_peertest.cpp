// The request path against the fake management server and relays (further instances of it,
// tests/peers/fake_management_server.py) over real TLS on loopback: the request header and
// payload exactly as the peer decodes them, replies read back, the walk through three relays
// when they refuse, probe results from real listeners moving the upstream, and the replies
// that break off, stall or say busy. Retry sleeps are recorded, not slept.
#include "QtClient/catalog/Catalog.h"
#include "QtClient/server/ClientSecurity.h"
#include "QtClient/server/FilesetPropertiesDownload.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/server/ServerConnection.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/MachineIdentity.h"
#include "core/foundation/ProcessFlags.h"
#include "core/transport/DravikReply.h"
#include "core/transport/Security.h"
#include "core/transport/SocketMan.h"

#include "halvex/hx_gpb/HXServerMessages.pb.h"

#include "tests/QtClient/server/ServerTestIdentity.h"
#include "support/CatalogTestAccess.h"
#include "support/Ports.h"
#include "support/CertFactory.h"
#include "support/LogFile.h"
#include "support/Peer.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>

#include <iostream>
#include <memory>
#include <thread>

namespace {

using HX::ServerConnection;

// Packs four characters into a 32-bit code with the first one in the highest byte: "HXtk" becomes
// 0x4858746b. The reference to an array of five takes a four-character literal with its terminator
// and nothing longer or shorter, so a mistyped code of another length does not compile.
constexpr quint32 code(const char (&text)[5])
{
    // The cast to quint8 comes before widening; where char is signed, a character above 0x7f would
    // otherwise be sign-extended and spill ones over the higher bytes.
    return (quint32(quint8(text[0])) << 24) | (quint32(quint8(text[1])) << 16) | (quint32(quint8(text[2])) << 8)
        | quint32(quint8(text[3]));
}

// Fixture shared by all the tests here. The order of calls matters: peers are started first,
// because configure() needs their ports, and m_connection is null until configure() has built it,
// so user ids, signal spies and requests come after that. A second configure() would replace the
// connection and leave spies on the old one without a sender.
class ServerRequestPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before startPeer() is called, since a child process takes over the environment as it
        // stands when it is started.
        qputenv("PYTHONPATH", QByteArrayLiteral(HX_GPB_PYTHONPATH));
        // A fatal assertion inside the helper returns from the helper alone. The wrapper turns it
        // into a return from SetUp() as well, so no test goes on with certificates that were never
        // made.
        ASSERT_NO_FATAL_FAILURE(
            hxtest::makeServerTestIdentity(m_factory, m_ca, m_serverCert, m_clientCert, QStringLiteral("device-under-test")));

        // These switches are static and outlast a test. Two tests below turn retries off; setting
        // both here gives the next test the same starting point whatever ran before it.
        HX::SocketMan::QAsetUsesSocketsInTests(true);
        ServerConnection::QAsetRetriesInTests(true);
        // The hook receives the delay and returns at once, so a schedule that would take minutes
        // runs through in moments and can still be compared number by number. A test that installs
        // its own hook has to fill m_sleeps itself.
        ServerConnection::QAsetRetrySleep([this](std::chrono::milliseconds delay) { m_sleeps.push_back(delay.count()); });
        // Unless a test wants real probes, probing touches no listener and finds every relay up.
        HX::client::Connector::setProbeConnectorForTests([](const QString&, quint16, bool) { return true; });

        m_prefs = HX::HXSingleton<HX::PrefManager>::instance();
        m_prefs->readConfig(true, false);
    }
    void TearDown() override
    {
        // The connection goes first, while the probe hook and the client certificate it was used
        // with are still in place.
        m_connection.reset();
        HX::client::Connector::setProbeConnectorForTests({});
        QFile::remove(HX::HXSingleton<ClientSecurity>::instance()->certificatePath());
        // WaitForAStalledReplyEndsOnShutdown sets this process-wide flag. Left standing, it would
        // cut short the waits of the tests that run after it in the same process.
        clearShutdownRequestedForTest();
    }

    // Gives the peer a state directory named after it and puts the behaviour file there before the
    // peer starts, so its first connection already meets the wanted behaviour. Names have to
    // differ within a test, or two peers would share one behaviour and one record. The caller owns
    // the peer and keeps it for as long as it should answer.
    std::unique_ptr<hxtest::Peer> startPeer(const QString& name, const QJsonObject& behaviour = {})
    {
        const QString state = hxtest::tempPath(QStringLiteral("peer-") + name);
        QDir().mkpath(state);
        writeBehaviour(state, behaviour);
        auto peer = std::make_unique<hxtest::Peer>(
            QStringLiteral("fake-management-server"),
            QStringList{m_serverCert.certificatePath, m_serverCert.keyPath, QStringLiteral("--client-ca"),
                        m_ca.certificatePath, QStringLiteral("--name"), name},
            state);
        // EXPECT, because ASSERT needs a function returning void. The peer is handed back even if
        // it did not start, which is why the tests assert started() themselves before they use the
        // port.
        EXPECT_TRUE(peer->started()) << peer->error().toStdString();
        return peer;
    }

    // Replaces the whole behaviour and merges nothing: an empty object takes away an earlier
    // "refuse" along with any replies. Tests also call this on a running peer to change its next
    // answer. The file is closed when the function returns, so a request sent after the call finds
    // the complete text.
    static void writeBehaviour(const QString& state, const QJsonObject& behaviour)
    {
        QFile file(state + QStringLiteral("/behaviour.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(behaviour).toJson());
    }

    // Every line the peer recorded, or those of one event.
    static QList<QJsonObject> recorded(const hxtest::Peer& peer, const QString& event = QStringLiteral("request"))
    {
        QList<QJsonObject> result;
        // A record that does not exist yet gives an empty list, the same as a peer that saw
        // nothing, so tests can check isEmpty() on an upstream that was never contacted.
        QFile file(peer.stateDir() + QStringLiteral("/requests.jsonl"));
        if (!file.open(QIODevice::ReadOnly))
            return result;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QJsonObject entry = QJsonDocument::fromJson(line).object();
            // The text after the last newline is empty and parses to an empty object, as does a
            // line that is not complete JSON; both are dropped here. What remains is filtered by
            // event, "request" unless the caller asks for another such as "refused", and keeps the
            // order in which the peer wrote it.
            if (!entry.isEmpty() && entry.value(QStringLiteral("event")).toString() == event)
                result.append(entry);
        }
        return result;
    }

    // The server at its request port (primary port + 2), the relays at theirs (port + 1).
    void configure(int serverPort, const QList<int>& relayPorts)
    {
        {
            // Held over the whole group of assignments, so another thread that takes the lock sees
            // the server, its port and the relays change together. The inner block ends the lock
            // before the file is written and read.
            QMutexLocker lock(&HX::PrefManager::configLock());
            m_prefs->server = QStringLiteral("127.0.0.1");
            // Settings hold base ports while the peers listen on the derived ones, so the offsets
            // are taken off here: a server peer on 40002 is stored as 40000, a relay peer on 40011
            // as 40010.
            m_prefs->primaryPort = static_cast<quint16>(serverPort - 2);
            // All five slots are written, the unused ones with an empty host and port 0. The
            // settings object is shared by the whole process, and a relay left over from an
            // earlier test would otherwise join the walk.
            for (int i = 0; i < 5; ++i) {
                m_prefs->dravikRelays[i].host = i < relayPorts.size() ? QStringLiteral("127.0.0.1") : QString();
                m_prefs->dravikRelays[i].port = i < relayPorts.size() ? static_cast<quint16>(relayPorts[i] - 1) : 0;
            }
            m_prefs->connectorProbeAttempts = 1;
            // The re-read sets the log threshold from the file: keep every line.
            m_prefs->debugLevel = 101;
        }
        // The file holds what memory holds, so the retry wait's re-read announces no change.
        ASSERT_TRUE(m_prefs->writeConfig());
        // If reading the file back adjusts a value, the second write stores the adjusted one, and
        // file and memory agree from then on.
        m_prefs->readConfig(true, false);
        ASSERT_TRUE(m_prefs->writeConfig());
        // Built last, when the settings already name this test's ports.
        m_connection = std::make_unique<ServerConnection>(nullptr);
    }

    static quint16 closedPort() { return hxtest::freePort(); }

    // Makes one entry for the peer's "replies" table: a protobuf message type and its content as
    // JSON, which the peer encodes. Without a format the key is left out altogether, and the
    // peer's own default for that request code applies.
    static QJsonObject reply(const char* type, const QJsonObject& json, const char* format = nullptr)
    {
        QJsonObject result{{QStringLiteral("type"), QLatin1String(type)}, {QStringLiteral("json"), json}};
        if (format)
            result.insert(QStringLiteral("format"), QLatin1String(format));
        return result;
    }

    std::unique_ptr<hxtest::CertFactory> m_factory;
    hxtest::IssuedCertificate m_ca;
    hxtest::IssuedCertificate m_serverCert;
    hxtest::IssuedCertificate m_clientCert;
    // Borrowed from the singleton; the fixture never deletes it, and changes made through it reach
    // the whole process.
    HX::PrefManager* m_prefs = nullptr;
    std::unique_ptr<ServerConnection> m_connection;
    // The retry waits in milliseconds, in the order they were asked for. GoogleTest builds a new
    // fixture object for each test, so the list starts empty.
    std::vector<qint64> m_sleeps;
};

TEST_F(ServerRequestPeer, ProtobufRequestArrivesByteExactAndItsFramedReplyIsRead)
{
    // The ids are strings because protobuf's JSON form writes 64-bit integers that way. 4294967297
    // is 2^32 + 1, so an id cut to 32 bits anywhere on the way would come back as 1. The
    // "request_types" entry names the message the peer decodes the request into, which fills
    // payload_json in its record.
    const auto server = startPeer(
        QStringLiteral("server"),
        {{QStringLiteral("replies"),
          QJsonObject{{QStringLiteral("HXtk"), reply("gpb_server.IDList", {{"ids", QJsonArray{"5", "4294967297"}}})}}},
         {QStringLiteral("request_types"), QJsonObject{{QStringLiteral("HXtk"), QStringLiteral("gpb_server.IDList")}}}});
    ASSERT_TRUE(server->started());
    configure(server->port(), {});
    // The halves differ on purpose: the header expected below ends in 00000009, the low half, and
    // the 7 of the high half appears nowhere in it.
    m_connection->setUserId(ucgid_t(0x0000000700000009ULL));
    QSignalSpy contacted(m_connection.get(), &ServerConnection::serverContacted);

    // This message encodes to five bytes: one for the value 1, two for 300 and two of field
    // overhead. That is the 00000005 expected in the third parameter of the header.
    gpb_server::IDList request;
    request.add_ids(1);
    request.add_ids(300);
    gpb_server::IDList answer;
    ASSERT_TRUE(m_connection->sendRequestWithGpb(code("HXtk"), request, answer, "test"));
    ASSERT_EQ(answer.ids_size(), 2);
    EXPECT_EQ(answer.ids(0), 5u);
    EXPECT_EQ(answer.ids(1), 4294967297u);
    EXPECT_EQ(contacted.count(), 1);

    const QList<QJsonObject> seen = recorded(*server);
    ASSERT_EQ(seen.size(), 1);
    const QJsonObject& r = seen[0];
    // magic, code, word 8, platform, sub-type, two zero bytes, param1..param4 (size, user id).
    const QString expected = QStringLiteral("4b656d75") + QStringLiteral("4858746b") + QStringLiteral("00000000")
        + QStringLiteral("%1").arg(clientPlatformTypeFromSystemVersion(), 2, 16, QLatin1Char('0')) + QStringLiteral("00")
        + QStringLiteral("0000") + QStringLiteral("00000000") + QStringLiteral("00000000") + QStringLiteral("00000005")
        + QStringLiteral("00000009");
    // Compared as std::string, which GoogleTest prints as readable text when the two differ.
    EXPECT_EQ(r.value(QStringLiteral("header_hex")).toString().toStdString(), expected.toStdString());
    EXPECT_EQ(r.value(QStringLiteral("payload_json")).toObject().value(QStringLiteral("ids")).toArray(),
              QJsonArray({"1", "300"}));
    EXPECT_EQ(r.value(QStringLiteral("peer_cn")).toString(), QStringLiteral("device-under-test"))
        << "the connection carries the client certificate";
    EXPECT_TRUE(m_sleeps.empty());
}

TEST_F(ServerRequestPeer, EveryHeaderFieldArrivesWhereThePeerLooksForIt)
{
    const auto server = startPeer(QStringLiteral("server"));
    ASSERT_TRUE(server->started());
    configure(server->port(), {});
    // The values are picked so that a mix-up shows. No two of the numeric fields are alike,
    // 0x10000 does not fit in 16 bits, and 0xa1b2c3d4 and 0xfffffffe have the top bit set and
    // would turn negative if read as signed.
    DravikRequest header;
    header.requestCode = code("HXgr");
    header.versionOrUserId = 0xa1b2c3d4;
    header.clientPlatform = 'l';
    header.subType = 'q';
    header.param1 = 1;
    header.param2 = 0x10000;
    header.param3 = 3; // the peer reads this many payload bytes
    header.param4 = 0xfffffffe;
    // The length is given because the data begins with a zero byte; taken as a C string it would
    // be empty. The three bytes match param3, which the peer goes by.
    ServerConnection::ReplyDevice device = m_connection->sendRequest(header, "test", QByteArray("\x00\xff\x7f", 3));
    ASSERT_TRUE(device);
    DravikReply replyHeader(header);
    ASSERT_TRUE(m_connection->readResponse(device.get(), replyHeader));
    EXPECT_EQ(replyHeader.requestCode, code("HXgr"));
    EXPECT_EQ(replyHeader.alwaysOne, 1u);
    device.reset();

    const QList<QJsonObject> seen = recorded(*server);
    ASSERT_EQ(seen.size(), 1);
    const QJsonObject& r = seen[0];
    EXPECT_EQ(r.value(QStringLiteral("magic")).toString(), QStringLiteral("Kemu"));
    EXPECT_EQ(r.value(QStringLiteral("code")).toString(), QStringLiteral("HXgr"));
    // Compared as double, since toInt() cannot give a value above the signed 32-bit range. A
    // double holds every 32-bit integer exactly, so nothing is rounded.
    EXPECT_EQ(r.value(QStringLiteral("version_or_user_id")).toDouble(), double(0xa1b2c3d4));
    EXPECT_EQ(r.value(QStringLiteral("platform")).toInt(), 'l');
    EXPECT_EQ(r.value(QStringLiteral("sub_type")).toInt(), 'q');
    EXPECT_EQ(r.value(QStringLiteral("reserved")).toInt(), 0);
    EXPECT_EQ(r.value(QStringLiteral("params")).toArray(), QJsonArray({1, 0x10000, 3, double(0xfffffffe)}));
    EXPECT_EQ(r.value(QStringLiteral("payload_hex")).toString(), QStringLiteral("00ff7f"));
}

// The walk goes relay1, relay2, relay3 in the configured order. Two refusals mean two retry waits
// and two changes of upstream, and the server at the end of the list is not asked because relay3
// answers first.
TEST_F(ServerRequestPeer, ThreeRelayWalkLandsOnTheRelayThatAnswers)
{
    const QJsonObject refuse{{QStringLiteral("mode"), QStringLiteral("refuse")}};
    const auto relay1 = startPeer(QStringLiteral("relay1"), refuse);
    const auto relay2 = startPeer(QStringLiteral("relay2"), refuse);
    const auto relay3 = startPeer(
        QStringLiteral("relay3"),
        {{QStringLiteral("replies"),
          QJsonObject{{QStringLiteral("FSpt"),
                       reply("gpb_server.FilesetPropertiesList",
                             {{"fs_property", QJsonArray{QJsonObject{{"id", 5}, {"version", 2}, {"found", true}}}}})}}}});
    const auto server = startPeer(QStringLiteral("server"), refuse);
    ASSERT_TRUE(relay1->started() && relay2->started() && relay3->started() && server->started());
    configure(server->port(), {relay1->port(), relay2->port(), relay3->port()});
    // No probe result comes between the tries to make a refusing relay reachable again.
    m_connection->connector().stopProbingForTests();
    // The spy comes after configure(), which makes a new connection, so the changes counted at the
    // end are those of the request alone.
    QSignalSpy changed(m_connection.get(), &ServerConnection::currentUpstreamChanged);
    hxtest::LogFile log(101);

    gpb_server::FilesetPropertiesList wanted;
    auto* entry = wanted.add_fs_property();
    entry->set_id(5);
    entry->set_version(2);
    entry->set_found(false);
    DravikRequest header;
    header.requestCode = code("FSpt");
    header.subType = 'P';
    // For "FSpt" the payload size goes into the first parameter. sendRequestWithGpb() puts it into
    // the third, as the first test shows, so the two ways of sending are not interchangeable.
    header.param1 = static_cast<quint32>(wanted.ByteSizeLong());
    ServerConnection::ReplyDevice device = m_connection->sendRequest(header, wanted, "test");
    ASSERT_TRUE(device);
    // The reply is read in two steps on the same device: first the header, then exactly the
    // contentLength bytes it announces. The body is the bare message with no frame of its own, so
    // it is parsed as it comes.
    DravikReply replyHeader(header);
    ASSERT_TRUE(m_connection->readResponse(device.get(), replyHeader));
    QByteArray body;
    ASSERT_TRUE(m_connection->readResponse(device.get(), body, static_cast<int>(replyHeader.contentLength)));
    gpb_server::FilesetPropertiesList got;
    ASSERT_TRUE(got.ParseFromArray(body.constData(), static_cast<int>(body.size())));
    ASSERT_EQ(got.fs_property_size(), 1);
    EXPECT_TRUE(got.fs_property(0).found());
    device.reset();

    // One try on each refusing relay, left at its refusal with one sleep, then the answer from
    // the third. (The peers count connections: a refused handshake may cost Qt's socket more
    // than one.)
    const QString tries = QStringLiteral("TRACE Attempting to connect to server - 127.0.0.1:%1");
    EXPECT_EQ(log.containing(tries.arg(relay1->port())).size(), 1);
    EXPECT_EQ(log.containing(tries.arg(relay2->port())).size(), 1);
    EXPECT_EQ(log.containing(tries.arg(relay3->port())).size(), 1);
    EXPECT_GE(recorded(*relay1, QStringLiteral("refused")).size(), 1);
    EXPECT_GE(recorded(*relay2, QStringLiteral("refused")).size(), 1);
    EXPECT_EQ(recorded(*relay3).size(), 1);
    EXPECT_TRUE(recorded(*server, QStringLiteral("refused")).isEmpty());
    // One wait for each relay that refused. The answer from relay3 adds none.
    EXPECT_EQ(m_sleeps.size(), 2u);
    EXPECT_EQ(m_connection->currentUpstreamPort(), relay3->port()) << "a success leaves the upstream where it is";
    EXPECT_EQ(changed.count(), 2);
}

// Each refusing relay is left at its first refusal; the server gets the whole schedule, and the
// relays stay out of the list until a probe reaches them again.
TEST_F(ServerRequestPeer, WhenEveryUpstreamRefusesTheRequestFailsAndTheRelaysStayOutUntilAProbe)
{
    const QJsonObject refuse{{QStringLiteral("mode"), QStringLiteral("refuse")}};
    const auto relay1 = startPeer(QStringLiteral("relay1"), refuse);
    const auto relay2 = startPeer(QStringLiteral("relay2"), refuse);
    const auto server = startPeer(QStringLiteral("server"), refuse);
    ASSERT_TRUE(relay1->started() && relay2->started() && server->started());
    configure(server->port(), {relay1->port(), relay2->port()});
    m_connection->connector().stopProbingForTests();
    QSignalSpy lost(m_connection.get(), &ServerConnection::connectionLost);
    hxtest::LogFile log(101);
    DravikRequest header;
    header.requestCode = code("dLAF");
    EXPECT_FALSE(m_connection->sendRequest(header, "test", QByteArray()));
    // A fileset download connects in the socket's direct mode.
    const QString tries = QStringLiteral("TRACE Attempting to connect to server (direct TLS) - 127.0.0.1:%1");
    for (const hxtest::Peer* peer : {relay1.get(), relay2.get()}) {
        EXPECT_EQ(log.containing(tries.arg(peer->port())).size(), 1);
        EXPECT_GE(recorded(*peer, QStringLiteral("refused")).size(), 1);
    }
    // The counts fit together: one try on each of the two relays and 21 on the server make 23
    // tries, with a wait between one try and the next but none after the last. That gives 22
    // waits, and each says the connection was lost, hence the 22 signals below.
    EXPECT_EQ(log.containing(tries.arg(server->port())).size(), 21);
    EXPECT_GE(recorded(*server, QStringLiteral("refused")).size(), 21);
    EXPECT_EQ(lost.count(), 22);
    EXPECT_EQ(m_connection->currentUpstreamPort(), server->port());
}

// A retry wait says the connection was lost; the exchange that then goes through says it is
// back, once, so the state shown stays connected while requests succeed. A logon that went
// through a retry says nothing of the kind: its own outcome is the connected state.
TEST_F(ServerRequestPeer, AnExchangeThatGoesThroughAfterARetrySaysTheConnectionIsBackOnce)
{
    const QJsonObject refuse{{QStringLiteral("mode"), QStringLiteral("refuse")}};
    const auto server = startPeer(QStringLiteral("server"), refuse);
    ASSERT_TRUE(server->started());
    configure(server->port(), {});
    // Refused until the first retry wait, answered from then on.
    ServerConnection::QAsetRetrySleep([&](std::chrono::milliseconds delay) {
        m_sleeps.push_back(delay.count());
        writeBehaviour(server->stateDir(), {});
    });
    QSignalSpy lost(m_connection.get(), &ServerConnection::connectionLost);
    QSignalSpy back(m_connection.get(), &ServerConnection::connectionBack);
    gpb_server::IDList request;
    gpb_server::IDList answer;
    ASSERT_TRUE(m_connection->sendRequestWithGpb(code("HXtk"), request, answer, "test"));
    EXPECT_EQ(lost.count(), 1);
    EXPECT_EQ(back.count(), 1);
    ASSERT_TRUE(m_connection->sendRequestWithGpb(code("HXtk"), request, answer, "test"));
    EXPECT_EQ(back.count(), 1) << "said once per loss";

    // Refusing again sends the logon through a retry wait of its own, in which the hook above
    // lifts the refusal once more. That wait is the second loss counted below.
    writeBehaviour(server->stateDir(), refuse);
    ucgid_t id;
    EXPECT_TRUE(m_connection->logonToServer(QStringLiteral("Lab Mac"), &id));
    EXPECT_EQ(lost.count(), 2);
    EXPECT_EQ(back.count(), 1) << "the logon's reply is not taken as the connection coming back";
    ASSERT_TRUE(m_connection->sendRequestWithGpb(code("HXtk"), request, answer, "test"));
    EXPECT_EQ(back.count(), 1) << "nor a later exchange: the logon decided";
}

TEST_F(ServerRequestPeer, ProbeResultsFromRealListenersMoveTheUpstream)
{
    // An empty function takes out the stub from SetUp() that reports all relays as reachable, so
    // probes now open real connections. It has to happen before the event loop first runs a probe.
    HX::client::Connector::setProbeConnectorForTests({});
    const auto live = startPeer(QStringLiteral("relay-live"));
    const auto server = startPeer(QStringLiteral("server"));
    ASSERT_TRUE(live->started() && server->started());
    // The unreachable relay is put first in the list, so the upstream has to move for the test to
    // pass; with the live one in front, a connection that ignored its probes would look the same.
    const quint16 dead = closedPort();
    configure(server->port(), {dead, live->port()});
    EXPECT_EQ(m_connection->currentUpstreamPort(), dead) << "before any probe: the first configured relay";

    // No event loop runs between configure() and wait(), so the spy is in place before the first
    // probe result arrives. The 60 seconds are an upper limit, and wait() returns as soon as the
    // signal comes.
    QSignalSpy changed(m_connection.get(), &ServerConnection::currentUpstreamChanged);
    ASSERT_TRUE(changed.wait(60000)) << "the first probe runs from the event loop";
    EXPECT_EQ(m_connection->currentUpstreamPort(), live->port());
    ASSERT_EQ(m_connection->connector().upstreamList().size(), 1) << "the refusing relay is left out";

    DravikRequest header;
    header.requestCode = code("dLAF");
    ServerConnection::ReplyDevice device = m_connection->sendRequest(header, "test", QByteArray());
    ASSERT_TRUE(device);
    DravikReply replyHeader(header);
    EXPECT_TRUE(m_connection->readResponse(device.get(), replyHeader));
    device.reset();
    EXPECT_EQ(recorded(*live).size(), 1);
    EXPECT_TRUE(m_sleeps.empty());
}

TEST_F(ServerRequestPeer, RepliesThatBreakOffOrSayBusy)
{
    // "modes" sets the behaviour by request code, where "mode" applies to whatever arrives. One
    // peer can thus break off, close and say busy in the same test, and the code that is sent
    // picks the case.
    const auto server = startPeer(
        QStringLiteral("server"),
        {{QStringLiteral("modes"), QJsonObject{{QStringLiteral("HXtk"), QStringLiteral("close_mid_reply")},
                                              {QStringLiteral("FSpt"), QStringLiteral("busy")},
                                              {QStringLiteral("HXgr"), QStringLiteral("close")}}},
         {QStringLiteral("replies"),
          QJsonObject{{QStringLiteral("HXtk"), reply("gpb_server.IDList", {{"ids", QJsonArray{"1", "2", "3"}}})}}}});
    ASSERT_TRUE(server->started());
    configure(server->port(), {});
    {
        // sendRequestWithGpb() sends and reads in one call, so a reply that breaks off makes the
        // call itself fail. The two blocks after this use sendRequest(), which covers the sending
        // alone and leaves the failure for readResponse() to show.
        SCOPED_TRACE("half a framed reply");
        gpb_server::IDList request;
        gpb_server::IDList answer;
        EXPECT_FALSE(m_connection->sendRequestWithGpb(code("HXtk"), request, answer, "test"));
    }
    {
        SCOPED_TRACE("closed without an answer");
        DravikRequest header;
        header.requestCode = code("HXgr");
        ServerConnection::ReplyDevice device = m_connection->sendRequest(header, "test", QByteArray());
        ASSERT_TRUE(device) << "the request itself was sent";
        DravikReply replyHeader(header);
        EXPECT_FALSE(m_connection->readResponse(device.get(), replyHeader));
    }
    {
        // A busy reply is a complete one: reading it succeeds, and the refusal stands in the
        // result field with no content after it. A caller that looks only at the return value of
        // readResponse() would take it for an answer.
        SCOPED_TRACE("busy");
        DravikRequest header;
        header.requestCode = code("FSpt");
        ServerConnection::ReplyDevice device = m_connection->sendRequest(header, "test", QByteArray());
        ASSERT_TRUE(device);
        DravikReply replyHeader(header);
        ASSERT_TRUE(m_connection->readResponse(device.get(), replyHeader));
        EXPECT_EQ(replyHeader.result, -5);
        EXPECT_EQ(replyHeader.contentLength, 0u);
    }
    // Three requests for three cases: none was sent a second time after its reply failed.
    EXPECT_EQ(recorded(*server).size(), 3);
    EXPECT_TRUE(m_sleeps.empty()) << "a reply that fails is the caller's to retry";
}

TEST_F(ServerRequestPeer, WaitForAStalledReplyEndsOnShutdown)
{
    const auto server = startPeer(QStringLiteral("server"), {{QStringLiteral("mode"), QStringLiteral("stall")}});
    ASSERT_TRUE(server->started());
    configure(server->port(), {});
    gpb_server::IDList request;
    gpb_server::IDList answer;
    // The flag comes from elsewhere, as from the signal handler, while the main thread waits.
    std::thread signal([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        setShutdownRequested();
    });
    QElapsedTimer waited;
    waited.start();
    // EXPECT and not ASSERT: an early return would destroy the thread object before join(), and
    // destroying a joinable std::thread ends the process through std::terminate.
    EXPECT_FALSE(m_connection->sendRequestWithGpb(code("HXtk"), request, answer, "test"));
    const qint64 took = waited.elapsed();
    signal.join();
    // The peer has the request on record, so the wait that ended was the one for the reply and not
    // an attempt to connect. A count of one also shows that the request was not sent again.
    EXPECT_EQ(recorded(*server).size(), 1);
    // Without the flag the read would wait its 30 s for data that never comes.
    std::cout << "the stalled read ended " << took << " ms after it began (flag at 1500 ms)\n";
}

} // namespace

// ---- the fileset properties download: one try against the current upstream ----

namespace {

using HX::client::FilesetPropertiesDownload;

// The list the download tests ask for: revisions 11, 12 and 13 in versions 111, 112 and 113. All
// have found set to false, so a test can tell an answer that was filled in from a list that was
// left alone. The order counts too, since the first missing entry decides the result.
gpb_server::FilesetPropertiesList wantedRevisions()
{
    gpb_server::FilesetPropertiesList list;
    for (quint32 id : {11u, 12u, 13u}) {
        auto* entry = list.add_fs_property();
        entry->set_id(id);
        entry->set_version(id + 100);
        entry->set_plist_data("0");
        entry->set_found(false);
    }
    return list;
}

// One entry of a reply, with its version following the same id + 100 rule as wantedRevisions().
// askAgain has three states: -1 leaves the field out, 0 sets it to false and 1 to true. Leaving it
// out is not the same as false: a missing revision without the field is notFoundYet, one with
// false is notFound.
QJsonObject property(int id, bool found, int askAgain = -1)
{
    QJsonObject entry{{"id", id}, {"version", id + 100}, {"found", found}};
    // Protobuf's JSON form carries bytes fields as base64; after decoding, the client sees the
    // plain text "<plist/>".
    if (found)
        entry.insert("plist_data", QString::fromLatin1(QByteArray("<plist/>").toBase64()));
    if (askAgain >= 0)
        entry.insert("askAgainLater", askAgain == 1);
    return entry;
}

} // namespace

TEST_F(ServerRequestPeer, PropertiesDownloadClassifiesTheReply)
{
    struct Case {
        const char* name;
        QJsonArray entries;
        FilesetPropertiesDownload::Result expected;
    };
    // The first missing entry settles the result and later ones do not count. In the second case
    // 12 asks for another try and 13 does not, which gives askAgain; in the third, 11 says nothing
    // more, so the result is notFoundYet although 12 asks. A list without entries is also
    // notFoundYet, not success, even though nothing in it is missing.
    const Case cases[] = {
        {"every revision found", {property(11, true), property(12, true), property(13, true)},
         FilesetPropertiesDownload::success},
        {"first missing asks again, a later one not", {property(11, true), property(12, false, 1), property(13, false, 0)},
         FilesetPropertiesDownload::askAgain},
        {"first missing says nothing more", {property(11, false), property(12, false, 1)},
         FilesetPropertiesDownload::notFoundYet},
        {"first missing is not worth asking for", {property(11, true), property(12, false, 0)},
         FilesetPropertiesDownload::notFound},
        {"empty list", {}, FilesetPropertiesDownload::notFoundYet},
    };
    const auto relay = startPeer(QStringLiteral("relay"));
    const auto server = startPeer(QStringLiteral("server"));
    ASSERT_TRUE(relay->started() && server->started());
    configure(server->port(), {relay->port()});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same relay serves all the cases and gets its new answer before each attempt, so the
        // request count at the end must equal the number of cases.
        writeBehaviour(relay->stateDir(),
                       {{QStringLiteral("replies"),
                         QJsonObject{{QStringLiteral("FSpt"),
                                      reply("gpb_server.FilesetPropertiesList", {{"fs_property", c.entries}})}}},
                        {QStringLiteral("request_types"),
                         QJsonObject{{QStringLiteral("FSpt"), QStringLiteral("gpb_server.FilesetPropertiesList")}}}});
        FilesetPropertiesDownload download(wantedRevisions(), m_connection->connector());
        EXPECT_EQ(download.attempt(), c.expected);
        // The list is handed over for results other than success as well, since a caller may need
        // the entries that were found. The call passes on ownership, and a second call gives null.
        const std::unique_ptr<gpb_server::FilesetPropertiesList> got = download.response();
        ASSERT_TRUE(got);
        EXPECT_EQ(got->fs_property_size(), c.entries.size());
        if (c.expected == FilesetPropertiesDownload::success) {
            EXPECT_EQ(got->fs_property(0).plist_data(), "<plist/>");
        }
        EXPECT_FALSE(download.response()) << "handed over once";
    }
    // What the relay read: "FSpt", sub-type 'P', the list's size first, the bare list after it.
    const QList<QJsonObject> seen = recorded(*relay);
    ASSERT_EQ(seen.size(), int(std::size(cases)));
    const QJsonObject& r = seen[0];
    EXPECT_EQ(r.value("code").toString(), QStringLiteral("FSpt"));
    EXPECT_EQ(r.value("sub_type").toInt(), 'P');
    EXPECT_EQ(r.value("platform").toInt(), clientPlatformTypeFromSystemVersion());
    const QByteArray payload = QByteArray::fromHex(r.value("payload_hex").toString().toLatin1());
    EXPECT_EQ(r.value("params").toArray().at(0).toInt(), payload.size());
    // The third parameter stays zero, because the size of this request travels in the first.
    EXPECT_EQ(r.value("params").toArray().at(2).toInt(), 0);
    const QJsonArray asked = r.value("payload_json").toObject().value("fs_property").toArray();
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[1].toObject().value("id").toInt(), 12);
    EXPECT_EQ(asked[1].toObject().value("version").toInt(), 112);
    EXPECT_TRUE(recorded(*server).isEmpty()) << "the current upstream is the relay";
}

TEST_F(ServerRequestPeer, PropertiesDownloadThatBreaksOffIsACommunicationError)
{
    const auto relay = startPeer(QStringLiteral("relay"));
    const auto server = startPeer(QStringLiteral("server"));
    ASSERT_TRUE(relay->started() && server->started());
    configure(server->port(), {relay->port()});
    struct Case {
        const char* name;
        QJsonObject behaviour;
    };
    // A version-2 reply header announcing 100 bytes, then 3 of them, and the connection closed.
    const QString header = QStringLiteral("4b656d7546537074000000010000006400006c00") + QString(48, QLatin1Char('0'));
    // The cases fail at different stages: while the body is read, while the header is read, when
    // complete content is parsed, and before any byte has come. All of them must end as commsError
    // with no list to hand over, unlike a reply that parses but lacks a revision.
    const Case cases[] = {
        {"content shorter than announced",
         {{"close_after_reply", true},
          {"replies", QJsonObject{{"FSpt", QJsonObject{{"hex", header + "0a0108"}, {"format", "raw"}}}}}}},
        {"header cut short", {{"mode", "close_mid_reply"},
                              {"replies", QJsonObject{{"FSpt", QJsonObject{{"hex", header}, {"format", "raw"}}}}}}},
        {"content that does not parse",
         {{"close_after_reply", true},
          {"replies", QJsonObject{{"FSpt", QJsonObject{{"hex", "ffff"}, {"format", "header"}}}}}}},
        {"closed without an answer", {{"mode", "close"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBehaviour(relay->stateDir(), c.behaviour);
        FilesetPropertiesDownload download(wantedRevisions(), m_connection->connector());
        EXPECT_EQ(download.attempt(), FilesetPropertiesDownload::commsError);
        EXPECT_FALSE(download.response());
    }
    // One request for each case: attempt() does not try again by itself after a failure.
    EXPECT_EQ(recorded(*relay).size(), int(std::size(cases)));
}

TEST_F(ServerRequestPeer, PropertiesDownloadWithNothingReachableWritesNothing)
{
    // No peer is started; server and relay both point at ports without a listener, so the attempt
    // fails before there is a request to write.
    configure(closedPort(), {closedPort()});
    FilesetPropertiesDownload download(wantedRevisions(), m_connection->connector());
    EXPECT_EQ(download.attempt(), FilesetPropertiesDownload::commsError);
    EXPECT_FALSE(download.response());
    EXPECT_EQ(toArg(FilesetPropertiesDownload::commsError), QStringLiteral("commsError"));
    // A value outside the enumeration gives an empty string.
    EXPECT_EQ(toArg(static_cast<FilesetPropertiesDownload::Result>(9)), QString());
}

// ---- fileset status reports and the fileset properties of a list ----

namespace {

// The 56-byte reply record: magic, echoed code, then words 2..13; word 5 the model version,
// word 6 the standing.
QString statusReply(quint32 modelVersion, quint32 standing, const char* codeHex = "73735632" /* "ssV2" */)
{
    QString hex = QStringLiteral("4b656d75") + QLatin1String(codeHex);
    // Words 0 and 1 are the magic and the code already in the string, so the loop starts at 2.
    // Each word becomes eight hex digits, padded with zeros: a model version of 77 is written as
    // 0000004d. Fourteen words of four bytes give the 56 bytes of the record.
    for (int word = 2; word < 14; ++word) {
        const quint32 value = word == 5 ? modelVersion : word == 6 ? standing : 0;
        hex += QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0'));
    }
    return hex;
}

// A new model version makes the catalog ask for the restrictions ("HXgr"): an empty answer.
QJsonObject statusBehaviour(quint32 modelVersion, quint32 standing)
{
    return {{"replies", QJsonObject{{"ssV2", QJsonObject{{"hex", statusReply(modelVersion, standing)}, {"format", "raw"}}},
                                    {"HXgr", QJsonObject{{"hex", "00000000"}, {"format", "raw"}}}}},
            {"request_types", QJsonObject{{"ssV2", "gpb_client.FilesetStatus"}}}};
}

// Keeps the status reports alone. A changed model version can bring an "HXgr" request between
// them, which would upset the counts and positions the tests rely on.
QList<QJsonObject> reports(const QList<QJsonObject>& requests)
{
    QList<QJsonObject> result;
    for (const QJsonObject& r : requests)
        if (r.value("code").toString() == QStringLiteral("ssV2"))
            result.append(r);
    return result;
}

} // namespace

TEST_F(ServerRequestPeer, FullStatusCarriesItsSizeInTheFirstParameter)
{
    // The reply echoes "fsV2", the code of the full report, where statusReply() would put "ssV2"
    // if left to its default.
    const QJsonObject behaviour{
        {"replies", QJsonObject{{"fsV2", QJsonObject{{"hex", statusReply(77, 0, "66735632" /* "fsV2" */)}, {"format", "raw"}}}}},
        {"request_types", QJsonObject{{"fsV2", "gpb_client.FilesetStatusList"}}}};
    const auto server = startPeer(QStringLiteral("server"), behaviour);
    ASSERT_TRUE(server->started());
    configure(server->port(), {});
    m_connection->setUserId(ucgid_t(0x0000000200000011ULL));

    gpb_client::FilesetStatusList list;
    for (int revision : {5, 6}) {
        gpb_client::FilesetStatus* status = list.add_filesetstatus();
        status->set_fs_revision_id(revision);
        status->set_status(3);
    }
    EXPECT_TRUE(m_connection->sendFullStatus(list));

    QList<QJsonObject> sent;
    for (const QJsonObject& r : recorded(*server))
        if (r.value("code").toString() == QStringLiteral("fsV2"))
            sent.append(r);
    ASSERT_EQ(sent.size(), 1);
    // The size is taken from the bytes the peer received and then compared both with the message's
    // own size and with the first parameter, so neither a cut payload nor a wrong announcement
    // goes unnoticed.
    const int size = int(QByteArray::fromHex(sent[0].value("payload_hex").toString().toLatin1()).size());
    EXPECT_EQ(size, int(list.ByteSizeLong()));
    EXPECT_EQ(sent[0].value("params").toArray().at(0).toInt(), size);
    // The low half of the user id set above; the 2 in its high half is not part of this field.
    EXPECT_EQ(sent[0].value("version_or_user_id").toInt(), 0x11);
    const QJsonArray statuses = sent[0].value("payload_json").toObject().value("filesetStatus").toArray();
    ASSERT_EQ(statuses.size(), 2);
    EXPECT_EQ(statuses[1].toObject().value("fs_revision_id").toInt(), 6);
}

TEST_F(ServerRequestPeer, StatusReportGoesOutOnceAndItsReplySetsTheStanding)
{
    const auto server = startPeer(QStringLiteral("server"), statusBehaviour(77, 0));
    ASSERT_TRUE(server->started());
    configure(server->port(), {});
    m_connection->setUserId(ucgid_t(0x0000000200000011ULL));

    // As the decoded payload below shows, the arguments are the status, the revision id 5, its
    // version 9, the percentage 50 and the trigger association 4.
    EXPECT_TRUE(m_connection->sendFilesetStatusImpl(FilesetStatusValue(3), 5, 9, 50, 4, false));
    EXPECT_TRUE(m_connection->lastAllowed());
    EXPECT_FALSE(m_connection->archived_);
    EXPECT_EQ(m_connection->lastModelVersion(), 77);
    // The call returns true although nothing goes out, because the same report was already
    // delivered. True therefore does not mean that a request was made.
    EXPECT_TRUE(m_connection->sendFilesetStatusImpl(FilesetStatusValue(3), 5, 9, 50, 4, false)) << "same again";
    ASSERT_EQ(reports(recorded(*server)).size(), 1) << "an unchanged report is not sent";
    EXPECT_TRUE(m_connection->sendFilesetStatusImpl(FilesetStatusValue(3), 5, 9, 60, 4, false));
    ASSERT_EQ(reports(recorded(*server)).size(), 2) << "another percentage is another report";

    const QJsonObject first = reports(recorded(*server))[0];
    EXPECT_EQ(first.value("code").toString(), QStringLiteral("ssV2"));
    EXPECT_EQ(first.value("version_or_user_id").toInt(), 0x11);
    EXPECT_EQ(first.value("platform").toInt(), 0);
    const QJsonArray params = first.value("params").toArray();
    const int size = int(QByteArray::fromHex(first.value("payload_hex").toString().toLatin1()).size());
    // The size stands in the first and the third parameter alike, unlike the other requests in
    // these tests, which carry it in one of them.
    EXPECT_EQ(params, QJsonArray({size, 0, size, 2}));
    const QJsonObject report = first.value("payload_json").toObject();
    EXPECT_EQ(report.value("fs_revision_id").toInt(), 5);
    EXPECT_EQ(report.value("status").toInt(), 3);
    EXPECT_EQ(report.value("percentage").toInt(), 50);
    EXPECT_EQ(report.value("version").toInt(), 9);
    EXPECT_EQ(report.value("trigger_association_id").toInt(), 4);
    EXPECT_TRUE(report.contains("is_selected_by_default")) << "always set";
    EXPECT_FALSE(report.contains("theTime"));

    struct Standing {
        quint32 word6;
        bool allowed;
        bool archived;
    };
    // Counts up with each report. With the same percentage the report would be unchanged and
    // skipped, and the new standing would never be read from a reply.
    int percentage = 70;
    // Standing 2 takes away the permission and marks the connection archived, 1 takes away the
    // permission alone, and 0 allows again. Ending on 0 shows that a later reply lifts an earlier
    // ban, so neither flag sticks.
    for (const Standing& s : {Standing{2, false, true}, Standing{1, false, false}, Standing{0, true, false}}) {
        SCOPED_TRACE(s.word6);
        writeBehaviour(server->stateDir(), statusBehaviour(78, s.word6));
        EXPECT_TRUE(m_connection->sendFilesetStatusImpl(FilesetStatusValue(3), 5, 9, percentage++, 4, false));
        EXPECT_EQ(m_connection->lastAllowed(), s.allowed);
        EXPECT_EQ(m_connection->archived_, s.archived);
    }
    // A reply that does not echo "ssV2" counts as sent, not acknowledged.
    writeBehaviour(server->stateDir(),
                   {{"replies", QJsonObject{{"ssV2", QJsonObject{{"hex", statusReply(78, 0, "4858746b" /* "HXtk" */)}, {"format", "raw"}}}}}});
    // False here does not mean that the report will be repeated: it is missing from
    // failedStatuses() and is kept as the last one sent for revision 5, with its 99 percent.
    EXPECT_FALSE(m_connection->sendFilesetStatusImpl(FilesetStatusValue(3), 5, 9, 99, 4, false));
    EXPECT_TRUE(m_connection->failedStatuses().isEmpty());
    EXPECT_EQ(m_connection->lastSentStatuses().value(5).percentage(), 99);
}

TEST_F(ServerRequestPeer, StatusReportCarriesTheScriptsAndDefaultSelectionOfTheCatalogThatOwnsTheConnection)
{
    const auto server = startPeer(QStringLiteral("server"), statusBehaviour(77, 0));
    ASSERT_TRUE(server->started());
    configure(server->port(), {});
    // Made after configure(), so the catalog's own connection uses the same server peer. It is a
    // different object from m_connection, and both are used below.
    HX::Catalog owner(false);
    gpb_client::FilesetScriptStatus script;
    script.set_file_id(31);
    script.set_script_path("/tmp/postflight.sh");
    owner.setScriptStatus(5, script);
    CatalogTestAccess::revisionsSelectedByDefault(owner).insert(5);

    // Both calls carry identical values, yet two reports arrive: what was last sent is remembered
    // by each connection for itself, so the first does not make the second a repeat.
    ASSERT_TRUE(owner.serverConnection()->sendFilesetStatusImpl(FilesetStatusValue(3), 5, 9, 50, 4, false));
    // A connection no catalog owns reports what the process's catalog knows: nothing here.
    ASSERT_TRUE(m_connection->sendFilesetStatusImpl(FilesetStatusValue(3), 5, 9, 50, 4, false));
    const QList<QJsonObject> sent = reports(recorded(*server));
    ASSERT_EQ(sent.size(), 2);
    const QJsonObject owned = sent[0].value("payload_json").toObject();
    EXPECT_TRUE(owned.value("is_selected_by_default").toBool());
    const QJsonArray scripts = owned.value("scripts").toArray();
    ASSERT_EQ(scripts.size(), 1);
    EXPECT_EQ(scripts[0].toObject().value("file_id").toInt(), 31);
    EXPECT_EQ(scripts[0].toObject().value("script_path").toString(), QStringLiteral("/tmp/postflight.sh"));
    const QJsonObject unowned = sent[1].value("payload_json").toObject();
    EXPECT_FALSE(unowned.value("is_selected_by_default").toBool());
    EXPECT_FALSE(unowned.contains("scripts"));
}

TEST_F(ServerRequestPeer, StatusReportThatCannotBeSentIsSentAgainLater)
{
    const auto server = startPeer(QStringLiteral("server"), {{"mode", "refuse"}});
    ASSERT_TRUE(server->started());
    configure(server->port(), {});
    // Without retries a refused send gives up straight away, and the report goes to the failed
    // ones instead of running through the schedule.
    ServerConnection::QAsetRetriesInTests(false);
    EXPECT_FALSE(m_connection->sendFilesetStatusImpl(FilesetStatusValue(6), 8, 1, 0, 0, false));
    EXPECT_FALSE(m_connection->sendFilesetStatusImpl(FilesetStatusValue(7), 3, 1, 0, 0, false));
    // Revision 8 failed before revision 3, but the keys come out in ascending order, and the later
    // resend follows that order too.
    ASSERT_EQ(m_connection->failedStatuses().keys(), QList<quint32>({3, 8}));
    m_connection->sendFailedStatusUpdates();
    EXPECT_EQ(m_connection->failedStatuses().size(), 2) << "still unreachable: kept";

    QJsonObject answering = statusBehaviour(5, 0);
    writeBehaviour(server->stateDir(), answering);
    // Delivered reports leave the failed ones. The refused tries before this never got as far as a
    // request, so the peer has just these two on record.
    m_connection->sendFailedStatusUpdates();
    EXPECT_TRUE(m_connection->failedStatuses().isEmpty());
    const QList<QJsonObject> seen = reports(recorded(*server));
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].value("payload_json").toObject().value("fs_revision_id").toInt(), 3) << "ascending revision id";
    // Status 6 belongs to revision 8, so each report kept its own values while it waited.
    EXPECT_EQ(seen[1].value("payload_json").toObject().value("status").toInt(), 6);
}

TEST_F(ServerRequestPeer, ImagingModeSendsNoStatus)
{
    const auto server = startPeer(QStringLiteral("server"), statusBehaviour(1, 0));
    ASSERT_TRUE(server->started());
    configure(server->port(), {});
    m_connection->initServer(true, 0, nullptr);
    // The call reports success without sending, and the report is entered neither as sent nor as
    // failed, so nothing is left to go out later.
    EXPECT_TRUE(m_connection->sendFilesetStatusImpl(FilesetStatusValue(3), 5, 9, 50, 0, false));
    EXPECT_TRUE(recorded(*server).isEmpty());
    EXPECT_TRUE(m_connection->lastSentStatuses().isEmpty());
    EXPECT_TRUE(m_connection->failedStatuses().isEmpty());
}

namespace {

// Answers "FSpt" with a list of the given entries, which property() makes; an empty array stands
// for a relay that knows nothing. No request type is named, as the tests that use this look at the
// number of requests and not at their content.
QJsonObject propertiesBehaviour(const QJsonArray& entries)
{
    return {{"replies", QJsonObject{{"FSpt", QJsonObject{{"type", "gpb_server.FilesetPropertiesList"},
                                                         {"json", QJsonObject{{"fs_property", entries}}}}}}}};
}

} // namespace

TEST_F(ServerRequestPeer, PropertiesListFallsBackToTheServerWhenARelayDeclines)
{
    // relay1 knows nothing (empty list: the next upstream), relay2 declines for good (the
    // server is asked), and the server declines too: its list is the answer.
    const auto relay1 = startPeer(QStringLiteral("relay1"), propertiesBehaviour({}));
    const auto relay2 = startPeer(QStringLiteral("relay2"), propertiesBehaviour({property(11, true), property(12, false, 0)}));
    const auto server = startPeer(QStringLiteral("server"), propertiesBehaviour({property(11, true), property(12, false, 0), property(13, true)}));
    ASSERT_TRUE(relay1->started() && relay2->started() && server->started());
    configure(server->port(), {relay1->port(), relay2->port()});
    QSignalSpy contacted(m_connection.get(), &ServerConnection::serverContacted);

    // The list goes both ways: it holds the wanted revisions on the way in and the answer on the
    // way out.
    gpb_server::FilesetPropertiesList list = wantedRevisions();
    ASSERT_TRUE(m_connection->getFilesetPropertiesList(list));
    ASSERT_EQ(list.fs_property_size(), 3);
    EXPECT_TRUE(list.fs_property(2).found()) << "the server's list";
    // Three upstreams were asked, but the signal comes once for the call as a whole.
    EXPECT_EQ(contacted.count(), 1);
    EXPECT_EQ(recorded(*relay1).size(), 1);
    EXPECT_EQ(recorded(*relay2).size(), 1);
    EXPECT_EQ(recorded(*server).size(), 1);
    // Moving on to another upstream takes no wait; waits belong to asking the same one again.
    EXPECT_TRUE(m_sleeps.empty());
    EXPECT_EQ(m_connection->currentUpstreamPort(), server->port()) << "stays on the upstream that answered last";
    // The walk over the upstreams is closed when the call returns, so the next request does not
    // start in the middle of it.
    EXPECT_FALSE(m_connection->connector().inLoop());
}

TEST_F(ServerRequestPeer, PropertiesListRetriesAnUpstreamThatAsksAgainThenMovesOn)
{
    // The first entry is missing and asks for another try, which attempt() reports as askAgain,
    // and the relay gives this answer however often it is asked.
    const auto relay = startPeer(QStringLiteral("relay"), propertiesBehaviour({property(11, false, 1)}));
    const auto server = startPeer(QStringLiteral("server"), propertiesBehaviour({property(11, true), property(12, true), property(13, true)}));
    ASSERT_TRUE(relay->started() && server->started());
    configure(server->port(), {relay->port()});
    gpb_server::FilesetPropertiesList list = wantedRevisions();
    ASSERT_TRUE(m_connection->getFilesetPropertiesList(list));
    EXPECT_TRUE(list.fs_property(0).found());
    // 'Ask Again': 61 tries on the relay with waits of 500 ms more each, up to 20 s; then the server.
    EXPECT_EQ(recorded(*relay).size(), 61);
    // There are 60 waits between 61 tries, and the step to the server adds none. Wait n lasts n
    // times 500 ms until it reaches the limit: the first is 500, the 40th, at index 39, is 20000,
    // and the last 20 stay there.
    ASSERT_EQ(m_sleeps.size(), 60u);
    EXPECT_EQ(m_sleeps.front(), 500);
    EXPECT_EQ(m_sleeps[39], 20000);
    EXPECT_EQ(m_sleeps.back(), 20000);
    EXPECT_EQ(recorded(*server).size(), 1);
}

TEST_F(ServerRequestPeer, PropertiesListWhenEveryUpstreamFailsResetsTheList)
{
    const auto relay = startPeer(QStringLiteral("relay"), {{"mode", "close"}});
    const auto server = startPeer(QStringLiteral("server"), {{"mode", "close"}});
    ASSERT_TRUE(relay->started() && server->started());
    configure(server->port(), {relay->port()});
    ServerConnection::QAsetRetriesInTests(false);
    gpb_server::FilesetPropertiesList list = wantedRevisions();
    // With retries off, both upstreams are asked once and close without an answer. No upstream
    // gave a list, so the caller's own is not overwritten.
    EXPECT_FALSE(m_connection->getFilesetPropertiesList(list));
    EXPECT_FALSE(list.fs_property(0).found()) << "the list is left as it was";
    EXPECT_EQ(recorded(*relay).size(), 1);
    EXPECT_EQ(recorded(*server).size(), 1);
    // After a failure the current upstream is the first relay again, whereas a successful call
    // stays on the upstream that answered.
    EXPECT_EQ(m_connection->currentUpstreamPort(), relay->port()) << "the list starts again";
}
