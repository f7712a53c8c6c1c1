// The legacy status socket met by a client monitor written in Python from the byte layouts:
// one request, one reply per connection; wrong magic gets nothing; the DNS-SD announcement.
#include "QtClient/status/BonjourServiceRegister.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/status/StatusServer.h"
#include "QtClient/status/StatusServerSocket.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/JsonHelpers.h"
#include "core/foundation/MiniXml.h"
#include "core/platform/DnsServiceDiscovery.h"

#include "support/FakeDnsServiceDiscovery.h"
#include "support/QtPrinters.h"
#include "support/StatusSocketFixture.h"
#include "support/TestRoot.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using FakeDnsSd = hxtest::FakeDnsServiceDiscovery;

QJsonObject monitor(quint16 port, const QStringList& args, const QByteArray& payload = {})
{
    QStringList all{hxtest::peersDir() + QStringLiteral("/status_monitor.py"), QString::number(port)};
    all += args;
    if (!payload.isNull()) {
        const QString path = hxtest::tempPath(QStringLiteral("request-payload"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(payload);
        file.close();
        all.append(path);
    }
    QProcess python;
    python.start(QStringLiteral(HX_PYTHON3), all);
    EXPECT_TRUE(python.waitForFinished(60000));
    const QByteArray out = python.readAllStandardOutput();
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(out).object();
}

class StatusServerSocketPeer : public hxtest::StatusSocketFixture {
protected:
    // The name the socket announces and answers with.
    void SetUp() override
    {
        HX::HXSingleton<HX::PrefManager>::instance()->clientName = QStringLiteral("lab-mac-07");
        StatusSocketFixture::SetUp();
    }
};

QByteArray payloadOf(const QJsonObject& reply)
{
    return QByteArray::fromHex(reply.value("payload").toString().toLatin1());
}

TEST_F(StatusServerSocketPeer, StatusRecordComesAsJsonOrMiniXmlWithTheRequestWordsEchoed)
{
    const QJsonObject json = monitor(m_port, {"HxMG", "0", "4242", "1"});
    ASSERT_TRUE(json.value("reply").toBool());
    EXPECT_EQ(json.value("magic").toString(), "Kemu");
    EXPECT_EQ(json.value("code").toString(), "HxMG");
    EXPECT_EQ(json.value("cookie").toInt(), 4242);
    EXPECT_EQ(json.value("format").toInt(), 1);
    EXPECT_TRUE(json.value("complete").toBool());
    for (const QJsonValue& zero : json.value("zeros").toArray())
        EXPECT_EQ(zero.toInt(), 0);
    const QVariantMap record = jsonParse(payloadOf(json)).toMap();
    EXPECT_EQ(record.size(), 23);
    EXPECT_EQ(record.value("clientName").toString(), "lab-mac-07");

    const QJsonObject xml = monitor(m_port, {"HxMG", "0", "7", "0"});
    ASSERT_TRUE(xml.value("reply").toBool());
    EXPECT_EQ(xml.value("format").toInt(), 0);
    QByteArray doc = payloadOf(xml);
    EXPECT_TRUE(doc.startsWith("<miniXML"));
    EXPECT_EQ(getStringFromMiniXML(&doc, "clientName"), "lab-mac-07");
}

TEST_F(StatusServerSocketPeer, UnknownCodesAndEmptyRepliesGetTheWholeHeader)
{
    for (const char* code : {"ZZZZ", "HxEX"}) {
        const QJsonObject reply = monitor(m_port, {code, "NOPE", "1", "0"});
        ASSERT_TRUE(reply.value("reply").toBool()) << code;
        EXPECT_EQ(reply.value("code").toString(), QString::fromLatin1(code));
        EXPECT_EQ(reply.value("length").toInt(), 0);
        EXPECT_TRUE(reply.value("complete").toBool());
    }
    EXPECT_FALSE(HX::HXSingleton<HX::PrefManager>::instance()->verifyRequested.load())
        << "only 'VERI' asks for a verification";
    monitor(m_port, {"HxEX", "VERI", "1", "0"});
    EXPECT_TRUE(HX::HXSingleton<HX::PrefManager>::instance()->verifyRequested.load());
}

TEST_F(StatusServerSocketPeer, WrongMagicGetsNoAnswerAndTheConnectionIsClosed)
{
    const QJsonObject reply = monitor(m_port, {"HxMG", "0", "1", "1", "--magic", "Kemx"});
    EXPECT_TRUE(reply.value("reply").isNull());
    EXPECT_FALSE(reply.value("open").toBool());
    EXPECT_EQ(reply.value("bytes").toInt(-1), 0);
}

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

TEST_F(StatusServerSocketPeer, AFloodOfJunkConnectionsHoldsNoDescriptorsAndARealRequestIsServed)
{
    // Many more connections than the daemon could hold, each sending a header's worth of junk
    // and staying open until the far end closes it.
    constexpr int kConnections = 600;
    const int before = openDescriptors();
    QProcess flood;
    flood.start(QStringLiteral(HX_PYTHON3),
                {QStringLiteral("-c"), QStringLiteral(R"(
import socket, sys
port, count = int(sys.argv[1]), int(sys.argv[2])
held = []
for _ in range(count):
    s = socket.create_connection(("127.0.0.1", port), timeout=30)
    s.sendall(b"J" * 52)
    held.append(s)
import select, time
closed, end = 0, time.time() + 20
while held and time.time() < end:
    ready, _, _ = select.select(held, [], [], 1)
    for s in ready:
        try:
            gone = s.recv(1) == b""
        except ConnectionError:
            gone = True
        if gone:
            closed += 1
            held.remove(s)
print(closed, flush=True)
)"),
                 QString::number(m_port), QString::number(kConnections)});
    ASSERT_TRUE(flood.waitForStarted(10000));
    ASSERT_TRUE(flood.waitForFinished(120000)) << flood.readAllStandardError().toStdString();
    EXPECT_EQ(flood.readAllStandardOutput().trimmed().toInt(), kConnections) << "each one closed by the listener";
    const QJsonObject json = monitor(m_port, {"HxMG", "0", "11", "1"});
    EXPECT_TRUE(json.value("reply").toBool());
    EXPECT_LE(openDescriptors(), before + 2);
}

TEST_F(StatusServerSocketPeer, PreferencesSentAsMiniXmlChangeTheConfiguration)
{
    HX::HXSingleton<HX::PrefManager>::instance()->statusPassword = QStringLiteral("monitor-secret");
    QByteArray doc;
    miniXMLCreate(&doc);
    miniXMLAddUnicodeString(&doc, "password", "monitor-secret");
    miniXMLAddUnicodeString(&doc, "serverName", "  hx.example.org ");
    miniXMLAddUint32(&doc, "clientPort", 80);
    miniXMLAddUint32(&doc, "kioskPort", 30000);
    miniXMLAddUnicodeString(&doc, "dravik2", "relay2.example.org");
    miniXMLAddUint32(&doc, "dravik2Port", 20013);
    miniXMLAddUint32(&doc, "debugLevel", 99);
    miniXMLAddcString(&doc, "tickleTime", "300"); // wrong entry type: absent
    miniXMLEndCreation(&doc);
    const QJsonObject reply = monitor(m_port, {"HxsP", "0", "1", "1"}, doc);
    ASSERT_TRUE(reply.value("reply").toBool());
    EXPECT_EQ(reply.value("length").toInt(), 0);
    HX::PrefManager* prefs = HX::HXSingleton<HX::PrefManager>::instance();
    EXPECT_EQ(prefs->server.value, "hx.example.org");
    EXPECT_EQ(prefs->monitorPort, 20010) << "80 stored as 0, then put back to the default";
    EXPECT_EQ(prefs->kioskPort, 30000);
    EXPECT_EQ(prefs->dravikRelays[1].host.value, "relay2.example.org");
    EXPECT_EQ(prefs->dravikRelays[1].port, 20013);
    EXPECT_EQ(prefs->debugLevel, 99);
    EXPECT_EQ(prefs->tickleInterval, 120);

    const QJsonObject prefsReply = monitor(m_port, {"HxGP", "0", "1", "1"});
    const QVariantMap record = jsonParse(payloadOf(prefsReply)).toMap();
    EXPECT_EQ(record.size(), 27);
    EXPECT_EQ(record.value("serverName").toString(), "hx.example.org");
    EXPECT_EQ(record.value("kioskPort").toInt(), 30000);
}

TEST_F(StatusServerSocketPeer, ThePayloadMayArriveAfterTheHeader)
{
    // The Python client sends header and payload in one write; a 64 KiB payload spans segments.
    QByteArray name = QByteArray(65536, 'a');
    const QJsonObject reply = monitor(m_port, {"ScLo", "12", "1", "0"}, name);
    ASSERT_TRUE(reply.value("reply").toBool());
    EXPECT_EQ(reply.value("code").toString(), "ScLo");
    EXPECT_EQ(reply.value("length").toInt(), 0) << "no such log";
}

TEST_F(StatusServerSocketPeer, ATricklingPeerDelaysNoOtherRequest)
{
    // Two peers that announce a script-log request of 40 payload bytes and then send them a byte
    // every 300 ms, for longer than the requests below take.
    QProcess trickle;
    trickle.start(QStringLiteral(HX_PYTHON3), {QStringLiteral("-c"), QStringLiteral(R"(
import socket, struct, sys, time
port = int(sys.argv[1])
header = b"Kemu" + struct.pack(">IIB3xIIII5I", 0x53634c6f, 0, 0, 40, 12, 1, 0, 0, 0, 0, 0, 0)
peers = [socket.create_connection(("127.0.0.1", port)) for _ in range(2)]
for s in peers:
    s.sendall(header)
print("connected", flush=True)
for _ in range(40):
    for s in peers:
        s.sendall(b"a")
    time.sleep(0.3)
)"), QString::number(m_port)});
    ASSERT_TRUE(trickle.waitForReadyRead(10000)) << trickle.readAllStandardError().toStdString();
    for (int i = 0; i < 3; ++i) {
        const QJsonObject json = monitor(m_port, {"HxMG", "0", QString::number(20 + i), "1"});
        EXPECT_TRUE(json.value("reply").toBool());
        EXPECT_EQ(json.value("cookie").toInt(), 20 + i);
        EXPECT_LT(json.value("seconds").toDouble(), 1.0) << "request " << i << " waited behind the trickling peers";
    }
    EXPECT_EQ(trickle.state(), QProcess::Running) << "the trickling peers were still sending";
    trickle.kill();
    trickle.waitForFinished();
}

TEST_F(StatusServerSocketPeer, TheListenerIsAnnouncedUnderTheClientName)
{
    ASSERT_EQ(m_dnssd.names.size(), 1);
    EXPECT_EQ(m_dnssd.names.first(), "lab-mac-07");
    EXPECT_EQ(m_dnssd.types.first(), "_hxcld._tcp");
    EXPECT_EQ(m_dnssd.ports.first(), m_port);
}

TEST(BonjourServiceRegister, AnEmptyNameLeavesTheChoiceToTheSystemAndDestructionDeregisters)
{
    FakeDnsSd dnssd;
    HX::installDnsServiceDiscovery(&dnssd);
    {
        HX::BonjourServiceRegister reg;
        reg.registerService(QStringLiteral("_hxcld._tcp"), 20010);
        ASSERT_EQ(dnssd.names.size(), 1);
        EXPECT_TRUE(dnssd.names.first().isEmpty());
        EXPECT_EQ(reg.registeredRecord(), (HX::BonjourRecord{"chosen-host", "_hxcld._tcp", "local."}));
    }
    EXPECT_EQ(dnssd.deallocated, 1);
    HX::installDnsServiceDiscovery(nullptr);
}

TEST(StatusServerSocketListen, APortInUseLeavesTheObjectWithoutListenerAndAnnouncement)
{
    FakeDnsSd dnssd;
    HX::installDnsServiceDiscovery(&dnssd);
    {
        HX::StatusServerSocket first(0);
        ASSERT_TRUE(first.isListening());
        HX::StatusServerSocket second(first.serverPort());
        EXPECT_FALSE(second.isListening());
        EXPECT_EQ(dnssd.names.size(), 1);
    }
    HX::installDnsServiceDiscovery(nullptr);
}

} // namespace
