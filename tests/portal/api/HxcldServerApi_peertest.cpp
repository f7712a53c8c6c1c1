// The daemon client against the fake daemon: the first state, request time-outs, reconnection,
// cancelled screens, a locked device, the runner's session switch and the daemon's pushes.
#include "portal/src/api/HxcldServerApi.h"
#include "portal/src/api/ServerApiException.h"
#include "portal/src/services/DesktopPlatformService.h"

#include "support/FakeDaemon.h"
#include "support/FakePortalServices.h"
#include "support/FakeRunner.h"
#include "support/LogCapture.h"
#include "support/PortalTestEnvironment.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <unistd.h>

namespace {

using portaltest::waitUntil;

// Parses the file anew on each call, so a caller can change its copy without touching what the
// next one gets.
QJsonObject fixtureState()
{
    return QJsonDocument::fromJson(portaltest::readFile(portaltest::testdata("controller_state.json"))).object();
}

// The fixture's state with its flags replaced and filesets (revision id, daemon status) made
// from its first fileset.
QJsonObject stateMessage(const QList<std::pair<int, QString>>& filesets, bool connected = true, bool enrolled = true,
                         bool locked = false, const QString& tracking = QStringLiteral("Tracked"))
{
    // Qt's JSON values are copies. Every changed level has to be stored back into the one around
    // it, from kioskInfo up to controllerState, or the change is lost.
    QJsonObject message = fixtureState();
    QJsonObject state = message.value("controllerState").toObject();
    const QJsonObject templ = state.value("fileset").toArray().at(0).toObject();
    QJsonArray list;
    // An empty list leaves an empty fileset array, which the tests use for a daemon that offers
    // nothing.
    for (const auto& [id, status] : filesets) {
        QJsonObject fileset = templ;
        fileset["filesetRevisionId"] = id;
        fileset["status"] = status;
        QJsonObject info = fileset.value("kioskInfo").toObject();
        info["title"] = QStringLiteral("Fileset %1").arg(id);
        fileset["kioskInfo"] = info;
        list.append(fileset);
    }
    state["fileset"] = list;
    state["connected"] = connected;
    state["enrolled"] = enrolled;
    state["lockedStatus"] = locked;
    state["trackingState"] = tracking;
    message["controllerState"] = state;
    return message;
}

// Catches the outcome of one asynchronous call. The callback captures this, so the object must
// stay in place for as long as the call can still complete.
template <typename T>
struct Result {
    std::optional<Outcome<T>> outcome;
    Completion<T> callback()
    {
        return [this](const Outcome<T>& o) {
            // The outcome would be silently overwritten by a second completion; the count makes
            // one visible.
            ++calls;
            outcome = o;
        };
    }
    // The default of 15 seconds is longer than the client's ten-second request limit, so an
    // unanswered request shows up as a time-out outcome and not as a failed wait.
    bool wait(int ms = 15000)
    {
        return waitUntil([this] { return outcome.has_value(); }, ms);
    }
    int calls = 0;
};

// Runs the real client and platform service against a fake daemon and a fake runner. The client is
// declared last and so destroyed first, while the objects it was given still exist; the messenger
// comes before the runner and the platform service because both are built from it.
class DaemonClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The timing is shared by the whole process, so it is set back both here and in TearDown.
        // Otherwise the short delay of one test would carry over into the next.
        HxcldServerApi::timing() = HxcldServerApi::Timing{};
        HxcldServerApi::timing().retryDelayMs = 200;
        ASSERT_TRUE(daemon.started()) << daemon.errorOutput().toStdString();
        // Scripted before the client exists, because the first thing it sends after connecting is
        // this user name.
        runner.script(KioskChannels::kNative, "getLoggedInUserName", MethodReply::value(QStringLiteral("alice")));
        configuration = std::make_unique<portaltest::FixedConfigurationService>(daemon.port());
        api = std::make_unique<HxcldServerApi>(openUrl, platform, *configuration, location, addresses, messenger);
    }
    void TearDown() override { HxcldServerApi::timing() = HxcldServerApi::Timing{}; }

    // Starts the loop and takes the user-name message the portal sends after connecting.
    QJsonObject connect()
    {
        api->init();
        // A fatal assertion cannot be used in a function that returns a value, so a failure here
        // is recorded and the test goes on.
        EXPECT_FALSE(daemon.waitForEvent("connected").isEmpty());
        // Taking this first message off the queue means that the next one a test reads is the
        // request it made itself.
        return daemon.waitForReceived();
    }

    void sendState(const QJsonObject& message)
    {
        // The spy has to be in place before the send, as the update may come while the send is
        // still waiting for the daemon's confirmation.
        QSignalSpy spy(api.get(), &ServerApi::updated);
        const QJsonObject done = daemon.send(message);
        ASSERT_TRUE(done.value("sent").toBool()) << done.value("error").toString().toStdString();
        // The spy's wait sees only signals that come after it starts, so an update already
        // recorded is looked for first. A failed assertion here leaves this helper only, not the
        // calling test.
        ASSERT_TRUE(!spy.isEmpty() || spy.wait(10000));
    }

    portaltest::LogCapture log;
    portaltest::FakeDaemon daemon;
    MethodChannelMessenger messenger;
    portaltest::FakeRunner runner{messenger};
    DesktopPlatformService platform{messenger};
    portaltest::RecordingOpenUrlService openUrl;
    portaltest::ScriptedLocationService location;
    portaltest::NoAddressFinder addresses;
    std::unique_ptr<portaltest::FixedConfigurationService> configuration;
    std::unique_ptr<HxcldServerApi> api;
};

TEST_F(DaemonClient, ConnectsNamesItsUserAndTakesTheFirstState)
{
    const QJsonObject hello = connect();
    EXPECT_EQ(hello.value("msgType").toString(), "filesetReq");
    const QJsonObject request = hello.value("message").toObject().value("filesetReq").toObject();
    EXPECT_EQ(request.value("logged_in_user_name").toString(), "alice");
    EXPECT_FALSE(request.value("has_logged_out").toBool());
    EXPECT_TRUE(log.contains("[HXCLD] Connecting to hxcld at localhost:" + QString::number(daemon.port())));
    EXPECT_TRUE(log.contains("[HXCLD] Connected to hxcld"));
    // Socket open, no state yet: still not connected.
    EXPECT_TRUE(api->socketConnected());
    EXPECT_EQ(api->connectionStatus(), ConnectionStatus::notConnected);

    Result<QList<FilesetModel>> list;
    // Asked before any state has come. The query is held, and the state sent next completes it
    // with the fixture's two filesets.
    api->getFilesetsList(api->newCancelToken(), list.callback());
    sendState(fixtureState());
    ASSERT_TRUE(list.wait());
    ASSERT_TRUE(list.outcome->ok());
    ASSERT_EQ(list.outcome->get().size(), 2);
    EXPECT_EQ(list.outcome->get()[0].filesetRevisionId, 4711);
    EXPECT_EQ(list.outcome->get()[0].status(), FilesetStatus::installed);
    EXPECT_EQ(api->connectionStatus(), ConnectionStatus::connected);
    EXPECT_EQ(api->getCategories().size(), 2);
    EXPECT_EQ(api->getRebootStatus().softRebootDeadline, 1700007200);
    // The state's shared secret never reaches the log, even at the finest level.
    EXPECT_TRUE(log.contains("Received ControllerState: "));
    EXPECT_FALSE(log.contains("s3cret"));
}

TEST_F(DaemonClient, UnansweredRequestEndsInTimeoutAfterTenSecondsAndALateAnswerIsDropped)
{
    connect();
    sendState(fixtureState());
    Result<GetUserNotificationsResponse> result;
    QElapsedTimer clock;
    clock.start();
    api->getUserNotifications("alice", result.callback());
    const QJsonObject asked = daemon.waitForReceived();
    ASSERT_EQ(asked.value("msgType").toString(), "getUserNotificationsReq");
    // No answer is set up for this request, so only the client's own limit can end it; the wait
    // allows three seconds more than that limit.
    ASSERT_TRUE(result.wait(13000));
    // Proves that the request was not given up early. The bound leaves 100 ms for a timer that
    // fires slightly ahead of time.
    EXPECT_GE(clock.elapsed(), 9900);
    ASSERT_TRUE(result.outcome->failedWith<ServerApiTimeoutException>());
    try {
        // Reading a failed outcome throws the stored exception. The assertion above makes sure it
        // is a failure, so the checks in the handler do run.
        result.outcome->get();
    } catch (const ServerApiTimeoutException& e) {
        EXPECT_EQ(e.message(), "Timeout");
        EXPECT_EQ(e.toString(), "ServerApiException: Timeout");
    }
    // The id is taken from the request the daemon received, so the late answer would match if the
    // request were still pending.
    const int id = asked.value("message").toObject().value("getUserNotificationsReq").toObject().value("requestId").toInt();
    daemon.send(QJsonObject{{"msgType", "getUserNotificationsResp"},
                            {"getUserNotificationsResp", QJsonObject{{"requestId", id}}}});
    // The log line shows that the late answer has been handled. Only then does an unchanged count
    // of calls mean anything.
    EXPECT_TRUE(waitUntil(
        [&] { return log.contains("Received getUserNotificationsResponse without a pending request, discarding"); }));
    EXPECT_EQ(result.calls, 1);
}

TEST_F(DaemonClient, AnsweredRequestsCarryTheirBodies)
{
    // A response that arrives normally but carries an error instead of a body. The caller must see
    // it as a failure with the daemon's text in the message.
    daemon.answer("httpGetReq", QJsonObject{{"msgType", "httpGetResp"},
                                            {"httpGetResp", QJsonObject{{"requestId", QJsonValue::Null},
                                                                        {"error", "HTTP 502"}}}});
    connect();
    sendState(fixtureState());
    Result<OrganizationInformationModel> organization;
    api->getOrganizationInformation(organization.callback());
    ASSERT_TRUE(organization.wait());
    ASSERT_TRUE(organization.outcome->failedWith<ServerApiException>());
    try {
        organization.outcome->get();
    } catch (const ServerApiException& e) {
        EXPECT_EQ(e.message(), "Request failed with: HTTP 502");
    }
    // The request is read only after its answer has been handled; the daemon's report of it waits
    // in the queue.
    const QJsonObject sent = daemon.waitForReceived().value("message").toObject().value("httpGetReq").toObject();
    EXPECT_EQ(sent.value("kind").toString(), "get_organization_information");
}

TEST_F(DaemonClient, CancelledScreenGetsCancelledAtOnceAndTheLateAnswerIsIgnored)
{
    connect();
    sendState(fixtureState());
    const auto token = api->newCancelToken();
    Result<InformationScreenModel> info;
    api->getGeneralInformation(token, info.callback());
    const QJsonObject asked = daemon.waitForReceived();
    ASSERT_EQ(asked.value("msgType").toString(), "httpGetReq");
    token->cancel();
    // There is no wait between the cancel and this check: the outcome has to be there when cancel
    // returns.
    ASSERT_TRUE(info.outcome.has_value());
    EXPECT_TRUE(info.outcome->failedWith<ServerApiCancelledException>());
    const int id = asked.value("message").toObject().value("httpGetReq").toObject().value("requestId").toInt();
    daemon.send(QJsonObject{{"msgType", "httpGetResp"},
                            {"httpGetResp", QJsonObject{{"requestId", id}, {"body", "{}"}}}});
    // The answer still ends the pending request (no "without a pending request" line) and
    // reaches nobody.
    daemon.send(QJsonObject{{"msgType", "verifyResp"}});
    // The acknowledgement travels behind the late answer on the same connection, so once it is
    // logged the answer has been handled too.
    ASSERT_TRUE(waitUntil([&] { return log.contains("Verify request acknowledged by hxcld"); }));
    EXPECT_EQ(info.calls, 1);
    EXPECT_FALSE(log.contains("without a pending request"));

    // A token cancelled before the first state ends the gated query too.
    const auto early = api->newCancelToken();
    early->cancel();
    Result<QList<FilesetModel>> list;
    api->getFilesetsList(early, list.callback());
    // The token was already cancelled when the query was made, so here as well the outcome is
    // expected without a wait.
    ASSERT_TRUE(list.outcome.has_value());
    EXPECT_TRUE(list.outcome->failedWith<ServerApiCancelledException>());
}

TEST_F(DaemonClient, ReconnectsAfterTheDaemonDropsAndTakesBackPendingInstalls)
{
    connect();
    sendState(stateMessage({{10, "NOT_INSTALLED"}, {11, "INSTALLED"}}));
    Result<NoValue> install;
    api->installFileset(10, install.callback());
    ASSERT_TRUE(install.wait());
    EXPECT_EQ(daemon.waitForReceived().value("msgType").toString(), "installReq");
    // The daemon's last state still says NOT_INSTALLED. The pending status is the portal's own
    // mark, set once the request was taken.
    EXPECT_EQ(api->installationStatus(10)->status, FilesetStatus::pendingInstallation);

    // What each update event finds.
    QList<std::pair<ServerUpdate, ConnectionStatus>> updates;
    // The connection status is recorded inside the signal. Read later, it could already be that of
    // the new connection.
    QObject::connect(api.get(), &ServerApi::updated,
                     [&](ServerUpdate update) { updates.append({update, api->connectionStatus()}); });
    daemon.drop();
    ASSERT_TRUE(waitUntil([&] { return log.contains("[HXCLD] Hxcld socket closed, reconnecting"); }));
    // With the link gone the pending mark is withdrawn, and the status falls back to the one in
    // the last state.
    EXPECT_EQ(api->installationStatus(10)->status, FilesetStatus::notInstalled);
    // The state is kept: the daemon still reaches the server, the portal does not reach it.
    ASSERT_FALSE(updates.isEmpty());
    EXPECT_EQ(updates.first().first, ServerUpdate::appList);
    // The status has changed before the first update is sent, so a screen that redraws on that
    // update does not show the old one.
    EXPECT_EQ(updates.first().second, ConnectionStatus::notConnectedToHXCLD);

    // Reconnected at once, the user named again, and the catalogue follows the new state.
    ASSERT_FALSE(daemon.waitForEvent("connected").isEmpty());
    EXPECT_EQ(daemon.waitForReceived().value("msgType").toString(), "filesetReq");
    ASSERT_TRUE(waitUntil([&] { return api->socketConnected(); }));
    // No new state has come yet. The kept one counts again as soon as the socket is open, unlike
    // on a first connection, where an open socket without a state is not enough.
    EXPECT_EQ(api->connectionStatus(), ConnectionStatus::connected);
    sendState(stateMessage({{11, "INSTALLED"}}));
    Result<QList<FilesetModel>> list;
    api->getFilesetsList(nullptr, list.callback());
    ASSERT_TRUE(list.wait());
    ASSERT_EQ(list.outcome->get().size(), 1);
    // This state comes from a daemon that reaches its server, so it replaces the catalogue, and
    // fileset 10, missing from it, is gone.
    EXPECT_EQ(list.outcome->get()[0].filesetRevisionId, 11);
}

// Once the daemon has said that it does not act for this account, a request the portal holds
// back is told to its caller as refused, never as taken.
TEST_F(DaemonClient, ARequestHeldBackForAnAccountThatMayNotActFailsAsRefused)
{
    connect();
    QJsonObject refused = stateMessage({{10, "NOT_INSTALLED"}});
    QJsonObject state = refused["controllerState"].toObject();
    QJsonArray filesets = state["fileset"].toArray();
    QJsonObject fileset = filesets.at(0).toObject();
    // The refusal arrives as an error message on a fileset, with its status left as it was. The
    // client has to derive from this text that the account may not act.
    fileset["errorMessage"] = QStringLiteral("Your account is not signed in on this computer");
    filesets[0] = fileset;
    state["fileset"] = filesets;
    refused["controllerState"] = state;
    sendState(refused);
    ASSERT_FALSE(api->accountMayAct());

    Result<NoValue> install;
    api->installFileset(10, install.callback());
    ASSERT_TRUE(install.wait());
    EXPECT_TRUE(install.outcome->failedWith<ServerApiException>());
    EXPECT_NE(api->installationStatus(10)->status, FilesetStatus::pendingInstallation);
    // Nothing can signal that a message was not sent, so the test gives it half a second to
    // appear.
    EXPECT_TRUE(daemon.waitForReceived(500).isEmpty()) << "nothing was sent";
}

TEST_F(DaemonClient, StateWithoutServerConnectionKeepsTheCatalogue)
{
    connect();
    sendState(stateMessage({{10, "INSTALLED"}}));
    sendState(stateMessage({{12, "NOT_INSTALLED"}}, /*connected=*/false));
    Result<QList<FilesetModel>> list;
    api->getFilesetsList(nullptr, list.callback());
    ASSERT_TRUE(list.wait());
    // The second state holds fileset 12 alone, yet two are listed. Without the server connection
    // its filesets are added and fileset 10 is kept, where a connected state would have removed
    // it.
    ASSERT_EQ(list.outcome->get().size(), 2);
    EXPECT_EQ(api->connectionStatus(), ConnectionStatus::notConnected);
}

// The offer is told by a state of a daemon that reaches its server, or by any fileset; the
// empty state of a daemon that has just started tells nothing of it.
TEST_F(DaemonClient, TheOfferIsKnownOnceADaemonWithItsServerOrAFilesetTellsIt)
{
    // The third row sends two states in turn, to show that an empty offer becomes known once the
    // server is reached, even after a state that told nothing.
    const struct {
        const char* name;
        QList<QJsonObject> states;
        bool known;
    } rows[] = {
        {"no state", {}, false},
        {"just started", {stateMessage({}, /*connected=*/false)}, false},
        {"connected, nothing offered", {stateMessage({}, /*connected=*/false), stateMessage({})}, true},
        {"a fileset without the server", {stateMessage({{12, "NOT_INSTALLED"}}, /*connected=*/false)}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        daemon.discardEvents();
        // Every row needs a new client, because what one has learned of the offer would carry over
        // into the next row.
        api = std::make_unique<HxcldServerApi>(openUrl, platform, *configuration, location, addresses, messenger);
        connect();
        for (const QJsonObject& state : row.states)
            sendState(state);
        EXPECT_EQ(api->offerKnown(), row.known);
        api.reset();
        // Waiting for the old connection to end keeps its events from being taken for those of the
        // next row.
        ASSERT_FALSE(daemon.waitForEvent("disconnected").isEmpty());
    }
}

TEST_F(DaemonClient, LockedAndMissingDevicesFailEveryGatedQuery)
{
    connect();
    struct Row {
        const char* name;
        bool enrolled;
        bool locked;
        const char* tracking;
        const char* expected;   // "locked", "missing" or "ok"
        bool lockedFlag;
    };
    // The rows run in order on one client. The third shows that a lock or a missing mark is lifted
    // by the next state, the fourth that neither counts on a device that is not enrolled.
    const Row rows[] = {
        {"locked", true, true, "Tracked", "locked", true},
        {"missing", true, false, "Missing", "missing", false},
        {"unlocked again", true, false, "Tracked", "ok", false},
        {"locked but not enrolled", false, true, "Missing", "ok", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        sendState(stateMessage({{10, "INSTALLED"}}, true, row.enrolled, row.locked, row.tracking));
        Result<FilesetDetailsModel> details;
        api->getFilesetDetails(10, nullptr, details.callback());
        ASSERT_TRUE(details.wait());
        // Wrapped in a QByteArray so that the text is compared; two plain char pointers would
        // compare addresses.
        if (QByteArray(row.expected) == "locked")
            EXPECT_TRUE(details.outcome->failedWith<ServerApiDeviceLockedException>());
        else if (QByteArray(row.expected) == "missing")
            EXPECT_TRUE(details.outcome->failedWith<ServerApiDeviceMissingException>());
        else
            EXPECT_TRUE(details.outcome->ok());
        EXPECT_EQ(api->deviceLockedState().locked, row.lockedFlag);
    }
}

TEST_F(DaemonClient, DaemonDownRetriesAndStaysNotConnected)
{
    // The client already exists, so this works only because it reads the port when it connects and
    // not when it is built.
    configuration->configuration.kioskPort = 1;   // nothing listens there
    // At 20 ms the twenty repeats take well under a second or so. The log text names 3 seconds
    // whatever the delay is set to.
    HxcldServerApi::timing().retryDelayMs = 20;
    api->init();
    // Tried again and again, said once: the repeats are summed.
    ASSERT_TRUE(waitUntil([&] { return log.contains("Connecting to hxcld (retried every 3 seconds) failed 20 more time(s)"); }));
    EXPECT_EQ(log.count("Connecting to hxcld (retried every 3 seconds) failed: Connection refused"), 1);
    EXPECT_EQ(log.count("SEVERE"), 1);
    // The address is logged for the first attempt only, and the one SEVERE line is that of the
    // first failure, however many attempts follow.
    EXPECT_EQ(log.count("Connecting to hxcld at localhost"), 1);
    EXPECT_FALSE(api->socketConnected());
    EXPECT_EQ(api->connectionStatus(), ConnectionStatus::notConnected);
    Result<NoValue> verify;
    api->verifyDevice(verify.callback());
    // The call completes although there is no connection, so a screen that waits for it is not
    // left hanging.
    ASSERT_TRUE(verify.wait());
    EXPECT_TRUE(log.contains("Cannot send message to hxcld as it is not connected"));
}

TEST_F(DaemonClient, AnEndpointAnotherAccountHoldsIsRefusedAndTheClientShownUnreachable)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to hold the port as another account";
    // The second daemon runs as another account, which only root can arrange. Its user id, 65534,
    // is the one expected in the log.
    portaltest::FakeDaemon squatter(QStringLiteral("nobody"));
    ASSERT_TRUE(squatter.started()) << squatter.errorOutput().toStdString();
    // It greets with a complete, valid state, so if the client took it the status would be
    // connected and the check below would fail.
    squatter.greet(fixtureState());
    configuration->configuration.kioskPort = squatter.port();
    api->init();
    // Two refusals show that the owner is checked again at the retry and not only at the first
    // attempt.
    ASSERT_TRUE(waitUntil([&] { return log.count("Refusing the hxcld endpoint") >= 2; }));
    EXPECT_TRUE(log.contains("held by user id 65534, not root"));
    EXPECT_FALSE(api->socketConnected()) << "the screens show that the client cannot be reached";
    EXPECT_EQ(api->connectionStatus(), ConnectionStatus::notConnected) << "its state was never taken";
    EXPECT_TRUE(squatter.waitForReceived(500).isEmpty()) << "the portal told it nothing, not even its user";
}

TEST_F(DaemonClient, SessionSwitchStopsTheLinkUntilActivated)
{
    connect();
    sendState(fixtureState());
    ASSERT_TRUE(runner.callPortal(KioskChannels::kFastUserSwitch, "deactivate").has_value());
    ASSERT_FALSE(daemon.waitForEvent("disconnected").isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !api->loopRunning(); }));
    EXPECT_TRUE(log.contains("[HXCLD] Hxcld socket closed"));
    // The line checked above is also the beginning of the reconnecting one, so only this check
    // tells a deliberate stop from a lost connection.
    EXPECT_FALSE(log.contains("Hxcld socket closed, reconnecting"));
    // Half a second is longer than the fixture's retry delay of 200 ms, so a retry still running
    // would show here.
    EXPECT_TRUE(daemon.waitForEvent("connected", 500).isEmpty());

    runner.callPortal(KioskChannels::kFastUserSwitch, "activate");
    ASSERT_FALSE(daemon.waitForEvent("connected").isEmpty());
    EXPECT_EQ(daemon.waitForReceived().value("msgType").toString(), "filesetReq");
}

TEST_F(DaemonClient, PushedLinksOpenOnlyOnTheWebAndAreLoggedWithoutSecrets)
{
    connect();
    // The file link goes first. Messages arrive in order, so once the web link has opened this one
    // has been dealt with, and the exact list below proves that it was not opened.
    daemon.send(QJsonObject{{"msgType", "startTvSessionRequest"},
                            {"startTvSessionReq", QJsonObject{{"url", "file:///Applications/Calculator.app"}}}});
    daemon.send(QJsonObject{{"msgType", "startTvSessionRequest"},
                            {"startTvSessionReq", QJsonObject{{"url", "https://tv.example.invalid/s/9?token=abc123"}}}});
    ASSERT_TRUE(waitUntil([&] { return !openUrl.opened.isEmpty(); }));
    EXPECT_EQ(openUrl.opened, QStringList{"https://tv.example.invalid/s/9?token=abc123"});
    EXPECT_TRUE(log.contains("Could not open TV session: "));
    EXPECT_TRUE(log.contains("Launching TV session request https://tv.example.invalid/s/9"));
    // The log check above would also match the full address, token included, so the token is
    // looked for separately.
    EXPECT_FALSE(log.contains("abc123"));
}

TEST_F(DaemonClient, LocationRequestAnsweredWithTheFailureKind)
{
    connect();
    struct Row {
        // Thrown by the scripted location service; a null pointer lets it return its location
        // instead.
        std::exception_ptr failure;
        const char* error;   // the schema's name of the code
    };
    const Row rows[] = {
        {std::make_exception_ptr(NoGeolocationService()), "geoLocationClosedError"},
        {std::make_exception_ptr(NoGeolocationPermission()), "geoLocationAccessError"},
        {std::make_exception_ptr(GeolocationFailure()), "geoLocationUnknownSourceError"},
    };
    for (const Row& row : rows) {
        // Set before the request goes out, because the client asks the location service as soon as
        // the request arrives.
        location.failure = row.failure;
        daemon.send(QJsonObject{{"msgType", "geoLocationReq"}});
        const QJsonObject got = daemon.waitForReceived();
        ASSERT_EQ(got.value("msgType").toString(), "geoLocationResp");
        const QJsonObject body = got.value("message").toObject().value("geoLocationResp").toObject();
        EXPECT_EQ(body.value("error").toString(), row.error);
        // A failure carries its code alone, so the daemon cannot take a default of 0 for a real
        // position.
        EXPECT_FALSE(body.contains("latitude"));
    }
    location.failure = nullptr;
    // The time has microseconds and the answer has milliseconds: 16:00:00.123456 on that day
    // becomes 1740844800123, with the last three digits cut off.
    location.location.timestamp = "2025-03-01T16:00:00.123456Z";
    location.location.latitude = 48.5;
    // An accuracy of 0 stands for no value here, so the answer is expected to leave it out rather
    // than send 0.
    location.location.altitudeAccuracy = 0;
    daemon.send(QJsonObject{{"msgType", "geoLocationReq"}});
    const QJsonObject body = daemon.waitForReceived().value("message").toObject().value("geoLocationResp").toObject();
    EXPECT_EQ(body.value("error").toString(), "geoLocationNoError");
    EXPECT_DOUBLE_EQ(body.value("latitude").toDouble(), 48.5);
    EXPECT_EQ(body.value("timestamp").toString(), "1740844800123");
    EXPECT_FALSE(body.contains("verticalAccuracy"));
}

} // namespace
