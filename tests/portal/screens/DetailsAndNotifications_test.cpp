// The details screen's fetching against a scripted client, and the home screen's handling of
// user notifications: the update guard, expiry, withdrawal and delivery, clicks and the
// restart notification.
#include "portal/src/screens/fileset/DesktopFilesetDetailsScreenState.h"
#include "portal/src/screens/notifications/HomeScreenNotifications.h"

#include "support/FakeServerApi.h"
#include "support/LogCapture.h"
#include "support/PortalTestEnvironment.h"

#include "core/foundation/ProcessFlags.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace {

using portaltest::waitUntil;

FilesetDetailsModel details(qint64 id, FilesetStatus status)
{
    FilesetDetailsModel model;
    model.filesetRevisionId = id;
    model.title = "Foo";
    model.installationStatus = std::make_shared<FilesetInstallationStatusModel>();
    model.installationStatus->status = status;
    return model;
}

class DetailsScreen : public ::testing::Test {
protected:
    portaltest::FakeServerApi api;
    TranslateEn en;
};

TEST_F(DetailsScreen, FetchesAfterTheFirstFrameAndAfterAppListUpdates)
{
    api.details.insert(7, details(7, FilesetStatus::installed));
    DesktopFilesetDetailsScreenState screen(7, api, en);
    QSignalSpy reports(&screen, &DesktopFilesetDetailsScreenState::reportStatus);
    screen.initState();
    EXPECT_TRUE(screen.isLoading());
    EXPECT_EQ(api.detailsFetches, 0);
    ASSERT_TRUE(waitUntil([&] { return !screen.isLoading(); }));
    ASSERT_TRUE(screen.details());
    EXPECT_EQ(screen.details()->statusBadge(), "installed");
    EXPECT_EQ(reports.size(), 1);

    // userNotifications fetches nothing; appList fetches anew from the event loop, keeping the
    // page as it is until the new model is in.
    FilesetView* shown = screen.details();
    api.emitUpdate(ServerUpdate::userNotifications);
    api.emitUpdate(ServerUpdate::appList);
    EXPECT_EQ(api.detailsFetches, 1);
    EXPECT_FALSE(screen.isLoading());
    EXPECT_EQ(screen.details(), shown);
    api.details[7].installationStatus->status = FilesetStatus::notInstalled;
    ASSERT_TRUE(waitUntil([&] { return reports.size() == 2; }));
    EXPECT_EQ(api.detailsFetches, 2);
    EXPECT_EQ(screen.details(), shown);
    EXPECT_EQ(screen.details()->status(), "notInstalled");
}

// What the client does at each connect, state and close: several updates in a row, each fetch
// completing inside the update that asked for it. The screen answers the burst once, outside
// the signal, and never empties the page it shows.
TEST_F(DetailsScreen, ABurstOfUpdatesIsOneRefreshOfTheSamePage)
{
    api.details.insert(7, details(7, FilesetStatus::installed));
    api.immediate = true;
    DesktopFilesetDetailsScreenState screen(7, api, en);
    screen.initState();
    ASSERT_TRUE(waitUntil([&] { return screen.details() != nullptr; }));
    FilesetView* shown = screen.details();
    const int fetches = api.detailsFetches;

    QSignalSpy changes(&screen, &DesktopFilesetDetailsScreenState::changed);
    bool emptiedInsideTheSignal = false;
    QObject::connect(&screen, &DesktopFilesetDetailsScreenState::changed, &screen, [&] {
        if (!screen.details() || screen.isLoading())
            emptiedInsideTheSignal = true;
    });
    for (int i = 0; i < 5; ++i) {
        api.emitUpdate(ServerUpdate::appList);
        api.emitUpdate(ServerUpdate::userNotifications);
    }
    EXPECT_EQ(changes.size(), 0) << "nothing is redrawn inside the client's signal";
    ASSERT_TRUE(waitUntil([&] { return api.detailsFetches > fetches; }));
    QTest::qWait(20);
    EXPECT_EQ(api.detailsFetches, fetches + 1);
    EXPECT_EQ(changes.size(), 1);
    EXPECT_FALSE(emptiedInsideTheSignal);
    EXPECT_EQ(screen.details(), shown);
}

TEST_F(DetailsScreen, FailuresOfTheFetch)
{
    struct Row {
        const char* name;
        std::exception_ptr failure;
        bool home;
        bool error;
    };
    const Row rows[] = {
        {"not found", std::make_exception_ptr(ServerApiNotFoundException()), true, false},
        {"locked", std::make_exception_ptr(ServerApiDeviceLockedException()), true, false},
        {"missing", std::make_exception_ptr(ServerApiDeviceMissingException()), false, true},
        {"timeout", std::make_exception_ptr(ServerApiTimeoutException()), false, true},
        {"cancelled", std::make_exception_ptr(ServerApiCancelledException()), false, false},
    };
    for (const Row& row : rows) {
        api.detailsFailure = row.failure;
        DesktopFilesetDetailsScreenState screen(7, api, en);
        QSignalSpy home(&screen, &DesktopFilesetDetailsScreenState::redirectToHomeScreen);
        screen.fetchFilesetDetails();
        ASSERT_TRUE(waitUntil([&] { return !screen.isLoading() || !home.isEmpty(); })) << row.name;
        QTest::qWait(5);
        EXPECT_EQ(!home.isEmpty(), row.home) << row.name;
        EXPECT_EQ(screen.hasError(), row.error) << row.name;
        EXPECT_EQ(screen.details(), nullptr) << row.name;
    }
}

TEST_F(DetailsScreen, GoneScreenCancelsItsWaitAndIgnoresUpdates)
{
    api.details.insert(7, details(7, FilesetStatus::installed));
    DesktopFilesetDetailsScreenState screen(7, api, en);
    screen.initState();
    screen.dispose();
    QTest::qWait(10);
    EXPECT_EQ(screen.details(), nullptr);
    api.emitUpdate(ServerUpdate::appList);
    EXPECT_EQ(api.detailsFetches, 0);
}

TEST_F(DetailsScreen, NotEnrolledShowsTheNotConnectedMessage)
{
    DesktopFilesetDetailsScreenState screen(7, api, en);
    EXPECT_FALSE(screen.noConnectionShown());
    api.state->enrolled = false;
    EXPECT_TRUE(screen.noConnectionShown());
    EXPECT_TRUE(screen.noConnectionText().startsWith("Connection to the server failed."));
    api.state->enrolled = true;
    api.status = ConnectionStatus::notConnectedToHXCLD;
    EXPECT_TRUE(screen.noConnectionShown());
    EXPECT_TRUE(screen.noConnectionText().startsWith("Connection to the client failed."));
}

class FakePlatform : public KioskPlatformService {
public:
    void getLoggedInUserName(Completion<QString> done) override { done(Outcome<QString>::success("alice")); }
    void getNetworkInterfaceDisplayName(const QString&, Completion<std::optional<QString>> done) override
    {
        done(Outcome<std::optional<QString>>::success(std::nullopt));
    }
};

class FakeNotifications : public LocalNotificationsService {
public:
    void init(std::function<void(const NotificationResponseModel&)> onResponse) override { click = std::move(onResponse); }
    void showNotification(qint64 id, const QString& title, const QString& body) override
    {
        calls << QStringLiteral("show %1 %2|%3").arg(id).arg(title, body);
        delivered.removeAll(id);
        delivered << id;
    }
    void cancelNotification(qint64 id) override
    {
        calls << QStringLiteral("cancel %1").arg(id);
        delivered.removeAll(id);
    }
    void getActiveNotifications(std::function<void(const QList<qint64>&)> done) override { done(delivered); }

    std::function<void(const NotificationResponseModel&)> click;
    QList<qint64> delivered;
    QStringList calls;
};

constexpr long kNow = 1740848400;

GetUserNotificationsResponse answer(const QList<std::pair<qint64, QString>>& messages)
{
    GetUserNotificationsResponse response;
    for (const auto& [id, json] : messages)
        response.notifications.append(UserNotificationMessage{id, json});
    return response;
}

class Notifications : public ::testing::Test {
protected:
    void SetUp() override
    {
        setUnitTestCurrentTime(kNow);
        HomeScreenNotifications::Hooks hooks;
        hooks.showDialog = [this](qint64 id, const NotificationModel&, bool transparent, std::function<void()> closed) {
            dialogs << QStringLiteral("%1%2").arg(id).arg(transparent ? " transparent" : "");
            close.insert(id, closed);
        };
        hooks.showAndFocusWindow = [this] { window << "show"; };
        hooks.closeWindow = [this] { window << "close"; };
        hooks.openRebootDialog = [this] { window << "reboot dialog"; };
        hooks.closeRebootDialog = [this] { window << "reboot dialog closed"; };
        hooks.catalogueEmpty = [this] { return catalogueEmpty; };
        hooks.homeScreenOpen = [] { return true; };
        home = std::make_unique<HomeScreenNotifications>(api, platform, service, en, hooks);
        home->initLocalNotifications();
    }
    void TearDown() override { setUnitTestCurrentTime(0); }

    void update()
    {
        home->startUpdateUserNotifications();
        ASSERT_TRUE(waitUntil([&] { return !home->updateRunning(); }));
    }

    portaltest::FakeServerApi api;
    FakePlatform platform;
    FakeNotifications service;
    TranslateEn en;
    std::unique_ptr<HomeScreenNotifications> home;
    QStringList dialogs;
    QStringList window;
    QMap<qint64, std::function<void()>> close;
    bool catalogueEmpty = false;
};

TEST_F(Notifications, TwoRequestsDuringOneUpdateGiveExactlyOneMore)
{
    api.holdNotifications = true;
    home->startUpdateUserNotifications();
    home->startUpdateUserNotifications();
    home->startUpdateUserNotifications();
    EXPECT_EQ(api.sent.count("notifications alice"), 1);
    api.releaseNotifications();
    ASSERT_TRUE(waitUntil([&] { return api.sent.count("notifications alice") == 2; }));
    api.releaseNotifications();
    QTest::qWait(10);
    api.releaseNotifications();
    EXPECT_EQ(api.sent.count("notifications alice"), 2);
    EXPECT_FALSE(home->updateRunning());
}

TEST_F(Notifications, ExpiredDroppedStaleWithdrawnNewDelivered)
{
    portaltest::LogCapture log;
    service.delivered = {5, 9, LocalNotificationsService::kRestartNotificationId};
    api.notificationAnswers.append(Outcome<GetUserNotificationsResponse>::success(answer({
        {5, R"({"title":"Old","body":"b","author":"IT","expires_at":"2020-01-01T00:00:00Z"})"},
        {6, R"({"title":" Hi ","body":" Update tonight ","author":" IT desk ","expires_at":"2030-01-01T00:00:00Z"})"},
        {7, R"({"title":5})"},
        {8, R"({"title":"Later","body":"x","author":"HR","expires_at":"2030-01-01T00:00:00Z"})"},
    })));
    update();
    EXPECT_EQ(home->notifications().keys(), (QList<qint64>{6, 8}));
    EXPECT_EQ(home->notifications().value(6).title, "Hi");
    EXPECT_EQ(service.calls, (QStringList{"cancel 5", "cancel 9", "show 6 IT desk|Update tonight", "show 8 HR|x"}));
    EXPECT_TRUE(log.contains("Discarding expired notification NotificationModel(title: Old")) << log.lines().join("\n").toStdString();
}

TEST_F(Notifications, TimeoutAsksAgainOtherErrorsEndTheUpdate)
{
    portaltest::LogCapture log;
    api.notificationAnswers.append(Outcome<GetUserNotificationsResponse>::failure(ServerApiTimeoutException()));
    api.notificationAnswers.append(Outcome<GetUserNotificationsResponse>::failure(ServerApiTimeoutException()));
    api.notificationAnswers.append(Outcome<GetUserNotificationsResponse>::success(answer({{3, R"({"body":"b"})"}})));
    update();
    EXPECT_EQ(api.sent.count("notifications alice"), 3);
    // No "expires_at": valid until now, so not before now and kept.
    EXPECT_TRUE(home->notifications().contains(3));

    api.notificationAnswers.append(Outcome<GetUserNotificationsResponse>::failure(ServerApiException(QStringLiteral("Request failed"))));
    update();
    EXPECT_EQ(api.sent.count("notifications alice"), 4);
    EXPECT_TRUE(log.contains("Failed to fetch user notifications: Request failed"));
}

TEST_F(Notifications, ClickShowsTheDialogThenAcknowledges)
{
    api.notificationAnswers.append(Outcome<GetUserNotificationsResponse>::success(answer({
        {6, R"({"title":"A","author":"IT","expires_at":"2030-01-01T00:00:00Z"})"},
        {8, R"({"title":"B","author":"IT","expires_at":"2030-01-01T00:00:00Z"})"},
    })));
    update();
    catalogueEmpty = true;
    service.click(NotificationResponseModel{6});
    service.click(NotificationResponseModel{8});
    EXPECT_EQ(dialogs, (QStringList{"6", "8 transparent"}));
    EXPECT_EQ(home->notificationsShowing(), (QList<qint64>{6, 8}));
    // A message on screen is not delivered again by an update.
    service.delivered.clear();
    service.calls.clear();
    api.notificationAnswers.append(Outcome<GetUserNotificationsResponse>::success(answer({
        {6, R"({"title":"A","author":"IT","expires_at":"2030-01-01T00:00:00Z"})"},
    })));
    update();
    EXPECT_TRUE(service.calls.isEmpty()) << service.calls.join(",").toStdString();

    close.value(6)();
    EXPECT_EQ(api.sent.last(), "ack alice 6");
    EXPECT_FALSE(window.contains("close"));   // the other dialog is still open
    close.value(8)();
    EXPECT_EQ(api.sent.last(), "ack alice 8");
    EXPECT_EQ(window.count("close"), 1);
    EXPECT_EQ(home->openDialogCount(), 0);
    // A click on a message that is no longer current does nothing.
    dialogs.clear();
    service.click(NotificationResponseModel{6});
    EXPECT_TRUE(dialogs.isEmpty());
}

TEST_F(Notifications, RestartNotification)
{
    RebootStatus none;
    RebootStatus wanted;
    wanted.shouldReboot = true;
    home->updateRestartNotification(none, wanted);
    EXPECT_EQ(service.calls, QStringList{"show 2147483647 A system restart is required|"});
    EXPECT_EQ(window, QStringList{"reboot dialog"});
    home->updateRestartNotification(wanted, wanted);
    EXPECT_EQ(service.calls.size(), 1);
    service.click(NotificationResponseModel{LocalNotificationsService::kRestartNotificationId});
    EXPECT_EQ(window, (QStringList{"reboot dialog", "reboot dialog", "show"}));
    // The update never withdraws it.
    update();
    EXPECT_FALSE(service.calls.contains("cancel 2147483647"));
    home->updateRestartNotification(wanted, none);
    EXPECT_EQ(service.calls.last(), "cancel 2147483647");
    EXPECT_EQ(window.last(), "reboot dialog closed");
}

TEST(NotificationModel, ReadFromTheMessageText)
{
    const NotificationModel model = NotificationModel::fromJsonText(
        R"({"title":" T ","body":"B","author":"A","url":"https://x.example","url_label":"","expires_at":null})");
    EXPECT_EQ(model.title, "T");
    EXPECT_FALSE(model.hasLink());
    const QVariantMap dialog = notificationDialogMessage(model);
    EXPECT_EQ(dialog.value("url").toString(), "https://x.example");
    EXPECT_EQ(dialog.value("urlLabel").toString(), "");
    EXPECT_EQ(dialog.value("author").toString(), "A");
    EXPECT_TRUE(NotificationModel::fromJsonText(R"({"url":"u","url_label":"Open"})").hasLink());
    EXPECT_THROW(NotificationModel::fromJsonText(R"({"expires_at":"tomorrow"})"), NotificationFormatError);
    EXPECT_THROW(NotificationModel::fromJsonText("[]"), NotificationFormatError);
    EXPECT_THROW(NotificationModel::fromJsonText(R"({"author":1})"), NotificationFormatError);
}

} // namespace
