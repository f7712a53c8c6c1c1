// The daemon's side of the portal link against an independent portal: a python peer that
// speaks the framing and the envelope from the byte layout with python protobuf. The portal
// server runs its real listener thread; the controller and the server are the real ones.
#include "QtClient/inventory/AnalyticsManager.h"
#include "QtClient/inventory/GeoLocationScanner.h"
#include "QtClient/inventory/PortalInventoryAnswers.h"
#include "QtClient/catalog/Catalog.h"
#include "QtClient/server/ClientFingerprint.h"
#include "QtClient/kiosk/KioskGeoPositionInfoSource.h"
#include "QtClient/kiosk/KioskServer.h"
#include "QtClient/kiosk/KioskServerThread.h"
#include "QtClient/kiosk/KioskSocket.h"
#include "QtClient/settings/PrefManager.h"

#include "core/foundation/HXSingleton.h"
#include "core/http/HXDidadRestClient.h"
#include "core/platform/SocketPeers.h"

#include "support/Ports.h"
#include "support/QtPrinters.h"
#include "support/RawPortal.h"
#include "support/FakeAccountDatabase.h"
#include "support/FakePlatformServices.h"
#include "support/FakePortal.h"
#include "support/FakeSocketPeers.h"
#include "support/LogFile.h"
#include "support/RecordingHttpsServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace {

using hxtest::freePort;

using hxtest::FakePortal;
using hxtest::pumpUntil;
using hxtest::RawPortal;

// The spy has caught one more signal than `before` (the portal helper pumps the event loop
// while it waits for its own commands, so the signal may already be there).
bool arrived(const QSignalSpy& spy, int before = 0)
{
    return pumpUntil([&] { return spy.count() > before; });
}

// The type and the body's field are separate arguments because the envelope names them separately:
// the daemon's support request has the type startTvSessionRequest, but its body sits under
// startTvSessionReq.
QJsonObject msg(const char* type, const char* bodyField, const QJsonObject& body)
{
    return QJsonObject{{"msgType", type}, {bodyField, body}};
}

// Each test gets a server of its own on a fresh port, with the listener on its thread and the
// controller and signals on the test's. What a portal sends therefore shows up here only after the
// event loop has run, which is why the tests wait with pumpUntil or a portal helper instead of
// checking right after a send.
class KioskLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        KioskServer::setListenerEnabledForTests(true);
        // Each change of the login records told, as the waits below expect, a moment apart.
        KioskServer::setLoginNoticePauseForTests(1);
        m_port = freePort();
        // The listener takes its port from the preferences, so the port has to be there before
        // startServer.
        prefs()->kioskPort = m_port;
        // The server allows user data collection, as it does by default.
        m_server = std::make_unique<KioskServer>([] { return true; });
        m_server->startServer();
        // The port is opened on the listener's thread, possibly after startServer has returned. A
        // portal started before this wait is over could find nothing listening.
        ASSERT_TRUE(pumpUntil([this] { return m_server->listenerThread()->listeningPort() == m_port; }));
    }
    void TearDown() override
    {
        // The server goes first, while the short pause still holds. The pause is a static setting
        // that outlives the server, so it is put back for the tests that follow.
        m_server.reset();
        KioskServer::setLoginNoticePauseForTests(0);
    }

    // The same process-wide object the server reads. A value left by earlier code is still in it,
    // so a test that checks a flag sets it to a known value first.
    static HX::PrefManager* prefs() { return HX::HXSingleton<HX::PrefManager>::instance(); }
    KioskServerController& controller() { return *m_server->controller(); }

    // A connected portal with its first frame (the state) taken.
    std::unique_ptr<FakePortal> portal(const QString& runAs = QString())
    {
        // The helper returns a value, so it can use only the EXPECT forms; googletest's ASSERT
        // macros need a void function. Taking the greeting here means that the next frame a test
        // waits for was caused by the test itself.
        auto p = std::make_unique<FakePortal>(m_port, runAs);
        EXPECT_TRUE(p->connected()) << p->errorOutput().toStdString();
        const QJsonObject first = p->waitForReceived();
        EXPECT_EQ(first.value("msgType").toString(), "controllerState");
        return p;
    }
    // Reports the user on the connection, and waits until the server recorded the login.
    void logIn(FakePortal& p, const char* user)
    {
        // The spy exists before the request is sent, since the signal may already come while the
        // send is pumping events. Once it is seen, the connection has its user, and later requests
        // that carry no name can rely on it.
        QSignalSpy changed(m_server.get(), &KioskServer::loggedInUserDataChanged);
        p.send(msg("filesetReq", "filesetReq", {{"loggedInUserName", user}}));
        EXPECT_TRUE(arrived(changed)) << user;
    }

    std::unique_ptr<KioskServer> m_server;
    quint16 m_port = 0;
};

TEST_F(KioskLink, APortalStartsWithTheCurrentState)
{
    auto empty = std::make_unique<FakePortal>(m_port);
    ASSERT_TRUE(empty->connected());
    const QJsonObject first = empty->waitForReceived();
    EXPECT_EQ(first.value("msgType").toString(), "controllerState");
    EXPECT_EQ(first.value("message").toObject().value("controllerState").toObject(), QJsonObject())
        << "nothing set yet";

    // Changes made while no portal is connected still reach a portal that connects later.
    gpb_kiosk::ControllerState state;
    gpb_kiosk::KioskFileset* fileset = state.add_fileset();
    fileset->set_fileset_revision_id(5);
    fileset->set_status(gpb_kiosk::KioskFileset::INSTALLED);
    fileset->mutable_kiosk_info()->set_title("Firefox");
    state.set_status_text("Idle");
    // The first portal is closed before the state is set, so the state cannot reach anyone as a
    // push. The later portal can only have it from what the server keeps for new connections.
    empty.reset();
    controller().setCurrentControllerState(state);
    FakePortal later(m_port);
    const QJsonObject received = later.waitForReceived();
    ASSERT_EQ(received.value("msgType").toString(), "controllerState") << received.value("error").toString().toStdString();
    const QJsonObject body = received.value("message").toObject().value("controllerState").toObject();
    EXPECT_EQ(body.value("statusText").toString(), "Idle");
    const QJsonObject entry = body.value("fileset").toArray().at(0).toObject();
    EXPECT_EQ(entry.value("filesetRevisionId").toInt(), 5);
    EXPECT_EQ(entry.value("status").toString(), "INSTALLED");
    EXPECT_EQ(entry.value("kioskInfo").toObject().value("title").toString(), "Firefox");
    // Every key in its JSON form, the text indented.
    for (const QJsonValue& name : received.value("names").toArray())
        EXPECT_EQ(name.toArray().at(1).toString(), "json") << name.toArray().at(0).toString().toStdString();
    EXPECT_TRUE(received.value("text").toString().contains("\n  "));
    EXPECT_TRUE(received.value("missing").toArray().isEmpty());
}

TEST_F(KioskLink, ABurstOfChangesGoesOutOnceWithTheLastState)
{
    auto p = portal();
    // The ten changes follow each other without a wait, so they fall into the window that the
    // first one opens. The frame is built when the window ends, which is why it holds step 10 and
    // not step 1.
    for (int i = 1; i <= 10; ++i)
        controller().setCurrentStatusText(QStringLiteral("step %1").arg(i));
    const QJsonObject sent = p->waitForReceived();
    EXPECT_EQ(sent.value("message").toObject().value("controllerState").toObject().value("statusText").toString(),
              "step 10");
    // The window is not extended: no second frame follows.
    EXPECT_TRUE(p->waitForReceived(1500).isEmpty());
}

TEST_F(KioskLink, ARebootInstallationChangeGoesOutAtOnceAndEndsThePendingWindow)
{
    auto p = portal();
    controller().setCurrentStatusText("Installing");
    // The status text alone would wait for its window; this flag is sent without waiting. A frame
    // carries the whole state, so the text that was pending travels along and the window has
    // nothing left to send.
    controller().setRebootInstallRunning(true);
    const QJsonObject sent = p->waitForReceived();
    const QJsonObject body = sent.value("message").toObject().value("controllerState").toObject();
    EXPECT_TRUE(body.value("rebootInstallRunning").toBool());
    EXPECT_EQ(body.value("statusText").toString(), "Installing") << "the newest state";
    EXPECT_TRUE(p->waitForReceived(1500).isEmpty()) << "nothing more when the window would have run out";
}

TEST_F(KioskLink, InstallUninstallAndReinstallBecomeRequestsWithTheReportedUser)
{
    HX::AnalyticsManager* analytics = HX::HXSingleton<HX::AnalyticsManager>::instance();
    // The counters belong to a singleton, and the test compares the whole map at the end. Counts
    // left from elsewhere would make that comparison fail.
    analytics->resetForTests();
    // As the daemon's start-up wires its own portal server.
    HX::countPortalAppRequests(*m_server, *analytics);
    auto p = portal();
    // The install messages carry no user name. The name in the resulting request is the one stored
    // on the connection, so the login has to come first.
    logIn(*p, "ann");

    // The statuses the portal sends differ on purpose, and one is left out. The message type alone
    // decides the result: under installReq, fileset 11 arrives as NOT_INSTALLED and is queued as
    // INSTALLED.
    const QJsonArray three{QJsonObject{{"filesetRevisionId", 11}, {"status", "NOT_INSTALLED"}},
                           QJsonObject{{"filesetRevisionId", 12}},
                           QJsonObject{{"filesetRevisionId", 13}, {"status", "INSTALL_FAILED"}}};
    struct Case {
        const char* msgType;
        gpb_kiosk::KioskFileset::Status status;
    };
    const Case cases[] = {{"installReq", gpb_kiosk::KioskFileset::INSTALLED},
                          {"uninstallReq", gpb_kiosk::KioskFileset::NOT_INSTALLED},
                          {"reinstallReq", gpb_kiosk::KioskFileset::REINSTALL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.msgType);
        // Emptied in each round, so that a size of 1 means this round's request has arrived and
        // at(0) is not a leftover of the previous type.
        controller().clearOutstandingRequests();
        p->send(msg(c.msgType, c.msgType, {{"filesets", three}}));
        ASSERT_TRUE(pumpUntil([&] { return controller().getOutstandingRequests().size() == 1; }));
        const gpb_kiosk::Request request = controller().getOutstandingRequests().at(0);
        EXPECT_EQ(request.logged_in_user_name(), "ann");
        // This is protobuf's presence check for the field has_logged_out: the field must be
        // absent, not merely false.
        EXPECT_FALSE(request.has_has_logged_out());
        ASSERT_EQ(request.filesets_to_modify_size(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(request.filesets_to_modify(i).fileset_revision_id(), uint(11 + i));
            EXPECT_EQ(request.filesets_to_modify(i).status(), c.status);
        }
    }
    // An empty install request is still counted; the controller ignores it.
    controller().clearOutstandingRequests();
    p->send(msg("installReq", "installReq", {}));
    // The install count is 2: one from the loop and one from the empty request. The other two
    // types were sent once each.
    const QVariantMap expected{{"river2_install_app_requests", 2.0f},
                               {"river2_uninstall_app_requests", 1.0f},
                               {"river2_reinstall_app_requests", 1.0f}};
    EXPECT_TRUE(pumpUntil([&] { return analytics->countersForTests() == expected; }))
        << QString::fromUtf8(QJsonDocument::fromVariant(analytics->countersForTests()).toJson()).toStdString();
    // The count above proves that the empty request was read. Events still queued are run before
    // the check, so that a request on its way to the controller would be seen.
    QCoreApplication::processEvents();
    EXPECT_TRUE(controller().getOutstandingRequests().isEmpty());
}

TEST_F(KioskLink, TheReportedUserDrivesTheLoginRecords)
{
    auto p = portal();
    logIn(*p, "ann");
    logIn(*p, "bob");
    // Builds a map from user name to signed-in flag out of the server's list on each call, so one
    // comparison covers both who is recorded and who is still signed in, whatever the list's
    // order.
    auto records = [this] {
        std::map<QString, bool> in;
        for (const HXIUserLogin& login : m_server->userLoginList())
            in[login.getUsername()] = login.getCurrently_logged_in();
        return in;
    };
    EXPECT_EQ(records(), (std::map<QString, bool>{{"ann", true}, {"bob", true}})) << "a change of name logs no one out";

    // Closing the connection logs out the user it stored last.
    QSignalSpy changed(m_server.get(), &KioskServer::loggedInUserDataChanged);
    p->close();
    ASSERT_TRUE(arrived(changed));
    EXPECT_EQ(records(), (std::map<QString, bool>{{"ann", true}, {"bob", false}}));
}

TEST_F(KioskLink, LocationAnswersBecomePositionsOrErrors)
{
    auto p = portal();
    QSignalSpy updated(m_server.get(), &KioskServer::geoLocationUpdated);
    QSignalSpy failed(m_server.get(), &KioskServer::geoLocationError);

    // Two values are strings because of protobuf's JSON form: 64-bit integers are written as
    // strings, and NaN, which JSON has no number for, is written as "NaN".
    p->send(msg("geoLocationResp", "geoLocationResp",
                {{"error", "geoLocationNoError"}, {"latitude", 47.37}, {"longitude", 8.54}, {"altitude", 408.0},
                 {"timestamp", "1700000000123"}, {"horizontalAccuracy", 12.5}, {"verticalAccuracy", "NaN"}}));
    ASSERT_TRUE(arrived(updated));
    const QGeoPositionInfo position = updated.first().at(0).value<QGeoPositionInfo>();
    EXPECT_DOUBLE_EQ(position.coordinate().latitude(), 47.37);
    EXPECT_DOUBLE_EQ(position.coordinate().longitude(), 8.54);
    EXPECT_DOUBLE_EQ(position.coordinate().altitude(), 408.0);
    EXPECT_EQ(position.timestamp(), QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC));
    EXPECT_DOUBLE_EQ(position.attribute(QGeoPositionInfo::HorizontalAccuracy), 12.5);
    EXPECT_FALSE(position.hasAttribute(QGeoPositionInfo::VerticalAccuracy)) << "a NaN accuracy is left out";

    struct Case {
        const char* name;
        QJsonObject body;
        QGeoPositionInfoSource::Error error;
    };
    // The access row also has complete coordinates, which shows that a stated error wins over
    // them. The last row states no error but lacks the altitude; that alone turns the answer into
    // an unknown source error.
    const Case cases[] = {
        {"access", {{"error", "geoLocationAccessError"}, {"latitude", 1.0}, {"longitude", 1.0}, {"altitude", 1.0}},
         QGeoPositionInfoSource::AccessError},
        {"closed", {{"error", "geoLocationClosedError"}}, QGeoPositionInfoSource::ClosedError},
        {"unknown source", {{"error", "geoLocationUnknownSourceError"}}, QGeoPositionInfoSource::UnknownSourceError},
        {"no error but no altitude", {{"error", "geoLocationNoError"}, {"latitude", 1.0}, {"longitude", 1.0}},
         QGeoPositionInfoSource::UnknownSourceError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each row, so that first() is the error of this answer.
        failed.clear();
        p->send(msg("geoLocationResp", "geoLocationResp", c.body));
        ASSERT_TRUE(arrived(failed));
        EXPECT_EQ(failed.first().at(0).value<QGeoPositionInfoSource::Error>(), c.error);
    }
    // Still the one position from the start of the test: none of the error rows produced an
    // update, not even those with coordinates.
    EXPECT_EQ(updated.count(), 1);
}

TEST_F(KioskLink, LocationRequestsAndNotificationNewsGoToEveryPortal)
{
    auto first = portal();
    auto second = portal();
    m_server->requestGeoLocationUpdate();
    for (FakePortal* p : {first.get(), second.get()}) {
        const QJsonObject request = p->waitForReceived();
        EXPECT_EQ(request.value("msgType").toString(), "geoLocationReq");
        EXPECT_EQ(request.value("message").toObject().value("geoLocationReq").toObject(), QJsonObject());
    }
    // A Qt signal is a public method, so the test can emit it in the server's name. What is
    // checked is the way from the signal to each connection.
    Q_EMIT m_server->sendNewUserNotifications();
    for (FakePortal* p : {first.get(), second.get()}) {
        const QJsonObject news = p->waitForReceived();
        EXPECT_EQ(news.value("msgType").toString(), "newUserNotifications");
        // The body has no content to compare, but its field must be present for the envelope to be
        // complete.
        EXPECT_TRUE(news.value("message").toObject().contains("newUserNotifications"));
    }
}

TEST_F(KioskLink, NotificationsAreFetchedForTheAskingConnectionAndAcknowledged)
{
    hxtest::LogFile log;
    auto asking = portal();
    auto other = portal();
    QSignalSpy requested(m_server.get(), &KioskServer::userNotificationsRequested);
    asking->send(msg("getUserNotificationsReq", "getUserNotificationsReq", {{"requestId", 5}, {"username", "ann"}}));
    ASSERT_TRUE(arrived(requested));
    // The token stands for the asking connection. The test does not look into it but hands it back
    // with the answer, and the server finds the connection by it. It may outlive the connection,
    // as the second answer below shows.
    void* token = requested.first().at(0).value<void*>();
    EXPECT_EQ(requested.first().at(1).toInt(), 5);
    EXPECT_EQ(requested.first().at(2).toString(), "ann");

    const std::vector<notifications::Message> messages{
        notifications::Message(1, QJsonObject{{"title", "Update tonight"}}),
        notifications::Message(2, QJsonObject{{"title", "Done"}, {"level", 2}})};
    Q_EMIT m_server->sendUserNotifications(token, 5, messages);
    const QJsonObject answer = asking->waitForReceived();
    ASSERT_EQ(answer.value("msgType").toString(), "getUserNotificationsResp");
    const QJsonObject body = answer.value("message").toObject().value("getUserNotificationsResp").toObject();
    EXPECT_EQ(body.value("requestId").toInt(), 5);
    const QJsonArray list = body.value("notifications").toArray();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].toObject().value("messageId").toInt(), 1);
    const QString json = list[1].toObject().value("jsonMessage").toString();
    EXPECT_TRUE(json.contains('\n')) << "indented";
    EXPECT_EQ(QJsonDocument::fromJson(json.toUtf8()).object(), (QJsonObject{{"title", "Done"}, {"level", 2}}));
    EXPECT_TRUE(other->waitForReceived(300).isEmpty()) << "only the asking connection";

    // An answer for a connection that has gone is dropped.
    asking->close();
    // The wait for the daemon's own line matters: closing the peer does not mean that the daemon
    // has noticed. An answer emitted earlier could still find the connection listed and would not
    // take the path tested here.
    ASSERT_TRUE(pumpUntil([&] { return !log.containing("Socket Closed by Kiosk").isEmpty(); }));
    Q_EMIT m_server->sendUserNotifications(token, 6, messages);
    EXPECT_TRUE(pumpUntil([&] {
        return !log.containing("[sendUserNotifications] No such client, not sending user notifications response").isEmpty();
    }));

    QSignalSpy acked(m_server.get(), &KioskServer::userNotificationAcknowledged);
    other->send(msg("ackUserNotificationReq", "ackUserNotificationReq", {{"username", "ann"}, {"messageId", 2}}));
    ASSERT_TRUE(arrived(acked));
    EXPECT_EQ(acked.first().at(0).toInt(), 2);
    EXPECT_EQ(acked.first().at(1).toString(), "ann");

    // Without a body there is no user name: no request, no answer.
    other->send(QJsonObject{{"msgType", "getUserNotificationsReq"}});
    EXPECT_TRUE(pumpUntil(
        [&] { return !log.containing("[onGetUserNotificationsRequest] Missing username, ignoring request").isEmpty(); }));
    // The one request is that of the first portal; the message without a body added none.
    EXPECT_EQ(requested.count(), 1);
}

TEST_F(KioskLink, StatusAndVerificationAreAnsweredAtOnce)
{
    auto p = portal();
    // Set to false first, so that finding it true at the end can only come from the request sent
    // below.
    prefs()->verifyRequested = false;
    p->send(msg("clientStatusReq", "clientStatusReq", {{"requestId", 31}}));
    const QJsonObject status = p->waitForMessage("clientStatusResp");
    const QJsonObject body = status.value("message").toObject().value("clientStatusResp").toObject();
    EXPECT_EQ(body.value("requestId").toInt(), 31);
    const QJsonObject record = QJsonDocument::fromJson(body.value("clientStatusJson").toString().toUtf8()).object();
    // The number of fields is pinned. Whoever adds a field to the status record or takes one out
    // has to change it here as well.
    EXPECT_EQ(record.size(), 23);
    EXPECT_TRUE(record.value("clientLock").toBool()) << "the server was never reached";
    EXPECT_EQ(record.value("lastSuccessfulConnection").toInt(), 0);
    EXPECT_EQ(record.value("queueTotal").toInt(), 0);

    p->send(msg("verifyReq", "verifyReq", {{"requestId", 32}}));
    const QJsonObject verify = p->waitForMessage("verifyResp");
    EXPECT_EQ(verify.value("message").toObject().value("verifyResp").toObject().value("requestId").toInt(), 32);
    EXPECT_TRUE(prefs()->verifyRequested.load()) << "the verification itself runs in the next processing pass";
}

TEST_F(KioskLink, HttpGetsAreFetchedOnThePortalsBehalf)
{
    hxtest::RecordingHttpsServer web;
    ASSERT_TRUE(web.started()) << web.error().toStdString();
    web.trustInDefaultConfiguration();
    // The fingerprint is part of two of the paths. It is read from the same singleton the daemon
    // uses, so the scripted answers match what is asked on whatever machine the test runs.
    const QString fingerprint = HX::HXSingleton<HX::ClientFingerprint>::instance()->getMachineFingerprint();
    const QByteArray information = "/kiosk/v2/desktop/" + fingerprint.toUtf8() + "/information";
    web.addAnswer(hxtest::ScriptedAnswer::json("GET", information, 200, R"({"name":"Lab","seats":3})"));
    web.addAnswer(hxtest::ScriptedAnswer::json("GET", "/kiosk/v2/desktop/" + fingerprint.toUtf8() + "/users-to-invite",
                                               200, "[]"));
    web.addAnswer(hxtest::ScriptedAnswer::json("GET", "/api/organization_info", 403, R"({"details":"not yours"})"));
    gpb_server::DjangoServerData settings;
    settings.set_host("localhost");
    settings.set_server_ssl_port(web.port());
    settings.set_shared_secret("didad");
    // The client is a singleton shared with the daemon's code, so pointing it at the local server
    // here redirects the fetches made for the portal.
    HXDidadRestClient::instance()->configure(settings, false);

    hxtest::LogFile log;
    auto p = portal();
    struct Case {
        const char* kind;
        int requestId;
        const char* body;  // null: an error is expected
    };
    // The third answer is a 403. The portal then gets an error text and no body, whereas a 200
    // gives a body and no error; the null marks the row in which that is expected.
    const Case cases[] = {{"get_general_information", 41, R"({"name":"Lab","seats":3})"},
                          {"get_users_to_invite", 42, "[]"},
                          {"get_organization_information", 43, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        p->send(msg("httpGetReq", "httpGetReq", {{"requestId", c.requestId}, {"kind", c.kind}}));
        const QJsonObject answer = p->waitForMessage("httpGetResp", 20000);
        const QJsonObject body = answer.value("message").toObject().value("httpGetResp").toObject();
        EXPECT_EQ(body.value("requestId").toInt(), c.requestId);
        if (c.body) {
            EXPECT_EQ(body.value("body").toString(), QString::fromLatin1(c.body)) << "the bytes as they came";
            EXPECT_FALSE(body.contains("error"));
        } else {
            EXPECT_FALSE(body.contains("body"));
            EXPECT_FALSE(body.value("error").toString().isEmpty());
            // Only this row fails, so exactly one line is expected. Another failing row would need
            // this count changed.
            EXPECT_EQ(log.containing("[KioskServer] Request failed: ").size(), 1);
        }
    }
    const QList<hxtest::RecordedRequest> requests = web.requests();
    // An ASSERT, since the lines below index into the list. The order is known because each
    // request was sent only after the previous answer had come.
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0].target, information);
    EXPECT_EQ(requests[2].target, QByteArray("/api/organization_info"));

    // The kind is compared exactly; an unknown one fetches nothing and gets no answer.
    p->send(msg("httpGetReq", "httpGetReq", {{"requestId", 44}, {"kind", "GET_GENERAL_INFORMATION"}}));
    EXPECT_TRUE(pumpUntil(
        [&] { return !log.containing("Unknown request received from Kiosk: GET_GENERAL_INFORMATION").isEmpty(); }));
    // The log line above shows that the request was handled, so this wait looks for an answer that
    // should not exist rather than for one that is merely late.
    EXPECT_TRUE(p->waitForReceived(500).isEmpty());
    EXPECT_EQ(web.requests().size(), 3);
}

TEST_F(KioskLink, ARemoteSupportSessionGoesToTheFirstPortalOfTheConsoleUser)
{
    hxtest::FakePlatformServices platform;
    platform.setConsoleUserName("ann");
    hxtest::LogFile log;
    auto bob = portal();
    auto ann = portal();
    auto annAgain = portal();
    // Bob's portal was connected first and both of ann's have the same user. The session has to
    // skip bob by name and then stop at the first match, so it reaches one portal only.
    logIn(*bob, "bob");
    logIn(*ann, "ann");
    logIn(*annAgain, "ann");

    Q_EMIT m_server->tvSessionRequested(QUrl("https://support.example/session/9"));
    const QJsonObject request = ann->waitForReceived();
    EXPECT_EQ(request.value("msgType").toString(), "startTvSessionRequest");
    EXPECT_EQ(request.value("message").toObject().value("startTvSessionReq").toObject().value("url").toString(),
              "https://support.example/session/9");
    EXPECT_TRUE(annAgain->waitForReceived(300).isEmpty());
    // Ten milliseconds are enough here: a frame for bob would have come during the 300 ms just
    // spent on ann's second portal.
    EXPECT_TRUE(bob->waitForReceived(10).isEmpty());
    EXPECT_EQ(log.containing("[startTVSession] Sending Start TV Session Request to user ann").size(), 1);

    struct Case {
        const char* name;
        const char* console;
        bool managed;
        const char* line;
    };
    // The lines are compared whole, with their level. "loginwindow" is the name macOS gives as
    // console user while nobody is signed in there. The last row uses ann, who has a portal, so
    // only the remote access setting can be the reason for the refusal.
    const Case cases[] = {
        {"the login window", "loginwindow", true, "INFO [startTVSession] No active users, ignoring request"},
        {"a user without portal", "carl", true,
         "INFO [startTVSession] No Kiosk connected for active user carl, ignoring request"},
        {"remote access disabled", "ann", false, "FATAL [startTVSession] Remote access to this device is disabled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform.setConsoleUserName(c.console);
        prefs()->vncManaged = c.managed;
        Q_EMIT m_server->tvSessionRequested(QUrl("https://support.example/session/10"));
        EXPECT_TRUE(pumpUntil([&] { return log.messages().contains(QString::fromLatin1(c.line)); }))
            << log.messages().join('\n').toStdString();
        // Ann's portal is the one watched, since it is the one that took the session above.
        EXPECT_TRUE(ann->waitForReceived(100).isEmpty());
    }
}

TEST_F(KioskLink, AChangedPortMovesTheListenerAndKeepsTheConnections)
{
    auto before = portal();
    KioskServerThread* thread = m_server->listenerThread();

    // A configuration change without a new port leaves it alone.
    Q_EMIT prefs()->preferencesChanged(prefs());
    QTest::qWait(100);
    EXPECT_EQ(thread->listeningPort(), m_port);

    const quint16 moved = freePort();
    prefs()->kioskPort = moved;
    Q_EMIT prefs()->preferencesChanged(prefs());
    // The listener moves on its own thread after the signal, so the new port is awaited before a
    // portal is started on it.
    ASSERT_TRUE(pumpUntil([&] { return thread->listeningPort() == moved; }));
    FakePortal after(moved);
    ASSERT_TRUE(after.connected());
    EXPECT_EQ(after.waitForReceived().value("msgType").toString(), "controllerState");
    // A bare socket is enough here, as only the connection attempt matters and no frame is
    // exchanged.
    QTcpSocket old;
    old.connectToHost(QHostAddress::LocalHost, m_port);
    EXPECT_FALSE(old.waitForConnected(2000)) << "nothing listens on the old port";

    controller().setCurrentStatusText("after the move");
    EXPECT_EQ(before->waitForReceived().value("message").toObject().value("controllerState").toObject()
                  .value("statusText").toString(),
              "after the move")
        << "the earlier connection stays";
}

TEST_F(KioskLink, FramesInPiecesAndBadFramesFromThePortal)
{
    hxtest::LogFile log;
    auto p = portal();
    // One byte at a time.
    p->send(msg("clientStatusReq", "clientStatusReq", {{"requestId", 1}}), QList<int>(60, 1));
    EXPECT_FALSE(p->waitForMessage("clientStatusResp").isEmpty());

    // A text that is no envelope, then a good frame: the first is dropped, the second answered.
    p->sendText("{\"msgType\": \"verifyReq\", \"verifyReq\": ");
    // The extra field is unknown to the daemon and is skipped instead of failing the frame, so a
    // portal with additional fields can still be understood.
    p->sendText(R"({"msgType": "verifyReq", "verifyReq": {"requestId": 2}, "comesLater": {"x": 1}})");
    const QJsonObject verify = p->waitForMessage("verifyResp");
    EXPECT_EQ(verify.value("message").toObject().value("verifyResp").toObject().value("requestId").toInt(), 2);
    // Exactly one line: the broken text caused it, and the frame with the unknown field did not
    // add a second.
    EXPECT_EQ(log.containing("Error while reading request from kiosk, status = 2").size(), 1);

    // Messages that only the daemon sends are refused with a line.
    p->send(msg("controllerState", "controllerState", {}));
    EXPECT_TRUE(pumpUntil([&] { return !log.containing("KioskServer received unexpected message type: 0").isEmpty(); }));

    // A frame the daemon will not take ends the connection.
    p->sendRaw(QByteArray::fromHex("7fffffff") + "{");
    EXPECT_FALSE(p->waitForEvent("disconnected").isEmpty());
}

TEST_F(KioskLink, APortalSpeaksOnlyForTheAccountItRunsAs)
{
    hxtest::FakeAccountDatabase accounts;
    accounts.addUser("ann", 1001, 20);
    accounts.addLogin("ann", "console");
    // Replaces the lookup of the account behind a connection: portals now count as uid 1001, which
    // the fake account database knows as ann. Both fakes are in place before the first portal
    // connects, so the daemon has no chance to see the real account.
    hxtest::FakeSocketPeers peers(1001u);
    hxtest::LogFile log;
    auto p = portal();
    QSignalSpy changed(m_server.get(), &KioskServer::loggedInUserDataChanged);
    QSignalSpy requested(m_server.get(), &KioskServer::userNotificationsRequested);
    QSignalSpy acked(m_server.get(), &KioskServer::userNotificationAcknowledged);

    p->send(msg("filesetReq", "filesetReq", {{"loggedInUserName", "bob"}, {"hasLoggedOut", true}}));
    p->send(msg("getUserNotificationsReq", "getUserNotificationsReq", {{"requestId", 1}, {"username", "bob"}}));
    p->send(msg("ackUserNotificationReq", "ackUserNotificationReq", {{"username", "bob"}, {"messageId", 3}}));
    // One line for each of the three kinds of request that name another user.
    ASSERT_TRUE(pumpUntil([&] { return log.containing("may not act for user \"bob\"").size() == 3; }))
        << log.messages().join('\n').toStdString();
    // The three lines show that the frames were read. Signals queued from the listener's thread
    // are delivered now, so that the zero counts below mean something.
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(requested.count(), 0);
    EXPECT_EQ(acked.count(), 0);
    EXPECT_TRUE(controller().getOutstandingRequests().isEmpty()) << "no start-installation for another user";

    // The same connection goes on with its own name: a refusal concerns the frame, not the portal.
    logIn(*p, "ann");
    p->send(msg("getUserNotificationsReq", "getUserNotificationsReq", {{"requestId", 2}, {"username", "ann"}}));
    EXPECT_TRUE(arrived(requested));
}

TEST_F(KioskLink, AnUnknownAccountSpeaksForNoOne)
{
    // No uid at all, as when the owner of a connection cannot be found. This is not the same as a
    // known account that is not signed in.
    hxtest::FakeSocketPeers peers(std::nullopt);
    hxtest::LogFile log;
    auto p = portal();
    p->send(msg("filesetReq", "filesetReq", {{"loggedInUserName", "ann"}}));
    EXPECT_TRUE(pumpUntil([&] { return !log.containing("Portal running as an unknown account may not act").isEmpty(); }));
    EXPECT_TRUE(p->waitForEvent("disconnected", 500).isEmpty()) << "a refused frame does not end the connection";
    // Not even what names no user.
    prefs()->verifyRequested = false;
    // A verification request carries no user name, so there is nothing to compare with the
    // account. It is refused because the account is unknown.
    p = portal();
    p->send(msg("verifyReq", "verifyReq", {{"requestId", 3}}));
    EXPECT_TRUE(pumpUntil([&] { return !log.containing("ignoring the verification request").isEmpty(); }));
    EXPECT_FALSE(prefs()->verifyRequested.load());
}

// The web services' settings with their keys, as a connected catalog publishes them.
gpb_kiosk::ControllerState stateWithSecrets()
{
    // Both secrets contain the word "key" and the other values do not. The test below searches the
    // received text for that word, so a new value or field name containing it would make the
    // search fail.
    gpb_kiosk::ControllerState state;
    state.set_connected(true);
    state.mutable_inventory_settings()->set_host("inventory.example");
    state.mutable_inventory_settings()->set_shared_secret("inventory-key");
    state.mutable_mdm_settings()->set_host("mdm.example");
    state.mutable_mdm_settings()->set_shared_secret("mdm-key");
    return state;
}

TEST_F(KioskLink, AnAccountNobodyIsSignedInAsGetsNoSecretsAndSteersNothing)
{
    hxtest::FakeAccountDatabase accounts;
    // Ann exists and the connections are hers, but the only login is bob's. What is refused below
    // is therefore refused for the missing sign-in, not for an unknown account.
    accounts.addUser("ann", 1001, 20);
    accounts.addLogin("bob", "console"); // someone else is at the computer
    hxtest::FakeSocketPeers peers(1001u);
    hxtest::LogFile log;
    auto p = portal();
    controller().setCurrentControllerState(stateWithSecrets());
    const QJsonObject state = p->waitForMessage("controllerState");
    ASSERT_FALSE(state.isEmpty());
    const QJsonObject shown = state.value("message").toObject().value("controllerState").toObject();
    EXPECT_EQ(shown.value("inventorySettings").toObject().value("host").toString(), "inventory.example");
    // The raw text is searched rather than the two known fields, so a secret would be noticed
    // wherever in the message it appeared. The hosts stay in, as the line above checks.
    EXPECT_FALSE(state.value("text").toString().contains("key")) << state.value("text").toString().toStdString();
    EXPECT_EQ(log.containing("gets the portal state without the web services' shared secrets").size(), 1);

    QSignalSpy changed(m_server.get(), &KioskServer::loggedInUserDataChanged);
    QSignalSpy requested(m_server.get(), &KioskServer::userNotificationsRequested);
    QSignalSpy acked(m_server.get(), &KioskServer::userNotificationAcknowledged);
    prefs()->verifyRequested = false;
    const QJsonObject fileset{{"filesetRevisionId", 70}, {"status", "INSTALLED"}};
    struct Row {
        QJsonObject message;
        const char* refused;
    };
    // Where a message names a user it is ann, the portal's own account, so a mismatch of names
    // cannot be the reason. With the repeated request below, this connection sends 11 refused
    // frames. More than 20 within 10 s would close it, so new rows have to stay under that.
    const Row rows[] = {
        {msg("filesetReq", "filesetReq", {{"loggedInUserName", "ann"}}), "fileset request"},
        {msg("installReq", "installReq", {{"filesets", QJsonArray{fileset}}}), "install request"},
        {msg("uninstallReq", "uninstallReq", {{"filesets", QJsonArray{fileset}}}), "uninstall request"},
        {msg("reinstallReq", "reinstallReq", {{"filesets", QJsonArray{fileset}}}), "reinstall request"},
        {msg("getUserNotificationsReq", "getUserNotificationsReq", {{"requestId", 1}, {"username", "ann"}}),
         "notifications request"},
        {msg("ackUserNotificationReq", "ackUserNotificationReq", {{"username", "ann"}, {"messageId", 3}}),
         "notification acknowledgement"},
        {msg("clientStatusReq", "clientStatusReq", {{"requestId", 4}}), "status request"},
        {msg("verifyReq", "verifyReq", {{"requestId", 5}}), "verification request"},
        {msg("httpGetReq", "httpGetReq", {{"requestId", 6}, {"kind", "get_general_information"}}), "web-service request"},
        {msg("geoLocationResp", "geoLocationResp", {{"error", "geoLocationNoError"}, {"latitude", 1.0},
                                                     {"longitude", 2.0}, {"altitude", 3.0}}),
         "location answer"},
    };
    // A portal that may not act stays connected while it waits, each refusal said once.
    auto q = portal();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.refused);
        q->send(row.message);
        // The kind follows "ignoring the " directly. That keeps "install request" from also
        // matching the lines for uninstall and reinstall, and each count can be exactly 1.
        const QString line =
            QStringLiteral("Portal running as ann, which is not signed in on this computer, ignoring the ")
            + QLatin1String(row.refused);
        EXPECT_TRUE(pumpUntil([&] { return log.containing(line).size() == 1; })) << log.messages().join('\n').toStdString();
    }
    q->send(msg("verifyReq", "verifyReq", {{"requestId", 5}}));
    EXPECT_TRUE(q->waitForMessage("verifyResp", 500).isEmpty()) << "refused requests get no answer";
    EXPECT_EQ(log.containing("ignoring the verification request").size(), 1) << "said once";
    EXPECT_TRUE(q->waitForEvent("disconnected", 10).isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(requested.count(), 0);
    EXPECT_EQ(acked.count(), 0);
    EXPECT_FALSE(prefs()->verifyRequested.load());
    EXPECT_TRUE(controller().getOutstandingRequests().isEmpty());

    // Signed in, a portal of the account gets the whole state and is answered.
    accounts.addLogin("ann", "console");
    // A new connection, because the state with the secrets is looked for in its greeting, which is
    // sent after the login was added.
    p = std::make_unique<FakePortal>(m_port);
    const QJsonObject greeting = p->waitForMessage("controllerState");
    EXPECT_TRUE(greeting.value("text").toString().contains("inventory-key")
                && greeting.value("text").toString().contains("mdm-key"))
        << greeting.value("text").toString().toStdString();
    p->send(msg("verifyReq", "verifyReq", {{"requestId", 7}}));
    EXPECT_FALSE(p->waitForMessage("verifyResp").isEmpty());
    // The connection that waited is answered at its first request after the sign-in.
    q->send(msg("clientStatusReq", "clientStatusReq", {{"requestId", 8}}));
    // This connection was opened before the login existed. Whether it may act is thus looked up
    // again later and not settled once when it connects.
    EXPECT_FALSE(q->waitForMessage("clientStatusResp").isEmpty()) << log.messages().join('\n').toStdString();
}

// A portal that may not act and sends refused frames faster than one that waits for the sign-in
// is closed after a few, said once; one that asks every few seconds stays.
TEST_F(KioskLink, RefusedFramesPastTheirBoundCloseTheConnection)
{
    hxtest::FakeAccountDatabase accounts;
    // Ann is known but has no login here, so her requests are refused one by one.
    accounts.addUser("ann", 1001, 20);
    hxtest::FakeSocketPeers peers(1001u);
    hxtest::LogFile log;
    const QJsonObject refused = msg("clientStatusReq", "clientStatusReq", {{"requestId", 1}});
    // Three refusals are well within the bound. Both portals run as the same account, so this one
    // staying open shows that refusals are counted per connection.
    auto waiting = portal();
    for (int i = 0; i < 3; ++i)
        waiting->send(refused);
    auto flooding = portal();
    // The loop runs to the bound inclusive and sends 21 frames for a bound of 20: the bound itself
    // is allowed, and the next frame closes the connection.
    for (int i = 0; i <= KioskSocket::kMaxRefusedFrames; ++i)
        flooding->send(refused);
    EXPECT_FALSE(flooding->waitForEvent("disconnected").isEmpty());
    // The 20 and the 10 s are spelled out in the text, so a change of the socket's limits has to
    // be made here too.
    EXPECT_EQ(log.containing("sent more than 20 refused frames within 10 s: closing its connection").size(), 1)
        << log.messages().join('\n').toStdString();
    EXPECT_TRUE(waiting->waitForEvent("disconnected", 300).isEmpty());
}

// Web-service requests past the bound of fetches under way wait unread; as the fetches end the
// rest are read, and every one is answered.
TEST_F(KioskLink, ManyWebServiceRequestsWaitForTheFetchesUnderWayAndAreAllAnswered)
{
    hxtest::RecordingHttpsServer web;
    ASSERT_TRUE(web.started()) << web.error().toStdString();
    web.trustInDefaultConfiguration();
    hxtest::ScriptedAnswer answer = hxtest::ScriptedAnswer::json("GET", "/api/organization_info", 200, "{}");
    // The server holds its answer back until releaseHeld, so fetches stay under way while the
    // portal goes on asking.
    answer.held = true;
    web.addAnswer(answer);
    gpb_server::DjangoServerData settings;
    settings.set_host("localhost");
    settings.set_server_ssl_port(web.port());
    settings.set_shared_secret("didad");
    HXDidadRestClient::instance()->configure(settings, false);

    auto p = portal();
    // Eight more than may be under way at once, so that at least eight requests have to wait
    // before they are read.
    constexpr int kAsked = KioskSocket::kMaxHttpGetsInFlight + 8;
    for (int id = 1; id <= kAsked; ++id)
        p->send(msg("httpGetReq", "httpGetReq", {{"requestId", id}, {"kind", "get_organization_information"}}));
    // One request at the server is enough to know that fetching has begun. How many the client
    // sends side by side is left open.
    ASSERT_TRUE(web.waitForRequests(1));
    web.releaseHeld();
    // A set, because the answers may come in any order. It reaches kAsked only when every id has
    // been answered; a repeated answer would not help.
    QSet<int> answered;
    // Each pass waits up to one second for an answer, and the whole loop has 60 s. An empty result
    // is not a failure here, just another pass.
    EXPECT_TRUE(pumpUntil([&] {
        const QJsonObject got = p->waitForMessage("httpGetResp", 1000);
        if (!got.isEmpty())
            answered.insert(got.value("message").toObject().value("httpGetResp").toObject().value("requestId").toInt());
        return answered.size() == kAsked;
    }, 60000)) << answered.size();
}

// A portal that reads nothing: the pushes of the state pile up in the daemon only so far, then
// its connection is closed, said once.
TEST_F(KioskLink, APortalThatReadsNothingIsClosedOncePushesPileUp)
{
    // Uid 0 is root, whose portal may act. The connection is therefore closed for what it leaves
    // unread and not for refused requests.
    hxtest::FakeSocketPeers peers(0u);
    hxtest::LogFile log;
    RawPortal silent;
    // What the kernel holds stays there: the event loop reads no more than a byte for it.
    silent.socket.setReadBufferSize(1);
    ASSERT_TRUE(silent.open(m_port, freePort()));
    gpb_kiosk::ControllerState state;
    // One MiB in each state fills the buffers quickly: the loop below offers at most 64 MiB and
    // stops as soon as the closing is logged.
    state.set_message(std::string(1024 * 1024, 'x'));
    const QString line = QStringLiteral("bytes it was sent unread: closing its connection");
    for (int i = 0; i < 64 && log.containing(line).isEmpty(); ++i) {
        // Each change of the reboot flag goes out at once.
        state.set_reboot_install_running(i % 2 == 0);
        controller().setCurrentControllerState(state);
        // The condition is never true, so this just runs the event loop for 50 ms and lets the
        // push go out before the next change.
        pumpUntil([] { return false; }, 50);
    }
    EXPECT_TRUE(pumpUntil([&] { return !log.containing(line).isEmpty(); })) << log.messages().join('\n').toStdString();
    // Later pushes find it gone.
    state.set_reboot_install_running(!state.reboot_install_running());
    controller().setCurrentControllerState(state);
    pumpUntil([] { return false; }, 200);
    EXPECT_EQ(log.containing("bytes it was sent unread").size(), 1);
}

// A refused install, uninstall or reinstall is answered: the portal gets the state again, the
// fileset as it was and carrying the reason; a portal that may act gets no such answer.
TEST_F(KioskLink, ARefusedRequestIsAnsweredWithTheStateAndWhy)
{
    hxtest::FakeAccountDatabase accounts;
    accounts.addUser("ann", 1001, 20);
    hxtest::FakeSocketPeers peers(1001u);
    auto p = portal();
    gpb_kiosk::ControllerState state;
    state.set_connected(true);
    // Two filesets: 70 is the one the requests name, and 71 is there to show that the reason is
    // attached only to what was asked for.
    for (unsigned revision : {70u, 71u}) {
        gpb_kiosk::KioskFileset* fileset = state.add_fileset();
        fileset->set_fileset_revision_id(revision);
        fileset->set_status(gpb_kiosk::KioskFileset::INSTALLED);
    }
    controller().setCurrentControllerState(state);
    // Waiting until this portal has the state makes sure that the listener has it too. The portals
    // made in the loop then get it as their greeting, and the next state they see is the answer to
    // their request.
    ASSERT_FALSE(p->waitForMessage("controllerState").isEmpty());

    const QJsonObject fileset{{"filesetRevisionId", 70}, {"status", "INSTALLED"}};
    for (const char* type : {"installReq", "uninstallReq", "reinstallReq"}) {
        SCOPED_TRACE(type);
        // A new connection for each type, its greeting already taken by portal(), so an answer
        // cannot be mistaken for one to the previous request.
        auto q = portal();
        q->send(msg(type, type, {{"filesets", QJsonArray{fileset}}}));
        const QJsonObject answer = q->waitForMessage("controllerState");
        ASSERT_FALSE(answer.isEmpty());
        const QJsonArray shown =
            answer.value("message").toObject().value("controllerState").toObject().value("fileset").toArray();
        ASSERT_EQ(shown.size(), 2);
        EXPECT_EQ(shown.at(0).toObject().value("status").toString(), "INSTALLED");
        EXPECT_EQ(shown.at(0).toObject().value("errorMessage").toString(),
                  "Your account is not signed in on this computer");
        EXPECT_FALSE(shown.at(1).toObject().contains("errorMessage"));
    }
    // The three refusals changed only what the portal was shown; nothing was handed to the
    // controller.
    EXPECT_TRUE(controller().getOutstandingRequests().isEmpty());

    // Signed in: the request is taken, and the state stays the listener's to send.
    accounts.addLogin("ann", "console");
    p = portal();
    p->send(msg("filesetReq", "filesetReq", {{"loggedInUserName", "ann"}}));
    p->send(msg("uninstallReq", "uninstallReq", {{"filesets", QJsonArray{fileset}}}));
    ASSERT_TRUE(pumpUntil([&] { return controller().getOutstandingRequests().size() == 1; }));
    // The request was queued, but the state did not change, so there is nothing to push. A state
    // arriving now would be the answer meant for refusals.
    EXPECT_TRUE(p->waitForMessage("controllerState", 500).isEmpty());
}

TEST_F(KioskLink, TheRealAccountOfAnotherUsersPortalIsChecked)
{
    // The peer can be started as another user only by root. No fake for the connection's owner is
    // set in this test, so the daemon finds the account from the real connection.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the portal as another user";
    hxtest::LogFile log;
    auto p = portal(QStringLiteral("nobody"));
    p->send(msg("filesetReq", "filesetReq", {{"loggedInUserName", "root"}}));
    EXPECT_TRUE(pumpUntil([&] { return !log.containing("Portal running as nobody may not act for user \"root\"").isEmpty(); }))
        << log.messages().join('\n').toStdString();
    // Its own account is nobody a person signs in as.
    p = portal(QStringLiteral("nobody"));
    // Now the name agrees with the account, which leaves the missing sign-in as the reason. The
    // request before it named root and was refused over the name.
    p->send(msg("filesetReq", "filesetReq", {{"loggedInUserName", "nobody"}}));
    EXPECT_TRUE(pumpUntil([&] {
        return !log.containing("Portal running as nobody, which is not signed in on this computer, ignoring the fileset "
                               "request").isEmpty();
    }));
    // Neither the foreign name nor the portal's own left a login record.
    EXPECT_TRUE(m_server->userLoginList().empty());
}

// Eight accounts that may not act fill the link; a portal that may act still gets in, in the
// place of the oldest of theirs, and one more of theirs is turned away.
TEST_F(KioskLink, AFullLinkMakesRoomForPortalsThatMayAct)
{
    hxtest::FakeAccountDatabase accounts;
    accounts.addUser("ann", 1001, 20);
    accounts.addLogin("ann", "console");
    // Connections have no known owner unless one is set for their local port. The test chooses
    // that port itself and sets the owner before opening, so the answer is ready when the daemon
    // asks.
    hxtest::FakeSocketPeers peers(std::nullopt);
    hxtest::LogFile log;
    std::vector<std::unique_ptr<RawPortal>> crowd;
    for (int i = 0; i < KioskServerThread::kMaxConnections; ++i) {
        const quint16 from = freePort();
        // Uids 50001 to 50008 in turn: connections 0 and 8 both belong to 50001. With 64 places,
        // each of the eight accounts ends up with eight connections.
        peers.setOwner(from, 50001u + unsigned(i % 8));
        crowd.push_back(std::make_unique<RawPortal>());
        ASSERT_TRUE(crowd.back()->open(m_port, from)) << i;
    }
    for (auto& raw : crowd)
        ASSERT_TRUE(pumpUntil([&] { return raw->greeted(); })) << "all taken";

    // Root's portal, then a signed-in account's, each in the place of the oldest of theirs.
    std::vector<std::unique_ptr<RawPortal>> served;
    // Uid 0 is root and 1001 is ann, who has a login. Each of them costs the crowd one connection.
    for (const std::optional<unsigned> uid : {std::optional<unsigned>(0u), std::optional<unsigned>(1001u)}) {
        SCOPED_TRACE(*uid);
        const quint16 from = freePort();
        peers.setOwner(from, uid);
        served.push_back(std::make_unique<RawPortal>());
        ASSERT_TRUE(served.back()->open(m_port, from));
        EXPECT_TRUE(pumpUntil([&] { return served.back()->greeted(); })) << log.messages().join('\n').toStdString();
    }
    // The uid is cut to "5000", which matches any of 50001 to 50008. Which connections had to go
    // is checked below, through the sockets.
    EXPECT_EQ(log.containing("The portal link is full: closing the portal connection of 5000").size(), 2)
        << log.messages().join('\n').toStdString();
    // The first two opened are the oldest, and they belong to different accounts: age decides
    // here.
    EXPECT_TRUE(pumpUntil([&] { return crowd[0]->closedByDaemon() && crowd[1]->closedByDaemon(); }));
    // One place was freed for each portal served and no more, so the others of the crowd must
    // still be connected.
    for (std::size_t i = 2; i < crowd.size(); ++i)
        EXPECT_FALSE(crowd[i]->closedByDaemon()) << i;
    for (auto& portal : served)
        EXPECT_FALSE(portal->closedByDaemon());

    // Another one of theirs finds the link full and is turned away.
    const quint16 from = freePort();
    // A ninth account, which holds no connection yet. Having none does not earn it a place, since
    // it may not act either.
    peers.setOwner(from, 50009u);
    RawPortal late;
    ASSERT_TRUE(late.open(m_port, from));
    EXPECT_TRUE(pumpUntil([&] { return late.closedByDaemon(); }));
    // The line names the limit as a number, so this text has to follow a change of
    // kMaxConnections.
    EXPECT_FALSE(log.containing("64 portal connections are open").isEmpty()) << log.messages().join('\n').toStdString();
}

// The portal asks for web-service pages every so often; a server that names no portal web
// service gets each answered with what is wrong, said once in the log, and nothing fetched.
TEST_F(KioskLink, WebServiceRequestsWithoutAWebServiceAreAnsweredWithWhatIsWrongAndSaidOnce)
{
    // As the daemon starts: no service record from the server yet, no host.
    HXDidadRestClient::instance()->setHost(QString());
    hxtest::LogFile log;
    auto p = portal();
    for (int id = 1; id <= 4; ++id) {
        SCOPED_TRACE(id);
        // Odd ids ask for the users and even ones for the general information, so the single log
        // line below covers both kinds and not one line for each.
        p->send(msg("httpGetReq", "httpGetReq",
                    {{"requestId", id}, {"kind", id % 2 ? "get_users_to_invite" : "get_general_information"}}));
        // Each answer is awaited before the next request is sent, so the id in it can be checked
        // against the current round.
        const QJsonObject answer = p->waitForMessage("httpGetResp");
        const QJsonObject body = answer.value("message").toObject().value("httpGetResp").toObject();
        EXPECT_EQ(body.value("requestId").toInt(), id);
        EXPECT_EQ(body.value("error").toString(), QString::fromLatin1(KioskSocket::kNoWebService));
        EXPECT_FALSE(body.contains("body"));
    }
    // Four requests, one line: the portal is told each time, the log once.
    EXPECT_EQ(log.containing("The server names no portal web service").size(), 1)
        << log.messages().join('\n').toStdString();
    EXPECT_TRUE(log.containing("Request failed").isEmpty()) << log.messages().join('\n').toStdString();
    EXPECT_TRUE(log.containing("HTTP REQUEST").isEmpty()) << "nothing fetched";
}

// The location source asks the portals of the server it is given.
class PortalLocation : public ::testing::Test {
protected:
    void SetUp() override
    {
        KioskServer::setListenerEnabledForTests(true);
        m_port = freePort();
        HX::HXSingleton<HX::PrefManager>::instance()->kioskPort = m_port;
        // Here the server is the catalog's and the fixture only borrows the pointer, unlike
        // KioskLink, which creates and destroys its own.
        m_server = HX::Catalog::instance()->kioskServer();
        m_server->startServer();
        ASSERT_TRUE(pumpUntil([&] { return m_server->listenerThread()->listeningPort() == m_port; }));
    }
    KioskServer* m_server = nullptr;
    quint16 m_port = 0;
};

TEST_F(PortalLocation, EveryAttemptAsksThePortalAndNoAnswerEndsClosed)
{
    FakePortal portal(m_port);
    ASSERT_EQ(portal.waitForReceived().value("msgType").toString(), "controllerState");
    KioskGeoPositionInfoSource source(m_server);
    QSignalSpy errors(&source, &QGeoPositionInfoSource::errorOccurred);
    // 900 ms make three attempts 300 ms apart, far enough from each other to arrive as separate
    // frames.
    source.requestUpdate(900);
    ASSERT_TRUE(arrived(errors)) << "given up";
    EXPECT_EQ(errors.first().at(0).value<QGeoPositionInfoSource::Error>(), QGeoPositionInfoSource::ClosedError)
        << "the portal connected before the source existed: no portal user counted";
    int asked = 0;
    // The requests arrived while the test waited for the error and are counted afterwards. The
    // loop ends at the first 500 ms without a frame.
    for (QJsonObject got = portal.waitForReceived(500); !got.isEmpty(); got = portal.waitForReceived(500))
        asked += got.value("msgType").toString() == QLatin1String("geoLocationReq") ? 1 : 0;
    EXPECT_EQ(asked, 3);
}

TEST_F(PortalLocation, ThePortalsAnswerEndsTheRequest)
{
    // Made before the portal connects, the other way round from the test above: the source has to
    // exist when the login is reported in order to count it.
    KioskGeoPositionInfoSource source(m_server);
    FakePortal portal(m_port);
    ASSERT_EQ(portal.waitForReceived().value("msgType").toString(), "controllerState");
    // A user reported after the source was made counts as a portal user.
    portal.send(msg("filesetReq", "filesetReq", {{"loggedInUserName", "ann"}}));
    QSignalSpy positions(&source, &QGeoPositionInfoSource::positionUpdated);
    QSignalSpy errors(&source, &QGeoPositionInfoSource::errorOccurred);
    // With 30 s allowed, the attempts are 10 s apart, so the answer below falls within the first
    // one.
    source.requestUpdate(30000);
    ASSERT_EQ(portal.waitForReceived().value("msgType").toString(), "geoLocationReq");
    portal.send(msg("geoLocationResp", "geoLocationResp",
                    {{"error", "geoLocationNoError"}, {"latitude", 52.52}, {"longitude", 13.4}, {"altitude", 34.0}}));
    ASSERT_TRUE(arrived(positions));
    EXPECT_DOUBLE_EQ(source.lastKnownPosition().coordinate().latitude(), 52.52);
    EXPECT_EQ(source.error(), QGeoPositionInfoSource::NoError);
    EXPECT_TRUE(portal.waitForReceived(500).isEmpty()) << "no more attempts";
    EXPECT_EQ(errors.count(), 0);

    // With that portal user counted, giving up is a time-out, not a closed link.
    source.requestUpdate(300);
    ASSERT_TRUE(arrived(errors));
    EXPECT_EQ(errors.first().at(0).value<QGeoPositionInfoSource::Error>(), QGeoPositionInfoSource::UpdateTimeoutError);
    EXPECT_EQ(source.error(), QGeoPositionInfoSource::NoError);
}

// The inventory's scans get their position from the portals of the server the start-up handed
// them, on a thread of their own as in the daemon.
TEST_F(PortalLocation, TheInventorysPositionComesFromThePortalsOfTheServerItWasHanded)
{
    FakePortal portal(m_port);
    ASSERT_EQ(portal.waitForReceived().value("msgType").toString(), "controllerState");
    // The server is handed over before the scan starts, because the scan on its own thread has no
    // other way here to learn whose portals to ask.
    HX::providePortalInventoryAnswers(m_server);
    GeoLocationScanner::setPositionTimeoutsForTests(10000, 2000);
    QGeoPositionInfo position;
    // The call blocks its thread until there is an answer or the time is up. It runs beside this
    // one, which has to keep its event loop going so that the request reaches the portal.
    std::thread scan([&position] { position = GeoLocationScanner::blockingGetPosition(); });
    const QJsonObject asked = portal.waitForReceived();
    // Checked with an if, not an ASSERT: leaving the test while the thread is still joinable would
    // end the whole process. The assertions follow after the join.
    if (asked.value("msgType").toString() == QLatin1String("geoLocationReq"))
        portal.send(msg("geoLocationResp", "geoLocationResp",
                        {{"error", "geoLocationNoError"},
                         {"latitude", 48.1},
                         {"longitude", 11.6},
                         {"altitude", 519.0},
                         {"timestamp", 1767000000000.0}}));
    scan.join();
    ASSERT_EQ(asked.value("msgType").toString(), "geoLocationReq");
    ASSERT_TRUE(position.isValid()) << "the scan got no position";
    EXPECT_DOUBLE_EQ(position.coordinate().latitude(), 48.1);
}

} // namespace
