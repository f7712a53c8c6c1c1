// The daemon calling out to an update controller (a Python TLS server written from the byte
// layouts): the announcement comes first, requests are served like on the legacy socket, large
// announcements close the connection, a new request replaces the connection.
#include "QtClient/settings/PrefManager.h"
#include "QtClient/status/StatusServer.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/JsonHelpers.h"
#include "core/foundation/MiniXml.h"

#include "support/CertFactory.h"
#include "support/Peer.h"
#include "support/QtPrinters.h"
#include "support/TestRoot.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslConfiguration>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Makes the process-wide StatusServer call out to a scripted TLS peer and judges it by the files
// that peer leaves in a state directory shared with the test. SetUp issues a localhost
// certificate, starts the peer with it and then initialises the server. A test calls trust() where
// the connection should succeed, writes its requests with script(), and only then calls
// connectController(), so that both are in place when the call goes out. After that it waits for
// files named after the connection's number, conn1 and then conn2, and reads them back as JSON.
class UpdateControllerPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_certs = std::make_unique<hxtest::CertFactory>(hxtest::tempPath("uc-certs"));
        m_ca = m_certs->createCa(QStringLiteral("Update Controller Test CA"));
        hxtest::CertRequest request;
        request.commonName = QStringLiteral("localhost");
        request.dnsNames = {QStringLiteral("localhost")};
        const hxtest::IssuedCertificate server = m_certs->issue(request);
        ASSERT_FALSE(server.isNull()) << m_certs->error().toStdString();
        m_state = hxtest::tempPath("uc-state");
        QDir().mkpath(m_state);
        m_peer = std::make_unique<hxtest::Peer>(QStringLiteral("fake-update-controller"),
                                                QStringList{server.certificatePath, server.keyPath}, m_state);
        ASSERT_TRUE(m_peer->started()) << m_peer->error().toStdString();
        HX::StatusServer::instance()->initWithPort(0);
    }
    void TearDown() override
    {
        // The server stops while its peer still runs, so its worker does not see the controller
        // vanish in the middle of a test's end.
        HX::StatusServer::instance()->stopAndWait(HX::StatusServer::kWorkerStopWaitMs);
        m_peer.reset();
    }

    void trust()
    {
        // Sockets take the default configuration when they are made, so the test CA must be in it
        // before connectController().
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setCaCertificates(config.caCertificates() << m_ca.certificate());
        QSslConfiguration::setDefaultConfiguration(config);
    }
    void script(const QJsonArray& requests)
    {
        QFile file(m_state + "/requests.json");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(requests).toJson());
    }
    bool waitFor(const QString& name, int ms = 20000)
    {
        // Runs the event loop while it polls and gives false once the time is up, so a caller has
        // to check the result.
        return QTest::qWaitFor([&] { return QFile::exists(m_state + "/" + name); }, ms);
    }
    QJsonObject readObject(const QString& name)
    {
        QFile file(m_state + "/" + name);
        file.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    QList<QJsonObject> replies(int connection)
    {
        // A file not yet there reads as no replies, which lets a test poll this before the peer
        // has written anything.
        QFile file(m_state + QStringLiteral("/conn%1-replies.jsonl").arg(connection));
        file.open(QIODevice::ReadOnly);
        QList<QJsonObject> out;
        // Splitting "a\n" gives "a" and an empty piece; without the check for blank pieces the
        // final newline would count as a reply and the expected sizes would be one too high.
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                out.append(QJsonDocument::fromJson(line).object());
        return out;
    }
    void connectController()
    {
        HX::StatusServer::instance()->connectToUpdateController(QStringLiteral("localhost"), quint16(m_peer->port()));
    }

    std::unique_ptr<hxtest::CertFactory> m_certs;
    hxtest::IssuedCertificate m_ca;
    QString m_state;
    std::unique_ptr<hxtest::Peer> m_peer;
};

TEST_F(UpdateControllerPeer, AnnouncesTheClientThenServesRequestsThatArriveInPieces)
{
    trust();
    // Changes are taken only with the status password, on this link as on the status socket.
    HX::HXSingleton<HX::PrefManager>::instance()->statusPassword = QStringLiteral("monitor-secret");
    // The password matches the statusPassword set above, and port 30123 is the change looked for
    // in PrefManager once the reply has come.
    QByteArray prefs;
    miniXMLCreate(&prefs);
    miniXMLAddUnicodeString(&prefs, "password", "monitor-secret");
    miniXMLAddUint32(&prefs, "kioskPort", 30123);
    miniXMLEndCreation(&prefs);
    // Three cases in a row: a request sent in pieces, one that changes a setting, and a code
    // answered with an empty payload. The replies are compared in this same order.
    script(QJsonArray{
        QJsonObject{{"code", "HxMG"}, {"cookie", 99}, {"format", 1}, {"split", true}},
        QJsonObject{{"code", "HxsP"}, {"payload_hex", QString::fromLatin1(prefs.toHex())}},
        QJsonObject{{"code", "QQQQ"}, {"cookie", 5}},
    });
    connectController();
    ASSERT_TRUE(waitFor("conn1-clid.json"));
    const QJsonObject clid = readObject("conn1-clid.json");
    EXPECT_EQ(clid.value("magic").toString(), "Kemu");
    EXPECT_EQ(clid.value("code").toString(), "CLID");
    EXPECT_EQ(clid.value("format").toInt(), 1);
    EXPECT_EQ(clid.value("platform").toInt(), 0);
    EXPECT_EQ(QByteArray::fromHex(clid.value("payload").toString().toLatin1()), R"({"clientId":null})");

    ASSERT_TRUE(QTest::qWaitFor([&] { return replies(1).size() == 3; }, 20000));
    const QList<QJsonObject> got = replies(1);
    EXPECT_EQ(got[0].value("code").toString(), "HxMG");
    EXPECT_EQ(got[0].value("cookie").toInt(), 99);
    EXPECT_EQ(got[0].value("format").toInt(), 1);
    EXPECT_EQ(jsonParse(QByteArray::fromHex(got[0].value("payload").toString().toLatin1())).toMap().size(), 23);
    EXPECT_EQ(got[1].value("code").toString(), "HxsP");
    EXPECT_EQ(got[1].value("length").toInt(), 0);
    EXPECT_EQ(HX::HXSingleton<HX::PrefManager>::instance()->kioskPort, 30123);
    EXPECT_EQ(got[2].value("code").toString(), "QQQQ");
    EXPECT_EQ(got[2].value("length").toInt(), 0);
}

TEST_F(UpdateControllerPeer, AnnouncementsAboveOneMebibyteCloseTheConnection)
{
    trust();
    // The limit is tried from both sides: 1048576 bytes (1024 * 1024) really sent, written as
    // 2097152 hex digits, then a header that announces one byte more.
    script(QJsonArray{
        QJsonObject{{"code", "ScLo"}, {"param", 3}, {"payload_hex", QString::fromLatin1(QByteArray(1048576, 'a').toHex())}},
        QJsonObject{{"code", "HxMG"}, {"length", 1048577}},
    });
    connectController();
    ASSERT_TRUE(waitFor("conn1-closed", 30000));
    const QList<QJsonObject> got = replies(1);
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].value("code").toString(), "ScLo") << "exactly 1048576 is served";
    // The peer records the closing as an entry of its own, which is why two entries are expected
    // though only the first is an answer.
    EXPECT_TRUE(got[1].value("closed").toBool());
}

TEST_F(UpdateControllerPeer, ANewRequestReplacesTheConnection)
{
    trust();
    connectController();
    ASSERT_TRUE(waitFor("conn1-clid.json"));
    // Asked for only after the first connection has announced itself, so there is a live
    // connection to replace.
    connectController();
    ASSERT_TRUE(waitFor("conn2-clid.json"));
    EXPECT_TRUE(waitFor("conn1-closed"));
}

TEST_F(UpdateControllerPeer, AnUntrustedControllerGetsNothing)
{
    script(QJsonArray{});
    connectController();
    // A connection that must not come about leaves nothing to wait for, so a fixed 1.5 seconds
    // pass before the look.
    QTest::qWait(1500);
    EXPECT_FALSE(QFile::exists(m_state + "/conn1-clid.json"));
}

} // namespace
