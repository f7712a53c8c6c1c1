// The management web service's administration endpoints and heartbeat against the recording
// HTTPS server: what each endpoint sends, what the checks make of the answers, the request
// bodies the builders make, and when the heartbeat asks for the server's health.
#include "core/foundation/HXSingleton.h"
#include "core/foundation/JsonHelpers.h"
#include "core/http/DjangoService.h"
#include "core/http/NetworkManager.h"
#include "core/http/UpdateLicenseAllowUserDataCollection.h"
#include "halvex/hx_gpb/HXDjangoRestMessages.pb.h"
#include "halvex/hx_gpb/HXServerMessages.pb.h"
#include "support/LogFile.h"
#include "support/RecordingHttpsServer.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using hxtest::RecordedRequest;
using hxtest::ScriptedAnswer;

// Wrapping the body in an array lets bare values such as 15 or "AB:CD" be parsed like objects.
// Comparing the resulting variants ignores key order and white space. An empty or malformed body
// gives an invalid variant.
QVariant jsonOf(const QByteArray& body)
{
    return QJsonDocument::fromJson("[" + body + "]").toVariant().toList().value(0);
}

// Runs this thread's events until the condition holds (bounded); false when it never did.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the time limit, so one that already holds returns true
    // without running any events.
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns at once when nothing is pending, so this pause keeps the loop from
        // spinning.
        QThread::msleep(5);
    }
    return true;
}

// Gives each test its own recording server and a service that points at it with a known shared
// secret. Tests first register answers, then call the service and look at what the server
// recorded.
class DjangoAdmin : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // server that did not start.
        ASSERT_TRUE(server.started()) << server.error().toStdString();
        server.trustInDefaultConfiguration();
        service = std::make_unique<HX::DjangoService>(QStringLiteral("localhost"), server.port());
        service->setSharedSecret(QStringLiteral("fleet-secret"));
    }

    // The tests pass an empty method and path to have one answer serve whatever request comes.
    void answer(const QByteArray& method, const QByteArray& path, int status, const QByteArray& body)
    {
        server.addAnswer(ScriptedAnswer::json(method, path, status, body));
    }

    // The requests recorded after the first `from`, once at least `count` more have come.
    QList<RecordedRequest> since(qsizetype from, int count)
    {
        // waitForRequests counts from the server's start, hence the sum. The list returned can
        // hold more than count entries, so callers that expect an exact number check its size
        // themselves.
        EXPECT_TRUE(server.waitForRequests(int(from) + count));
        return server.requests().mid(from);
    }

    // Declared before the service so that it is destroyed after it, and the service does not
    // outlive the server it talks to.
    hxtest::RecordingHttpsServer server;
    std::unique_ptr<HX::DjangoService> service;
};

// Drives the endpoints from a table: each row makes one call and lists the method, target, body
// and, where it matters, the content type that must reach the server. The answer is the same 200
// with an empty object throughout, since just the sending side is checked here.
TEST_F(DjangoAdmin, EveryEndpointSendsItsMethodTargetAndBody)
{
    answer("", "", 200, "{}");
    hx_rest_server::IOSIcon icon;
    icon.set_name_and_ext("icon.png");
    icon.set_data("PNGDATA");
    // Left without content, this message serialises to zero bytes, which is why its row expects an
    // empty body although the content type is protobuf.
    hx_rest_server::EMMHXAutoEnrolledDevices devices;
    const QList<QVariant> chromebooks{QStringLiteral("cb-1"), QStringLiteral("cb-2")};
    HX::DjangoService& s = *service;

    struct Row {
        const char* name;
        std::function<void()> call;
        QByteArray method;
        QByteArray target;
        QByteArray body;        // JSON compared as a value; "" no body; "<raw>" prefix: bytes as sent
        QByteArray contentType; // empty: not checked
    };
    // Identifiers placed in a path are percent-encoded, slash included: "A B/1" must arrive as
    // A%20B%2F1, or the slash would split the path. The mapping rows cover the id's limits. An id
    // without a value is sent as null, and 0x100000002 must arrive as 4294967298, where a cut to
    // 32 bits would leave 2.
    const Row rows[] = {
        {"activation lock support, identifier encoded", [&] { s.supportActivationLock("A B/1"); }, "GET",
         "/apple/support_activation_lock/A%20B%2F1", "", ""},
        {"icon upload", [&] { s.putIOSIcon(icon); }, "POST", "/api/ios_icon/upload", "<raw>", "application/x-protobuf"},
        {"classroom settings", [&] { s.setClassroomSettings({{"a", 1}}); }, "PUT", "/apple/classroom/settings",
         R"({"a":1})", "application/json"},
        {"education profiles (asynchronous)", [&] { s.classroomGenerateEducationProfiles(); }, "POST",
         "/apple/classroom/assign_profile", "", "application/json"},
        {"one-to-one mapping without id", [&] { s.classroomCreateOneToOneMapping(ucgid_t(), "S1"); }, "POST",
         "/apple/classroom/create_one_to_one_mapping/", R"({"halvex_id":null,"sis_id":"S1"})", "application/json"},
        {"one-to-one mapping beyond 32 bits", [&] { s.classroomCreateOneToOneMapping(ucgid_t(0x100000002ULL), "S2"); },
         "POST", "/apple/classroom/create_one_to_one_mapping/", R"({"halvex_id":4294967298,"sis_id":"S2"})", ""},
        {"cart and class mappings", [&] { s.classroomCreateCartClassMappings({"c1"}, {"k1", "k2"}); }, "POST",
         "/apple/classroom/create_cart_class_mapping/", R"({"carts":["c1"],"classes":["k1","k2"]})", ""},
        {"school licence data (asynchronous)", [&] { s.sisSetLicenseData({{"seats", 30}}); }, "PUT",
         "/sis/preferences/license_data", R"({"seats":30})", "application/json"},
        {"directory sync", [&] { s.triggerSyncLDAP(); }, "POST", "/api/vppv2/trigger_sync_ldap", "",
         "application/json"},
        {"directory sync interval", [&] { s.setLDAPSyncInterval(15); }, "PUT", "/api/ldap_sync_interval", "15", ""},
        {"device assignables", [&] { s.blockingGetDeviceAssignables({3, 4}); }, "POST",
         "/api/vppv2/device_assignables", "[3,4]", ""},
        {"auto-enrolled devices", [&] { s.blockingAutoEnrollEMMDevices(devices, 7); }, "POST",
         "/android/emm/auto_enroll_devices/7", "", "application/x-protobuf"},
        {"FRP addresses", [&] { s.putBlockingEMMFRPVerificationEmails({"a@x.org"}); }, "PUT",
         "/android/emm/frp_emails", R"({"emails_to_verify":["a@x.org"]})", ""},
        {"FRP address removal, address encoded", [&] { s.deleteBlockingEMMFRPVerificationEmail("a/b@x.org"); },
         "DELETE", "/android/emm/frp_emails/a%2Fb%40x.org", "", ""},
        {"Chromebook move", [&] { s.queueMoveChromebooks(&chromebooks, "/Lab"); }, "PUT", "/chrome/move",
         R"({"chromebooks":["cb-1","cb-2"],"newParent":"/Lab"})", ""},
        {"organisational units", [&] { s.blockingUpdateGSuiteOU({{"ou", "x"}}); }, "PATCH",
         "/chrome/manage_ous/pending", R"({"ou":"x"})", ""},
        {"Chromebook sync interval", [&] { s.setChromebooksSyncInterval(30); }, "PUT", "/chrome/sync-interval", "30", ""},
        {"key-value preferences", [&] { s.setKeyValuePrefs({{"k", "v"}}); }, "PUT", "/api/key_value_preferences",
         R"({"k":"v"})", ""},
        {"MDM host and port", [&] { s.setMDMServerHostPort("mdm.example", 443); }, "PUT", "/api/set_mdm_host_and_port",
         R"({"mdm_server_host":"mdm.example","mdm_server_port":443})", ""},
        {"ignore notification", [&] { s.setIgnoreNotification(true); }, "POST", "/api/set_ignore_notification",
         R"({"mdm_apn":true})", ""},
        {"Windows MDM information", [&] { s.setWINMDMInformation("W1", {{"os", "11"}}); }, "POST",
         "/windows/management/mdm_information/W1", R"({"os":"11"})", ""},
        {"fingerprint as a JSON string", [&] { s.sendFingerprint("AB:CD"); }, "PUT", "/api/fingerprint",
         R"("AB:CD")", ""},
        {"fingerprint validation", [&] { s.validateFingerprint(); }, "POST", "/api/valid_fingerprint", "",
         "application/json"},
        {"dashboard associations (asynchronous)", [&] { s.refreshDashboardAssociations("m"); }, "POST",
         "/dashboard_datasource/refresh_dashboard_association", R"({"msg":"m"})", ""},
        {"lock-out parameters", [&] { s.blockingGetAdminLockoutParams(); }, "GET", "/auth/admin-lockout-params", "", ""},
        {"lock-out parameters set", [&] { s.blockingSetAdminLockoutParams({{"tries", 5}}); }, "PUT",
         "/auth/admin-lockout-params", R"({"tries":5})", ""},
        {"default software-update group", [&] { s.setDefaultGroupForAutomaticSoftwareUpdateFilesets(5, "G"); }, "PUT",
         "/api/default_group_for_software_update_filesets_automation",
         R"({"default_group_id":5,"default_group_name":"G"})", ""},
        {"software-update retarget", [&] {
             // The call insists on an error flag, but nothing reads it in this row because the
             // answer is a success.
             bool error = false;
             s.retargetSoftwareUpdateAutomationToDefaultGroup({{"x", 1}}, error);
         },
         "PUT", "/api/fileset-groups-for-software-update-automation", R"({"x":1})", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The server keeps recording through the whole loop, so the count taken here separates
        // this row's request from the earlier ones.
        const qsizetype before = server.requests().size();
        row.call();
        // Asynchronous calls return before their request has arrived, so the row has to wait for
        // it. The size check afterwards catches a call that sent two.
        const QList<RecordedRequest> sent = since(before, 1);
        ASSERT_EQ(sent.size(), 1);
        const RecordedRequest& request = sent[0];
        EXPECT_EQ(request.method, row.method);
        EXPECT_EQ(request.target, row.target);
        // The protobuf body is binary, so the row checks that both field values occur in it and
        // does not parse it.
        if (row.body == "<raw>")
            EXPECT_TRUE(request.body.contains("icon.png") && request.body.contains("PNGDATA"));
        else if (row.body.isEmpty())
            EXPECT_TRUE(request.body.isEmpty()) << request.body.toStdString();
        else
            EXPECT_EQ(jsonOf(request.body), jsonOf(row.body)) << request.body.toStdString();
        if (!row.contentType.isEmpty()) {
            EXPECT_EQ(request.header("Content-Type"), row.contentType);
        }
        // The header is the bare Base64 text of the shared secret, with no scheme word in front.
        // The fixture sets no administrator, so the id header must be absent.
        EXPECT_EQ(request.header("Authorization"), QByteArray("fleet-secret").toBase64());
        EXPECT_FALSE(request.hasHeader("HXAdminId"));
    }
}

TEST_F(DjangoAdmin, SoftwareUpdateGroupsAreAskedByIdsAndReadAsNumbers)
{
    // The answer mixes numbers with a string and a null. Entries that are not numbers are dropped,
    // without failing the call.
    answer("GET", "/api/fileset-groups-for-software-update-automation", 200, R"([3, "not a number", 12, null])");
    bool error = true;
    const QSet<unsigned int> groups = service->getFilesetSoftwareUpdateAutomationGroups({3, 12}, error);
    EXPECT_EQ(groups, (QSet<unsigned int>{3, 12}));
    // A success never clears a flag set before.
    EXPECT_TRUE(error);
    ASSERT_EQ(server.requests().size(), 1);
    const QString query = QUrl::fromPercentEncoding(server.requests()[0].query());
    // The ids come from a QSet, whose iteration order is not fixed, so both orders are accepted.
    EXPECT_TRUE(query == "group_ids=3, 12" || query == "group_ids=12, 3") << query.toStdString();

    // Removes the specific answer registered above, so that the 500 for any request takes effect
    // for the same path too.
    server.clearAnswers();
    answer("", "", 500, R"({"detail": "down"})");
    hxtest::LogFile log;
    bool failed = false;
    EXPECT_TRUE(service->getFilesetSoftwareUpdateAutomationGroups({1}, failed).isEmpty());
    EXPECT_TRUE(failed);
    EXPECT_EQ(log.containing("[getFilesetSoftwareUpdateAutomationGroups] Error getting FilesetCreationGroups: ").size(), 1);
    bool retargetFailed = false;
    // The failure is reported through the reference parameter, which has to start as false for the
    // check to mean anything.
    service->retargetSoftwareUpdateAutomationToDefaultGroup({}, retargetFailed);
    EXPECT_TRUE(retargetFailed);
    // On failure the default group comes back as 0, so a caller cannot tell an error from group 0
    // by the value alone.
    EXPECT_EQ(service->getBlockingDefaultSoftwareUpdateAutomationGroup(), 0u);
    EXPECT_EQ(log.containing("[getBlockingDefaultSoftwareUpdateAutomationGroup] Error getting default group").size(), 1);
}

TEST_F(DjangoAdmin, AndroidChecksReadTheirAnswers)
{
    struct Row {
        const char* name;
        int enterpriseStatus;
        QByteArray enterprise;
        QByteArray serviceAccount; // empty: never asked
        bool synchronization;
        bool accountEnabled;
        bool enterpriseAvailable;
    };
    // The rows spell out the rule for synchronisation: it is available when the enterprise is
    // managed by hxams, and otherwise when a service account is enabled. An account entry without
    // a "disabled" key counts as enabled, and an empty account list does not. A failed enterprise
    // request falls through to the account check, but leaves the enterprise itself unavailable.
    const Row rows[] = {
        {"managed by hxams", 200, R"([{"managed_by": "hxams"}])", R"([{"disabled": true}])", true, false, true},
        {"managed elsewhere, account enabled", 200, R"([{"managed_by": "google"}])", R"([{}])", true, true, true},
        {"managed elsewhere, account disabled", 200, R"([{"managed_by": "google"}])", R"([{"disabled": true}])", false,
         false, true},
        {"no enterprise, account enabled", 200, "[]", R"([{"disabled": false}])", true, true, false},
        {"no enterprise, no account", 200, "[]", "[]", false, false, false},
        {"enterprise request failed, account enabled", 500, R"({"detail": "x"})", R"([{}])", true, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Answers from the previous row would otherwise remain registered for the same two paths.
        server.clearAnswers();
        answer("GET", "/android/emm/enterprise", row.enterpriseStatus, row.enterprise);
        answer("GET", "/android/emm/serviceAccount", 200, row.serviceAccount);
        const qsizetype before = server.requests().size();
        EXPECT_EQ(service->checkEMMSynchronizationAvailable(), row.synchronization);
        // Two new requests mean that the account was asked after the enterprise. This must be
        // worked out before the two checks below, because they send requests of their own.
        const bool askedAccount = server.requests().size() - before == 2;
        EXPECT_EQ(askedAccount, !row.enterprise.contains("hxams"));
        EXPECT_EQ(service->checkEMMServiceAccountEnabled(), row.accountEnabled);
        EXPECT_EQ(service->checkGoogleEnterpriseAvailable(), row.enterpriseAvailable);
    }
}

// Gives one and the same answer to six different calls per row, which shows how each call
// interprets the same status and body.
TEST_F(DjangoAdmin, OtherChecksAndListsReadTheirAnswers)
{
    struct Row {
        const char* name;
        int status;
        QByteArray body;
        // Has three states: no value means that the request failed and nothing is known, which is
        // different from "not configured".
        std::optional<bool> chromeConfigured;
        bool chromeAvailable;
        bool activationLock;
        bool fingerprintValid;
        int pendingMoves;
        int assignables;
    };
    // Read by column, the rows give each rule. Configured needs a non-empty object and accepts 202
    // as well as 200, while account availability goes by status 200 alone. Activation lock needs a
    // literal true. The fingerprint is valid on a literal true and also when the server fails. The
    // two lists count array elements, and any other body counts as 0.
    const Row rows[] = {
        {"empty object / false", 200, "{}", false, true, false, false, 0, 0},
        {"object with a key", 200, R"({"k": 1})", true, true, false, false, 0, 0},
        {"true", 200, "true", false, true, true, true, 0, 0},
        {"false", 200, "false", false, true, false, false, 0, 0},
        {"array", 200, "[1, 2]", false, true, false, false, 2, 2},
        {"accepted, not 200", 202, R"({"k": 1})", true, false, false, false, 0, 0},
        {"server error", 500, R"({"detail": "x"})", std::nullopt, false, false, true, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.clearAnswers();
        answer("", "", row.status, row.body);
        hxtest::LogFile log;
        EXPECT_EQ(service->checkChromebookServiceAccountConfigured(), row.chromeConfigured);
        EXPECT_EQ(service->checkChromebookAccountAvailable(), row.chromeAvailable);
        EXPECT_EQ(service->supportActivationLock("dev"), row.activationLock);
        EXPECT_EQ(service->hasValidFingerprint(), row.fingerprintValid);
        EXPECT_EQ(service->listPendingChromebookMoves().size(), row.pendingMoves);
        EXPECT_EQ(service->blockingGetDeviceAssignables({1, 2}).size(), row.assignables);
        const bool failed = row.status >= 400;
        // Assuming validity is logged just when the request failed. A plain false from the server
        // is a real answer and leaves no such message.
        EXPECT_EQ(log.containing("Unable to check the fingerprint validity: assuming it is valid").size(), failed ? 1 : 0);
        EXPECT_EQ(log.containing("Unable to retrieve list of pending Chromebook moves from server.  Server response (500)")
                      .size(),
                  failed ? 1 : 0);
        EXPECT_EQ(log.containing("[blockingGetDeviceAssignables] Error getting DeviceAssignable status").size(),
                  failed ? 1 : 0);
    }

    // Nobody answering: the fingerprint is taken as valid.
    QTcpServer probe;
    // Listening briefly lets the system pick a free port. Once closed, nobody listens there, so a
    // connection is refused quickly instead of running into a timeout.
    probe.listen(QHostAddress::LocalHost);
    const int closed = probe.serverPort();
    probe.close();
    service->setPort(closed);
    EXPECT_TRUE(service->hasValidFingerprint());
}

TEST_F(DjangoAdmin, TheDataCollectionFlagIsSentAndAFailureLogged)
{
    // The sender is given no service of its own and works through the process-wide one, so that
    // instance has to be pointed at the recording server. Its host and port stay changed after the
    // test.
    HX::DjangoService* shared = HX::HXSingleton<HX::DjangoService>::instance();
    shared->setHost(QStringLiteral("localhost"));
    shared->setPort(server.port());
    answer("PUT", "/api/license_allow_user_data_collection", 503, R"({"detail": "later"})");
    hxtest::LogFile log;
    UpdateLicenseAllowUserDataCollection sender;
    sender.collect(false);
    // collect does not report back to its caller, so the test learns from the server that the
    // request went out.
    const QList<RecordedRequest> sent = since(0, 1);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].method, QByteArray("PUT"));
    EXPECT_EQ(sent[0].body, QByteArray("false"));
    // The request reaches the server before its failure has come back, so the log entry needs more
    // time and a running event loop. The result is ignored because the next check fails with the
    // whole log printed when the message is missing.
    waitUntil([&] { return !log.containing("Error while sending license allow user data collection").isEmpty(); });
    EXPECT_EQ(log.containing("Error while sending license allow user data collection to mdm : ").size(), 1)
        << log.messages().join('\n').toStdString();
}

// Sends a body through the transport and returns what the server received.
RecordedRequest sendBody(hxtest::RecordingHttpsServer& server, const HX::DjangoService& service,
                         const SharedHttpData& body)
{
    const qsizetype before = server.requests().size();
    QObject receiver;
    // The callback captures this local by reference, so the function must not return before the
    // reply has come. waitUntil runs the events that deliver it.
    bool done = false;
    NetworkManager::post(service.request(QStringLiteral("upload")), &receiver,
                         std::function<void(const NetworkReply&)>([&](const NetworkReply&) { done = true; }), body);
    EXPECT_TRUE(waitUntil([&] { return done; }));
    EXPECT_TRUE(server.waitForRequests(int(before) + 1));
    // value() gives a default-constructed request when nothing arrived, so the caller's checks
    // fail instead of reading past the list.
    return server.requests().value(before);
}

// Lists the names of the multipart sections in the order they were sent, by searching the raw body
// for their headers.
QStringList formPartNames(const QByteArray& body)
{
    QStringList names;
    qsizetype at = 0;
    while ((at = body.indexOf("Content-Disposition: form-data; name=\"", at)) >= 0) {
        // The searched text is 38 characters long, so this moves to the first character of the
        // name. For name="gpb" the text up to the next quote is then gpb.
        at += 38;
        names << QString::fromUtf8(body.mid(at, body.indexOf('"', at) - at));
    }
    return names;
}

// Builds each kind of upload body and sends it for real, so the check is on the bytes that arrive.
// A file that cannot be opened costs just its own part, and the remaining fields are still sent.
TEST_F(DjangoAdmin, BodyBuildersLeaveOutFilesThatCannotBeOpened)
{
    answer("", "", 200, "{}");
    QDir().mkpath(hxtest::tempPath("uploads"));
    // The quotes in the file name are deliberate: they test how the name is written into the
    // part's header.
    const QString file = hxtest::writeTempFile("uploads/app \"v2\".ipa", "IPA-CONTENT");
    const QString missing = hxtest::tempPath("uploads/none.ipa");
    hx_rest_server::IOSFileUpload metadata;
    metadata.set_kind(hx_rest_server::IOSFileUpload::UploadType(1));
    metadata.set_title("The App");

    struct Row {
        const char* name;
        std::function<SharedHttpData()> build;
        QStringList parts;
        QByteArray contains;
    };
    const Row rows[] = {
        {"app with its file", [&] { return HX::DjangoService::prepareSendIOSFile(file, metadata); },
         {"gpb", "file-contents"}, "IPA-CONTENT"},
        {"app without a path", [&] { return HX::DjangoService::prepareSendIOSFile(QString(), metadata); }, {"gpb"},
         "The App"},
        {"app whose file is missing", [&] { return HX::DjangoService::prepareSendIOSFile(missing, metadata); },
         {"gpb"}, "The App"},
        {"custom package", [&] { return HX::DjangoService::prepareCustomPackageUpload(file); }, {"file"},
         "IPA-CONTENT"},
        {"API account with key", [&] { return HX::DjangoService::prepareAxMAPIAccountFormData("acct", file, "cid", "kid"); },
         {"name", "client_id", "key_id", "private_key"}, "cid"},
        {"API account, key missing", [&] { return HX::DjangoService::prepareAxMAPIAccountFormData("acct", missing, "cid", "kid"); },
         {"name", "client_id", "key_id"}, "kid"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        hxtest::LogFile log;
        // The body is built here and not in the table, so anything the builder logs falls into
        // this row's log.
        const RecordedRequest request = sendBody(server, *service, row.build());
        EXPECT_EQ(formPartNames(request.body), row.parts) << request.body.toStdString();
        EXPECT_TRUE(request.body.contains(row.contains));
        // A quote in the file's name cannot end the header parameter early.
        if (request.body.contains("IPA-CONTENT")) {
            EXPECT_TRUE(request.body.contains("filename=\"app %22v2%22.ipa\"")) << request.body.toStdString();
        }
        // The message about the private key belongs to the account form. The app whose file is
        // missing must not produce it.
        EXPECT_EQ(log.containing("Failed to open private key file: " + missing).size(),
                  QByteArray(row.name) == "API account, key missing" ? 1 : 0);
    }

    const QString csv = hxtest::writeTempFile("uploads/map.csv", "student,device\ns1,d1\n");
    // The CSV table is sent as it is, without multipart framing, so the received body must equal
    // the file content exactly.
    const SharedHttpData table = HX::DjangoService::prepareClassroomImportOneToOneMappings(csv);
    EXPECT_EQ(table.contentType(), QByteArray("text/csv"));
    EXPECT_EQ(sendBody(server, *service, table).body, QByteArray("student,device\ns1,d1\n"));
    hxtest::LogFile log;
    // The returned body is dropped on purpose, since just the log entry for the missing file
    // matters here.
    HX::DjangoService::prepareClassroomImportCartsMappings(missing);
    EXPECT_EQ(log.containing("[prepareClassroomImportCartsMappings] Error opening file " + missing).size(), 1);
}

TEST(DjangoServiceHelpers, QueryTextsAndSortedIdentifiers)
{
    // The parameters come out ordered by key although b was given first. The space remains
    // unencoded, so this is plain text and not yet a finished URL query.
    EXPECT_EQ(HX::DjangoService::buildQueryParameterString({{"b", "2"}, {"a", "x y"}}), QStringLiteral("a=x y&b=2"));
    EXPECT_TRUE(HX::DjangoService::buildQueryParameterString({}).isEmpty());
    HX::DjangoService service;
    // The order must be numeric: as text, 12 would come before 3. 4000000000 does not fit a signed
    // 32-bit integer, so a signed conversion would turn it negative and move it to the front.
    EXPECT_EQ(service.getSortedUIntIdentifiers({12u, 3u, 4000000000u, 7u}), (QList<QVariant>{3u, 7u, 12u, 4000000000u}));
    NetworkReply reply;
    hx_rest_server::HealthCheck health;
    // In protobuf's varint encoding a byte of 0xff announces another byte to follow. These two
    // therefore end in the middle of a field tag, and parsing must fail.
    reply.body = "\xff\xff";
    EXPECT_FALSE(HX::DjangoService::readAndParseGPB(reply, health));
}

// Adds access to the service's heartbeat worker. The service owns a thread with the object name
// HeartBeat, and draining that thread lets a test claim that something did not happen without
// sleeping for a guessed time.
class HeartBeat : public DjangoAdmin {
protected:
    // Everything queued to the heartbeat thread so far has run when this returns.
    void drainHeartBeatThread()
    {
        QThread* thread = service->findChild<QThread*>(QStringLiteral("HeartBeat"));
        ASSERT_NE(thread, nullptr);
        // The thread starts from the event loop.
        QDeadlineTimer deadline(5000);
        while (!thread->isRunning() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Has to hold before the blocking call below, which would wait forever on a thread that
        // runs no event loop.
        ASSERT_TRUE(thread->isRunning());
        QObject probe;
        probe.moveToThread(thread);
        // Queued calls run in the order they were posted. When this empty one has finished,
        // everything posted to the thread earlier has finished too.
        QMetaObject::invokeMethod(&probe, [] {}, Qt::BlockingQueuedConnection);
        probe.moveToThread(QThread::currentThread());
    }

    // Compares the path without its query, so beats with and without a version are both found, in
    // the order they arrived.
    QList<RecordedRequest> healthChecks() const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest& request : server.requests())
            if (request.path() == "/api/health_check")
                found << request;
        return found;
    }
};

TEST_F(HeartBeat, AnIdleWorkerSendsNothingOnAConfigurationChange)
{
    answer("", "", 200, "");
    gpb_server::MdmServerConfiguration mdm;
    mdm.set_host("localhost");
    mdm.set_admin_ssl_port(server.port());
    mdm.set_shared_secret("another-secret");
    // A spy counts just the signals emitted after it was created, so it has to exist before the
    // configuration is set.
    QSignalSpy changed(service.get(), &HX::DjangoService::configurationChanged);
    service->setConfiguration(mdm);
    ASSERT_EQ(changed.count(), 1);
    // The change reaches the worker through its event queue. Without draining it, an empty list
    // could simply mean that the worker had not got to it yet.
    drainHeartBeatThread();
    // A request the worker had sent would have reached the network thread before this one.
    ASSERT_EQ(NetworkManager::blockingGet(service->request("marker")).status, 200);
    EXPECT_TRUE(healthChecks().isEmpty());
}

TEST_F(HeartBeat, OnceStartedItAsksAtOnceWithTheVersionAndAgainOnAChange)
{
    answer("GET", "/api/health_check", 200, "");
    QSignalSpy status(service.get(), &HX::DjangoService::serviceStatusChanged);
    // Set before the start, because the first beat goes out at once and must already carry the
    // version.
    service->setVersion(QStringLiteral("7.2 (41)"));
    service->startHeartBeatTimer();
    ASSERT_TRUE(server.waitForRequests(1));
    QList<RecordedRequest> checks = healthChecks();
    ASSERT_EQ(checks.size(), 1);
    EXPECT_EQ(checks[0].method, QByteArray("GET"));
    // Compared after percent-decoding, so the test does not depend on how the space and the
    // brackets were encoded.
    EXPECT_EQ(QUrl::fromPercentEncoding(checks[0].query()), QStringLiteral("version=7.2 (41)"));
    EXPECT_TRUE(checks[0].body.isEmpty());
    // The answer reaches the service's health state.
    ASSERT_TRUE(status.count() > 0 || status.wait(5000));
    // The first argument of the signal is the health state, and a 200 with an empty body counts as
    // healthy.
    EXPECT_TRUE(status.first().at(0).toBool());

    // A change while running beats once more at once, without a version query when none is set.
    service->setVersion(QString());
    // Clears the secret set by the fixture. The configuration below is then the only source of
    // one, so finding "rotated" in the header shows that the new configuration is in use.
    service->setSharedSecret(QString());
    gpb_server::MdmServerConfiguration mdm;
    mdm.set_host("localhost");
    mdm.set_admin_ssl_port(server.port());
    mdm.set_shared_secret("rotated");
    service->setConfiguration(mdm);
    // The number is a total since the server started: the first beat plus the one caused by the
    // change.
    ASSERT_TRUE(server.waitForRequests(2));
    checks = healthChecks();
    ASSERT_EQ(checks.size(), 2);
    // The target includes any query, so an exact match also shows that no empty version parameter
    // was appended.
    EXPECT_EQ(checks[1].target, QByteArray("/api/health_check"));
    EXPECT_EQ(checks[1].header("Authorization"), QByteArray("rotated").toBase64());
}

} // namespace
