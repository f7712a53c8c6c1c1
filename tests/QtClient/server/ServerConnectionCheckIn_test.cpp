// The check-in operations without a network: QA mocks answer the logon, the tickle and the
// identities request, and record what was sent. What each reply changes (user id, allowed and
// archived flags, model version, web-service settings, state and management mode in the
// configuration, feature flags, data collection, reinstall requests, the upgrade marker, the
// filter matches), what an unchanged value leaves alone, and the imaging-mode helpers.
#include "QtClient/catalog/Catalog.h"
#include "QtClient/server/ClientFingerprint.h"
#include "QtClient/settings/PathTool.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/server/ServerConnection.h"
#include "QtClient/server/ServerRequestAbstractMock.h"
#include "QtClient/status/StatusServer.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/HalvexVersion.h"
#include "core/foundation/MachineIdentity.h"
#include "core/foundation/PListDocument.h"
#include "core/foundation/SystemRoot.h"
#include "core/transport/serverReply.h"

#include "halvex/hx_gpb/HXClientMessages.pb.h"

#include "support/FakePlatformServices.h"
#include "support/LogFile.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"
#include "support/CatalogTestAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtEndian>

#include <gtest/gtest.h>

#include <array>
#include <map>

// Lets a QVariant hold the web-service settings, which is how the QSignalSpy on mdmSettingsChanged
// stores the signal's argument and how value<>() gets it back. SetUp() adds the run-time
// registration.
Q_DECLARE_METATYPE(gpb_server::DjangoServerData)

namespace {

// Writes a file below the test's root, making its folders first.
QString putFile(const QString& relative, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(hxtest::tempPath(relative)).absolutePath());
    return hxtest::writeTempFile(relative, bytes);
}

using HX::ServerConnection;

// Packs four letters into one word with the first letter in the top byte: "HXtk" becomes
// 0x4858746b. The array of five is the four letters and the terminator, so a code of another
// length does not compile. The cast to quint8 comes before widening, or a char above 0x7f would
// spread its sign over the other letters.
constexpr quint32 code(const char (&text)[5])
{
    return (quint32(quint8(text[0])) << 24) | (quint32(quint8(text[1])) << 16) | (quint32(quint8(text[2])) << 8)
        | quint32(quint8(text[3]));
}

// The frame the reply reader expects: a big-endian length of four bytes, then the message. A body
// of 10 bytes starts with 00 00 00 0a, and a message that serializes to nothing is four zero
// bytes, which still counts as an answer.
QByteArray framed(const google::protobuf::Message& message)
{
    const std::string body = message.SerializeAsString();
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(body.size()), out.data());
    return out + QByteArray::fromStdString(body);
}

// The server: one answer per request code; every request kept. A code without an answer is
// not matched, so its request fails as an unreachable server's would.
class ScriptedServer : public HX::ServerRequestAbstractMock {
public:
    // Looked up at the moment of the request, so a test changes the server's mind between two
    // calls by assigning an entry again or clearing the map.
    std::map<quint32, QByteArray> answers;
    // Filled in answer() alone, in the order of the calls; a request that matches() turns down
    // leaves no entry here.
    std::vector<Request> requests;

    bool matches(const Request& request) const override { return answers.count(request.first.requestCode) != 0; }
    QByteArray answer(const Request& request) override
    {
        requests.push_back(request);
        return answers.at(request.first.requestCode);
    }
    int count(quint32 wanted) const
    {
        int n = 0;
        for (const Request& r : requests)
            n += r.first.requestCode == wanted;
        return n;
    }
};

// Puts the process-wide objects the check-in goes through into a known state and hands the tests
// the catalog's own connection. A tickle test calls loggedOn(), builds its spies, then calls
// tickle() with a reply made from plainTickle() plus the fields it is about. What came of it is
// read from the connection, StatusServer, PrefManager and the configuration file, and what was
// sent from server.requests.
class CheckIn : public ::testing::Test {
protected:
    // Takes the connection last, after the fake serial number, the fingerprint, the configuration
    // and the program folder are in place. If the configuration is refused, the ASSERT ends
    // SetUp() and gtest does not run the test body, so connection is not used while still null.
    void SetUp() override
    {
        qRegisterMetaType<gpb_server::DjangoServerData>();
        HX::PlatformPropertyValue serial;
        serial.kind = HX::PlatformPropertyValue::Kind::Text;
        serial.text = QStringLiteral("C02CHECKIN01");
        platform.setProperty(QStringLiteral("IOPlatformSerialNumber"), serial);
        HX::HXSingleton<HX::ClientFingerprint>::instance()->setStoredFingerprint(QStringLiteral("fp-under-test"));
        config = putFile(QStringLiteral("usr/local/etc/hxcld.plist"),
                                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                       "<key>server</key><string>127.0.0.1</string></dict></plist>\n");
        ASSERT_TRUE(prefs->setConfigPath(config, false));
        // The marker that asks for a cleared fingerprint is looked for in this folder, so a test
        // can place bin/hxcld.clearfingerprint under its own root.
        HX::FingerprintHandler::setProgramFolderForTests(hxtest::tempPath(QStringLiteral("bin")));
        connection = HX::Catalog::instance()->serverConnection();
    }

    // Sets what the next F2BL request gets; nothing is sent yet. A userId of 0 makes
    // logonToServer() fail although a reply came. The default model 3 is also plainTickle()'s, so
    // a tickle after this logon brings no new version.
    void answerLogon(quint64 userId, bool allowed = true, int model = 3)
    {
        gpb_client::LoginResponse reply;
        reply.set_last_user_id(userId);
        reply.set_user_allowed(allowed);
        reply.set_last_model_version(model);
        server.answers[code("F2BL")] = framed(reply);
    }

    // Logged on as user 42, allowed, model version 3 taken.
    void loggedOn()
    {
        answerLogon(42);
        gpb_client::RestrictionsResponse restrictions;
        restrictions.set_contents("");
        server.answers[code("HXgr")] = framed(restrictions);
        ASSERT_TRUE(connection->logonToServer(QStringLiteral("Lab Mac"), nullptr));
        // The catalog's model check keeps the id it logged on with.
        CatalogTestAccess::userID(*HX::Catalog::instance()) = 42;
        // Drops the logon's own requests, so requests[0] in a test is the first one made after it.
        server.requests.clear();
    }

    // Returns sendTickle()'s own code: 0 for an answered tickle, 1 while another request is busy,
    // 2 when no answer came, 3 without a user id. The answer stays in place for later tickles
    // until it is replaced.
    int tickle(const gpb_client::TickleResponse& reply)
    {
        server.answers[code("HXtk")] = framed(reply);
        return connection->sendTickle();
    }

    // The quietest reply after loggedOn(): the model version already held and an unlocked user,
    // the other fields absent. Absent is not the same as no effect: feature flags and settings
    // fall back to their defaults, while state and management mode stay untouched.
    static gpb_client::TickleResponse plainTickle(int model = 3)
    {
        gpb_client::TickleResponse reply;
        reply.set_last_model_version(model);
        reply.set_user_locked(false);
        return reply;
    }

    hxtest::FakePlatformServices platform;
    HX::PrefManager* prefs = HX::HXSingleton<HX::PrefManager>::instance();
    QString config;
    // A mock takes part for as long as it lives, so this one answers from before SetUp() until the
    // fixture is destroyed.
    ScriptedServer server;
    ServerConnection* connection = nullptr;
};

TEST_F(CheckIn, LogonSendsTheDeviceAndTakesTheAnswer)
{
    answerLogon(7);
    // High half 5, low half 9: the header has 32 bits for the id, so param4 must come out as 9.
    // Being different from the 7 in the answer, it also makes the logon a change that
    // userIdChanged reports.
    connection->setUserId(ucgid_t(0x0000000500000009ULL));
    QSignalSpy ids(connection, &ServerConnection::userIdChanged);
    QSignalSpy attempted(connection, &ServerConnection::serverConnectionAttempted);
    hxtest::LogFile log;
    ucgid_t got;
    EXPECT_TRUE(connection->logonToServer(QStringLiteral("Lab Mac"), &got));
    EXPECT_EQ(got, ucgid_t(7));
    EXPECT_EQ(connection->userId(), ucgid_t(7));

    ASSERT_EQ(server.requests.size(), 1u);
    const DravikRequest& header = server.requests[0].first;
    EXPECT_EQ(header.requestCode, code("F2BL"));
    EXPECT_EQ(header.versionOrUserId, 0u);
    EXPECT_EQ(header.clientPlatform, clientPlatformTypeFromSystemVersion());
    EXPECT_EQ(header.param4, 9u) << "the low half of the user id held before";
    EXPECT_EQ(header.param3, static_cast<quint32>(server.requests[0].second.size()));
    gpb_client::Login sent;
    ASSERT_TRUE(sent.ParseFromString(server.requests[0].second.toStdString()));
    EXPECT_EQ(sent.client_name(), "Lab Mac");
    EXPECT_EQ(sent.fingerprint(), "fp-under-test");
    EXPECT_EQ(sent.client_version(), HalvexVersion().toString(3).toStdString());
    EXPECT_EQ(sent.serial_number(), "C02CHECKIN01");
    EXPECT_TRUE(sent.has_root_free_space());
    EXPECT_FALSE(sent.has_ipaddress()) << "no bus controller, no address";

    EXPECT_EQ(ids.count(), 1);
    EXPECT_EQ(ids.at(0).at(0).value<ucgid_t>(), ucgid_t(7));
    EXPECT_EQ(attempted.count(), 1);
    EXPECT_TRUE(connection->lastAllowed());
    EXPECT_TRUE(HX::StatusServer::instance()->isLoggedOn());
    EXPECT_FALSE(HX::StatusServer::instance()->clientLock()) << "an allowed client is not locked";
    EXPECT_EQ(HX::StatusServer::instance()->getCurrentStatusText(), QStringLiteral("Running..."));
    EXPECT_EQ(log.containing(QStringLiteral("Login succeeded")), QStringList{QStringLiteral("INFO Login succeeded, userID is now 7.")});

    // The same id again: no signal.
    EXPECT_TRUE(connection->logonToServer(QStringLiteral("Lab Mac"), nullptr));
    EXPECT_EQ(ids.count(), 1);
    EXPECT_EQ(server.requests[1].first.param4, 7u);
}

TEST_F(CheckIn, LogonSendsTheFingerprintAfterAPendingClearAndStoresWhatItSent)
{
    // The marker's presence is the request. The logon must replace fp-under-test before it builds
    // its message, and remove the marker so that the next logon does not clear again.
    putFile(QStringLiteral("bin/hxcld.clearfingerprint"), "");
    answerLogon(7);
    EXPECT_TRUE(connection->logonToServer(QStringLiteral("Lab Mac"), nullptr));
    gpb_client::Login sent;
    ASSERT_TRUE(sent.ParseFromString(server.requests[0].second.toStdString()));
    // Generating a second time must give the same text, so the check relies on a fingerprint that
    // depends on the machine and not on chance or time.
    const std::string generated = generateMachineFingerprint().toStdString();
    EXPECT_EQ(sent.fingerprint(), generated);
    EXPECT_FALSE(QFileInfo::exists(hxtest::tempPath(QStringLiteral("bin/hxcld.clearfingerprint"))));
    // Without dropping the cached copy, the next read could show what is in memory rather than
    // what was stored.
    HX::HXSingleton<HX::ClientFingerprint>::instance()->forgetCachedFingerprintForTests();
    EXPECT_EQ(HX::HXSingleton<HX::ClientFingerprint>::instance()->getStoredFingerprint().toStdString(), generated);
}

TEST_F(CheckIn, LogonAnsweredWithUserIdZeroIsNoLogon)
{
    answerLogon(42);
    ASSERT_TRUE(connection->logonToServer(QStringLiteral("Lab Mac"), nullptr));
    ASSERT_TRUE(HX::StatusServer::instance()->isLoggedOn());
    answerLogon(0);
    QSignalSpy attempted(connection, &ServerConnection::serverConnectionAttempted);
    hxtest::LogFile log;
    ucgid_t got(99);
    EXPECT_FALSE(connection->logonToServer(QStringLiteral("Lab Mac"), &got));
    EXPECT_EQ(got, ucgid_t(0));
    EXPECT_FALSE(connection->lastAllowed());
    EXPECT_FALSE(HX::StatusServer::instance()->isLoggedOn());
    EXPECT_TRUE(HX::StatusServer::instance()->clientLock());
    // A reply with id 0 announces no attempt, unlike a logon that succeeds or one that gets no
    // answer, which emit the signal once.
    EXPECT_EQ(attempted.count(), 0);
    EXPECT_EQ(log.containing(QStringLiteral("userID = 0")).size(), 1);
}

TEST_F(CheckIn, UnansweredLogonOnTheAdminPortTriesTheServerPortOnce)
{
    struct Row {
        const char* name;
        quint16 port;
        int tries;
        quint16 portAfter;
    };
    // The tries are F2BL requests: 20016 fails, is replaced by 20015 in memory and fails again,
    // which makes 2. A row that starts on 20015 or on 21000 ends after 1, so the fallback does not
    // go round again.
    const Row rows[] = {
        {"admin port: one more try on 20015", 20016, 2, 20015},
        {"any other port: no second try", 20015, 1, 20015},
        {"a custom port stays", 21000, 1, 21000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        {
            QMutexLocker lock(&HX::PrefManager::configLock());
            prefs->primaryPort = row.port;
            // The first row leaves the flag up with 20015 in memory. Still up, it would make
            // writeConfig() put the administrator's 20016 back into the file, and the last check
            // of the second row would fail.
            prefs->adminPortReplaced = false;
        }
        ASSERT_TRUE(prefs->writeConfig());
        int tries = 0;
        // No answer at all: every logon request fails.
        class Counting : public HX::ServerRequestAbstractMock {
        public:
            int* tries;
            // Counting happens here, since a request that is turned down does not get to answer().
            // The method is const, hence the counter behind a pointer.
            bool matches(const Request& request) const override
            {
                *tries += request.first.requestCode == code("F2BL");
                return false;
            }
            QByteArray answer(const Request&) override { return {}; }
        } counting;
        counting.tries = &tries;
        QSignalSpy attempted(connection, &ServerConnection::serverConnectionAttempted);
        hxtest::LogFile log(101, QStringLiteral("port-%1.log").arg(row.port));
        EXPECT_FALSE(connection->logonToServer(QStringLiteral("Lab Mac"), nullptr));
        EXPECT_EQ(tries, row.tries);
        EXPECT_EQ(attempted.count(), 1);
        EXPECT_EQ(prefs->primaryPort, row.portAfter);
        EXPECT_EQ(log.containing(QStringLiteral("port matches default admin port")).size(), row.port == 20016 ? 1 : 0);
        // In memory only: the file still says what the administrator wrote.
        EXPECT_EQ(PListDocument::fromPath(config, false).value(QStringLiteral("primaryPort")).toInt(), row.port);
    }
}

TEST_F(CheckIn, ServerPortTakenInPlaceOfTheAdminPortSurvivesLaterReadsAndWrites)
{
    {
        QMutexLocker lock(&HX::PrefManager::configLock());
        prefs->primaryPort = 20016;
    }
    ASSERT_TRUE(prefs->writeConfig());
    EXPECT_FALSE(connection->logonToServer(QStringLiteral("Lab Mac"), nullptr));
    ASSERT_EQ(prefs->primaryPort, 20015);
    QSignalSpy changed(prefs, &HX::PrefManager::preferencesChanged);
    // Every retry wait and every tick read the file again: the replacement stays.
    ASSERT_TRUE(prefs->readConfig(true, true));
    EXPECT_EQ(prefs->primaryPort, 20015);
    EXPECT_EQ(changed.count(), 0);
    // A write of the configuration (a new state from the server) keeps the administrator's port.
    ASSERT_TRUE(prefs->writeConfig());
    // File and memory differ on purpose: 20016 is written while 20015 is in use, and the read that
    // follows must turn it into 20015 again.
    EXPECT_EQ(PListDocument::fromPath(config, false).value(QStringLiteral("primaryPort")).toInt(), 20016);
    ASSERT_TRUE(prefs->readConfig(false, true));
    EXPECT_EQ(prefs->primaryPort, 20015);
    // Once the administrator sets another port, that one holds and is written as it is.
    {
        QMutexLocker lock(&HX::PrefManager::configLock());
        // 21000 differs from the 20015 that was put in place, so it counts as a new setting: it
        // goes to the file unchanged, and after the next read the replacement flag is down.
        prefs->primaryPort = 21000;
    }
    ASSERT_TRUE(prefs->writeConfig());
    ASSERT_TRUE(prefs->readConfig(false, true));
    EXPECT_EQ(prefs->primaryPort, 21000);
    EXPECT_FALSE(prefs->adminPortReplaced);
}

TEST_F(CheckIn, ImagingModeLogsOnWithItsOwnCode)
{
    connection->initServer(true, 0, nullptr);
    gpb_client::LoginResponse reply;
    reply.set_last_user_id(5);
    reply.set_user_allowed(true);
    reply.set_last_model_version(9);
    server.answers[code("HXIL")] = framed(reply);
    EXPECT_TRUE(connection->logonToServer(QStringLiteral("Imaging"), nullptr));
    ASSERT_EQ(server.requests.size(), 1u);
    EXPECT_EQ(server.requests[0].first.requestCode, code("HXIL"));
    // A new model version in imaging mode fetches no restrictions.
    EXPECT_EQ(connection->lastModelVersion(), 9);
    EXPECT_EQ(server.count(code("HXgr")), 0);
}

TEST_F(CheckIn, TickleIsNotSentWhileBusyOrWithoutAUserId)
{
    server.answers[code("HXtk")] = framed(plainTickle());
    // No user id yet gives 3 although an answer is waiting; with an id but busy_ set the code is
    // 1. Both return before a request is made, which the empty list below confirms.
    EXPECT_EQ(connection->sendTickle(), 3);
    connection->setUserId(ucgid_t(42));
    connection->busy_ = true;
    EXPECT_EQ(connection->sendTickle(), 1);
    connection->busy_ = false;
    EXPECT_TRUE(server.requests.empty());

    // With the id set and the connection free, the tickle is tried now; the cleared map leaves it
    // unmatched, so it ends as an unanswered request with code 2.
    server.answers.clear();
    hxtest::LogFile log;
    EXPECT_EQ(connection->sendTickle(), 2);
    EXPECT_EQ(log.containing(QStringLiteral("Could not send tickle")),
              QStringList{QStringLiteral("WARN Could not send tickle to server - doing nothing, will retry later.")});
}

TEST_F(CheckIn, TickleHeaderAndPayload)
{
    loggedOn();
    CatalogTestAccess::modelNumber(*HX::Catalog::instance()) = 12;
    ASSERT_EQ(tickle(plainTickle()), 0);
    ASSERT_EQ(server.requests.size(), 1u);
    const DravikRequest& header = server.requests[0].first;
    EXPECT_EQ(header.requestCode, code("HXtk"));
    EXPECT_EQ(header.param4, 42u);
    gpb_client::Tickle sent;
    ASSERT_TRUE(sent.ParseFromString(server.requests[0].second.toStdString()));
    EXPECT_EQ(sent.user_id(), 42u);
    EXPECT_EQ(sent.model_version(), 12);
    EXPECT_FALSE(sent.imaging_client());
}

TEST_F(CheckIn, LockedTickleTakesNoModelVersionAndFetchesNoRestrictions)
{
    loggedOn();
    QSignalSpy lock(connection, &ServerConnection::lockStatusChanged);
    // Version 8 is newer than the 3 held, so a connection that looked at the version before the
    // lock would take it and ask for restrictions.
    gpb_client::TickleResponse reply = plainTickle(8);
    reply.set_user_locked(true);
    ASSERT_EQ(tickle(reply), 0);
    EXPECT_FALSE(connection->lastAllowed());
    EXPECT_TRUE(HX::StatusServer::instance()->clientLock());
    EXPECT_EQ(connection->lastModelVersion(), 3);
    EXPECT_EQ(server.count(code("HXgr")), 0);
    ASSERT_EQ(lock.count(), 1);
    EXPECT_TRUE(lock.at(0).at(0).toBool());

    // Allowed again in the same reply as a new version: the version is taken, restrictions first.
    ASSERT_EQ(tickle(plainTickle(8)), 0);
    EXPECT_FALSE(HX::StatusServer::instance()->clientLock());
    EXPECT_EQ(connection->lastModelVersion(), 8);
    EXPECT_EQ(server.count(code("HXgr")), 1);
    gpb_client::RestrictionsRequest restrictions;
    for (const auto& r : server.requests) {
        if (r.first.requestCode == code("HXgr")) {
            ASSERT_TRUE(restrictions.ParseFromString(r.second.toStdString()));
        }
    }
    EXPECT_EQ(restrictions.user_id(), 42u);
}

TEST_F(CheckIn, StateAndManagementModeReachTheConfigurationOnlyWhenTheyChange)
{
    loggedOn();
    QSignalSpy changed(prefs, &HX::PrefManager::preferencesChanged);
    const QByteArray before = hxtest::fileContents(config);

    ASSERT_EQ(tickle(plainTickle()), 0);
    EXPECT_EQ(changed.count(), 0) << "absent: untouched";

    gpb_client::TickleResponse same = plainTickle();
    // Built from the values in memory, so the fields are present in the reply yet equal, which is
    // a different case from absent.
    same.set_state(HXIClient::convertToValueState(prefs->deviceState));
    same.set_management_mode(HXIClient::convertToValueManagement_mode(prefs->managementMode));
    ASSERT_EQ(tickle(same), 0);
    EXPECT_EQ(changed.count(), 0) << "equal: neither written nor announced";
    EXPECT_EQ(hxtest::fileContents(config), before);

    // Picks a state that surely differs from the configured one: Untracked turns into Tracked, and
    // another state into Untracked. The test then holds whatever the configuration starts with.
    const HXIClient::EState newState = prefs->deviceState == HXIClient::EState::Untracked ? HXIClient::EState::Tracked
                                                                                         : HXIClient::EState::Untracked;
    gpb_client::TickleResponse other = plainTickle();
    other.set_state(HXIClient::convertToValueState(newState));
    ASSERT_EQ(tickle(other), 0);
    EXPECT_EQ(prefs->deviceState, newState);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(PListDocument::fromPath(config, false).value(QStringLiteral("deviceState")).toInt(),
              HXIClient::convertToValueState(newState));
}

TEST_F(CheckIn, AbsentFieldsTakeTheirDefaults)
{
    loggedOn();
    QSignalSpy collection(connection, &ServerConnection::allowedUserDataCollectionChanged);
    QSignalSpy mdm(connection, &ServerConnection::mdmSettingsChanged);
    QSignalSpy inventory(connection, &ServerConnection::inventorySettingsChanged);

    gpb_client::TickleResponse first = plainTickle();
    // These values are the opposite of what an absent field means, so the plain tickle further
    // down has something to put back. If they equalled the defaults, a connection that ignored
    // absent fields would pass too.
    first.mutable_feature_flags()->set_is_http_filesets_enabled(true);
    first.mutable_feature_flags()->set_kiosk_policy_enabled(false);
    first.set_allow_user_data_collection(false);
    first.mutable_mdm_settings()->set_host("mdm.example");
    first.mutable_mdm_settings()->set_server_ssl_port(21443);
    ASSERT_EQ(tickle(first), 0);
    EXPECT_TRUE(connection->featureFlags().is_http_filesets_enabled());
    EXPECT_FALSE(connection->allowUserDataCollection());
    ASSERT_EQ(mdm.count(), 1);
    EXPECT_EQ(mdm.at(0).at(0).value<gpb_server::DjangoServerData>().host(), "mdm.example");
    // The same settings again announce nothing.
    ASSERT_EQ(tickle(first), 0);
    EXPECT_EQ(mdm.count(), 1);

    ASSERT_EQ(tickle(plainTickle()), 0);
    EXPECT_FALSE(connection->featureFlags().is_http_filesets_enabled()) << "HTTP filesets off";
    EXPECT_TRUE(connection->featureFlags().kiosk_policy_enabled());
    EXPECT_TRUE(connection->allowUserDataCollection()) << "absent counts as allowed";
    // Two changes over three tickles: allowed to refused, no change on the repeat, refused back to
    // allowed.
    EXPECT_EQ(collection.count(), 2);
    EXPECT_EQ(mdm.count(), 2);
    EXPECT_EQ(connection->mdmSettings().host(), "localhost") << "the message's defaults";
    EXPECT_EQ(connection->mdmSettings().server_ssl_port(), 20445);
    EXPECT_EQ(inventory.count(), 0) << "the logon's defaults already held";
}

TEST_F(CheckIn, UpgradeMarkerIsRewrittenAfterEveryAnsweredTickle)
{
    loggedOn();
    const QString marker = QDir(HX::PathTool::getBasePath()).absoluteFilePath(QStringLiteral("upgrade_scheduled.json"));
    gpb_client::TickleResponse scheduled = plainTickle();
    scheduled.set_scheduled_for_upgrade(true);
    scheduled.set_available_client_version("9.1.2");
    scheduled.set_available_client_version_revision("r77");
    ASSERT_EQ(tickle(scheduled), 0);
    // Compared as bytes: QJsonObject keeps its keys sorted, which puts available_client_revision
    // before available_client_version, and the compact form has no spaces.
    EXPECT_EQ(hxtest::fileContents(marker),
              QByteArray(R"({"available_client_revision":"r77","available_client_version":"9.1.2","scheduled_for_upgrade":true})"));
    ASSERT_EQ(tickle(plainTickle()), 0);
    // A tickle without upgrade fields does not delete the marker: it writes false and blank
    // versions over the old ones. Comparing objects leaves key order out of it.
    const QJsonObject after = QJsonDocument::fromJson(hxtest::fileContents(marker)).object();
    EXPECT_EQ(after, (QJsonObject{{"scheduled_for_upgrade", false},
                                  {"available_client_version", ""},
                                  {"available_client_revision", ""}}));
}

TEST_F(CheckIn, ReinstallRequestsAreQueuedInOrder)
{
    loggedOn();
    gpb_client::TickleResponse reply = plainTickle();
    auto* a = reply.add_reinstall_filesets_with_dependencies_list();
    a->set_top_fs(30);
    a->add_dependencies(31);
    a->add_dependencies(32);
    // 31 is listed twice: the queued list keeps the first-seen order without the repeat, {31, 32},
    // and the reinstall counter of 31 goes up by 1, not 2.
    a->add_dependencies(31);
    auto* b = reply.add_reinstall_filesets_with_dependencies_list();
    b->set_top_fs(40);
    reply.add_reinstall_filesets(99); // the older field is not read
    ASSERT_EQ(tickle(reply), 0);
    HX::Catalog* catalog = HX::Catalog::instance();
    ASSERT_EQ(CatalogTestAccess::reactivationRequests(*catalog).size(), 2);
    EXPECT_EQ(CatalogTestAccess::reactivationRequests(*catalog)[0].first, 30u);
    EXPECT_EQ(CatalogTestAccess::reactivationRequests(*catalog)[0].second, (QList<uint>{31, 32}));
    EXPECT_EQ(CatalogTestAccess::reactivationRequests(*catalog)[1].first, 40u);
    EXPECT_TRUE(CatalogTestAccess::reactivationRequests(*catalog)[1].second.isEmpty());
    EXPECT_EQ(CatalogTestAccess::filesetReinstallCounters(*catalog).value(31), 1u);
    // The same request again is counted but not queued twice.
    ASSERT_EQ(tickle(reply), 0);
    EXPECT_EQ(CatalogTestAccess::reactivationRequests(*catalog).size(), 2);
    EXPECT_EQ(CatalogTestAccess::filesetReinstallCounters(*catalog).value(30), 2u);
}

// A connection made without an owner: a tickle's answer reaches no catalog and no upgrader.
TEST_F(CheckIn, WithoutAnOwnerATickleSendsModelZeroAndHandsNothingUp)
{
    HX::Catalog* catalog = HX::Catalog::instance();
    CatalogTestAccess::modelNumber(*catalog) = 12;
    ServerConnection bare(nullptr);
    connection = &bare;
    loggedOn();
    gpb_client::TickleResponse reply = plainTickle(5);
    reply.add_reinstall_filesets_with_dependencies_list()->set_top_fs(30);
    reply.set_scheduled_for_upgrade(true);
    const int answered = tickle(reply);
    // Restored before the first check, because an ASSERT returns from the test and bare is
    // destroyed with it. The result is kept in answered for that reason.
    connection = catalog->serverConnection();
    ASSERT_EQ(answered, 0);
    gpb_client::Tickle sent;
    ASSERT_TRUE(sent.ParseFromString(server.requests.at(0).second.toStdString()));
    EXPECT_EQ(sent.model_version(), 0);
    EXPECT_TRUE(CatalogTestAccess::reactivationRequests(*catalog).isEmpty());
    EXPECT_EQ(server.count(code("HXgr")), 0); // no restrictions asked for the new model
    EXPECT_FALSE(QFileInfo::exists(
        QDir(HX::PathTool::getBasePath()).absoluteFilePath(QStringLiteral("upgrade_scheduled.json"))));
}

QByteArray identitiesAnswer(quint32 magic, quint32 echoed, const QByteArray& block)
{
    // A 56-byte record with three words filled (magic at 0, echoed code at 4, size of the block at
    // 8) and the rest zero, then the block. Two matches give a size of 36 and 92 bytes in total.
    QByteArray out(56, '\0');
    qToBigEndian<quint32>(magic, out.data());
    qToBigEndian<quint32>(echoed, out.data() + 4);
    qToBigEndian<quint32>(static_cast<quint32>(block.size()), out.data() + 8);
    return out + block;
}

// The filter-match block as the server writes it: count, then filter id, 64-bit object id, date.
QByteArray matchBlock(const std::vector<std::array<quint64, 3>>& matches)
{
    QByteArray block(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(matches.size()), block.data());
    for (const auto& [filter, object, date] : matches) {
        // The filter id lies at 0, the object id at 4, the date at 12. Two matches take 4 + 2 * 16
        // = 36 bytes with the count. The object id starts at an offset that is no multiple of 8,
        // which qToBigEndian allows when it writes through a plain pointer.
        QByteArray entry(16, '\0');
        qToBigEndian<quint32>(static_cast<quint32>(filter), entry.data());
        qToBigEndian<quint64>(object, entry.data() + 4);
        qToBigEndian<quint32>(static_cast<quint32>(date), entry.data() + 12);
        block += entry;
    }
    return block;
}

TEST_F(CheckIn, IdentitiesReplaceTheMatchesOnlyWhenTheyDiffer)
{
    hxtest::LogFile early;
    EXPECT_FALSE(connection->fetchAndSendIdentities());
    EXPECT_EQ(early.containing(QStringLiteral("No user-id yet")).size(), 1);
    EXPECT_TRUE(server.requests.empty());

    loggedOn();
    const quint32 magic = code("Kemu");
    const quint32 fssi = code("FSsi");
    struct Row {
        const char* name;
        QByteArray answer;
        bool result;
        std::vector<std::array<quint64, 3>> expected;
        bool restrictions;
    };
    // 0x100000001 does not fit into 32 bits, so a reader that took either half of the object id
    // alone would give 1.
    const std::vector<std::array<quint64, 3>> two = {{7, 0x100000001ULL, 1700000000}, {8, 5, 1700000100}};
    // The rows build on each other: what one leaves is what the next starts from. The wrong-code
    // row puts {1, 2, 3} in place, and both rows after it expect to find that still there. In the
    // cut-short row the record announces 20 bytes and 10 arrive; the call succeeds but takes
    // nothing. The last answer, 20 bytes, is shorter than the 56-byte record and fails.
    const Row rows[] = {
        {"two matches", identitiesAnswer(magic, fssi, matchBlock(two)), true, two, true},
        {"the same two: nothing to fetch again", identitiesAnswer(magic, fssi, matchBlock(two)), true, two, false},
        {"no block: the matches stay", identitiesAnswer(magic, fssi, {}), true, two, false},
        {"another date", identitiesAnswer(magic, fssi, matchBlock({{7, 0x100000001ULL, 1700000000}, {8, 5, 1}})), true,
         {{7, 0x100000001ULL, 1700000000}, {8, 5, 1}}, true},
        {"wrong echoed code: false, the matches taken all the same",
         identitiesAnswer(magic, code("FSxx"), matchBlock({{1, 2, 3}})), false, {{1, 2, 3}}, true},
        {"block announced but cut short: kept", identitiesAnswer(magic, fssi, matchBlock({{4, 4, 4}})).left(56 + 10), true,
         {{1, 2, 3}}, false},
        {"short record", QByteArray(20, '\0'), false, {{1, 2, 3}}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.answers[fssi] = row.answer;
        // Lowered before the call, so the value checked at the end of the row was set by this
        // answer.
        connection->restrictionsNeeded_ = false;
        EXPECT_EQ(connection->fetchAndSendIdentities(), row.result);
        const std::vector<HX::FilterMatch> got = connection->filterMatchVector();
        ASSERT_EQ(got.size(), row.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].first, row.expected[i][0]);
            EXPECT_EQ(got[i].id, ucgid_t(row.expected[i][1]));
            EXPECT_EQ(got[i].second, row.expected[i][2]);
        }
        EXPECT_EQ(connection->restrictionsNeeded_, row.restrictions);
    }
    // The request: the user id in the word at offset 8, nothing at offset 28, the identity set.
    const auto& request = server.requests.back();
    EXPECT_EQ(request.first.requestCode, fssi);
    EXPECT_EQ(request.first.versionOrUserId, 42u);
    EXPECT_EQ(request.first.param4, 0u);
    EXPECT_EQ(request.first.param3, static_cast<quint32>(request.second.size()));
    gpb_server::ClientIdentitySet sent;
    ASSERT_TRUE(sent.ParseFromString(request.second.toStdString()));
    EXPECT_EQ(sent.ucgid(), 42u);
}

TEST_F(CheckIn, ImagingAppliancePortFromItsWebServerConfiguration)
{
    struct Row {
        const char* name;
        QByteArray conf;
        unsigned port;
    };
    // The form taken is Listen, a single space and digits up to the end of the line; otherwise the
    // port stays at 20444. In the fourth row https is no number and 9443 is followed by a space,
    // so the search goes on to 7443.
    const Row rows[] = {
        {"Listen and a port", "# ssl\nListen 8443\n", 8443},
        {"address and port joined by a colon", "Listen 0.0.0.0:8443\n", 20444},
        {"more than one space", "Listen  8443\n", 20444},
        {"a word, a trailing space, then a port", "Listen https\nListen 9443 \nListen 7443\n", 7443},
        {"no such line", "ServerName x\n", 20444},
        {"no file", QByteArray(), 20444},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = HX::systemPath(QStringLiteral("/etc/httpd/conf.d/ssl.conf"));
        // The row before ended by writing Listen 1234, which must be gone before the row without a
        // file.
        QFile::remove(path);
        if (!row.conf.isNull())
            putFile(QStringLiteral("etc/httpd/conf.d/ssl.conf"), row.conf);
        ServerConnection fresh(nullptr);
        EXPECT_EQ(fresh.getImagingServerPort(), row.port);
        // Read once: a changed file is not read again by the same connection.
        putFile(QStringLiteral("etc/httpd/conf.d/ssl.conf"), "Listen 1234\n");
        EXPECT_EQ(fresh.getImagingServerPort(), row.port);
    }
}

} // namespace
