// The newer web-service client against a recording HTTPS server: method, target, Content-Type
// and JSON body of every endpoint of its own, addressed at the server root.

#include "core/http/HXDidadRestClient.h"
#include "halvex/hx_gpb/HXInventoryMessages.pb.h"
#include "support/RecordingHttpsServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslConfiguration>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Scalars and containers alike: wrap the body so that any JSON text parses.
QJsonValue bodyOf(const QByteArray& body)
{
    QJsonParseError error{};
    // The brackets turn the text into a one-element array, so {"items":[]} is parsed as
    // [{"items":[]}] and element 0 is the sent value. An empty body gives an empty array, whose
    // at(0) is Undefined.
    const QJsonDocument document = QJsonDocument::fromJson("[" + body + "]", &error);
    // Not fatal: after malformed text the document is empty, Undefined goes back to the caller and
    // its comparison fails as well, with the raw text already printed.
    EXPECT_EQ(error.error, QJsonParseError::NoError) << body.toStdString();
    return document.array().at(0);
}

} // namespace

// One server and one client serve the whole table, and the rows run in order against them. The
// client is the process-wide instance, so the settings given here stay with it after the test.
TEST(HXDidadRestClientWire, EveryEndpointSendsItsMethodTargetAndJsonBody)
{
    hxtest::RecordingHttpsServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    server.trustInDefaultConfiguration();
    // An answer without method and path serves the POST, PATCH and GET rows alike.
    server.addAnswer(hxtest::ScriptedAnswer::json(QByteArray(), QByteArray(), 200, "{}"));

    gpb_server::DjangoServerData settings;
    settings.set_host("localhost");
    settings.set_server_ssl_port(server.port());
    settings.set_shared_secret("didad");
    HXDidadRestClient* client = HXDidadRestClient::instance();
    // The loop below counts one request per row, so it relies on configuration sending none of its
    // own.
    client->configure(settings, false);

    // The same two items in both forms: variants as a caller passes them, JSON as the server must
    // receive them. Writing the JSON out by hand keeps the conversion under test out of the
    // expectation.
    const QVariantList items{QVariantMap{{"id", 3}, {"type", "group"}}, QVariantMap{{"id", 4}, {"type", "device"}}};
    const QJsonArray itemsJson{QJsonObject{{"id", 3}, {"type", "group"}}, QJsonObject{{"id", 4}, {"type", "device"}}};
    // The quotes must be escaped in the sent text and the nested list of maps must survive; both
    // are checked after parsing.
    const QVariantMap group{{"name", "Lab \"A\""}, {"rules", QVariantList{QVariantMap{{"field", "os"}}}}};
    const QJsonObject groupJson{{"name", "Lab \"A\""}, {"rules", QJsonArray{QJsonObject{{"field", "os"}}}}};
    // The first argument is the low half: 1 * 2^32 + 2 = 4294967298. An id cut to 32 bits would
    // show up as 2 in the path or the body.
    const ucgid_t wide = ucgid_t::from_2_uint32(2, 1); // 4294967298: above 32 bits

    struct Case {
        const char* name;
        // Run in the loop and not while the table is built, so that each request is checked before
        // the next one goes out.
        std::function<NetworkReply()> call;
        QByteArray method;
        QByteArray target;
        QJsonValue body; // Undefined: no body and no Content-Type
    };
    // Several rows pin edge values. An empty ucgid_t parent goes out as null, while the plain
    // number 0 for filesets stays 0. An empty list is sent as an empty array, not left out.
    // 4000000000 is above the signed 32-bit maximum of 2147483647 and must not turn negative; it
    // is written as a double in the expected JSON, which holds it exactly.
    const Case cases[] = {
        {"move user clone groups", [&] { return client->blockingMoveUserCloneGroups(items, ucgid_t(9)); }, "POST",
         "/devices/v1/devices/bulk-move", QJsonObject{{"items", itemsJson}, {"parent_id", 9}}},
        {"move user clone groups to the top", [&] { return client->blockingMoveUserCloneGroups(items, ucgid_t()); },
         "POST", "/devices/v1/devices/bulk-move", QJsonObject{{"items", itemsJson}, {"parent_id", QJsonValue::Null}}},
        {"new clients added", [&] { return client->blockingNewClientsAdded(); }, "POST",
         "/devices/internal/devices/added", QJsonObject{}},
        {"move filesets, parent 0 stays a number", [&] { return client->blockingMoveFilesetOrGroups(items, 0); },
         "POST", "/payloads/v1/payloads/bulk-move", QJsonObject{{"items", itemsJson}, {"parent_id", 0}}},
        {"move filesets", [&] { return client->blockingMoveFilesetOrGroups({}, 77); }, "POST",
         "/payloads/v1/payloads/bulk-move", QJsonObject{{"items", QJsonArray{}}, {"parent_id", 77}}},
        {"create smart group", [&] { return client->blockingCreateSmartGroup(group); }, "POST",
         "/devices/v1/smart-groups?from_native=1", groupJson},
        {"patch smart group", [&] { return client->blockingPatchSmartGroup(wide, group); }, "PATCH",
         "/devices/v1/smart-groups/4294967298?from_native=1", groupJson},
        {"create user group", [&] { return client->blockingCreateUserGroup(group); }, "POST", "/devices/v1/groups",
         groupJson},
        {"patch user clone group", [&] { return client->blockingPatchUserCloneGroup(wide, group); }, "PATCH",
         "/devices/v1/devices/4294967298", groupJson},
        {"create fileset", [&] { return client->blockingCreateFilesetOrGroup(group); }, "POST",
         "/payloads/v1/payloads", groupJson},
        {"patch fileset", [&] { return client->blockingPatchFilesetOrGroup(4000000000u, group); }, "PATCH",
         "/payloads/v1/payloads/4000000000", groupJson},
        {"delete filesets in order", [&] { return client->blockingDeleteFilesetsGroups({9, 2, 4000000000u}); },
         "POST", "/payloads/v1/payloads/bulk-delete", QJsonObject{{"items", QJsonArray{9, 2, 4000000000.0}}}},
        {"delete no filesets", [&] { return client->blockingDeleteFilesetsGroups({}); }, "POST",
         "/payloads/v1/payloads/bulk-delete", QJsonObject{{"items", QJsonArray{}}}},
        {"restart windows devices", [&] { return client->blockingRestartWindowsDevice({5, "w-6"}); }, "POST",
         "/devices/v1/devices/windows-restart", QJsonObject{{"ids", QJsonArray{5, "w-6"}}}},
        {"vpp payload sources", [&] { return client->blockingGetSourcesCreateVppPayloads(); }, "GET",
         "/sources/internal/apple/status/build-vpp-payloads", QJsonValue(QJsonValue::Undefined)},
        {"names valid for imaging",
         [&] { return client->blockingClientNamesValidForImaging({"mac-1", "Ann's Mac"}); }, "POST",
         "/devices/v1/devices/device-names-valid-for-imaging",
         QJsonObject{{"device_names", QJsonArray{"mac-1", "Ann's Mac"}}}},
        {"verify, null for 0", [&] { return client->blockingVerifyViaNotification({ucgid_t(5), ucgid_t(), wide}); },
         "POST", "/devices/v1/devices/verify",
         QJsonObject{{"ids", QJsonArray{5, QJsonValue::Null, 4294967298.0}}}},
    };

    int sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NetworkReply reply = c.call();
        EXPECT_TRUE(reply.errorString.isEmpty()) << reply.errorMessage().toStdString();
        // Counted up before the wait: the first row waits for one request in total, the second for
        // two. A row that sends nothing stops the test here instead of being compared with the
        // request of the row before.
        ASSERT_TRUE(server.waitForRequests(++sent));
        const hxtest::RecordedRequest r = server.requests().last();
        EXPECT_EQ(r.method.toStdString(), c.method.toStdString());
        EXPECT_EQ(r.target.toStdString(), c.target.toStdString());
        // The header holds the base64 of the shared secret and nothing else, with no scheme word
        // in front.
        EXPECT_EQ(r.header("Authorization"), QByteArray("didad").toBase64());
        EXPECT_FALSE(r.hasHeader("HXAdminId"));
        EXPECT_FALSE(r.hasHeader("HXAdminName"));
        // The GET row: without a body the request must not announce a content type either.
        if (c.body.isUndefined()) {
            EXPECT_TRUE(r.body.isEmpty());
            EXPECT_FALSE(r.hasHeader("Content-Type"));
        } else {
            EXPECT_EQ(r.header("Content-Type"), QByteArray("application/json"));
            // Parsed values are compared, so key order and spacing do not matter. Array order
            // does, which holds the delete row to 9, 2, 4000000000.
            EXPECT_EQ(bodyOf(r.body), c.body)
                << "sent " << r.body.toStdString() << ", expected "
                << QJsonDocument(QJsonArray{c.body}).toJson(QJsonDocument::Compact).toStdString();
        }
    }
}
