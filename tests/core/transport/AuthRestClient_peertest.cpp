// The authentication service client against a recording HTTPS server: method, target, headers
// and body of every endpoint, common names kept inside their path segment, and the web-service
// client's configuration followed.

#include "core/foundation/HXSingleton.h"
#include "core/http/DjangoService.h"
#include "core/http/NetworkManager.h"
#include "core/transport/AuthRestClient.h"
#include "core/transport/LinuxEnrollmentClient.h"
#include "halvex/hx_gpb/HXServerMessages.pb.h"
#include "support/CertFactory.h"
#include "support/RecordingHttpsServer.h"
#include "support/TestRoot.h"

#include <QJsonDocument>
#include <QSslConfiguration>

#include <functional>

#include <gtest/gtest.h>

namespace {

QVariant jsonOf(const QByteArray& body)
{
    return QJsonDocument::fromJson(body).toVariant();
}

struct Expected {
    const char* name;
    std::function<NetworkReply(AuthRestClient&)> call;
    QByteArray method;
    QByteArray target;
    QByteArray contentType; // null: no header
    QVariant json;          // invalid: the raw body below
    QByteArray rawBody;
};

} // namespace

TEST(AuthRestClientWire, EveryEndpointSendsItsMethodTargetAndBody)
{
    hxtest::RecordingHttpsServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    server.trustInDefaultConfiguration();
    server.addAnswer(hxtest::ScriptedAnswer::json(QByteArray(), QByteArray(), 200, "{}"));

    hxtest::CertFactory certs(hxtest::tempPath(QStringLiteral("certs")));
    certs.createCa(QStringLiteral("Clients CA"));
    const hxtest::IssuedCertificate device = certs.issue(QStringLiteral("device-1"), {}, hxtest::CertUsage::Client);
    const CertAndPKey identity(device.certificate(), device.key());

    AuthRestClient client;
    client.configure(QStringLiteral("localhost"), server.port(), QStringLiteral("tok"), false);

    const QString evil = QStringLiteral("../../admin?x=1#f%2F");
    const QByteArray evilEncoded = "..%2F..%2Fadmin%3Fx%3D1%23f%252F";
    const QByteArray hash("\x01\xff\x80 a", 5);
    QVariantMap csr{{QStringLiteral("csr"), QStringLiteral("PEM")},
                    {QStringLiteral("name"), QStringLiteral("a%1b").arg(QChar(0))}};
    const QVariantMap csrClean{{QStringLiteral("csr"), QStringLiteral("PEM")}, {QStringLiteral("name"), QStringLiteral("ab")}};

    const Expected cases[] = {
        {"ca", [](AuthRestClient& c) { return c.blockingGetCAForClientsCertificate(); }, "GET", "/auth/ca_for_clients",
         QByteArray(), QVariant(), QByteArray()},
        {"get certificate", [&](AuthRestClient& c) { return c.blockingGetCertificate(QStringLiteral("device-1")); },
         "GET", "/auth/client/certificate/device-1", QByteArray(), QVariant(), QByteArray()},
        {"get certificate, outside name", [&](AuthRestClient& c) { return c.blockingGetCertificate(evil); }, "GET",
         "/auth/client/certificate/" + evilEncoded, QByteArray(), QVariant(), QByteArray()},
        {"matching certificate",
         [&](AuthRestClient& c) { return c.blockingFetchMatchingCertificate(evil, hash); }, "POST",
         "/auth/client/certificate/" + evilEncoded, "application/json",
         QVariantMap{{QStringLiteral("public_key_sha256"), QString::fromLatin1(hash)}}, QByteArray()},
        {"renewal with key",
         [&](AuthRestClient& c) { return c.blockingRenewCertificate(identity, device.key()); }, "POST",
         "/auth/client/certificate_renewal", "application/json",
         QVariantMap{{QStringLiteral("public_key"), QString::fromLatin1(device.key().toPem())}}, QByteArray()},
        {"renewal without key",
         [&](AuthRestClient& c) { return c.blockingRenewCertificate(identity, QSslKey()); }, "POST",
         "/auth/client/certificate_renewal", "application/json", QVariant(), QByteArray()},
        {"signing request",
         [&](AuthRestClient& c) { return c.blockingSendCertificateSigningRequest(evil, csr); }, "POST",
         "/auth/client/certificate_signing_request/" + evilEncoded, "application/json", csrClean, QByteArray()},
        {"enrollment request", [&](AuthRestClient& c) { return c.blockingSendClientEnrollmentRequest(csr); }, "POST",
         "/auth/client/enrollment_request", "application/json", csrClean, QByteArray()},
        {"enrollment token",
         [&](AuthRestClient& c) { return c.blockingSendLinuxEnrollmentToken(identity, QStringLiteral("T-1")); },
         "POST", "/auth/client/linux_enrollment_token", "application/json",
         QVariantMap{{QStringLiteral("enrollment_token"), QStringLiteral("T-1")}}, QByteArray()},
        {"clear certificate", [&](AuthRestClient& c) { return c.blockingClearCertificate(identity); }, "POST",
         "/auth/client/clear_certificate", QByteArray(), QVariant(), QByteArray()},
        {"clear certificates",
         [](AuthRestClient& c) { return c.blockingClearCertificates({QStringLiteral("d1"), QStringLiteral("d2")}); },
         "POST", "/auth/client/clear_certificates?identifier=device_id", "application/json",
         QVariantList{QStringLiteral("d1"), QStringLiteral("d2")}, QByteArray()},
        {"accept signing requests",
         [](AuthRestClient& c) { return c.blockingAcceptCertificateSigningRequest({QStringLiteral("cn")}); }, "POST",
         "/auth/client/accept_certificate_signing_request", "application/json", QVariantList{QStringLiteral("cn")},
         QByteArray()},
        {"pending server certificate", [](AuthRestClient& c) { return c.blockingPendingServerCertificate(); }, "GET",
         "/auth/server/pending_certificate", QByteArray(), QVariant(), QByteArray()},
        {"login",
         [](AuthRestClient& c) { return c.blockingLogin(QStringLiteral("admin"), QStringLiteral("p w"), true); },
         "POST", "/auth/login", "application/json",
         QVariantMap{{QStringLiteral("username"), QStringLiteral("admin")},
                     {QStringLiteral("password"), QStringLiteral("p w")},
                     {QStringLiteral("force_logout"), true}},
         QByteArray()},
        {"logout", [](AuthRestClient& c) { return c.blockingLogout(); }, "POST", "/auth/logout", "application/json",
         QVariant(), QByteArray()},
        {"force logout", [](AuthRestClient& c) { return c.blockingForceLogoutAllSessions(); }, "POST",
         "/auth/force_logout", "application/json", QVariantMap{{QStringLiteral("all_sessions"), true}}, QByteArray()},
        {"check session", [](AuthRestClient& c) { return c.blockingCheckSession(QStringLiteral("h")); }, "POST",
         "/auth/check_session", "application/json", QVariantMap{{QStringLiteral("session_key_hash"), QStringLiteral("h")}},
         QByteArray()},
    };
    int n = 0;
    for (const Expected& e : cases) {
        SCOPED_TRACE(e.name);
        const NetworkReply reply = e.call(client);
        EXPECT_TRUE(reply.errorString.isEmpty()) << reply.errorMessage().toStdString();
        ASSERT_TRUE(server.waitForRequests(++n));
        const hxtest::RecordedRequest r = server.requests().last();
        EXPECT_EQ(r.method, e.method);
        EXPECT_EQ(r.target, e.target);
        EXPECT_EQ(r.header("Content-Type"), e.contentType);
        EXPECT_EQ(r.hasHeader("Content-Type"), !e.contentType.isNull());
        EXPECT_EQ(r.header("Authorization"), QByteArray("tok").toBase64());
        EXPECT_FALSE(r.hasHeader("HXAdminId"));
        if (e.json.isValid())
            EXPECT_EQ(jsonOf(r.body), e.json);
        else
            EXPECT_EQ(r.body, e.rawBody);
    }
}

TEST(AuthRestClientWire, AdminCertificateRequestCarriesASigningRequestForTheName)
{
    hxtest::RecordingHttpsServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    server.trustInDefaultConfiguration();
    server.addAnswer(hxtest::ScriptedAnswer::json("POST", "/auth/generate_certificate", 200, "{}"));
    hxtest::CertFactory certs(hxtest::tempPath(QStringLiteral("certs")));
    certs.createCa(QStringLiteral("CA"));
    const hxtest::IssuedCertificate admin = certs.issue(QStringLiteral("x"), {}, hxtest::CertUsage::Client);

    AuthRestClient client;
    client.configure(QStringLiteral("localhost"), server.port(), QString(), false);
    const NetworkReply reply = client.blockingFetchAdminCertificate(QStringLiteral("admin-7"), admin.key());
    EXPECT_TRUE(reply.errorString.isEmpty()) << reply.errorMessage().toStdString();
    ASSERT_TRUE(server.waitForRequests(1));
    const hxtest::RecordedRequest r = server.requests().last();
    EXPECT_EQ(r.target, QByteArray("/auth/generate_certificate"));
    EXPECT_FALSE(r.hasHeader("Authorization"));
    const QString pem = jsonOf(r.body).toMap().value(QStringLiteral("csr")).toString();
    EXPECT_TRUE(pem.startsWith(QStringLiteral("-----BEGIN CERTIFICATE REQUEST-----"))) << pem.toStdString();
}

TEST(AuthRestClientConfiguration, FollowsTheWebServiceClientFromItsNextChange)
{
    hxtest::RecordingHttpsServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    server.trustInDefaultConfiguration();
    server.addAnswer(hxtest::ScriptedAnswer::json("GET", "/auth/ca_for_clients", 200, "{}"));

    AuthRestClient* client = AuthRestClient::instance();
    EXPECT_EQ(client, HX::HXSingleton<AuthRestClient>::instance());
    EXPECT_TRUE(client->host().isEmpty());
    EXPECT_EQ(client->port(), 0);
    EXPECT_EQ(client->pathPrefix(), QStringLiteral("auth/"));

    gpb_server::MdmServerConfiguration mdm;
    mdm.set_host("localhost");
    mdm.set_admin_ssl_port(server.port());
    mdm.set_shared_secret("new-secret");
    HX::HXSingleton<HX::DjangoService>::instance()->setConfiguration(mdm);
    EXPECT_EQ(client->host(), QStringLiteral("localhost"));
    EXPECT_EQ(client->port(), server.port());
    EXPECT_EQ(client->sharedSecret(), QStringLiteral("new-secret"));
    EXPECT_EQ(client->authenticationHost(), QStringLiteral("localhost"));
    EXPECT_EQ(client->authenticationPort(), server.port());

    const NetworkReply reply = client->blockingGetCAForClientsCertificate();
    EXPECT_TRUE(reply.errorString.isEmpty()) << reply.errorMessage().toStdString();
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(server.requests().last().header("Authorization"), QByteArray("new-secret").toBase64());
}

TEST(AuthRestClientRevocationLists, PlainGetWithoutTheClientsHeaders)
{
    hxtest::RecordingHttpsServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    server.trustInDefaultConfiguration();
    hxtest::ScriptedAnswer crl;
    crl.method = "GET";
    crl.path = "/crl/ca_for_clients.crl";
    crl.body = "CRL-BYTES";
    server.addAnswer(crl);

    AuthRestClient client;
    client.configure(QStringLiteral("localhost"), server.port(), QStringLiteral("tok"), false);
    RevocationListSource& source = client;
    const QString url = QStringLiteral("https://%1:%2/crl/ca_for_clients.crl")
                            .arg(source.authenticationHost())
                            .arg(source.authenticationPort());
    const NetworkReply reply = source.blockingGet(QNetworkRequest(QUrl(url)));
    EXPECT_TRUE(reply.errorString.isEmpty()) << reply.errorMessage().toStdString();
    EXPECT_EQ(reply.body, QByteArray("CRL-BYTES"));
    ASSERT_TRUE(server.waitForRequests(1));
    const hxtest::RecordedRequest r = server.requests().last();
    EXPECT_EQ(r.method, QByteArray("GET"));
    EXPECT_EQ(r.target, QByteArray("/crl/ca_for_clients.crl"));
    EXPECT_FALSE(r.hasHeader("Authorization"));
}

TEST(LinuxEnrollmentClientWire, PostsTheRequestAtTheServerRoot)
{
    hxtest::RecordingHttpsServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    server.trustInDefaultConfiguration();
    server.addAnswer(hxtest::ScriptedAnswer::json("POST", "/linux/enrol", 200, "{}"));

    LinuxEnrollmentClient* client = LinuxEnrollmentClient::instance();
    EXPECT_TRUE(client->pathPrefix().isEmpty());
    gpb_server::MdmServerConfiguration mdm;
    mdm.set_host("localhost");
    mdm.set_admin_ssl_port(server.port());
    mdm.set_shared_secret("s");
    HX::HXSingleton<HX::DjangoService>::instance()->setConfiguration(mdm);

    const QVariantMap body{{QStringLiteral("serial"), QStringLiteral("X1")}};
    const NetworkReply reply = client->blockingSendClientEnrollmentRequest(body);
    EXPECT_TRUE(reply.errorString.isEmpty()) << reply.errorMessage().toStdString();
    ASSERT_TRUE(server.waitForRequests(1));
    const hxtest::RecordedRequest r = server.requests().last();
    EXPECT_EQ(r.method, QByteArray("POST"));
    EXPECT_EQ(r.target, QByteArray("/linux/enrol"));
    EXPECT_EQ(r.header("Content-Type"), QByteArray("application/json"));
    EXPECT_EQ(r.header("Authorization"), QByteArray("s").toBase64());
    EXPECT_EQ(jsonOf(r.body), QVariant(body));
}
