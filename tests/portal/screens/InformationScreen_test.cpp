// The information screen's logic: the device and server tables, the cards' texts, when it
// shows its progress, banner and error, and the verify button's states.
#include "portal/src/screens/information/DesktopInformationScreenState.h"
#include "portal/src/screens/information/InformationTable.h"

#include "support/FakeServerApi.h"
#include "support/PortalTestEnvironment.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using portaltest::waitUntil;

// A connected device that is neither archived nor given any IP addresses; tests that need those
// set them on their copy. The file check interval is in seconds, so 86400 is one day.
DesktopInformationModel device()
{
    DesktopInformationModel model;
    model.clientName = "mac-042";
    model.clientVersion = "7.2.0";
    model.platform = "macOS 14.4";
    model.modelNumber = 31;
    model.heartbeatInterval = 120;
    model.fileCheckInterval = 86400;
    model.serverAddress = "mdm.example.com:443";
    model.currentStatus = "Idle";
    model.connectedToServer = true;
    model.relays = {"relay1.example.com:8080", "relay2.example.com:8080"};
    return model;
}

// Returns the values of the first row with this label. The marker for a missing row keeps it apart
// from a row whose value is empty, which the server table has when no connection time is known.
QStringList valuesOf(const QVariantList& rows, const QString& label)
{
    for (const auto& row : rows) {
        const auto map = row.toMap();
        if (map.value("label").toString() == label)
            return map.value("values").toStringList();
    }
    return {"<no row>"};
}

// Reads the items before they are grouped into rows, so joined items are listed one by one.
QStringList labels(const QList<InformationItem>& items)
{
    QStringList out;
    for (const auto& item : items)
        out << item.label;
    return out;
}

TEST(InformationTables, DeviceRowsInOrderWithAllAddressesInOneRow)
{
    TranslateEn en;
    auto model = device();
    // Three addresses must end up in a single row, whose values and secondaries run in parallel:
    // entry 0 of one list belongs to entry 0 of the other.
    model.ipAddresses = {{"10.0.0.5", "Ethernet"}, {"192.168.1.7", "Wi-Fi"}, {"fe80::1", "Thunderbolt Bridge"}};
    const QVariantList rows = InformationTable::rowsForView(InformationTable::_getDeviceSectionData(model, en));
    QStringList rowLabels;
    for (const auto& row : rows)
        rowLabels << row.toMap().value("label").toString();
    EXPECT_EQ(rowLabels, QStringList({"Name", "Address", "Client Version", "Platform", "Model Version",
                                      "Heartbeat Interval", "File Check Interval"}));
    const QVariantMap address = rows[1].toMap();
    EXPECT_EQ(address.value("values").toStringList(), QStringList({"10.0.0.5", "192.168.1.7", "fe80::1"}));
    EXPECT_EQ(address.value("secondaries").toStringList(), QStringList({"Ethernet", "Wi-Fi", "Thunderbolt Bridge"}));
    EXPECT_TRUE(address.value("hasSecondary").toBool());
    EXPECT_FALSE(rows[0].toMap().value("hasSecondary").toBool());
    // Shading: first, third, fifth ...
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].toMap().value("shaded").toBool(), i % 2 == 0) << i;

    // With no addresses the row is left out altogether instead of being shown empty.
    model.ipAddresses.clear();
    EXPECT_FALSE(labels(InformationTable::_getDeviceSectionData(model, en)).contains("Address"));
    // Before any device data have arrived the section has no rows, so the view needs no
    // placeholder values.
    EXPECT_TRUE(InformationTable::_getDeviceSectionData(std::nullopt, en).isEmpty());
}

TEST(InformationTables, IntervalsAndModelVersionTexts)
{
    TranslateEn en;
    TranslateFr fr;
    TranslateDe de;
    struct Case {
        qint64 fileCheck;
        const char* expected;
    };
    // Whole minutes, rounded down: 86400 / 60 = 1440, 90 seconds give 1 and 59 give 0. The
    // heartbeat is not converted and stays at 120 s.
    for (const Case& c : {Case{86400, "1440 min"}, Case{90, "1 min"}, Case{59, "0 min"}}) {
        auto model = device();
        model.fileCheckInterval = c.fileCheck;
        const auto rows = InformationTable::rowsForView(InformationTable::_getDeviceSectionData(model, en));
        EXPECT_EQ(valuesOf(rows, "File Check Interval"), QStringList{c.expected});
        EXPECT_EQ(valuesOf(rows, "Heartbeat Interval"), QStringList{"120 s"});
        EXPECT_EQ(valuesOf(rows, "Model Version"), QStringList{"31"});
    }
    // An archived client shows a sentence in place of its model number, so the 31 from device()
    // must not appear.
    auto archived = device();
    archived.archived = true;
    EXPECT_EQ(valuesOf(InformationTable::rowsForView(InformationTable::_getDeviceSectionData(archived, en)), "Model Version"),
              QStringList{"Client is archived."});
    // The labels are translated too, so the row has to be looked up by its French name. German
    // keeps the English label, as the next check shows.
    EXPECT_EQ(valuesOf(InformationTable::rowsForView(InformationTable::_getDeviceSectionData(archived, fr)),
                       QString::fromUtf8("Version du modèle")),
              QStringList{QString::fromUtf8("Cet appareil est archivé.")});
    EXPECT_EQ(valuesOf(InformationTable::rowsForView(InformationTable::_getDeviceSectionData(archived, de)), "Model Version"),
              QStringList{"Klient ist archiviert."});
}

TEST(InformationTables, ServerRowsFollowTheConnection)
{
    TranslateEn en;
    auto model = device();
    // The first three fields are the input, the other two the expected texts of the "Status" and
    // "Server Connection" rows.
    struct Case {
        ConnectionStatus status;
        bool connectedToServer;
        bool updatesFound;
        const char* statusText;
        const char* connection;
    };
    // The connection status outranks the model. In the last two rows the model still says
    // connected with updates found, but without the link those data are stale and both texts read
    // "Not connected". In the third row the link is up, so the device's own "Idle" stays while the
    // server connection is reported as down.
    const Case cases[] = {
        {ConnectionStatus::connected, true, true, "Idle", "Connected (updates found)"},
        {ConnectionStatus::connected, true, false, "Idle", "Connected (no updates)"},
        {ConnectionStatus::connected, false, false, "Idle", "Not connected"},
        {ConnectionStatus::notConnectedToHXCLD, true, true, "Not connected", "Not connected"},
        {ConnectionStatus::notConnected, true, true, "Not connected", "Not connected"},
    };
    for (const auto& c : cases) {
        // The model is reused from case to case, so both flags are set on each pass.
        model.connectedToServer = c.connectedToServer;
        model.updatesFound = c.updatesFound;
        const auto rows = InformationTable::rowsForView(InformationTable::_getServerSectionData(model, c.status, en));
        EXPECT_EQ(valuesOf(rows, "Halvex Server"), QStringList{"mdm.example.com:443"});
        EXPECT_EQ(valuesOf(rows, "SSL"), QStringList{"Enabled"});
        EXPECT_EQ(valuesOf(rows, "Status"), QStringList{c.statusText});
        EXPECT_EQ(valuesOf(rows, "Server Connection"), QStringList{c.connection});
        // The row is present although no time is known; its value is an empty text.
        EXPECT_EQ(valuesOf(rows, "Last Successful Connection"), QStringList{""});
    }
    // Shows the format: the day is not padded (1), the hour counts to 24 (17), and minutes and
    // seconds have two digits (05:09).
    model.lastSuccessfulConnection = QDateTime(QDate(2025, 3, 1), QTime(17, 5, 9));
    EXPECT_EQ(valuesOf(InformationTable::rowsForView(InformationTable::_getServerSectionData(model, ConnectionStatus::connected, en)),
                       "Last Successful Connection"),
              QStringList{"Mar 1, 2025 17:05:09"});
}

TEST(InformationTables, RowsGroupJoinedItemsWithThePreviousOne)
{
    // The last field says whether an item joins the row before it. The result is {A}, {B, C, D},
    // {E}: B and E open rows, C and D join B. A asks to join, but there is nothing before it, so
    // it opens the first row.
    const QList<InformationItem> items = {{"A", "1", std::nullopt, true},   // the first always opens a row
                                          {"B", "2", std::nullopt, false},
                                          {"C", "3", std::nullopt, true},
                                          {"D", "4", std::nullopt, true},
                                          {"E", "5", std::nullopt, false}};
    const auto rows = InformationTable::groupRows(items);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].size(), 1);
    EXPECT_EQ(rows[1].size(), 3);
    EXPECT_EQ(rows[1][0].label, "B");
    EXPECT_EQ(rows[2][0].label, "E");
}

TEST(InformationTables, CompanyNameRelaysAndLinks)
{
    InformationScreenModel company;
    company.organizationName = "Acme";
    // Without a short name there must be no empty pair of brackets after the name.
    EXPECT_EQ(InformationTable::companyNameLine(company), "Acme");
    company.organizationShortName = "AC";
    EXPECT_EQ(InformationTable::companyNameLine(company), "Acme (AC)");
    // The numbering is made from the position in the list and starts at 1.
    EXPECT_EQ(InformationTable::relayLines({"a:1", "b:2"}), QStringList({"1. a:1", "2. b:2"}));
    EXPECT_EQ(InformationTable::linkUri(LinkType::tel, "+331234"), "tel:+331234");
    EXPECT_EQ(InformationTable::linkUri(LinkType::mail, "it@acme.example"), "mailto:it@acme.example");
}

// The screen is declared last and is therefore destroyed first, while the client, the translation
// and the version text it refers to still exist.
class InformationScreen : public ::testing::Test {
protected:
    // Creates and starts a new screen. A second call replaces the first one, so a reference from
    // an earlier call must not be used afterwards; the tests that loop over cases fetch it anew on
    // each pass. The version callback answers immediately with the fixture's version and build
    // "b77".
    DesktopInformationScreenState& open()
    {
        screen = std::make_unique<DesktopInformationScreenState>(
            api, en, [this](std::function<void(QString, QString)> done) { done(version, "b77"); });
        screen->start();
        return *screen;
    }
    portaltest::FakeServerApi api;
    TranslateEn en;
    QString version = "7.2.0";
    std::unique_ptr<DesktopInformationScreenState> screen;
};

TEST_F(InformationScreen, LoadsUntilBothModelsCameThenShowsTheCards)
{
    api.general = InformationScreenModel{};
    api.general->organizationName = "Acme";
    auto& state = open();
    EXPECT_TRUE(state.loading());
    // The number is still missing although the callback answers on the spot, so start() has not
    // asked for it yet.
    EXPECT_EQ(state.versionLine(), "App Version: ");
    ASSERT_TRUE(waitUntil([&] { return state.companyModel().has_value(); }));
    EXPECT_TRUE(state.loading());   // device data only at the first tick
    // Proves that loading is still on because the device data have not been requested, and not
    // because an answer is late.
    EXPECT_EQ(api.desktopFetches, 0);

    api.desktop = device();
    // The device data come with the refresh tick, so this wait gets a longer limit than the ones
    // for answers from the event loop.
    ASSERT_TRUE(waitUntil([&] { return !state.loading(); }, 5000));
    EXPECT_EQ(state.relayLines(), QStringList({"1. relay1.example.com:8080", "2. relay2.example.com:8080"}));
    EXPECT_FALSE(state.company().value("empty").toBool());
    EXPECT_EQ(state.versionLine(), "App Version: 7.2.0");
    EXPECT_EQ(state.buildLine(), "Build Number: b77");
    EXPECT_FALSE(state.noConnectionShown());

    // Refreshed every tick.
    const int fetches = api.desktopFetches;
    ASSERT_TRUE(waitUntil([&] { return api.desktopFetches > fetches; }, 5000));
}

TEST_F(InformationScreen, CompanyIsAskedAgainAtAppListUntilItCame)
{
    auto& state = open();
    // No company answer is scripted, so the first request fails and the screen is left without a
    // company model.
    ASSERT_TRUE(waitUntil([&] { return state.hasError(); }));
    EXPECT_EQ(api.generalFetches, 1);
    // This kind of update does not concern the company data and must not trigger another attempt.
    api.emitUpdate(ServerUpdate::userNotifications);
    EXPECT_EQ(api.generalFetches, 1);
    api.general = InformationScreenModel{};
    api.emitUpdate(ServerUpdate::appList);
    ASSERT_TRUE(waitUntil([&] { return state.companyModel().has_value(); }));
    EXPECT_FALSE(state.hasError());   // a successful fetch clears the error
    // The model has arrived but names no organisation. The card is marked empty, which is
    // different from not having been answered.
    EXPECT_TRUE(state.company().value("empty").toBool());
    api.emitUpdate(ServerUpdate::appList);
    // The first failure and the one retry. Once a model is there, a further appList asks no more.
    EXPECT_EQ(api.generalFetches, 2);
}

TEST_F(InformationScreen, FailuresOfTheFetches)
{
    struct Case {
        const char* name;
        std::exception_ptr failure;
        bool error;
        bool redirect;
    };
    // A time-out sets the error, a cancelled request leaves no trace, and a locked device sends
    // the user to the home screen, where the locked dialog is shown, instead of setting an error.
    const Case cases[] = {
        {"time-out", std::make_exception_ptr(ServerApiTimeoutException()), true, false},
        {"cancelled", std::make_exception_ptr(ServerApiCancelledException()), false, false},
        {"locked", std::make_exception_ptr(ServerApiDeviceLockedException()), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        api.generalFailure = c.failure;
        auto& state = open();
        // Attached after start(), which loses nothing because the answer is handled from the event
        // loop, and that has not run yet.
        QSignalSpy redirect(&state, &DesktopInformationScreenState::redirectToHomeScreen);
        ASSERT_TRUE(waitUntil([&] { return api.generalFetches > 0; }));
        // The cancelled case has no visible effect to wait for, so a fixed pause gives each answer
        // time to be handled.
        QTest::qWait(20);
        EXPECT_EQ(state.hasError(), c.error);
        EXPECT_EQ(redirect.count(), c.redirect ? 1 : 0);
        // Without the reset the next pass would find the count above 0 and check its screen before
        // that screen had asked.
        api.generalFetches = 0;
    }
}

// The daemon says why a web-service request failed: the screen tells that instead of asking
// the user to check the internet connection; without a reason, the general lines stay.
TEST_F(InformationScreen, AFailureTheDaemonExplainsSaysWhatIsWrong)
{
    struct Case {
        const char* name;
        std::exception_ptr failure;
        QString text;
    };
    // The fixed start "Request failed with: " is cut off and what follows, here "HTTP 502", is put
    // into the sentence for the user. A time-out carries no reason, so the text is empty while the
    // error is still set.
    const Case cases[] = {
        {"another reason", std::make_exception_ptr(ServerApiException(QStringLiteral("Request failed with: HTTP 502"))),
         "The server's web service did not answer: HTTP 502"},
        {"time-out", std::make_exception_ptr(ServerApiTimeoutException()), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        api.generalFailure = c.failure;
        auto& state = open();
        ASSERT_TRUE(waitUntil([&] { return state.hasError(); }));
        EXPECT_EQ(state.failureText(), c.text);
    }
}

// A server that names no web service for the portal has no organisation data: the card says so,
// nothing shows as failed and nothing is asked again.
TEST_F(InformationScreen, NoWebServiceIsNoFailureAndIsNotAskedAgain)
{
    // Two different wordings mean the same thing: no web service is named, or the address has no
    // host. Both arrive as general exceptions, so the screen has to recognise them by their text.
    const char* const answers[] = {"The server names no portal web service",
                                   "Request not sent: the URL /api/kiosk/information names no host"};
    for (const char* answer : answers) {
        SCOPED_TRACE(answer);
        api.generalFetches = 0;
        api.generalFailure = std::make_exception_ptr(ServerApiException(QStringLiteral("Request failed with: ") + answer));
        auto& state = open();
        // Although the request failed, the screen stores a company model. That ends the loading of
        // this part and is also what keeps a later appList from asking again.
        ASSERT_TRUE(waitUntil([&] { return state.companyModel().has_value(); }));
        EXPECT_FALSE(state.hasError());
        EXPECT_EQ(state.failureText(), "");
        EXPECT_TRUE(state.company().value("empty").toBool());
        EXPECT_TRUE(state.company().value("note").toString().startsWith("The management server offers no web service"));
        api.emitUpdate(ServerUpdate::appList);
        QTest::qWait(20);
        // The pause before this line gives a repeated request time to show up; the count stays at
        // the one from start().
        EXPECT_EQ(api.generalFetches, 1);
    }
}

// While the daemon refuses this account the screen asks it nothing, spins for nothing and
// keeps what it knows; once the account may act it asks again.
TEST_F(InformationScreen, AnAccountThatMayNotActAsksNothingAndDoesNotSpin)
{
    // Set before the screen opens, so that it starts out refused. Both answers are ready, so a
    // request sent by mistake would succeed and be noticed.
    api.mayAct = false;
    api.desktop = device();
    api.general = InformationScreenModel{};
    auto& state = open();
    // Nothing through the first refresh tick.
    EXPECT_FALSE(waitUntil([&] { return api.generalFetches > 0 || api.desktopFetches > 0; }, 2500));
    // Neither model has arrived, which would normally count as loading; a screen that may not ask
    // has nothing to wait for.
    EXPECT_FALSE(state.loading());
    // Unlike the plain assignment above, this call has to reach the open screen, which then asks
    // for the company data by itself.
    api.setAccountMayAct(true);
    ASSERT_TRUE(waitUntil([&] { return state.companyModel().has_value(); }));
    ASSERT_TRUE(waitUntil([&] { return state.deviceModel().has_value(); }, 5000));
    EXPECT_FALSE(state.loading());
}

// The account signs out while the screen asks: the daemon's refusal (or its silence) is no
// failure to load. No failure view; the last device data stay under the notice.
TEST_F(InformationScreen, ARequestEndedByTheSignOutIsNoFailureAndTheDataStay)
{
    struct Case {
        const char* name;
        std::exception_ptr failure;
    };
    // The same sign-out seen in two ways: the daemon names the reason, or it does not answer. Only
    // the first can be recognised by its text, so for the second the screen must look at the
    // account's state.
    const Case cases[] = {
        {"refused", std::make_exception_ptr(ServerApiException(ServerApi::notSignedInReason()))},
        {"unanswered", std::make_exception_ptr(ServerApiTimeoutException())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous pass ended signed out and with a failing device request, so both are put
        // back before a new screen opens.
        api.setAccountMayAct(true);
        api.general = InformationScreenModel{};
        api.desktop = device();
        api.desktopFailure = nullptr;
        auto& state = open();
        ASSERT_TRUE(waitUntil([&] { return state.deviceModel().has_value(); }, 5000));
        // Runs while a device request is under way: the request starts with an account that may
        // act and is answered after the sign-out. The function captures local variables by
        // reference, so it has to have run before the pass ends.
        api.beforeDesktopAnswer = [&] {
            api.setAccountMayAct(false);
            api.desktopFailure = c.failure;
        };
        // The fake empties the function once it has been used, which marks the moment when the
        // request has met the sign-out.
        ASSERT_TRUE(waitUntil([&] { return !api.beforeDesktopAnswer; }, 5000));
        QTest::qWait(20);
        EXPECT_FALSE(state.hasError());
        // The data from the earlier successful tick are kept; the failed request must not clear
        // them.
        EXPECT_TRUE(state.deviceModel().has_value());
        EXPECT_FALSE(state.loading());
    }
}

// A failure that came with the sign-out (the daemon closed the connection at its refusal)
// goes with it: the notice tells what is so.
TEST_F(InformationScreen, AFailureBeforeTheSignOutWasLearntGoesWithIt)
{
    auto& state = open();
    ASSERT_TRUE(waitUntil([&] { return state.hasError(); }));   // no company answer scripted
    // The order is the reverse of the test above: the error is already showing when the sign-out
    // becomes known, and it has to disappear within this call, with no new request.
    api.setAccountMayAct(false);
    EXPECT_FALSE(state.hasError());
}

TEST_F(InformationScreen, BannerWhenNotConnectedOrNotEnrolled)
{
    auto& state = open();
    // The fake starts out connected and enrolled, so each later check depends on the one value
    // changed before it.
    EXPECT_FALSE(state.noConnectionShown());
    api.status = ConnectionStatus::notConnectedToHXCLD;
    EXPECT_TRUE(state.noConnectionShown());
    // Puts the link back, so that the second banner can come from the missing enrolment alone.
    api.status = ConnectionStatus::connected;
    api.state->enrolled = false;
    EXPECT_TRUE(state.noConnectionShown());
}

TEST_F(InformationScreen, AResultAfterTheScreenClosedIsDropped)
{
    api.general = InformationScreenModel{};
    auto& state = open();
    // The request has been started, but the event loop has not run since, so the answer can arrive
    // only after the screen was closed.
    state.dispose();
    QTest::qWait(20);
    EXPECT_FALSE(state.companyModel().has_value());
}

TEST(VerifyButton, SentOnceThenAccepted)
{
    portaltest::FakeServerApi api;
    TranslateEn en;
    VerifyButtonState button(api, en);
    QSignalSpy snack(&button, &VerifyButtonState::snackBar);
    EXPECT_EQ(button.text(), "Verify Device");
    EXPECT_TRUE(button.enabled());
    // The button changes to pending within the call, before the answer, so that a quick second
    // press finds it disabled.
    button._onVerifyButtonPressed();
    EXPECT_EQ(button.text(), "Verify Request Pending");
    EXPECT_FALSE(button.enabled());
    ASSERT_TRUE(waitUntil([&] { return snack.count() == 1; }));
    EXPECT_EQ(snack[0][0].toString(), "Verification sent successfully");
    EXPECT_EQ(snack[0][1].toString(), "success");
    EXPECT_EQ(button.text(), "Verify Request Accepted");
    // Calls the handler directly, past the disabled button: the handler itself must refuse, which
    // the single "verify" in the sent list confirms.
    button._onVerifyButtonPressed();
    QTest::qWait(20);
    EXPECT_EQ(api.sent, QStringList{"verify"});
}

TEST(VerifyButton, AFailureLetsTheUserTryAgain)
{
    portaltest::FakeServerApi api;
    TranslateFr fr;
    // A general failure, chosen so that the button returns to its first state instead of
    // redirecting.
    api.verifyFailure = std::make_exception_ptr(ServerApiException(QStringLiteral("Not connected to hxcld")));
    VerifyButtonState button(api, fr);
    QSignalSpy snack(&button, &VerifyButtonState::snackBar);
    button._onVerifyButtonPressed();
    ASSERT_TRUE(waitUntil([&] { return snack.count() == 1; }));
    EXPECT_EQ(snack[0][0].toString(), QString::fromUtf8("La vérification a échoué"));
    EXPECT_EQ(snack[0][1].toString(), "error");
    // Back to notSent and not left on pending, which would keep the button disabled for good.
    EXPECT_EQ(button.verificationStatus(), VerifyButtonState::VerificationStatus::notSent);
    EXPECT_EQ(button.text(), QString::fromUtf8("Vérifier l'appareil"));

    // The second press gets through because the first failure reset the state. A locked device
    // leads to the home screen, as it does for the screen's own fetches.
    api.verifyFailure = std::make_exception_ptr(ServerApiDeviceLockedException());
    QSignalSpy redirect(&button, &VerifyButtonState::redirectToHomeScreen);
    button._onVerifyButtonPressed();
    ASSERT_TRUE(waitUntil([&] { return redirect.count() == 1; }));
}

} // namespace
