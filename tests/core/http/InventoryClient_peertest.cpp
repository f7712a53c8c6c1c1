// The inventory service client against a recording HTTPS server: method, target (as sent, still
// percent-encoded), headers and body of every endpoint, the results read from the replies, and
// the schema retrieval that fills the component registry, the operator table and the report
// metadata one reply after the other.

#include "admin/ComponentFieldTypeOperators.h"
#include "admin/EmailNotificationPreferences.h"
#include "admin/ImagingMappings.h"
#include "admin/InventoryReportMetadata.h"
#include "core/foundation/JsonHelpers.h"
#include "core/http/InventoryClient.h"
#include "model/ComponentClass.h"
#include "model/HXIApplication.h"
#include "support/LogFile.h"
#include "support/RecordingHttpsServer.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;

namespace {

QVariant jsonOf(const QByteArray& body)
{
    // The brackets let a scalar parse like an object. Text that does not parse gives an empty
    // list, and value(0) is then an invalid variant.
    return QJsonDocument::fromJson("[" + body + "]").toVariant().toList().value(0);
}

// The value as it reads back from JSON (byte arrays become texts, integers 64-bit).
QVariant asJson(const QVariant& value)
{
    // Expected values take the same way through text as the sent ones. Without that, an int 3
    // would be held against the 64-bit 3 that the parser returns.
    return jsonOf(jsonSerialize(value));
}

// A plain-text answer to GET on one fixed path, for the version endpoint, whose reply is not JSON.
hxtest::ScriptedAnswer textAnswer(const QByteArray& path, int status, const QByteArray& body)
{
    hxtest::ScriptedAnswer answer;
    answer.method = "GET";
    answer.path = path;
    answer.status = status;
    answer.headers.append({QByteArray("Content-Type"), QByteArray("text/plain")});
    answer.body = body;
    return answer;
}

// The smallest useful record: the device id, which also becomes part of the path, and a name that
// a test can overwrite.
HXIClient clientRecord(const QString& deviceId)
{
    HXIClient client;
    client.setDevice_id(deviceId);
    client.insert(QStringLiteral("name"), QStringLiteral("Mac mini"));
    return client;
}

} // namespace

// --- Endpoints ---------------------------------------------------------------------------------

TEST(InventoryClientWire, UnconfiguredClientAddressesTheLocalInventoryService)
{
    // No configure() call comes before the checks, so they show the defaults that the constructor
    // leaves.
    InventoryClient client;
    EXPECT_STREQ(client.metaObject()->className(), "InventoryClient");
    EXPECT_EQ(client.pathPrefix(), QStringLiteral("inv/api/v1/"));
    EXPECT_EQ(client.verification(), PeerVerificationAuto);
    EXPECT_TRUE(client.sharedSecret().isEmpty());
    // clientPath gives a path relative to the service; request() puts host, port and prefix in
    // front of it.
    const QNetworkRequest request = client.request(InventoryClient::clientPath(QStringLiteral("D1")));
    EXPECT_EQ(request.url().toString(QUrl::FullyEncoded), QStringLiteral("https://127.0.0.1:20445/inv/api/v1/client/D1"));
    // With an empty secret the header is left out, not sent with an empty value.
    EXPECT_FALSE(request.hasRawHeader("Authorization"));
    // The defaults can be read from the configuration too, so it agrees with the URL the requests
    // use.
    EXPECT_EQ(client.configuration().host(), "127.0.0.1");
    EXPECT_EQ(client.configuration().server_ssl_port(), 20445);
}

TEST(InventoryClientWire, EveryEndpointSendsItsMethodTargetAndBody)
{
    hxtest::RecordingHttpsServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    server.trustInDefaultConfiguration();
    server.addAnswer(hxtest::ScriptedAnswer::json("", "", 200, "{}"));
    InventoryClient client;
    QSignalSpy changed(&client, &DjangoRestClient::configurationChanged);
    client.configure(QStringLiteral("localhost"), server.port(), QStringLiteral("inv-secret"), false);
    // Host, port and secret are set in one call and announced by one signal, not one for each.
    EXPECT_EQ(changed.count(), 1);

    // The id holds the three characters that would end a path segment, start a query or start a
    // fragment. It must go out as the single segment mac%2F1%3Fx%23y.
    HXIClient withNul = clientRecord(QStringLiteral("mac/1?x#y"));
    // The literal keeps its full length, so the NUL stays inside the text. The sent name must be
    // "Mac mini": the NUL is removed and the text after it is kept.
    withNul.insert(QStringLiteral("name"), QStringLiteral("Mac\u0000 mini"));
    HXIApplication dirty;
    dirty.setName(QStringLiteral("Safari\u0000"));
    HXIApplication clean;
    clean.setName(QStringLiteral("Mail"));
    // Backs up the expectation below: the record has to hold a unique_hash for its absence from
    // the sent form to mean anything.
    ASSERT_TRUE(dirty.contains(QStringLiteral("unique_hash")));
    withNul.setApplications(JsonObjectList<HXIApplication>{dirty, clean});
    // The record as the server must receive it. The application whose name held a NUL goes out
    // with the cleaned name and without its unique_hash, while the one that needed no cleaning
    // keeps all its data.
    QVariantMap sentClient = clientRecord(QStringLiteral("mac/1?x#y")).m_data;
    sentClient.insert(QStringLiteral("applications"),
                      QVariantList{QVariantMap{{QStringLiteral("name"), QStringLiteral("Safari")}}, QVariant(clean.m_data)});

    JsonObjectList<HXIClient> clients{clientRecord(QStringLiteral("A")), clientRecord(QStringLiteral("B"))};
    EmailNotificationPreferences preferences;
    preferences.provider = EmailNotificationPreferences::Smtp;
    preferences.setHost(QStringLiteral("smtp.example.com"));
    preferences.setPort(587);
    HXIFileset fileset;
    fileset.setRevision_id(9);
    JsonObjectList<HXIFileset> filesets{fileset};
    // Taken by the mapping calls. This test looks at the requests, so the result is not examined
    // here.
    bool ok = false;

    // Each row binds a call to the target it must produce, in encoded form as sent. Imaging types
    // repeat their key, so 1 and 2 give image_types=1&image_types=2, and an empty list leaves the
    // bare question mark.
    const struct {
        const char* name;
        std::function<void()> call;
        QByteArray method;
        QByteArray target;
        // An empty list is not a null variant, so the unlocked row expects the text [] to be sent,
        // with its content type.
        QVariant body; // null: no body
    } cases[] = {
        {"update client", [&] { client.blockingUpdateClient(withNul, 0ms); }, "PATCH",
         "/inv/api/v1/client/mac%2F1%3Fx%23y", sentClient},
        {"resolve variables", [&] {
             // The space and the slash are encoded, so the two dots remain part of the segment
             // d%201%2F.. and do not climb to the parent path.
             client.blockingResolveClientVariables(QStringLiteral("d 1/.."), {QStringLiteral("a"), QStringLiteral("b")}, 30000ms);
         }, "POST", "/inv/api/v1/client/d%201%2F../resolved_variables",
         QVariantMap{{QStringLiteral("requested_variables"), QVariantList{QStringLiteral("a"), QStringLiteral("b")}}}},
        {"profile without suffix", [&] {
             // An empty suffix adds no segment and no closing slash.
             client.blockingDownloadMacProfile(QStringLiteral("7"), QStringLiteral("FP-1"), QString());
         }, "GET", "/inv/api/v1/mac_profile/7/FP-1", QVariant()},
        {"profile with suffix", [&] {
             client.blockingDownloadMacProfile(QStringLiteral("7"), QStringLiteral("FP-1"), QStringLiteral("x"));
         }, "GET", "/inv/api/v1/mac_profile/7/FP-1/x", QVariant()},
        {"profile arguments from outside", [&] {
             // Each argument is encoded by itself: "7/../8" becomes 7%2F..%2F8 and stays one
             // segment, so the path keeps its three arguments.
             client.blockingDownloadMacProfile(QStringLiteral("7/../8"), QStringLiteral("FP?1"), QStringLiteral("jo/e#1"));
         }, "GET", "/inv/api/v1/mac_profile/7%2F..%2F8/FP%3F1/jo%2Fe%231", QVariant()},
        {"analytics", [&] {
             // The & is encoded as %26 here as well, although it would not split a path.
             client.sendAnalytics(QStringLiteral("app&1"), {{QStringLiteral("launches"), 3}});
         }, "POST", "/inv/api/v1/analytics/app%261/", QVariantMap{{QStringLiteral("launches"), 3}}},
        {"client version", [&] { client.clientVersion(QStringLiteral("c/1")); }, "GET",
         "/inv/api/v1/client/hxVersion/c%2F1", QVariant()},
        {"update or create, locked", [&] {
             // In the query, the encoded & and = keep the model name and type from adding or
             // renaming a parameter. The flag is written as 1 or 0.
             client.blockingUpdateOrCreateClients(clients, QStringLiteral("Mac&Book"), QStringLiteral("a=b"), true);
         }, "POST", "/inv/api/v1/client/update_or_create/?model_name=Mac%26Book&ios_type=a%3Db&already_locked=1",
         QVariantList{clients[0].m_data, clients[1].m_data}},
        {"update or create, unlocked", [&] {
             // Empty texts keep their keys, so the server still receives all three parameters.
             client.blockingUpdateOrCreateClients({}, QString(), QString(), false);
         }, "POST", "/inv/api/v1/client/update_or_create/?model_name=&ios_type=&already_locked=0", QVariantList{}},
        {"get notification settings", [&] { client.blockingGetNotificationPreferences(); }, "GET",
         "/inv/api/v1/notifications/configuration/", QVariant()},
        {"put notification settings", [&] { client.blockingSetNotificationPreferences(preferences); }, "PUT",
         "/inv/api/v1/notifications/configuration/", preferences.toVariant()},
        {"imaging mappings", [&] { client.blockingGetImagingMappings({1, 2}, ok); }, "GET",
         "/inv/api/v1/imaging/mappings/?image_types=1&image_types=2", QVariant()},
        {"imaging mappings of no type", [&] { client.blockingGetImagingMappings({}, ok); }, "GET",
         "/inv/api/v1/imaging/mappings/?", QVariant()},
        {"filesets", [&] { client.blockingSendFilesets(filesets); }, "POST", "/inv/api/v1/filesets",
         QVariantList{fileset.m_data}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.call();
        // The count runs across all rows, so a call that sends nothing stops the test instead of
        // being compared with the request before it.
        ASSERT_TRUE(server.waitForRequests(++n));
        const hxtest::RecordedRequest r = server.requests().last();
        EXPECT_EQ(r.method, c.method);
        EXPECT_EQ(r.target, c.target);
        EXPECT_EQ(r.header("Authorization"), QByteArray("inv-secret").toBase64());
        EXPECT_FALSE(r.hasHeader("HXAdminId"));
        if (c.body.isNull()) {
            EXPECT_TRUE(r.body.isEmpty()) << r.body.toStdString();
        } else {
            EXPECT_EQ(r.header("Content-Type"), QByteArray("application/json"));
            // Both sides have been through JSON, so number types and key order cannot make equal
            // records differ.
            EXPECT_EQ(jsonOf(r.body), asJson(c.body)) << r.body.toStdString();
        }
    }
}

TEST(InventoryClientWire, AsynchronousUpdateSendsTheCleanedRecordAndCallsBack)
{
    hxtest::RecordingHttpsServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    server.trustInDefaultConfiguration();
    // Bound to the encoded path, so the id 5 read further down can come only from a request with
    // exactly that target.
    server.addAnswer(hxtest::ScriptedAnswer::json("PATCH", "/inv/api/v1/client/D%2F2", 200, R"({"id": 5})"));
    InventoryClient client;
    client.configure(QStringLiteral("localhost"), server.port(), QString(), false);

    HXIClient record = clientRecord(QStringLiteral("D/2"));
    // Here the NUL stands first; the cleaned name must again equal the one that clientRecord sets.
    record.insert(QStringLiteral("name"), QStringLiteral("\u0000Mac mini"));
    QObject receiver;
    QList<NetworkReply> replies;
    client.updateClient(record, &receiver, [&](const NetworkReply& reply) { replies.append(reply); });
    // The reply comes through the event loop, so the wait has to keep it running. A fatal check
    // guards the calls to first() below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !replies.isEmpty(); }, 15000));
    EXPECT_TRUE(replies.first().errorString.isEmpty()) << replies.first().errorMessage().toStdString();
    EXPECT_EQ(replies.first().json.toMap().value(QStringLiteral("id")).toInt(), 5);
    const hxtest::RecordedRequest r = server.requests().last();
    EXPECT_EQ(r.method, QByteArray("PATCH"));
    EXPECT_EQ(jsonOf(r.body), asJson(clientRecord(QStringLiteral("D/2")).m_data));
}

// Encoding cannot hide "." and ".." (the URL layer reads "%2E" as "."): such an argument would
// move the request to another resource, so nothing is sent.
TEST(InventoryClientWire, DotSegmentArgumentsSendNothing)
{
    hxtest::RecordingHttpsServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    server.trustInDefaultConfiguration();
    // Whatever did go out would be answered with 200, so a different status shows that the call
    // failed before the network.
    server.addAnswer(hxtest::ScriptedAnswer::json("", "", 200, "{}"));
    InventoryClient client;
    client.configure(QStringLiteral("localhost"), server.port(), QString(), false);
    const QString up = QStringLiteral("..");
    const QString here = QStringLiteral(".");

    // Each row puts a dot segment in one argument, so the three parts of a profile path are
    // checked one by one.
    const struct {
        const char* name;
        std::function<NetworkReply()> call;
    } cases[] = {
        {"update client", [&] { return client.blockingUpdateClient(clientRecord(up)); }},
        {"resolve variables", [&] { return client.blockingResolveClientVariables(here, {}, 1000ms); }},
        {"profile id", [&] { return client.blockingDownloadMacProfile(up, QStringLiteral("FP"), QString()); }},
        {"profile device", [&] { return client.blockingDownloadMacProfile(QStringLiteral("7"), up, QString()); }},
        {"profile suffix", [&] { return client.blockingDownloadMacProfile(QStringLiteral("7"), QStringLiteral("FP"), up); }},
        {"analytics", [&] { return client.sendAnalytics(up, {}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const NetworkReply reply = c.call();
        EXPECT_FALSE(reply.errorString.isEmpty());
        EXPECT_NE(reply.status, 200);
    }
    // This call returns no reply in which an error could show; the refusal appears as the default
    // version, the same result as for a failed request.
    EXPECT_EQ(client.clientVersion(up), HalvexVersion());

    QObject receiver;
    QList<NetworkReply> replies;
    client.updateClient(clientRecord(up), &receiver, [&](const NetworkReply& reply) { replies.append(reply); });
    // The refusal keeps to the timing of a real reply: the caller gets control back before its
    // callback runs.
    EXPECT_TRUE(replies.isEmpty()) << "called back from the event loop, as for a reply";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !replies.isEmpty(); }, 5000));
    EXPECT_FALSE(replies.first().errorString.isEmpty());

    // Texts that merely hold dots travel encoded; the first request the server sees is this one.
    client.blockingDownloadMacProfile(QStringLiteral("..7"), QStringLiteral("a.b"), QStringLiteral("..."));
    ASSERT_TRUE(server.waitForRequests(1));
    // Eight refused calls came before this one: the six rows, the version query and the
    // asynchronous update. Had one of them sent a request, the count would be above 1.
    EXPECT_EQ(server.requests().size(), 1);
    // A dot has no need of a percent form, so these arguments appear as they were given; three
    // dots are an ordinary name and not a way up.
    EXPECT_EQ(server.requests().last().target, QByteArray("/inv/api/v1/mac_profile/..7/a.b/..."));
}

TEST(InventoryClientWire, UpdateTimeOutAppliesOnlyWhenAboveZero)
{
    hxtest::RecordingHttpsServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    server.trustInDefaultConfiguration();
    hxtest::ScriptedAnswer slow = hxtest::ScriptedAnswer::json("PATCH", "", 200, "{}");
    // The answer takes 1500 ms for both calls below, so the limit passed in is what makes their
    // results differ.
    slow.delayMs = 1500;
    server.addAnswer(slow);
    InventoryClient client;
    client.configure(QStringLiteral("localhost"), server.port(), QString(), false);

    const NetworkReply cut = client.blockingUpdateClient(clientRecord(QStringLiteral("D")), 200ms);
    EXPECT_FALSE(cut.errorString.isEmpty()) << "a 200 ms limit must end the wait for a 1500 ms answer";
    // A limit of 0 sets no time-out, so the same slow answer is waited for and accepted.
    const NetworkReply waited = client.blockingUpdateClient(clientRecord(QStringLiteral("D")), 0ms);
    EXPECT_TRUE(waited.errorString.isEmpty()) << waited.errorMessage().toStdString();
}

// --- Results read from the replies ---------------------------------------------------------------

TEST(InventoryClientResults, ClientVersionFallsBackToTheProgramsOwnVersion)
{
    hxtest::RecordingHttpsServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    server.trustInDefaultConfiguration();
    // The text splits into 17, 2, 3 and the hash inside the parentheses; the last part of the
    // version stays empty.
    server.addAnswer(textAnswer("/inv/api/v1/client/hxVersion/known", 200, "17.2.3 (2bb92c32)"));
    server.addAnswer(textAnswer("/inv/api/v1/client/hxVersion/gone", 404, "not found"));
    InventoryClient client;
    client.configure(QStringLiteral("localhost"), server.port(), QString(), false);

    const HalvexVersion known = client.clientVersion(QStringLiteral("known"));
    EXPECT_EQ(known, HalvexVersion(17, 2, 3, QStringLiteral("2bb92c32"), QString()));
    // The text that comes with a 404 is not read as a version; the default version is returned.
    EXPECT_EQ(client.clientVersion(QStringLiteral("gone")), HalvexVersion());
    // The base for the count below: 2 requests so far, none for the empty id and one for the
    // repeated query make 3.
    ASSERT_EQ(server.requests().size(), 2);

    EXPECT_EQ(client.clientVersion(QString()), HalvexVersion());
    // A later request shows that the empty id sent nothing.
    client.clientVersion(QStringLiteral("known"));
    // The wait covers the repeated query. A request for the empty id would have gone out before it
    // and raised the total to 4.
    ASSERT_TRUE(server.waitForRequests(3));
    EXPECT_EQ(server.requests().size(), 3);
    EXPECT_EQ(server.requests().last().target, QByteArray("/inv/api/v1/client/hxVersion/known"));
}

TEST(InventoryClientResults, NotificationSettingsAreReadAndWrittenWithFailuresReported)
{
    hxtest::RecordingHttpsServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    server.trustInDefaultConfiguration();
    server.addAnswer(hxtest::ScriptedAnswer::json(
        "GET", "/inv/api/v1/notifications/configuration/", 200,
        R"({"provider": "smtp", "host": "mail.example.com", "port": 465, "tls": true, "from": "it@example.com"})"));
    server.addAnswer(hxtest::ScriptedAnswer::json("PUT", "/inv/api/v1/notifications/configuration/", 200, "{}"));
    InventoryClient client;
    client.configure(QStringLiteral("localhost"), server.port(), QString(), false);

    const EmailNotificationPreferences read = client.blockingGetNotificationPreferences();
    EXPECT_EQ(read.provider, EmailNotificationPreferences::Smtp);
    EXPECT_EQ(read.getHost(), QStringLiteral("mail.example.com"));
    EXPECT_EQ(read.getPort(), 465);
    EXPECT_TRUE(read.getUseTLS());
    // The settings go back as they were read, so one object passes through both directions of the
    // conversion.
    EXPECT_TRUE(client.blockingSetNotificationPreferences(read));

    // The successful answers are taken away first, so that the 500 meets the GET and the PUT
    // alike.
    server.clearAnswers();
    server.addAnswer(hxtest::ScriptedAnswer::json("", "", 500, R"({"detail": "db down"})"));
    // Started after the successful calls, so the counts below cover just the failing ones.
    hxtest::LogFile log;
    const EmailNotificationPreferences fallback = client.blockingGetNotificationPreferences();
    // A failed read gives an unset provider without content, which differs from the settings read
    // above and cannot be taken for them.
    EXPECT_EQ(fallback.provider, EmailNotificationPreferences::Unset);
    EXPECT_FALSE(fallback.HasAnyContent());
    EXPECT_FALSE(client.blockingSetNotificationPreferences(read));
    // One line for each failure, with wording that tells reading from writing.
    EXPECT_EQ(log.containing(QStringLiteral("Error 500 while retrieving notification settings: ")).size(), 1)
        << log.messages().join('\n').toStdString();
    EXPECT_EQ(log.containing(QStringLiteral("Error 500 while putting notification settings: ")).size(), 1);
}

TEST(InventoryClientResults, ImagingMappingsKeepOnlyValidEntriesInOrder)
{
    hxtest::RecordingHttpsServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    server.trustInDefaultConfiguration();
    // Of the five elements two are kept. The second has an empty address list, the third has no
    // client id and the fourth is not an object.
    server.addAnswer(hxtest::ScriptedAnswer::json("GET", "/inv/api/v1/imaging/mappings/", 200, R"([
        {"client_id": 12, "mac_address": ["aa:bb"], "image_type": 1},
        {"client_id": 13, "mac_address": [], "image_type": 1},
        {"mac_address": ["cc:dd"], "image_type": 2},
        "not a mapping",
        {"client_id": 14, "mac_address": ["ee:ff"], "image_type": 2}
    ])"));
    InventoryClient client;
    client.configure(QStringLiteral("localhost"), server.port(), QString(), false);

    // Starts as the opposite of the expected result, so the call itself must set it; the failing
    // call below starts from true for the same reason.
    bool ok = false;
    const QList<ImagingMappings> mappings = client.blockingGetImagingMappings({1, 2}, ok);
    EXPECT_TRUE(ok);
    // Fatal, since the next lines index the list.
    ASSERT_EQ(mappings.size(), 2);
    EXPECT_EQ(mappings[0].clientId(), ucgid_t(12ULL));
    EXPECT_EQ(mappings[1].clientId(), ucgid_t(14ULL));

    server.clearAnswers();
    server.addAnswer(hxtest::ScriptedAnswer::json("", "", 403, R"({"detail": "no"})"));
    hxtest::LogFile log;
    ok = true;
    EXPECT_TRUE(client.blockingGetImagingMappings({1}, ok).isEmpty());
    // The flag is what separates a failed request from a server that has no mappings: the list is
    // empty in both cases.
    EXPECT_FALSE(ok);
    EXPECT_EQ(log.containing(QStringLiteral("Error 403 while getting Imaging Mappings: ")).size(), 1)
        << log.messages().join('\n').toStdString();
}

// --- Schema retrieval ------------------------------------------------------------------------------

namespace {

// Application names Client as its parent, and the check on children rests on that link.
const QByteArray kComponents = R"({
    "Client": {"display_name": "Client", "fields": []},
    "Application": {"display_name": "Application", "parent": "Client", "fields": []}
})";
// "xrel" and "yrel" are both unknown names, hence one type: the first in key order stays.
const QByteArray kFieldTypes = R"({
    "int": {"default": "gt", "list": [["gt", "greater than"]]},
    "yrel": {"default": "second"},
    "xrel": {"default": "first"}
})";
// Four entries with three types: type 1 comes twice, and the later entry is the one that remains.
const QByteArray kReportMetadata = R"([
    {"type": 0, "name": "Licences", "description": "Seats in use"},
    {"type": 1, "name": "Query", "description": "First"},
    {"type": 1, "name": "Saved query", "description": "Mailed results"},
    {"type": 7, "name": "Future", "description": "A type this build does not list"}
])";

// What each registry holds before a retrieval, so that a test sees which steps replaced it.
void fillOldSchema()
{
    // The three registries are static and outlive a test, so each test refills them to start from
    // a known state.
    ComponentClass::setAllFromVariant({{QStringLiteral("OldComponent"), QVariantMap()}});
    ComponentFieldTypeOperators::buildAllFromVariant({{QStringLiteral("int"), QVariantMap{{QStringLiteral("default"), QStringLiteral("old")}}}});
    InventoryReportMetadata::buildListFromVariant(
        QVariantList{QVariantMap{{QStringLiteral("type"), 0}, {QStringLiteral("name"), QStringLiteral("Old")}}});
}

bool oldComponents()
{
    // Both halves are needed: had the new components been added to the old ones, the first alone
    // would still hold.
    return ComponentClass::hasComponent(QStringLiteral("OldComponent")) && !ComponentClass::hasComponent(QStringLiteral("Client"));
}
bool oldOperators()
{
    return ComponentFieldTypeOperators::defaultForType(ComponentField::Int) == QStringLiteral("old");
}
bool oldReports()
{
    // The old list holds one entry of type 0, which is the type read back here.
    return InventoryReportMetadata::nameForType(HXIReportDefinition::EType::LicenseReport) == QStringLiteral("Old");
}

// An online client starts the retrieval itself: its check succeeds and it calls runIfOnline.
void bringOnline(InventoryClient& client, const hxtest::RecordingHttpsServer& server)
{
    // 3600 * 1000 ms is one hour, so no second online check joins the counted requests during a
    // test.
    client.setCheckInterval(3600 * 1000);
    // The last argument switches on the online check. Signal spies have to be in place before this
    // call, because the retrieval starts by itself once the check succeeds.
    client.configure(QStringLiteral("localhost"), server.port(), QString(), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.isOnline(); }, 15000));
}

// Method and target of each request in the order received, so one comparison covers both the set
// and the sequence.
QList<QByteArray> targets(const hxtest::RecordingHttpsServer& server)
{
    QList<QByteArray> result;
    for (const hxtest::RecordedRequest& r : server.requests())
        result.append(r.method + ' ' + r.target);
    return result;
}

} // namespace

TEST(InventoryClientSchema, OnlineClientFillsAllThreeRegistriesInTurn)
{
    hxtest::RecordingHttpsServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    server.trustInDefaultConfiguration();
    server.addAnswer(hxtest::ScriptedAnswer::json("GET", "/inv/api/v1/check_online/", 200, "{}"));
    server.addAnswer(hxtest::ScriptedAnswer::json("GET", "/inv/api/v1/component/", 200, kComponents));
    server.addAnswer(hxtest::ScriptedAnswer::json("GET", "/inv/api/v1/field_type/", 200, kFieldTypes));
    server.addAnswer(hxtest::ScriptedAnswer::json("GET", "/inv/api/v1/notifications/report_metadata/", 200, kReportMetadata));
    fillOldSchema();

    InventoryClient client;
    // Connected before the client goes online; the signal could otherwise be emitted before anyone
    // counts it.
    QSignalSpy finished(&client, &InventoryClient::buildMetadataFinished);
    bringOnline(client, server);
    ASSERT_TRUE(finished.wait(15000));
    EXPECT_EQ(finished.count(), 1);
    // Each step is started by the reply to the one before, so the order is fixed: check,
    // components, field types, report metadata.
    EXPECT_EQ(targets(server), (QList<QByteArray>{"GET /inv/api/v1/check_online/", "GET /inv/api/v1/component/",
                                                  "GET /inv/api/v1/field_type/",
                                                  "GET /inv/api/v1/notifications/report_metadata/"}));

    // A new retrieval replaces the registry and does not add to it.
    EXPECT_FALSE(ComponentClass::hasComponent(QStringLiteral("OldComponent")));
    const ComponentClass clientComponent = ComponentClass::componentForName(QStringLiteral("Client"));
    EXPECT_EQ(clientComponent.name, QStringLiteral("Client"));
    ASSERT_EQ(clientComponent.children.size(), 1) << "children are computed once all components are in";
    EXPECT_EQ(clientComponent.children.first().name, QStringLiteral("Application"));

    // The default from the server, "gt", has taken the place of "old".
    EXPECT_EQ(ComponentFieldTypeOperators::defaultForType(ComponentField::Int), QStringLiteral("gt"));
    EXPECT_EQ(ComponentFieldTypeOperators::defaultForType(ComponentField::Relation), QStringLiteral("first"));

    using EType = HXIReportDefinition::EType;
    EXPECT_EQ(InventoryReportMetadata::nameForType(EType::LicenseReport), QStringLiteral("Licences"));
    EXPECT_EQ(InventoryReportMetadata::nameForType(EType::QueryReport), QStringLiteral("Saved query"));
    EXPECT_EQ(InventoryReportMetadata::descriptionForType(EType::QueryReport), QStringLiteral("Mailed results"));
    // A type number without a name in the enumeration is stored and found by its value.
    EXPECT_EQ(InventoryReportMetadata::nameForType(EType(7)), QStringLiteral("Future"));
    // Four entries were sent, and the two of type 1 share one place.
    EXPECT_EQ(InventoryReportMetadata::ms_reports.size(), 3);

    // The slot runs the retrieval again while the client is online.
    client.buildMetadata();
    ASSERT_TRUE(finished.wait(15000));
    // 4 requests from the first run and 3 from this one make 7: the schema is fetched again
    // without another online check.
    EXPECT_EQ(server.requests().size(), 7);
}

TEST(InventoryClientSchema, OfflineClientStartsNothing)
{
    hxtest::RecordingHttpsServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    server.trustInDefaultConfiguration();
    server.addAnswer(textAnswer("/inv/api/v1/client/hxVersion/c", 200, "1.2.3"));
    InventoryClient client;
    // With false no online check is made, so the client stays offline although the server could be
    // reached.
    client.configure(QStringLiteral("localhost"), server.port(), QString(), false);
    QSignalSpy finished(&client, &InventoryClient::buildMetadataFinished);

    // Both entry points are tried, since each has to look at the online state itself.
    client.buildMetadata();
    client.runIfOnline();
    // A request sent afterwards is the first the server sees.
    client.clientVersion(QStringLiteral("c"));
    ASSERT_TRUE(server.waitForRequests(1));
    // Gives queued work a chance to run, so that a retrieval started late would still show in the
    // list.
    QCoreApplication::processEvents();
    EXPECT_EQ(targets(server), (QList<QByteArray>{"GET /inv/api/v1/client/hxVersion/c"}));
    EXPECT_EQ(finished.count(), 0);
}

TEST(InventoryClientSchema, FailedStepEndsTheRetrievalAndKeepsWhatEarlierStepsStored)
{
    // Each row makes one step fail and states what must have been replaced by then. The first two
    // rows share their log text, so the flags and the request count are what tell them apart.
    const struct {
        const char* name;
        QByteArray failingPath;
        QString logLine;
        bool componentsReplaced;
        bool operatorsReplaced;
        // The check and the steps up to the failing one: 1 + 1 = 2 for components, 3 for field
        // types, 4 for report metadata.
        int requests; // including the online check
    } cases[] = {
        {"components", "/inv/api/v1/component/", QStringLiteral("Error 500 while retrieving component information from server: "),
         false, false, 2},
        {"field types", "/inv/api/v1/field_type/", QStringLiteral("Error 500 while retrieving component information from server: "),
         true, false, 3},
        {"report metadata", "/inv/api/v1/notifications/report_metadata/",
         QStringLiteral("Error 500 while retrieving report definition from server: "), true, true, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each row, so its request count starts at zero.
        hxtest::RecordingHttpsServer server;
        ASSERT_TRUE(server.started()) << server.error().toStdString();
        server.trustInDefaultConfiguration();
        // Added ahead of the successful answers. The failing path matches two entries, and the
        // earlier one is used.
        server.addAnswer(hxtest::ScriptedAnswer::json("GET", c.failingPath, 500, R"({"detail": "broken"})"));
        server.addAnswer(hxtest::ScriptedAnswer::json("GET", "/inv/api/v1/check_online/", 200, "{}"));
        server.addAnswer(hxtest::ScriptedAnswer::json("GET", "/inv/api/v1/component/", 200, kComponents));
        server.addAnswer(hxtest::ScriptedAnswer::json("GET", "/inv/api/v1/field_type/", 200, kFieldTypes));
        server.addAnswer(hxtest::ScriptedAnswer::json("GET", "/inv/api/v1/notifications/report_metadata/", 200, kReportMetadata));
        // Needed in each row, because the row before may have replaced some of the static
        // registries.
        fillOldSchema();
        // Opened in each row under the row's name, so a line from an earlier row cannot satisfy
        // the wait below; the first two rows look for the same text.
        hxtest::LogFile log(int(LogLevel::FATAL), QStringLiteral("%1.log").arg(QString::fromLatin1(c.name)));

        InventoryClient client;
        QSignalSpy finished(&client, &InventoryClient::buildMetadataFinished);
        bringOnline(client, server);
        // A retrieval that fails does not emit the finished signal, so the log line is the event
        // to wait for.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !log.containing(c.logLine).isEmpty(); }, 15000))
            << log.messages().join('\n').toStdString();
        // The detail sent by the server must reach the log, not just the status code.
        EXPECT_TRUE(log.containing(c.logLine).first().contains(QStringLiteral("broken")));

        EXPECT_EQ(server.requests().size(), c.requests) << "the step after the failing one is not asked for";
        // Steps completed before the failure keep their new data; there is no return to the old
        // state.
        EXPECT_EQ(oldComponents(), !c.componentsReplaced);
        EXPECT_EQ(oldOperators(), !c.operatorsReplaced);
        // Reports come last: in the third row their own request fails and in the others it is not
        // reached, so the old list stays in all three.
        EXPECT_TRUE(oldReports());
        // The signal stands for a complete retrieval, so a partial one must not emit it.
        EXPECT_EQ(finished.count(), 0);
    }
}
