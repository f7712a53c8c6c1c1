// The request path without a network: one request at a time, the bus first for its codes, the
// retry schedule and the upstream walk (under the retry seams: sleeps recorded, not slept),
// nested requests, the shutdown flag, QA mocks and the reply readers on in-memory devices.
// Direct connections fail at once here (no sockets under the unit-test flag).
#include "QtClient/server/ServerConnection.h"

#include "QtClient/server/ClientSecurity.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/server/ServerRequestAbstractMock.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/ProcessFlags.h"
#include "core/messaging/MessagingControllerBase.h"
#include "core/transport/DravikReply.h"
#include "core/transport/serverReply.h"

#include "halvex/hx_gpb/HXServerMessages.pb.h"

#include "support/LogFile.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTimer>
#include <QtEndian>

#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using HX::ServerConnection;
using namespace std::chrono_literals;

constexpr quint32 code(const char (&text)[5])
{
    return (quint32(quint8(text[0])) << 24) | (quint32(quint8(text[1])) << 16) | (quint32(quint8(text[2])) << 8)
        | quint32(quint8(text[3]));
}

// Plays the bus controller: records each request and answers or throws.
class FakeBus : public msg::MessagingControllerBase {
public:
    struct Sent {
        QByteArray subject;
        QByteArray payload;
        std::chrono::milliseconds timeout;
        size_t headerCount;
    };
    std::vector<Sent> sent;
    QByteArray answer;
    bool fail = false;

    // The call is recorded before it can throw, so sent also counts the attempts that failed. With
    // fail set the exception stands for a bus without a connection; otherwise the same answer goes
    // back whatever was asked.
    msg::Message request(const msg::Message& request, const std::chrono::milliseconds& timeout,
                         const msg::Headers& headers) override
    {
        sent.push_back({request.subject(), request.payload(), timeout, headers.size()});
        if (fail)
            throw std::logic_error("no connection to the bus");
        return msg::Message(request.subject(), answer);
    }
    void reply(const msg::Message&, const QByteArray&, const msg::Headers&) override {}
    void replyError(const msg::Message&, int, const std::string&, const QByteArray&, const msg::Headers&) override {}
    std::string localIP() const override { return {}; }
    // Stays true even with fail set: the failure is to come from the request itself, not from a
    // bus known to be down.
    bool isUp() const override { return true; }
    void registerStatusChanged(QObject*, std::function<void()>) override {}
    std::string currentMessagingUpstream() const override { return "tls://bus.test:4222"; }
    void publish(const msg::Message&) override {}
    std::unique_ptr<msg::KeyValueReaderBase> createKeyValueReader(const QString&) const override { return {}; }
    std::unique_ptr<msg::KeyValueWriterBase> createKeyValueWriter(const QString&) const override { return {}; }
    void subscribeTo(msg::Subscription*) override {}
};

// A connection without an owner, one server and up to five relays that cannot be reached, so what
// most tests look at is the path of a failing request: how long it waits, on which upstream, and
// when it stops. Sleeps go to m_sleeps, with the upstream of that moment in m_upstreamAtSleep. A
// test with relays calls setRelays() and then reconfigure(), since the connection is built before
// the relays are set.
class ServerConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_prefs = HX::HXSingleton<HX::PrefManager>::instance();
        m_prefs->readConfig(true, false);
        setRelays(0);
        // The request path only checks that a certificate is on disk.
        m_certificate = HX::HXSingleton<ClientSecurity>::instance()->certificatePath();
        QDir().mkpath(QFileInfo(m_certificate).absolutePath());
        // QFile::copy() does not overwrite, so a certificate left in place would make the copy
        // fail.
        QFile::remove(m_certificate);
        ASSERT_TRUE(QFile::copy(hxtest::testDataPath(QStringLiteral("core/transport/testdata/trusted-isrg-root-x1.pem")),
                                m_certificate));
        // Probes find the relays up without a connection attempt, so every attempt logged is a
        // request's.
        HX::client::Connector::setProbeConnectorForTests([](const QString&, quint16, bool) { return true; });
        m_connection = std::make_unique<ServerConnection>(nullptr);
        // Under the unit-test flag a failed attempt is not retried unless this is set; two tests
        // below turn it off again to get single attempts.
        ServerConnection::QAsetRetriesInTests(true);
        // Takes the place of the real sleep. The delay is stored before m_duringSleep runs, so the
        // hook sees the current sleep already counted. The upstream read here is still the one
        // that has just failed: the move to the next comes after the wait.
        ServerConnection::QAsetRetrySleep([this](std::chrono::milliseconds delay) {
            m_sleeps.push_back(delay.count());
            m_upstreamAtSleep.push_back(m_connection->currentUpstream());
            if (m_duringSleep)
                m_duringSleep();
        });
    }
    void TearDown() override
    {
        m_connection.reset();
        QFile::remove(m_certificate);
        // The shutdown flag is process-wide: left up, it would end the next test's failing
        // requests after one attempt.
        clearShutdownRequestedForTest();
    }

    // Relays relayN.test at configured port 20012 + N; the server mdm.test at 20015.
    void setRelays(int count)
    {
        QMutexLocker lock(&HX::PrefManager::configLock());
        m_prefs->server = QStringLiteral("mdm.test");
        m_prefs->primaryPort = 20015;
        // The re-read sets the log threshold from the file: keep every line.
        m_prefs->debugLevel = 101;
        // Probes of the unreachable test relays give up after one attempt.
        m_prefs->connectorProbeAttempts = 1;
        // Fills all five slots, so relays set by an earlier call are blanked. With count 2 the
        // slots hold relay1.test:20013, relay2.test:20014 and three empty hosts with port 0. The
        // logs show 20014 and 20015 for them, and 20017 for the server's 20015, because the port
        // connected to is derived from the configured one.
        for (int i = 0; i < 5; ++i) {
            m_prefs->dravikRelays[i].host = i < count ? QStringLiteral("relay%1.test").arg(i + 1) : QString();
            m_prefs->dravikRelays[i].port = i < count ? static_cast<quint16>(20013 + i) : 0;
        }
        settle();
    }

    // The file holds what memory holds, so the retry wait's re-read announces no change.
    void settle()
    {
        ASSERT_TRUE(m_prefs->writeConfig());
        m_prefs->readConfig(true, false);
        ASSERT_TRUE(m_prefs->writeConfig());
    }

    void reconfigure() { m_connection->onPrefsChanged(m_prefs); }

    static DravikRequest header(quint32 requestCode)
    {
        DravikRequest request;
        request.requestCode = requestCode;
        return request;
    }

    HX::PrefManager* m_prefs = nullptr;
    QString m_certificate;
    std::unique_ptr<ServerConnection> m_connection;
    std::vector<qint64> m_sleeps;
    std::vector<QString> m_upstreamAtSleep;
    // Optional: an empty function is skipped. Tests use it to act in the middle of a request that
    // has not returned yet.
    std::function<void()> m_duringSleep;
};

// One second more for each retry, held at 10000 from the tenth on: 20 waits, so 21 attempts with
// the first one.
const std::vector<qint64> kOneUpstream = {1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000,
                                          10000, 10000, 10000, 10000, 10000, 10000, 10000, 10000, 10000, 10000};

TEST_F(ServerConnectionTest, RetriesOnTheServerWithGrowingDelaysThenGivesUp)
{
    hxtest::LogFile log(10);
    QSignalSpy lost(m_connection.get(), &ServerConnection::connectionLost);
    EXPECT_FALSE(m_connection->sendRequest(header(code("HXtk")), "test", QByteArray()));
    EXPECT_EQ(m_sleeps, kOneUpstream);
    // connectionLost comes once per wait, so the last attempt, which no wait follows, adds none.
    EXPECT_EQ(lost.count(), 20);
    EXPECT_FALSE(m_connection->busy_);
    EXPECT_EQ(log.containing(QStringLiteral("[sendRequest] Operation failed (reason = could not connect) - sleep 1000ms "
                                            "and retry (1/20) - mdm.test:20017"))
                  .size(),
              1);
    // The tenth wait reaches 10000 and the ten after it stay there, which makes 11.
    EXPECT_EQ(log.containing(QStringLiteral("[sendRequest] slept 10000ms - retrying.")).size(), 11);
    EXPECT_EQ(log.containing(QStringLiteral("[sendRequest] reached max retry count - try next dravik if possible")).size(),
              1);
}

// A relay that cannot be connected is left after its first try, as one a probe found dead;
// the server gets the whole schedule, and the relays stay out until a probe reaches them.
TEST_F(ServerConnectionTest, RelayRoutedRequestLeavesEachRelayAtItsFirstFailureThenTriesTheServer)
{
    setRelays(2);
    reconfigure();
    // No probe result comes between the tries to make a failed relay reachable again.
    m_connection->connector().stopProbingForTests();
    QSignalSpy lost(m_connection.get(), &ServerConnection::connectionLost);
    EXPECT_FALSE(m_connection->sendRequest(header(code("dLAF")), "test", QByteArray()));
    ASSERT_EQ(m_sleeps.size(), 22u);
    EXPECT_EQ(lost.count(), 22);
    for (size_t i = 0; i < 22; ++i) {
        const QString expected = i == 0 ? QStringLiteral("relay1.test:20014")
            : i == 1                    ? QStringLiteral("relay2.test:20015")
                                        : QStringLiteral("mdm.test:20017");
        ASSERT_EQ(m_upstreamAtSleep[i], expected) << "sleep " << i;
        // Index i - 2 shifts the schedule to the server's first wait: sleep 2 is 1000 ms again,
        // and sleep 21 is the last 10000.
        EXPECT_EQ(m_sleeps[i], kOneUpstream[i < 2 ? 0 : i - 2]) << "the schedule starts again on each upstream";
    }
    EXPECT_EQ(m_connection->currentUpstream(), QStringLiteral("mdm.test:20017")) << "both relays out of the list";
    EXPECT_FALSE(m_connection->connector().inLoop());
}

TEST_F(ServerConnectionTest, ServerRoutedRequestStaysOnTheServerWhileTheConnectorMovesOn)
{
    setRelays(2);
    reconfigure();
    hxtest::LogFile log(99);
    EXPECT_FALSE(m_connection->sendRequest(header(code("HXtk")), "test", QByteArray()));
    // The request goes to the server whatever the connector points at, so the whole schedule runs
    // three times, for relay1, relay2 and the server: 3 * 20 waits and 3 * 21 attempts, which is
    // 63 lines. The second count, over any address, must be the same number.
    EXPECT_EQ(m_sleeps.size(), 60u);
    const QString prefix = QStringLiteral("SocketMan::getSocket(). Unable to connect to server - ");
    EXPECT_EQ(log.containing(prefix + QStringLiteral("mdm.test:20017")).size(), 63);
    EXPECT_EQ(log.containing(prefix).size(), 63) << "no try went to a relay";
}

TEST_F(ServerConnectionTest, UnderTheUnitTestFlagAFailedAttemptIsNotRetriedOnTheSameUpstream)
{
    ServerConnection::QAsetRetriesInTests(false);
    setRelays(2);
    reconfigure();
    hxtest::LogFile log(101);
    EXPECT_FALSE(m_connection->sendRequest(header(code("dLAF")), "test", QByteArray()));
    EXPECT_TRUE(m_sleeps.empty());
    // One attempt each for relay1, relay2 and the server: without retries the walk along the
    // upstreams still takes place.
    EXPECT_EQ(log.containing(QStringLiteral("SocketMan::getSocket(). Unable to connect to server - ")).size(), 3);
}

TEST_F(ServerConnectionTest, RequestInsideAnotherLoopMakesOneAttemptWithoutSleeping)
{
    setRelays(2);
    reconfigure();
    hxtest::LogFile log(99);
    // Opens the loop by hand, as an outer request on its way would have done. The inner request
    // may then neither wait nor switch upstream, because the outer loop still relies on the
    // connector's position. exitLoop() at the end closes what was opened here.
    m_connection->connector().initLoop();
    EXPECT_FALSE(m_connection->sendRequest(header(code("dLAF")), "test", QByteArray()));
    EXPECT_TRUE(m_sleeps.empty());
    EXPECT_EQ(log.containing(QStringLiteral("SocketMan::getSocket(). Unable to connect to server - ")).size(), 1);
    EXPECT_EQ(log.containing(QStringLiteral("INFO [sendRequest] Operation failed (reason = could not connect) - "
                                            "relay1.test:20014"))
                  .size(),
              1);
    EXPECT_EQ(m_connection->currentUpstream(), QStringLiteral("relay1.test:20014")) << "no switch";
    EXPECT_TRUE(m_connection->connector().inLoop()) << "the outer loop is left as it was";
    m_connection->connector().exitLoop();
}

TEST_F(ServerConnectionTest, ShutdownDuringAFailingRequestEndsItAfterThatAttempt)
{
    setRelays(2);
    reconfigure();
    m_connection->connector().stopProbingForTests();
    // The flag goes up inside the first wait, so the request has one failed attempt behind it and
    // finds the flag when the wait returns.
    m_duringSleep = [] { setShutdownRequested(); };
    hxtest::LogFile log(99);
    EXPECT_FALSE(m_connection->sendRequest(header(code("dLAF")), "test", QByteArray()));
    EXPECT_EQ(m_sleeps.size(), 1u) << "the sleep that had begun ran; nothing after it";
    EXPECT_EQ(log.containing(QStringLiteral("SocketMan::getSocket(). Unable to connect to server - ")).size(), 1);
    // The relay failed before the stop: it is left as unreachable, nothing else moved.
    EXPECT_EQ(m_connection->currentUpstream(), QStringLiteral("relay2.test:20015"));
    // A retry wait asked for once the flag is up neither sleeps nor says it will retry.
    EXPECT_FALSE(m_connection->wait_for_retry(0, {20, 1000, 10000}, "test", QStringLiteral("x"), true));
    EXPECT_EQ(m_sleeps.size(), 1u);
}

TEST_F(ServerConnectionTest, ARetrySleepCutShortByShutdownLogsWhatWasSlept)
{
    // The real sleep, not the recording seam: the event processing before it lasts at most a
    // second, so a shutdown 1600 ms in comes during the 5000 ms sleep.
    ServerConnection::QAsetRetrySleep({});
    hxtest::LogFile log(99);
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1600));
        setShutdownRequested();
    });
    // Index 4 is the fifth wait: with a step of 1000 and a cap of 10000 that is 5000 ms. A wait
    // cut short still returns true, while one asked for with the flag already up returns false.
    EXPECT_TRUE(m_connection->wait_for_retry(4, {20, 1000, 10000}, "test", QStringLiteral("x"), true));
    // Joined before the checks: an ASSERT that left the test with the thread still joinable would
    // end the process through std::terminate.
    stopper.join();
    const QStringList slept = log.containing(QStringLiteral("[test] slept "));
    ASSERT_EQ(slept.size(), 1);
    EXPECT_FALSE(slept[0].contains(QStringLiteral("slept 5000ms"))) << slept[0].toStdString();
    const qsizetype at = slept[0].indexOf(QStringLiteral("slept ")) + 6;
    const int ms = slept[0].mid(at, slept[0].indexOf(QStringLiteral("ms"), at) - at).toInt();
    // At most 1000 ms of event processing before the sleep leave about 600 ms of it before the
    // stop at 1600 ms; 500 allows for timer slack.
    EXPECT_GE(ms, 500);
    EXPECT_LT(ms, 5000);
}

TEST_F(ServerConnectionTest, RequestFromASlotDuringTheRetryWaitIsRefusedAsBusy)
{
    hxtest::LogFile log(10);
    // Starts as true so that the false checked below must come from the refused request.
    bool inner = true;
    int innerRuns = 0;
    // A queued call, as a timer or a queued signal would be, runs in the wait's event processing.
    m_duringSleep = [&] {
        // Posts the call during the first sleep alone, which gives one inner request. A zero timer
        // does not fire here but when the wait processes events, with the outer request still
        // holding busy_.
        if (m_sleeps.size() == 1)
            QTimer::singleShot(0, m_connection.get(), [&] {
                ++innerRuns;
                inner = static_cast<bool>(m_connection->sendRequest(header(code("HXgr")), "slot", QByteArray()));
            });
    };
    EXPECT_FALSE(m_connection->sendRequest(header(code("HXtk")), "test", QByteArray()));
    EXPECT_EQ(innerRuns, 1);
    EXPECT_FALSE(inner);
    EXPECT_EQ(m_sleeps, kOneUpstream) << "the first request went on unchanged";
    const QStringList busy = log.containing(QStringLiteral("already busy sending a request."));
    ASSERT_EQ(busy.size(), 1);
    EXPECT_TRUE(busy[0].startsWith(QStringLiteral("INFO [sendRequest] Could not send request [type=DR_SERVER_GET_RESTRICTIONS")))
        << busy[0].toStdString();
    EXPECT_FALSE(m_connection->busy_);
}

TEST_F(ServerConnectionTest, WithoutACertificateNothingIsSent)
{
    QFile::remove(m_certificate);
    hxtest::LogFile log(99);
    FakeBus bus;
    // A working bus is set so that its empty list means something: HXtk would go over the bus
    // first, and the certificate is checked before that.
    m_connection->initServer(false, 0, &bus);
    EXPECT_FALSE(m_connection->sendRequest(header(code("HXtk")), "test", QByteArray()));
    EXPECT_TRUE(bus.sent.empty());
    EXPECT_TRUE(log.containing(QStringLiteral("Unable to connect")).isEmpty());
    EXPECT_EQ(log.containing(QStringLiteral("no certificate yet, server will reject connection.")).size(), 1);
    EXPECT_FALSE(m_connection->busy_);
}

// The daemon tries every few seconds: the wait for a certificate, or for a server on a computer
// nobody has configured, is told once rather than at every try.
TEST_F(ServerConnectionTest, TheWaitForAServerOrACertificateIsToldOnce)
{
    QFile::remove(m_certificate);
    FakeBus bus;
    m_connection->initServer(false, 0, &bus);
    {
        hxtest::LogFile log(99, QStringLiteral("no-certificate.log"));
        for (int i = 0; i < 5; ++i)
            EXPECT_FALSE(m_connection->sendRequest(header(code("HXtk")), "test", QByteArray()));
        EXPECT_EQ(log.containing(QStringLiteral("no certificate yet, server will reject connection.")).size(), 1);
    }
    {
        QMutexLocker lock(&HX::PrefManager::configLock());
        // The certificate is still missing too, yet with no server the log speaks of the server
        // alone, so that check comes first. The change is in memory and is seen by the next
        // request without reconfigure().
        m_prefs->server = QString();
    }
    hxtest::LogFile log(99, QStringLiteral("no-server.log"));
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(m_connection->sendRequest(header(code("HXtk")), "test", QByteArray()));
    EXPECT_TRUE(bus.sent.empty());
    EXPECT_TRUE(log.containing(QStringLiteral("no certificate yet")).isEmpty()) << "nothing would be rejected";
    EXPECT_EQ(log.containing(QStringLiteral("INFO [sendRequest] No server is set: nothing is sent until one is configured.")),
              QStringList{QStringLiteral("INFO [sendRequest] No server is set: nothing is sent until one is configured.")});
}

// The bus payload is the 32-byte header, big-endian field by field, then the request's payload.
QByteArray expectedBusPayload(quint32 requestCode, quint32 word8, quint8 platform, quint8 subType,
                              std::array<quint32, 4> params, const QByteArray& payload)
{
    QByteArray bytes;
    auto put32 = [&bytes](quint32 v) {
        // Highest byte first, so the result does not depend on the byte order of the computer
        // running the test.
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.append(static_cast<char>((v >> shift) & 0xff));
    };
    bytes.append("Kemu");
    put32(requestCode);
    put32(word8);
    bytes.append(static_cast<char>(platform));
    bytes.append(static_cast<char>(subType));
    // Two bytes of padding bring the four parameters to offset 16, so param3 lies at 24 and param4
    // at 28, and the header ends at 32.
    bytes.append(2, '\0');
    for (quint32 p : params)
        put32(p);
    return bytes + payload;
}

TEST_F(ServerConnectionTest, BusCodesGoOverTheBusFirst)
{
    FakeBus bus;
    // The length is given because the bytes start with zeros; read as a C string the answer would
    // be empty. They are a frame: length 2, then 08 07.
    bus.answer = QByteArray("\x00\x00\x00\x02\x08\x07", 6);
    m_connection->initServer(false, 0, &bus);
    DravikRequest request = header(code("ssV2"));
    // A different value in each field, so two swapped fields or a wrong byte order change the hex
    // text compared below. param3 is 5, the length of "hello".
    request.versionOrUserId = 0x01020304;
    request.clientPlatform = 'l';
    request.subType = 'x';
    request.param1 = 0x11;
    request.param2 = 0x2233;
    request.param3 = 5;
    request.param4 = 0xdeadbeef;
    ServerConnection::ReplyDevice device = m_connection->sendRequest(request, "test", QByteArray("hello"));
    ASSERT_TRUE(device);
    EXPECT_EQ(device->readAll(), bus.answer) << "the bus answer reads as from the socket";
    ASSERT_EQ(bus.sent.size(), 1u);
    EXPECT_EQ(bus.sent[0].subject, QByteArray("client.server.client_request"));
    EXPECT_EQ(bus.sent[0].timeout, 3000ms);
    EXPECT_EQ(bus.sent[0].headerCount, 0u);
    EXPECT_EQ(bus.sent[0].payload.toHex(),
              expectedBusPayload(code("ssV2"), 0x01020304, 'l', 'x', {0x11, 0x2233, 5, 0xdeadbeef}, "hello").toHex());
    EXPECT_TRUE(m_sleeps.empty());
    EXPECT_FALSE(m_connection->connector().inLoop());
}

TEST_F(ServerConnectionTest, OtherCodesAndNoControllerNeverTouchTheBus)
{
    FakeBus bus;
    bus.answer = "x";
    m_connection->initServer(false, 0, &bus);
    // One attempt per code is enough here; with retries each of the five would run its whole
    // schedule.
    ServerConnection::QAsetRetriesInTests(false);
    for (quint32 c : {code("dLAF"), code("FSpt"), code("dlFi"), code("HXss"), code("gFIN")}) {
        EXPECT_FALSE(m_connection->sendRequest(header(c), "test", QByteArray()));
    }
    EXPECT_TRUE(bus.sent.empty());

    m_connection->initServer(false, 0, nullptr);
    hxtest::LogFile log(99);
    EXPECT_FALSE(m_connection->sendRequest(header(code("HXtk")), "test", QByteArray()));
    EXPECT_EQ(log.containing(QStringLiteral("Unable to connect to server - mdm.test:20017")).size(), 1);
}

TEST_F(ServerConnectionTest, FailingBusFallsBackToDirectConnectionsOnEveryAttempt)
{
    FakeBus bus;
    bus.fail = true;
    m_connection->initServer(false, 0, &bus);
    hxtest::LogFile log(99);
    EXPECT_FALSE(m_connection->sendRequest(header(code("F2BL")), "test", QByteArray()));
    // The first try and 20 retries. A bus that failed is asked again each time and the direct
    // connection follows it, hence the same 21 in both log counts.
    EXPECT_EQ(bus.sent.size(), 21u) << "the bus comes first at every try";
    EXPECT_EQ(log.containing(QStringLiteral("INFO ServerConnection::sendRequest failing to send request of type F2BL: no "
                                            "connection to the bus.. Continuing with direct connections."))
                  .size(),
              21);
    EXPECT_EQ(log.containing(QStringLiteral("Unable to connect to server - mdm.test:20017")).size(), 21);
    EXPECT_EQ(m_connection->currentMessagingUpstream(), QStringLiteral("tls://bus.test:4222"));
}

TEST_F(ServerConnectionTest, ProtobufRequestsCarryTheirSizeAndTheUserId)
{
    FakeBus bus;
    gpb_server::IDList answer;
    answer.add_ids(77);
    const std::string answerBytes = answer.SerializeAsString();
    bus.answer = QByteArray(4, '\0') + QByteArray::fromStdString(answerBytes);
    qToBigEndian<quint32>(static_cast<quint32>(answerBytes.size()), bus.answer.data());
    m_connection->initServer(false, 0, &bus);
    m_connection->setUserId(ucgid_t(0x12345678abcdef01ULL));
    QSignalSpy contacted(m_connection.get(), &ServerConnection::serverContacted);

    gpb_server::IDList request;
    request.add_ids(1);
    request.add_ids(300);
    gpb_server::IDList reply;
    ASSERT_TRUE(m_connection->sendRequestWithGpb(code("HXtk"), request, reply, "test"));
    ASSERT_EQ(reply.ids_size(), 1);
    EXPECT_EQ(reply.ids(0), 77u);
    EXPECT_EQ(contacted.count(), 1);
    ASSERT_EQ(bus.sent.size(), 1u);
    const QByteArray sent = bus.sent[0].payload;
    const QByteArray body = QByteArray::fromStdString(request.SerializeAsString());
    // The request's message has no length in front of it, unlike the reply's: its size is in
    // param3, at offset 24 of the header.
    ASSERT_EQ(sent.size(), 32 + body.size());
    EXPECT_EQ(qFromBigEndian<quint32>(sent.constData() + 24), static_cast<quint32>(body.size()));
    EXPECT_EQ(qFromBigEndian<quint32>(sent.constData() + 28), 0xabcdef01u) << "the low half of the user id";
    EXPECT_EQ(sent.mid(32), body);
}

// Answers one code with a fixed text and the request's payload after it, so the reply shows that
// the payload got through: "mocked:" and "abc" give "mocked:abc".
class AnsweringMock : public HX::ServerRequestAbstractMock {
public:
    quint32 wanted;
    QByteArray reply;
    AnsweringMock(quint32 code, QByteArray answer) : wanted(code), reply(std::move(answer)) {}
    bool matches(const Request& request) const override { return request.first.requestCode == wanted; }
    QByteArray answer(const Request& request) override { return reply + request.second; }
};

TEST_F(ServerConnectionTest, QaMocksAnswerInsteadOfTheNetwork)
{
    hxtest::LogFile log(99);
    {
        // Mocks take part while they live: the end of this block removes it, and the same HXgr
        // request then fails.
        AnsweringMock mock(code("HXgr"), "mocked:");
        EXPECT_TRUE(ServerConnection::qaMode());
        ServerConnection::ReplyDevice device = m_connection->sendRequest(header(code("HXgr")), "test", "abc");
        ASSERT_TRUE(device);
        EXPECT_EQ(device->readAll(), QByteArray("mocked:abc"));
        EXPECT_EQ(mock.requestCount(), 1u);

        // The counter belongs to the class and not to this connection, so the test compares it
        // with its value just before.
        const quint32 before = ServerConnection::qaUnknownMocks();
        EXPECT_FALSE(m_connection->sendRequest(header(code("HXtk")), "test", QByteArray()));
        EXPECT_EQ(ServerConnection::qaUnknownMocks(), before + 1);
    }
    EXPECT_TRUE(ServerConnection::qaMode()) << "stays on once on";
    EXPECT_FALSE(m_connection->sendRequest(header(code("HXgr")), "test", QByteArray())) << "the mock is gone";
    EXPECT_TRUE(log.containing(QStringLiteral("Unable to connect")).isEmpty()) << "no socket in QA mode";
    EXPECT_FALSE(m_connection->busy_);
}

ServerConnection::ReplyDevice buffer(const QByteArray& bytes)
{
    auto* device = new QBuffer();
    // setData() has no effect on an open QBuffer, so it comes before open(). A caller may pass
    // get() of the returned temporary: it lives until the end of the full expression, longer than
    // the read.
    device->setData(bytes);
    device->open(QIODevice::ReadOnly);
    return ServerConnection::ReplyDevice(device);
}

TEST_F(ServerConnectionTest, ProtobufReplyReader)
{
    hxtest::LogFile log(10);
    QSignalSpy contacted(m_connection.get(), &ServerConnection::serverContacted);
    struct Case {
        const char* name;
        QByteArray bytes;
        bool ok;
        int status;
    };
    // Status 0 is a frame that ended early, in the length or in the body, and 2 a complete one
    // that does not parse. 00000002 082a is length 2 and field 1 with the value 42; 00000005 082a
    // promises five bytes and brings two.
    const Case cases[] = {
        {"frame of one id", QByteArray::fromHex("00000002082a"), true, 1},
        {"empty message", QByteArray::fromHex("00000000"), true, 1},
        {"length cut short", QByteArray::fromHex("000000"), false, 0},
        {"body cut short", QByteArray::fromHex("00000005082a"), false, 0},
        {"unparsable body", QByteArray::fromHex("00000002ffff"), false, 2},
        {"nothing", QByteArray(), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString failure = QStringLiteral("FATAL [readResponse] Couldn't read gpb response from server, status = %1")
                                    .arg(c.status);
        // Three rows share status 0 and its log line, so the count is taken before the read and
        // must go up by one.
        const qsizetype before = log.containing(failure).size();
        gpb_server::IDList message;
        EXPECT_EQ(m_connection->readResponse(buffer(c.bytes).get(), message), c.ok);
        EXPECT_EQ(log.containing(failure).size(), before + (c.ok ? 0 : 1));
    }
    // The frame of one id and the empty message; a failed read does not count as contact.
    EXPECT_EQ(contacted.count(), 2);
}

TEST_F(ServerConnectionTest, FixedSizeReplyReaders)
{
    hxtest::LogFile log(10);
    QSignalSpy contacted(m_connection.get(), &ServerConnection::serverContacted);

    char bytes[8];
    int length = 8;
    EXPECT_TRUE(m_connection->readResponse(buffer("12345678").get(), bytes, length));
    // length goes in as the size wanted and comes out as the size read, so it is set again before
    // the next call.
    length = 8;
    EXPECT_FALSE(m_connection->readResponse(buffer("123").get(), bytes, length));
    EXPECT_EQ(length, 3);
    EXPECT_EQ(log.containing(QStringLiteral("INFO [readResponse] reading response. nBytesRead (3) incorrect (8 "
                                            "expected).")).size(),
              1);

    QByteArray array;
    EXPECT_FALSE(m_connection->readResponse(buffer("abcde").get(), array, 9));
    EXPECT_EQ(array, QByteArray("abcde")) << "cut to what was read";
    EXPECT_TRUE(m_connection->readResponse(buffer("abcdefghi").get(), array, 9));
    EXPECT_EQ(array, QByteArray("abcdefghi"));

    // The 56-byte record arrives in network order and is read in host order.
    QByteArray record(56, '\0');
    for (int word = 0; word < 14; ++word)
        qToBigEndian<quint32>(0x01000000u * word + 0x0a0b, record.data() + 4 * word);
    serverReply reply;
    ASSERT_TRUE(m_connection->readResponse(buffer(record).get(), reply));
    // The loop puts the word's number into its top byte, so word 13 is 0x0d000a0b; a wrong byte
    // order or a shifted word would show.
    EXPECT_EQ(reply.words[0], 0x0a0bu);
    EXPECT_EQ(reply.words[13], 0x0d000a0bu);
    EXPECT_FALSE(m_connection->readResponse(buffer(record.left(55)).get(), reply));
    // One for each reader that got its full size: the plain buffer, the byte array and the record.
    // The three short reads add none.
    EXPECT_EQ(contacted.count(), 3);
}

TEST_F(ServerConnectionTest, ReplyHeaderReaderChecksTheSizeOfItsVersion)
{
    hxtest::LogFile log(10);
    // Version 2 for "FSpt": 44 bytes; magic, echoed code, 1, content length, result -5.
    const QByteArray v2 = QByteArray::fromHex("4b656d7546537074000000010000000afffb6c00") + QByteArray(24, '\0');
    DravikRequest request = header(code("FSpt"));
    // The reply is built from the request because the code decides the version and with it the
    // size: 44 bytes for FSpt, 20 for HXtk.
    DravikReply reply(request);
    ASSERT_TRUE(m_connection->readResponse(buffer(v2).get(), reply));
    EXPECT_EQ(reply.requestCode, code("FSpt"));
    EXPECT_EQ(reply.contentLength, 10u);
    // A signed 16-bit value at offset 16: fffb is -5.
    EXPECT_EQ(reply.result, -5);

    DravikReply shortReply(request);
    EXPECT_FALSE(m_connection->readResponse(buffer(v2.left(20)).get(), shortReply)) << "a version-1 size for version 2";
    EXPECT_EQ(log.containing(QStringLiteral("FATAL [readResponse] Failed to read DravikReply. Received size doesn't "
                                            "match expected size."))
                  .size(),
              1);

    // The same 20 bytes that were refused for FSpt are a full header for HXtk.
    DravikReply v1(header(code("HXtk")));
    EXPECT_TRUE(m_connection->readResponse(buffer(v2.left(20)).get(), v1));
}

TEST(ServerConnectionText, ForkMeaning)
{
    // 'D' is the data fork; a letter that is neither 'D' nor 'R', such as 'x', falls to resource
    // rather than to an empty text.
    EXPECT_EQ(ServerConnection::getForkMeaning('D'), QStringLiteral("data"));
    EXPECT_EQ(ServerConnection::getForkMeaning('R'), QStringLiteral("resource"));
    EXPECT_EQ(ServerConnection::getForkMeaning('x'), QStringLiteral("resource"));
}

} // namespace
