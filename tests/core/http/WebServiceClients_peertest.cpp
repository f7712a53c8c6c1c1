// The management web-service and imaging-appliance clients against a recording HTTPS server:
// method, target (path and query as sent), headers and body of every endpoint.

#include "core/foundation/HXSingleton.h"
#include "core/http/DjangoService.h"
#include "core/http/FileHashVerifier.h"
#include "core/http/ImagingRestClient.h"
#include "halvex/hx_gpb/HXInventoryMessages.pb.h"
#include "halvex/hx_gpb/HXServerMessages.pb.h"
#include "support/RecordingHttpsServer.h"
#include "support/TestRoot.h"

#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QSslConfiguration>

#include <gtest/gtest.h>

namespace {

// Gives the service the port of this test's server. With an empty secret the requests carry no
// Authorization header, which the package hash test relies on.
void pointAt(HX::DjangoService& service, const hxtest::RecordingHttpsServer& server, const std::string& secret)
{
    gpb_server::MdmServerConfiguration mdm;
    mdm.set_host("localhost");
    mdm.set_admin_ssl_port(server.port());
    mdm.set_shared_secret(secret);
    service.setConfiguration(mdm);
}

// Bodies are compared as parsed values, so key order and spacing do not matter. This takes an
// object or array only; a bare string has to be put in brackets by the caller.
QVariant jsonOf(const QByteArray& body)
{
    return QJsonDocument::fromJson(body).toVariant();
}

} // namespace

TEST(DjangoServiceWire, MdmInformationPostsTheReportWithEncodedFingerprintAndFlags)
{
    hxtest::RecordingHttpsServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    server.trustInDefaultConfiguration();
    // No path is given, so this one answer serves the POSTs to both fingerprints below.
    server.addAnswer(hxtest::ScriptedAnswer::json("POST", QByteArray(), 200,
                                                  R"([{"fileset_revision_id": 4, "fileset_status_code": null}])"));
    HX::DjangoService service;
    pointAt(service, server, "s3cret");

    // The empty lists are part of the check: they must arrive as empty lists and not be left out
    // of the body.
    QVariantMap report;
    report.insert(QStringLiteral("profiles"), QVariantMap{{QStringLiteral("p"), 1}});
    report.insert(QStringLiteral("software_updates"), QVariantList{});
    report.insert(QStringLiteral("iTunes_apps"), QVariantList{QStringLiteral("a")});
    report.insert(QStringLiteral("ddm_configurations"), QVariantList{});

    // The bool is sent as 1 or 0. The last fingerprint carries its own "?request_inv_info=1" and
    // "../", but with "/", "?", "=" and "#" encoded it stays a single path segment. The query that
    // counts is the one after it, which still says 0.
    struct Case {
        QString fingerprint;
        bool inventory;
        int priority;
        QByteArray target;
    } cases[] = {
        {QStringLiteral("FP-1"), true, 0, "/api/osx_mdm_information/FP-1?request_inv_info=1&priority=0"},
        {QStringLiteral("FP-1"), false, 1, "/api/osx_mdm_information/FP-1?request_inv_info=0&priority=1"},
        {QStringLiteral("../../admin?request_inv_info=1#x"), false, 1,
         "/api/osx_mdm_information/..%2F..%2Fadmin%3Frequest_inv_info%3D1%23x?request_inv_info=0&priority=1"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const NetworkReply reply = service.setMDMInformation(c.fingerprint, report, c.inventory, c.priority);
        EXPECT_TRUE(reply.errorString.isEmpty()) << reply.errorMessage().toStdString();
        // Waiting for the n-th request ensures that last() below belongs to this case.
        ASSERT_TRUE(server.waitForRequests(++n));
        const hxtest::RecordedRequest r = server.requests().last();
        EXPECT_EQ(r.method, QByteArray("POST"));
        EXPECT_EQ(r.target, c.target);
        EXPECT_EQ(r.header("Content-Type"), QByteArray("application/json"));
        EXPECT_EQ(r.header("Authorization"), QByteArray("s3cret").toBase64());
        EXPECT_EQ(r.header("accept-language"), QByteArray("en,*"));
        EXPECT_FALSE(r.hasHeader("HXAdminId"));
        // The number 1 comes back from JSON in another numeric type, but QVariant compares numbers
        // by value, so the maps are still equal.
        EXPECT_EQ(jsonOf(r.body), QVariant(report));
    }
}

TEST(DjangoServiceWire, PackageHashesReachTheVerifierThroughAnEncodedQuery)
{
    hxtest::RecordingHttpsServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    server.trustInDefaultConfiguration();
    // The list holds the hash that the verifier has to find for the three bytes "abc" written
    // below.
    server.addAnswer(hxtest::ScriptedAnswer::json("GET", "/api/get-package-hashes", 200,
                                                  R"({"hashes": ["900150983cd24fb0d6963f7d28e17f72"]})"));
    // The verifier is given only an application name and no service. It sends its request through
    // the shared instance, so that is the one to be pointed at the server.
    pointAt(*HX::HXSingleton<HX::DjangoService>::instance(), server, std::string());

    const QString file = hxtest::tempPath(QStringLiteral("pkg"));
    {
        // The inner block closes the file before the verifier reads it; otherwise the bytes might
        // still sit in the write buffer.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("abc");
    }
    // The name tries to add a query item of its own. Its "&" and "=" are sent as %26 and %3D, so
    // it remains the value of app, and platform is still OSX.
    FileHashVerifier verifier(QStringLiteral("Halvex Kiosk&platform=WIN"));
    EXPECT_TRUE(verifier.verifyFileHash(file));

    ASSERT_TRUE(server.waitForRequests(1));
    const hxtest::RecordedRequest r = server.requests().last();
    EXPECT_EQ(r.method, QByteArray("GET"));
    EXPECT_EQ(r.target, QByteArray("/api/get-package-hashes?platform=OSX&app=Halvex%20Kiosk%26platform%3DWIN"));
    EXPECT_FALSE(r.hasHeader("Authorization"));
    EXPECT_TRUE(r.body.isEmpty());
}

// Nothing is sent here. The request is only built, which is enough to see the host and port used
// before setConfiguration is called.
TEST(DjangoServiceWire, UnconfiguredServiceAddressesLocalhost20443AndRecoveryKeyPathIsEncoded)
{
    HX::DjangoService service;
    const QNetworkRequest request =
        service.request(HX::DjangoService::personalRecoveryKeyPath(QStringLiteral("a/b?c")), QByteArray(),
                        CertAndPKey(), AdminInfo());
    // The fully encoded form is compared because the default text form of a QUrl may show some
    // escapes decoded, which would hide the difference this test is about.
    EXPECT_EQ(request.url().toString(QUrl::FullyEncoded),
              QStringLiteral("https://localhost:20443/apple/filevault2/personal_recovery_key/a%2Fb%3Fc"));
    EXPECT_FALSE(request.hasRawHeader("Authorization"));
}

TEST(ImagingRestClientWire, EndpointsSendTheirBodiesBelowTheImagingPrefix)
{
    hxtest::RecordingHttpsServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    server.trustInDefaultConfiguration();
    server.addAnswer(hxtest::ScriptedAnswer::json("PUT", "/imaging/set_shared_key/", 200, "{}"));
    server.addAnswer(hxtest::ScriptedAnswer::json("POST", "/imaging/set_admin_settings/", 200, "{}"));
    server.addAnswer(hxtest::ScriptedAnswer::json("GET", "/imaging/get_information/", 200, R"({"name": "app1"})"));

    // The record ties the uuid to host, port and secret. The list goes in before instance is
    // called with the same uuid, so the client returned already addresses this server and uses the
    // key "k1".
    gpb_server::DjangoServerDataList list;
    gpb_server::DjangoServerData* record = list.add_items();
    record->set_host("localhost");
    record->set_server_ssl_port(server.port());
    record->set_shared_secret("k1");
    record->set_uuid("appliance-1");
    ImagingRestClient::updateServerList(list, false);
    ImagingRestClient* client = ImagingRestClient::instance(QStringLiteral("appliance-1"));

    const NetworkReply put = client->blockingUpdateSharedKey(QStringLiteral("new \"key\""));
    EXPECT_TRUE(put.errorString.isEmpty()) << put.errorMessage().toStdString();
    // No reply is looked at here; what was sent is checked further down in the server's records.
    client->updateAdminUserData(QStringLiteral("admin"), QStringLiteral("p&w\"d"));
    // The spy is attached before the call so that the signal cannot be missed.
    QSignalSpy fetched(client, &ImagingRestClient::serverInfoFetched);
    client->getServerInfo();
    ASSERT_TRUE(fetched.wait(15000));
    // The signal names the appliance first and then carries its information, so one receiver can
    // serve several appliances.
    EXPECT_EQ(fetched.at(0).at(0).toString(), QStringLiteral("appliance-1"));
    EXPECT_EQ(fetched.at(0).at(1).toMap().value(QStringLiteral("name")).toString(), QStringLiteral("app1"));

    ASSERT_TRUE(server.waitForRequests(3));
    // Keyed by method and target, as the last two requests are not waited for one by one and their
    // order is not fixed.
    QMap<QByteArray, hxtest::RecordedRequest> byPath;
    for (const auto& r : server.requests())
        byPath.insert(r.method + ' ' + r.target, r);
    ASSERT_TRUE(byPath.contains("PUT /imaging/set_shared_key/"));
    // The body is a bare JSON string with its quotes escaped, so it is bracketed into a
    // one-element list before parsing.
    EXPECT_EQ(jsonOf("[" + byPath["PUT /imaging/set_shared_key/"].body + "]").toList().value(0).toString(),
              QStringLiteral("new \"key\""));
    EXPECT_EQ(byPath["PUT /imaging/set_shared_key/"].header("Content-Type"), QByteArray("application/json"));
    // The request that brings the new key is itself signed with the old one, "k1".
    EXPECT_EQ(byPath["PUT /imaging/set_shared_key/"].header("Authorization"), QByteArray("k1").toBase64());
    ASSERT_TRUE(byPath.contains("POST /imaging/set_admin_settings/"));
    // The password contains "&" and a quote, and both arrive unchanged because the settings travel
    // as a JSON object.
    EXPECT_EQ(jsonOf(byPath["POST /imaging/set_admin_settings/"].body),
              QVariant(QVariantMap{{QStringLiteral("user"), QStringLiteral("admin")},
                                   {QStringLiteral("pwd"), QStringLiteral("p&w\"d")}}));
    EXPECT_TRUE(byPath.contains("GET /imaging/get_information/"));
}

TEST(ImagingRestClientWire, ServerInfoFailuresGiveEmptyOrErrorObjects)
{
    hxtest::RecordingHttpsServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    server.trustInDefaultConfiguration();
    server.addAnswer(hxtest::ScriptedAnswer::json("GET", "/imaging/get_information/", 500, R"({"detail": "x"})"));
    ImagingRestClient* client = ImagingRestClient::instance(QStringLiteral("a"));
    // Configured directly this time, with no server list and an empty secret.
    client->configure(QStringLiteral("localhost"), server.port(), QString(), false);
    QSignalSpy fetched(client, &ImagingRestClient::serverInfoFetched);
    client->getServerInfo();
    ASSERT_TRUE(fetched.wait(30000));
    // For an HTTP error the map holds just the status under "error". The "detail" sent by the
    // server is not passed on.
    EXPECT_EQ(fetched.at(0).at(1).toMap(), (QVariantMap{{QStringLiteral("error"), 500}}));

    // The port is noted before the server stops, so that the second attempt goes to an address
    // where nothing answers any more.
    const int port = server.port();
    server.stop();
    client->configure(QStringLiteral("localhost"), port, QString(), false);
    client->getServerInfo();
    ASSERT_TRUE(fetched.wait(30000));
    // Without any HTTP answer there is no status to report, so the map is empty. The signal is
    // still emitted, which lets a receiver stop waiting; index 1 is this second emission.
    EXPECT_TRUE(fetched.at(1).at(1).toMap().isEmpty());
}
