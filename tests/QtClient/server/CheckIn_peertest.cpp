// Logon, tickle and identities against the fake management server over real TLS, with the
// client certificate that the device identity obtained from the fake authentication service
// installed: the headers and payloads exactly as the server decodes them, the certificate it
// sees, and the replies taking effect.
#include "QtClient/server/ClientFingerprint.h"
#include "QtClient/server/ClientSecurity.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/server/ServerConnection.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/HalvexVersion.h"
#include "core/foundation/MachineIdentity.h"
#include "core/transport/Security.h"
#include "core/transport/SocketMan.h"

#include "support/CertFactory.h"
#include "support/LogFile.h"
#include "support/Peer.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslConfiguration>

#include <gtest/gtest.h>

#include <memory>

namespace {

using HX::ServerConnection;

// Stored as the device's fingerprint in SetUp, then expected both as the common name of the
// enrolled certificate and in the logon payload.
const QString kFingerprint = QStringLiteral("c0ffee00c0ffee00c0ffee00c0ffee00c0ffee00");
// Above 32 bits: the header carries the low half, the tickle the whole id.
constexpr quint64 kUserId = 0x000000030000002aULL;

// Eight lower-case digits with leading zeros, the form in which the server records header words:
// 0x2a becomes "0000002a".
QString hex32(quint32 value)
{
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0'));
}

// Holds two fake services, one that issues the client certificate and one that demands it, and the
// client settings that lead to the second. The test itself enrols and creates the connection,
// because the certificate must exist before the first request.
class CheckInPeer : public ::testing::Test {
protected:
    // The order matters: environment, fingerprint and certificates come first, then the peers that
    // use them, and last the preferences, which need the server's port.
    void SetUp() override
    {
        // Child processes take over the environment when they start, so this has to precede both
        // peers.
        qputenv("PYTHONPATH", QByteArrayLiteral(HX_GPB_PYTHONPATH));
        HX::SocketMan::QAsetUsesSocketsInTests(true);
        // Every probe reports success, so reachability is not tested by a separate connection. The
        // hook is global and TearDown removes it.
        HX::client::Connector::setProbeConnectorForTests([](const QString&, quint16, bool) { return true; });
        HX::HXSingleton<HX::ClientFingerprint>::instance()->setStoredFingerprint(kFingerprint);
        clientsCa = clients.createCa(QStringLiteral("Halvex Clients CA"));
        serverCa = servers.createCa(QStringLiteral("Halvex Server CA"));
        hxtest::CertRequest request;
        request.commonName = QStringLiteral("mdm.test");
        request.dnsNames = {QStringLiteral("localhost")};
        request.ipAddresses = {QStringLiteral("127.0.0.1")};
        serverCert = servers.issue(request);
        ASSERT_FALSE(clientsCa.isNull() || serverCert.isNull()) << (clients.error() + servers.error()).toStdString();
        // Adds the test server's CA to the system's list for connections that start from the
        // default configuration. It must be set before any such connection is made.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(tls.caCertificates() << serverCa.certificate());
        QSslConfiguration::setDefaultConfiguration(tls);

        // This peer gets the client CA's private key too, since it signs the device's certificate.
        // The management server below gets only the CA certificate, which is enough to check it.
        auth = std::make_unique<hxtest::Peer>(QStringLiteral("fake-auth-service"),
                                              QStringList{serverCert.certificatePath, serverCert.keyPath,
                                                          clientsCa.certificatePath, clientsCa.keyPath});
        ASSERT_TRUE(auth->started()) << auth->error().toStdString();

        const QString state = hxtest::tempPath(QStringLiteral("mdm"));
        QDir().mkpath(state);
        QFile file(state + QStringLiteral("/behaviour.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(behaviour()).toJson());
        // Closing flushes the JSON to disk before the server starts with this folder as its state
        // directory.
        file.close();
        server = std::make_unique<hxtest::Peer>(
            QStringLiteral("fake-management-server"),
            QStringList{serverCert.certificatePath, serverCert.keyPath, QStringLiteral("--client-ca"),
                        clientsCa.certificatePath},
            state);
        ASSERT_TRUE(server->started()) << server->error().toStdString();

        prefs = HX::HXSingleton<HX::PrefManager>::instance();
        {
            // The preferences are shared, so they are changed under their lock. The inner block
            // releases it before the test body runs code that may take it.
            QMutexLocker lock(&HX::PrefManager::configLock());
            prefs->server = QStringLiteral("127.0.0.1");
            // The client adds 2 to the primary port for this connection, so the setting lies 2
            // below the port the peer listens on: 50000 for a peer on 50002.
            prefs->primaryPort = static_cast<quint16>(server->port() - 2);
            prefs->clientName = QStringLiteral("Lab Mac");
        }
    }

    // Drops the connection while the server still runs, then clears the global probe hook so that
    // later tests do not inherit it.
    void TearDown() override
    {
        connection.reset();
        HX::client::Connector::setProbeConnectorForTests({});
    }

    // Scripts the server by four-letter request code: what to answer and which message type to
    // decode each payload as. The user id is given as a string because a JSON number cannot hold
    // every 64-bit value exactly.
    static QJsonObject behaviour()
    {
        const QJsonObject logon{
            {"type", "gpb_client.LoginResponse"},
            {"json", QJsonObject{{"last_model_version", 0}, {"user_allowed", true},
                                 {"last_user_id", QString::number(kUserId)}, {"current_client_name", "Lab Mac"}}}};
        const QJsonObject tickle{
            {"type", "gpb_client.TickleResponse"},
            {"json", QJsonObject{{"last_model_version", 0},
                                 {"user_locked", false},
                                 {"feature_flags", QJsonObject{{"is_http_filesets_enabled", true}}},
                                 {"mdm_settings", QJsonObject{{"host", "mdm.test"}, {"server_ssl_port", 21443}}}}}};
        return {{"replies", QJsonObject{{"F2BL", logon}, {"HXtk", tickle}}},
                {"request_types", QJsonObject{{"F2BL", "gpb_client.Login"},
                                              {"HXtk", "gpb_client.Tickle"},
                                              {"FSsi", "gpb_server.ClientIdentitySet"}}},
                {"identities", QJsonObject{{"matches", QJsonArray{QJsonArray{11, double(0x100000007ULL), 1700000000},
                                                                  QJsonArray{12, 8, 1700000500}}}}}};
    }

    // Returns the server's request entries in the order they were written. Other events are
    // skipped, as is the empty piece after the last newline, which parses to an empty object.
    QList<QJsonObject> recorded() const
    {
        QList<QJsonObject> result;
        for (const QByteArray& line : hxtest::fileContents(server->stateDir() + QStringLiteral("/requests.jsonl")).split('\n')) {
            const QJsonObject entry = QJsonDocument::fromJson(line).object();
            if (entry.value(QStringLiteral("event")).toString() == QLatin1String("request"))
                result.append(entry);
        }
        return result;
    }

    hxtest::CertFactory clients{hxtest::tempPath(QStringLiteral("pki/clients"))};
    hxtest::CertFactory servers{hxtest::tempPath(QStringLiteral("pki/servers"))};
    hxtest::IssuedCertificate clientsCa, serverCa, serverCert;
    std::unique_ptr<hxtest::Peer> auth;
    std::unique_ptr<hxtest::Peer> server;
    HX::PrefManager* prefs = nullptr;
    std::unique_ptr<ServerConnection> connection;
};

TEST_F(CheckInPeer, LogonTickleAndIdentitiesWithTheEnrolledIdentity)
{
    // The identity enrols first: its certificate is what the server connection presents.
    hxtest::LogFile log(99);
    ClientSecurity* identity = HX::HXSingleton<ClientSecurity>::instance();
    // Files left from an earlier enrolment could be reused, so they are removed to force a new
    // certificate from the authentication peer.
    for (const QString& file : {identity->certificatePath(), identity->privateKeyPath(), identity->caForClientsPath()})
        QFile::remove(file);
    identity->setRestPort(static_cast<quint16>(auth->port()));
    ASSERT_TRUE(identity->checkCertificateImpl()) << log.messages().join(QLatin1Char('\n')).toStdString();
    // A reference, so the CA list set below changes the identity's own context. That list is
    // replaced, not extended: only the test server's CA is accepted there.
    QSslConfiguration& tls = identity->securityContext()->configuration();
    ASSERT_FALSE(tls.localCertificate().isNull());
    tls.setCaCertificates({serverCa.certificate()});

    connection = std::make_unique<ServerConnection>(nullptr);
    ucgid_t id;
    ASSERT_TRUE(connection->logonToServer(QStringLiteral("Lab Mac"), &id));
    EXPECT_EQ(id, ucgid_t(kUserId));
    // Has to follow the logon, whose reply supplies the user id that the tickle carries.
    ASSERT_EQ(connection->sendTickle(), 0);
    EXPECT_TRUE(connection->featureFlags().is_http_filesets_enabled());
    EXPECT_EQ(connection->mdmSettings().host(), "mdm.test");
    // Fetches the scripted matches, keeps them for filterMatchVector() and sends them on as the
    // "FSsi" request.
    ASSERT_TRUE(connection->fetchAndSendIdentities());
    const std::vector<HX::FilterMatch> matches = connection->filterMatchVector();
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0].first, 11u);
    EXPECT_EQ(matches[0].id, ucgid_t(0x100000007ULL));
    EXPECT_EQ(matches[0].second, 1700000000u);
    EXPECT_EQ(matches[1].id, ucgid_t(8));

    const QList<QJsonObject> seen = recorded();
    // Logon, tickle and identity set. Fetching the identities leaves no "request" entry of its
    // own.
    ASSERT_EQ(seen.size(), 3);
    const QString platform = QStringLiteral("%1").arg(clientPlatformTypeFromSystemVersion(), 2, 16, QLatin1Char('0'));
    // magic, code, word 8, platform, sub-type 0, two zero bytes, param1, param2, param3 (the
    // payload's size), param4.
    auto header = [&](const char* code, quint32 word8, int payloadHexLength, quint32 param4) {
        // Builds the 32-byte header as 64 hex digits. Two digits make one byte, so a payload
        // recorded as 20 digits gives a size word of "0000000a".
        return QStringLiteral("4b656d75") + QString::fromLatin1(QByteArray(code).toHex()) + hex32(word8) + platform
            + QStringLiteral("00") + QStringLiteral("0000") + hex32(0) + hex32(0) + hex32(quint32(payloadHexLength / 2))
            + hex32(param4);
    };
    const QStringList codes = {QStringLiteral("F2BL"), QStringLiteral("HXtk"), QStringLiteral("FSsi")};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(codes[i].toStdString());
        EXPECT_EQ(seen[i].value("code").toString(), codes[i]);
        EXPECT_EQ(seen[i].value("peer_cn").toString(), kFingerprint) << "the enrolled certificate";
    }
    const int logonPayload = seen[0].value("payload_hex").toString().size();
    // No user id is known before the logon reply, so both places that could carry it are zero.
    EXPECT_EQ(seen[0].value("header_hex").toString(), header("F2BL", 0, logonPayload, 0));
    EXPECT_EQ(seen[1].value("header_hex").toString(), header("HXtk", 0, seen[1].value("payload_hex").toString().size(), 0x2a));
    // The low half of the user id, 0x2a, moves: the tickle has it in param4, the identity set in
    // word 8 with param4 zero.
    EXPECT_EQ(seen[2].value("header_hex").toString(), header("FSsi", 0x2a, seen[2].value("payload_hex").toString().size(), 0));

    const QJsonObject login = seen[0].value("payload_json").toObject();
    EXPECT_EQ(login.value("client_name").toString(), QStringLiteral("Lab Mac"));
    EXPECT_EQ(login.value("fingerprint").toString(), kFingerprint);
    EXPECT_EQ(login.value("client_version").toString(), HalvexVersion().toString(3));
    EXPECT_TRUE(login.contains("root_free_space"));
    EXPECT_FALSE(login.contains("ipAddress"));
    const QJsonObject tickle = seen[1].value("payload_json").toObject();
    // Protobuf's JSON form writes 64-bit integers as strings, so the whole id is compared as the
    // text "12884901930".
    EXPECT_EQ(tickle.value("user_id").toString(), QString::number(kUserId));
    EXPECT_EQ(tickle.value("model_version").toInt(), 0);
    const QJsonObject identities = seen[2].value("payload_json").toObject();
    EXPECT_EQ(identities.value("ucgId").toString(), QString::number(kUserId));
}

} // namespace
