// The app-licence association client against a recording HTTPS server: method, target (as sent,
// still percent-encoded), Content-Type and body of every endpoint, the replies handed back as
// the server gave them, and the asynchronous reports reaching their callbacks.

#include "core/foundation/HXSingleton.h"
#include "core/http/VPPRestClient.h"
#include "halvex/hx_gpb/HXInventoryMessages.pb.h"
#include "support/RecordingHttpsServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSslConfiguration>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace {

// The client starts from the process's default TLS configuration: trust the server's CA.
// As the main controller does from the server's MDM service record.
VPPRestClient* configuredClient(const hxtest::RecordingHttpsServer& server)
{
    // The client is one shared instance, while each test has its own local server. Every test
    // therefore configures the client again, or it would still address the port of a server that
    // is gone.
    gpb_server::DjangoServerData settings;
    settings.set_host("localhost");
    settings.set_server_ssl_port(server.port());
    settings.set_shared_secret("vpp-secret");
    VPPRestClient* client = HX::HXSingleton<VPPRestClient>::instance();
    client->configure(settings, false);
    return client;
}

// Turns the event loop of the calling thread until the condition holds or the time is up. The
// asynchronous replies are delivered through that loop, so merely sleeping here would let the time
// pass without any callback running.
bool runUntil(const std::function<bool()>& done, int timeoutMs = 15000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // The condition is evaluated once more, so a reply that arrived in the very last pass counts
    // even if the deadline has expired.
    return done();
}

// A receiver for the member-function form of the callbacks. The optional keeps "no reply yet"
// apart from a reply that is empty, which is what the waiting condition needs. The class gets by
// without Q_OBJECT because take is handed over as a member pointer and not by name.
struct ReplyCatcher : QObject {
    std::optional<NetworkReply> reply;
    void take(const NetworkReply& r) { reply = r; }
};

// "/" would open a new segment, "?" and "#" a query or fragment, and an encoded "%2F" must not
// be taken for a "%2" of the formatter.
const QString hostileDevice = QStringLiteral("a/../b?x=1#%2F");
// Written out by hand rather than computed with the encoder, so that a mistake in the encoder
// shows. Each "/" becomes %2F, "?" %3F, "=" %3D and "#" %23, while dots stay. The "%" of the
// literal "%2F" becomes %25, which gives %252F at the end.
const QByteArray hostileEncoded = "a%2F..%2Fb%3Fx%3D1%23%252F";

} // namespace

TEST(VPPRestClientWire, EveryEndpointSendsItsMethodTargetAndBody)
{
    hxtest::RecordingHttpsServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    // Comes before the client is configured, because the client takes its TLS settings from the
    // process default.
    server.trustInDefaultConfiguration();
    server.addAnswer(hxtest::ScriptedAnswer::json(QByteArray(), QByteArray(), 200, "{}"));
    VPPRestClient* client = configuredClient(server);

    // The call takes the device as a parameter so that the same table runs for a harmless device
    // and for a hostile one, with "<D>" replaced to match.
    struct Case {
        const char* name;
        std::function<NetworkReply(const QString& device)> call;
        QByteArray method;
        QByteArray targetAfterPrefix; // "<D>" stands for the device as sent
        QByteArray contentType;       // null: no Content-Type header
        QByteArray body;
    };
    // In the create calls the bool becomes the last path segment, 1 or 0, and the assignment goes
    // into the query. They send an empty body but still carry the JSON content type. Install and
    // uninstall share one method and target and differ only in the body, true or false. The invite
    // id 4000000000 is above 2147483647, the largest signed 32-bit value, so it also shows that
    // the number is written as unsigned.
    const Case cases[] = {
        {"create association, device-possible assignment",
         [&](const QString& d) { return client->blockingCreateLicenseAssociation(12, d, true, 3); }, "PUT",
         "license_association/<D>/12/1?license_assignment=3", "application/json", ""},
        {"create association, flag off, user assignment",
         [&](const QString& d) { return client->blockingCreateLicenseAssociation(7, d, false, 1); }, "PUT",
         "license_association/<D>/7/0?license_assignment=1", "application/json", ""},
        {"delete association", [&](const QString& d) { return client->blockingDeleteLicenseAssociation(12, d); },
         "DELETE", "license_association/<D>/12/", QByteArray(), ""},
        {"install", [&](const QString& d) { return client->blockingInstallLicenseAssociation(12, d); }, "PATCH",
         "license_association/<D>/12/", "application/json", "true"},
        {"uninstall", [&](const QString& d) { return client->blockingUninstallLicenseAssociation(12, d); }, "PATCH",
         "license_association/<D>/12/", "application/json", "false"},
        {"invite url", [&](const QString& d) { return client->blockingGetInviteUrlForDevice(d, 4000000000u); },
         "GET", "invite_url/<D>/4000000000", QByteArray(), ""},
    };

    const std::pair<QString, QByteArray> devices[] = {{QStringLiteral("C02FP0001"), "C02FP0001"},
                                                      {hostileDevice, hostileEncoded}};
    // Counts over both devices, as the server keeps all its records: six cases for each of two
    // devices end at 12.
    int sent = 0;
    for (const auto& [device, encoded] : devices) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " / " + device.toStdString());
            const NetworkReply reply = c.call(device);
            EXPECT_TRUE(reply.errorString.isEmpty()) << reply.errorMessage().toStdString();
            // Waiting for exactly this many requests makes sure that last() is the request of this
            // case and not the one before it.
            ASSERT_TRUE(server.waitForRequests(++sent));
            const hxtest::RecordedRequest r = server.requests().last();
            EXPECT_EQ(r.method.toStdString(), c.method.toStdString());
            // For the first case and the hostile device this expects
            // "/api/vppv2/license_association/a%2F..%2Fb%3Fx%3D1%23%252F/12/1?license_assignment=3":
            // the device stays one segment and the only real "?" is the one before
            // license_assignment.
            EXPECT_EQ(r.target.toStdString(),
                      ("/api/vppv2/" + QByteArray(c.targetAfterPrefix).replace("<D>", encoded)).toStdString());
            EXPECT_EQ(r.header("Content-Type"), c.contentType) << r.header("Content-Type").toStdString();
            EXPECT_EQ(r.body.toStdString(), c.body.toStdString());
            EXPECT_EQ(r.header("Authorization"), QByteArray("vpp-secret").toBase64());
            // None of these calls is given an administrator, so no administrator header may
            // appear.
            EXPECT_FALSE(r.hasHeader("HXAdminId"));
        }
    }
}

TEST(VPPRestClientWire, RepliesComeBackAsTheServerGaveThem)
{
    hxtest::RecordingHttpsServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    server.trustInDefaultConfiguration();
    // The answer is registered without a query, yet it serves the request that ends in
    // "?license_assignment=2". The final 1 in the path is the flag passed as true.
    server.addAnswer(hxtest::ScriptedAnswer::json("PUT", "/api/vppv2/license_association/FP/12/1", 409,
                                                  R"({"code": 17, "detail": "no licence left"})"));
    server.addAnswer(hxtest::ScriptedAnswer::json(
        "GET", "/api/vppv2/invite_url/FP/12", 200,
        R"({"url": "https://buy.example/invite?t=1", "organization": "Example School"})"));
    VPPRestClient* client = configuredClient(server);

    // An HTTP error sets errorString but does not discard the answer: the status 409 and the
    // parsed body remain, so a caller can still read the server's code 17.
    const NetworkReply failed = client->blockingCreateLicenseAssociation(12, QStringLiteral("FP"), true, 2);
    EXPECT_FALSE(failed.errorString.isEmpty());
    EXPECT_EQ(failed.status, 409);
    EXPECT_EQ(failed.json.toMap().value(QStringLiteral("code")).toInt(), 17);

    const NetworkReply invite = client->blockingGetInviteUrlForDevice(QStringLiteral("FP"), 12);
    EXPECT_TRUE(invite.errorString.isEmpty()) << invite.errorMessage().toStdString();
    EXPECT_EQ(invite.json.toMap().value(QStringLiteral("url")).toString(),
              QStringLiteral("https://buy.example/invite?t=1"));
    EXPECT_EQ(invite.json.toMap().value(QStringLiteral("organization")).toString(), QStringLiteral("Example School"));
    // Nothing is retried.
    EXPECT_EQ(server.requests().size(), 2);
}

TEST(VPPRestClientWire, LicenceReportsReachTheirCallbacks)
{
    hxtest::RecordingHttpsServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    server.trustInDefaultConfiguration();
    server.addAnswer(hxtest::ScriptedAnswer::json("GET", "/api/vppv2/license_report/" + hostileEncoded, 200,
                                                  R"([{"applink_id": 12, "status": "associated"}])"));
    // This path also leaves out the query, although the request arrives with "?extended=1", as the
    // check of the targets below shows.
    server.addAnswer(hxtest::ScriptedAnswer::json("GET", "/api/vppv2/license_status/" + hostileEncoded + "/12", 200,
                                                  R"({"status": "installed", "extended": true})"));
    VPPRestClient* client = configuredClient(server);

    // A member function of the receiver, and a plain function object.
    ReplyCatcher report;
    // The call returns without the reply. It comes later through the event loop, so report has to
    // stay alive until then.
    client->licenseReport(hostileDevice, &report, &ReplyCatcher::take);
    ReplyCatcher receiver;
    std::optional<NetworkReply> status;
    // The lambda writes to a local of this test by reference, so the test must not move on before
    // it has run.
    client->licenseStatusEx(hostileDevice, 12, &receiver, [&](const NetworkReply& r) { status = r; });

    // Both requests are under way at the same time. Waiting for the two replies together avoids
    // any assumption about which comes first, and the optionals may be dereferenced only after
    // this.
    ASSERT_TRUE(runUntil([&] { return report.reply.has_value() && status.has_value(); }));
    EXPECT_TRUE(report.reply->errorString.isEmpty()) << report.reply->errorMessage().toStdString();
    // On an empty or differently shaped reply value(0) gives an invalid variant and the result is
    // 0, so the check fails instead of reading out of range.
    EXPECT_EQ(report.reply->json.toList().value(0).toMap().value(QStringLiteral("applink_id")).toInt(), 12);
    EXPECT_TRUE(status->errorString.isEmpty()) << status->errorMessage().toStdString();
    EXPECT_EQ(status->json.toMap().value(QStringLiteral("status")).toString(), QStringLiteral("installed"));

    // Keyed by target because the two requests may reach the server in either order, so positions
    // in the list say nothing.
    QMap<QByteArray, hxtest::RecordedRequest> byTarget;
    for (const auto& r : server.requests())
        byTarget.insert(r.target, r);
    ASSERT_TRUE(byTarget.contains("/api/vppv2/license_report/" + hostileEncoded));
    ASSERT_TRUE(byTarget.contains("/api/vppv2/license_status/" + hostileEncoded + "/12?extended=1"));
    for (const auto& r : std::as_const(byTarget)) {
        EXPECT_EQ(r.method, QByteArray("GET"));
        EXPECT_TRUE(r.body.isEmpty());
    }
}
