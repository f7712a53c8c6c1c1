// The administration side's REST calls against a recording HTTPS server: method, target,
// administrator headers and body of every endpoint, and what each call makes of the reply.

#include "admin/EmailInvitationTemplatePreferencesEMM.h"
#include "admin/EmailInvitationTemplatePreferencesVPP.h"
#include "admin/web/LDAPRestClient.h"
#include "admin/web/NotificationsRestClient.h"
#include "admin/OrganizationInfo.h"
#include "admin/VPPTokenSettings.h"
#include "core/foundation/JsonHelpers.h"
#include "core/http/DjangoService.h"
#include "support/LogFile.h"
#include "support/RecordingHttpsServer.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Wraps the body in an array so that a bare value parses too: 5 becomes [5], and its first element
// is 5. An empty or unparsable body gives an invalid variant, since value(0) of an empty list is
// one.
QVariant jsonOf(const QByteArray& body)
{
    return QJsonDocument::fromJson("[" + body + "]").toVariant().toList().value(0);
}

// Sends the expected value through the serializer and the parser, so both sides of a comparison
// hold the types the JSON reader produces. An int 57 and a list of strings would otherwise differ
// in type from what was read out of the recorded body.
QVariant asJson(const QVariant& value)
{
    return jsonOf(jsonSerialize(value));
}

struct Endpoint {
    const char* name;
    // The reply is dropped, as only the request is looked at here. The tests' lambdas capture
    // their locals by reference, so they must run before the test ends.
    std::function<void()> call;
    QByteArray method;
    QByteArray target;
    QVariant body;       // invalid: no body at all
    QByteArray adminId;  // empty: no administrator headers
};

// Runs the calls one after another and checks the request each one leaves at the server. A request
// that does not come ends this function but not the calling test, because ASSERT returns only from
// the function it stands in.
void expectEndpoints(const hxtest::RecordingHttpsServer& server, const QList<Endpoint>& endpoints)
{
    // Starts from what the server has already recorded, so the function can be used repeatedly on
    // one server: after four requests the next call waits for the fifth.
    int n = server.requests().size();
    for (const Endpoint& e : endpoints) {
        SCOPED_TRACE(e.name);
        e.call();
        ASSERT_TRUE(server.waitForRequests(++n));
        // The last request belongs to this call, because the next call starts only after these
        // checks.
        const hxtest::RecordedRequest r = server.requests().last();
        EXPECT_EQ(r.method, e.method);
        EXPECT_EQ(r.target, e.target);
        if (e.adminId.isEmpty()) {
            EXPECT_FALSE(r.hasHeader("HXAdminId"));
            EXPECT_FALSE(r.hasHeader("HXAdminName"));
        } else {
            EXPECT_EQ(r.header("HXAdminId"), e.adminId);
            EXPECT_EQ(r.header("HXAdminName"), QByteArray("Anna Admin"));
        }
        // Only an invalid variant stands for no body. An empty map is valid and would demand a
        // JSON body holding an empty object.
        if (!e.body.isValid()) {
            EXPECT_TRUE(r.body.isEmpty()) << r.body.toStdString();
        } else {
            EXPECT_EQ(r.header("Content-Type"), QByteArray("application/json"));
            // Parsed values are compared and not bytes, so key order and blanks do not matter. The
            // raw body is printed when they differ.
            EXPECT_EQ(jsonOf(r.body), asJson(e.body)) << r.body.toStdString();
        }
    }
}

LDAPServerConfiguration ldapConfiguration()
{
    LDAPServerConfiguration configuration;
    configuration.setHost(QStringLiteral("ldap.example.org"));
    configuration.setPort(636);
    configuration.setUser(QStringLiteral("cn=bind"));
    // The text is unusual enough to be searched for in the log, which the endpoint test does after
    // its calls.
    configuration.setPassword(QStringLiteral("bind-pw-not-for-logs"));
    configuration.setProtocol(gpb_server::LDAPS);
    return configuration;
}

} // namespace

TEST(DirectoryAndNotificationClients, UnconfiguredClientsHaveTheirPrefixesAndNoHost)
{
    LDAPRestClient ldap;
    NotificationsRestClient notifications;
    EXPECT_EQ(ldap.pathPrefix(), QStringLiteral("inv/ldap/"));
    EXPECT_EQ(notifications.pathPrefix(), QStringLiteral("inv/notifications/"));
    // The casts give both elements the base type, since an initializer list in a range-for needs
    // one common type.
    for (const DjangoRestClient* client : {static_cast<DjangoRestClient*>(&ldap), static_cast<DjangoRestClient*>(&notifications)}) {
        EXPECT_TRUE(client->host().isEmpty());
        EXPECT_EQ(client->port(), 0);
        EXPECT_EQ(client->verification(), PeerVerificationAuto);
    }
}

TEST(DirectoryAndNotificationClients, EveryEndpointSendsItsMethodTargetAndBody)
{
    hxtest::RecordingHttpsServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    server.trustInDefaultConfiguration();
    // Method and path are left empty, so this one answer serves requests to different endpoints.
    server.addAnswer(hxtest::ScriptedAnswer::json("", "", 200, "{}"));
    LDAPRestClient ldap;
    ldap.configure(QStringLiteral("localhost"), server.port(), QStringLiteral("ldap-secret"), false);
    NotificationsRestClient notifications;
    notifications.configure(QStringLiteral("localhost"), server.port(), QString(), false);
    const AdminInfo admin{QStringLiteral("7"), QStringLiteral("Anna Admin")};
    const LDAPServerConfiguration configuration = ldapConfiguration();
    // Opened before the first call, so that whatever the calls log can be searched afterwards.
    hxtest::LogFile log;

    // The first two calls pass the administrator and must send both headers. The two for MDM
    // authentication take none, so the headers must be missing there.
    expectEndpoints(server, {
        {"send authoritative server", [&] { ldap.sendAuthoritativeServer(configuration, admin); }, "PUT",
         "/inv/ldap/configuration/", configuration.toVariant(), "7"},
        {"delete authoritative server", [&] { ldap.deleteAuthoritativeServer(admin); }, "DELETE",
         "/inv/ldap/configuration/", QVariant(), "7"},
        {"compare MDM authentication", [&] { ldap.compareMDMAuthConfiguration(configuration); }, "PUT",
         "/inv/ldap/compare_mdm_auth_configuration/", configuration.toVariant(), ""},
        {"set MDM authentication", [&] { ldap.setMDMAuthConfiguration(configuration); }, "PUT",
         "/inv/ldap/mdm_auth_configuration/", configuration.toVariant(), ""},
    });
    // The secret given to configure travels as plain base64, with no scheme word in front of it.
    EXPECT_EQ(server.requests().first().header("Authorization"), QByteArray("ldap-secret").toBase64());

    expectEndpoints(server, {{"delete pending authorisation", [&] { notifications.blockingDeletePendingAuthorization(); },
                              "POST", "/inv/notifications/configuration/delete-pending-auth", QVariant(), ""}});
    // This POST has no body but still declares JSON. expectEndpoints looks at the content type
    // only when a body is expected, so it is checked here.
    EXPECT_EQ(server.requests().last().header("Content-Type"), QByteArray("application/json"));

    // The bind password goes to the server only.
    EXPECT_TRUE(server.requests().first().body.contains("bind-pw-not-for-logs"));
    // The check before this one proves that the password was really sent. Without it, an empty
    // search result could also mean that it was never used.
    EXPECT_TRUE(log.containing(QStringLiteral("bind-pw-not-for-logs")).isEmpty());
}

TEST(DirectoryAndNotificationClients, RepliesComeBackAsTheyCame)
{
    hxtest::RecordingHttpsServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    server.trustInDefaultConfiguration();
    // The comparison has an answer of its own, while the second call, to another path, gets the
    // general 409.
    server.addAnswer(hxtest::ScriptedAnswer::json("PUT", "/inv/ldap/compare_mdm_auth_configuration/", 200,
                                                  R"({"equal": false, "differences": ["base_dn"]})"));
    server.addAnswer(hxtest::ScriptedAnswer::json("", "", 409, R"({"detail": "directory busy"})"));
    LDAPRestClient ldap;
    ldap.configure(QStringLiteral("localhost"), server.port(), QString(), false);

    const NetworkReply compared = ldap.compareMDMAuthConfiguration(ldapConfiguration());
    EXPECT_TRUE(compared.errorString.isEmpty()) << compared.errorMessage().toStdString();
    // The keys come back sorted and without blanks, as the reply passes through a parsed value:
    // "differences" stands before "equal" although the server sent them the other way round.
    EXPECT_EQ(jsonSerialize(compared.json), QByteArray(R"({"differences":["base_dn"],"equal":false})"));

    const NetworkReply refused = ldap.setMDMAuthConfiguration(ldapConfiguration());
    // A refusal is an ordinary return value: the status is kept, the error text is filled, and the
    // detail comes from the "detail" key of the reply's body.
    EXPECT_EQ(refused.status, 409);
    EXPECT_FALSE(refused.errorString.isEmpty());
    EXPECT_EQ(refused.errorDetail, QStringLiteral("directory busy"));
}

TEST(WebServiceSettings, EveryEndpointSendsItsMethodTargetAndBody)
{
    hxtest::RecordingHttpsServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    server.trustInDefaultConfiguration();
    server.addAnswer(hxtest::ScriptedAnswer::json("", "", 200, "{}"));
    // A service of its own, not the shared instance, so its host and port do not carry over to
    // other tests.
    HX::DjangoService service(QStringLiteral("localhost"), server.port());

    // The braces are placeholders in the template's text and must reach the server unexpanded.
    const auto vpp = EmailInvitationTemplatePreferencesVPP::fromVariant(
        {{"subject", "Join"}, {"body", "{invite_url}"}, {"language", "de"}});
    // The constructor takes the body first and the subject second, as the expected map of the "put
    // FRP template" row shows.
    const EmailInvitationTemplatePreferencesEMM emm(QStringLiteral("Token {emm_frp_token}"), QStringLiteral("Verify"));
    OrganizationInfo info;
    info.setOrganizationName(QStringLiteral("Halvex Test Org"));
    info.setOrganizationPhone(QStringLiteral("+41 61 000 00 00"));
    const QList<QString> tags{QStringLiteral("deploy"), QStringLiteral("macOS 15")};

    // Both organisation getters read the same address, since the phone number is just one key of
    // the organisation's data.
    expectEndpoints(server, {
        {"get invitation template", [&] { service.getBlockingInviteEmailAttributes(); }, "GET",
         "/api/invite_email_attributes", QVariant(), ""},
        {"put invitation template", [&] { service.setInviteEmailAttributes(vpp); }, "PUT",
         "/api/invite_email_attributes", QVariantMap{{"subject", "Join"}, {"body", "{invite_url}"}, {"language", "de"}}, ""},
        {"get FRP template", [&] { service.getBlockingEMMFRPEmailAttributes(); }, "GET",
         "/android/emm/frp_verification_email_attributes", QVariant(), ""},
        {"put FRP template", [&] { service.setEMMFRPEmailAttributes(emm); }, "PUT",
         "/android/emm/frp_verification_email_attributes",
         QVariantMap{{"subject", "Verify"}, {"body", "Token {emm_frp_token}"}}, ""},
        {"get organisation", [&] { service.getOrganizationInfo(); }, "GET", "/api/organization_info", QVariant(), ""},
        {"get organisation phone", [&] { service.getBlockingOrganizationPhone(); }, "GET", "/api/organization_info",
         QVariant(), ""},
        {"put organisation", [&] { service.setOrganizationInfo(info); }, "PUT", "/api/organization_info",
         QVariantMap{{"OrganizationName", "Halvex Test Org"}, {"OrganizationPhone", "+41 61 000 00 00"}}, ""},
        {"volume-purchase tokens", [&] { service.getVPPServiceTokens(); }, "GET", "/api/fetch_vpp_service_tokens",
         QVariant(), ""},
        {"create annotation", [&] { service.blockingCreateDashboardSingleAnnotation(tags, QStringLiteral("Roll-out"), 1766000000123LL); },
         "POST", "/dashboard_datasource/create_single_annotation",
         QVariantMap{{"tags", QVariantList{"deploy", "macOS 15"}}, {"description", "Roll-out"}, {"time", 1766000000123LL}}, ""},
        {"update annotation", [&] {
             // Empty tags and a null description are still sent, as an empty list and an empty
             // string, and not left out of the body.
             service.blockingUpdateDashboardAnnotationToRegion({}, QString(), 1766000900000LL, 57);
         }, "POST", "/dashboard_datasource/update_annotation",
         QVariantMap{{"tags", QVariantList{}}, {"description", ""}, {"timeEnd", 1766000900000LL}, {"annotation_id", 57}}, ""},
    });
    // Milliseconds travel as bare integers.
    EXPECT_TRUE(server.requests().last().body.contains("\"timeEnd\":1766000900000")) << server.requests().last().body.toStdString();
}

TEST(WebServiceSettings, RepliesBecomeSettingsAndFailuresEmptyOnes)
{
    hxtest::RecordingHttpsServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    server.trustInDefaultConfiguration();
    // "footer" is neither subject nor body. It is here to show that additional keys survive the
    // way into the settings object and out again.
    server.addAnswer(hxtest::ScriptedAnswer::json("GET", "/api/invite_email_attributes", 200,
                                                  R"({"subject": "S {vpp_organization}", "body": "B {invite_url}", "footer": "f"})"));
    server.addAnswer(hxtest::ScriptedAnswer::json("GET", "/android/emm/frp_verification_email_attributes", 200,
                                                  R"({"subject": "Verify", "body": "{emm_frp_token}"})"));
    // The phone number is a JSON number here, and the getter must still return it as the text
    // "5551234".
    server.addAnswer(hxtest::ScriptedAnswer::json("GET", "/api/organization_info", 200,
                                                  R"({"OrganizationName": "Org", "OrganizationPhone": 5551234})"));
    // The middle element is no object. It must become an empty entry and not be dropped, so that
    // the list keeps its length of 3 and Bern stays at index 2.
    server.addAnswer(hxtest::ScriptedAnswer::json("GET", "/api/fetch_vpp_service_tokens", 200,
                                                  R"([{"name": "Basel", "id": 3}, "not a token", {"name": "Bern", "token": "t"}])"));
    HX::DjangoService service(QStringLiteral("localhost"), server.port());

    const auto vpp = service.getBlockingInviteEmailAttributes();
    EXPECT_EQ(jsonSerialize(vpp.toVariant()), QByteArray(R"({"body":"B {invite_url}","footer":"f","subject":"S {vpp_organization}"})"));
    EXPECT_TRUE(service.getBlockingEMMFRPEmailAttributes().IsValid());
    EXPECT_EQ(service.getOrganizationInfo().organizationName(), QStringLiteral("Org"));
    EXPECT_EQ(service.getBlockingOrganizationPhone(), QStringLiteral("5551234"));
    const JsonObjectList<VPPTokenSettings> tokens = service.getVPPServiceTokens();
    // An ASSERT, because the lines below index into the list and would read past the end of a
    // shorter one.
    ASSERT_EQ(tokens.size(), 3);
    EXPECT_EQ(tokens[0].getName(), QStringLiteral("Basel"));
    EXPECT_EQ(tokens[0].getId(), 3u);
    EXPECT_TRUE(tokens[1].isEmpty());
    EXPECT_EQ(tokens[2].getToken(), QStringLiteral("t"));

    // The successful answers have to go first, so that the calls below meet only the 503.
    server.clearAnswers();
    server.addAnswer(hxtest::ScriptedAnswer::json("", "", 503, R"({"detail": "maintenance"})"));
    hxtest::LogFile log;
    const auto emptyVpp = service.getBlockingInviteEmailAttributes();
    // A failure yields the two basic keys with empty texts. Nothing of the earlier success is
    // left, neither its subject nor its footer.
    EXPECT_EQ(jsonSerialize(emptyVpp.toVariant()), QByteArray(R"({"body":"","subject":""})"));
    const auto emptyEmm = service.getBlockingEMMFRPEmailAttributes();
    EXPECT_EQ(jsonSerialize(emptyEmm.toVariant()), QByteArray(R"({"body":"","subject":""})"));
    // The searched text names the EMM FRP preferences, so the failed invitation template fetch
    // just before does not count towards the one expected line.
    EXPECT_EQ(log.containing(QStringLiteral(
                  "[Blocking network request] Unable to retrieve EMM FRP preferences from server.  Server response (503): "))
                  .size(),
              1)
        << log.messages().join('\n').toStdString();
    // The remaining getters report failure through empty results alone: no keys, no text and no
    // tokens, even though the reply had a JSON body with a "detail" key.
    EXPECT_TRUE(service.getOrganizationInfo().map().isEmpty());
    EXPECT_TRUE(service.getBlockingOrganizationPhone().isEmpty());
    EXPECT_TRUE(service.getVPPServiceTokens().empty());
}
