// The application shell in a real window against the fake daemon: its look connected and not
// connected in English and French, the connection error dialog for an action tried while a
// link is down, and the way back to the home screen for a locked device.
#include "portal/src/DependencyContainer.h"
#include "portal/src/KioskApp.h"
#include "portal/src/api/HxcldServerApi.h"
#include "portal/src/api/ServerApiException.h"
#include "portal/src/screens/ConnectionCheck.h"
#include "portal/src/services/DesktopPlatformService.h"
#include "portal/src/services/DesktopWindowManager.h"

#include "support/FakeDaemon.h"
#include "support/FakePortalServices.h"
#include "support/FakeRunner.h"
#include "support/PortalTestEnvironment.h"
#include "support/Screenshot.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QQmlComponent>
#include <QQuickItem>
#include <QTest>

namespace {

using portaltest::waitUntil;

QJsonObject connectedState(bool locked = false)
{
    QJsonObject message =
        QJsonDocument::fromJson(portaltest::readFile(portaltest::testdata("controller_state.json"))).object();
    QJsonObject state = message.value("controllerState").toObject();
    state["lockedStatus"] = locked;
    message["controllerState"] = state;
    return message;
}

std::unique_ptr<Translate> translation(const QString& language)
{
    if (language == "fr")
        return std::make_unique<TranslateFr>();
    if (language == "de")
        return std::make_unique<TranslateDe>();
    return std::make_unique<TranslateEn>();
}

class Shell : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(daemon.started()) << daemon.errorOutput().toStdString();
        runner.script(KioskChannels::kNative, "getLoggedInUserName", MethodReply::value(QStringLiteral("alice")));
        configuration = std::make_unique<portaltest::FixedConfigurationService>(daemon.port());
        api = std::make_unique<HxcldServerApi>(openUrl, platform, *configuration, location, addresses, messenger);
    }

    void startShell(const QString& language)
    {
        WindowOptions options = getDefaultWindowOptions(QSize(1024, 600), defaultUiSettingsData());
        shell = std::make_unique<KioskApp>(*api, translation(language), defaultUiSettingsData(), options);
        ASSERT_TRUE(shell->start());
        api->init();
        ASSERT_FALSE(daemon.waitForEvent("connected").isEmpty());
        ASSERT_TRUE(waitUntil([&] { return api->socketConnected(); }));
    }

    QObject* find(const char* name) const { return shell->window()->findChild<QObject*>(name); }
    QObject* modal() const { return shell->window()->findChild<QObject*>("connectionErrorModal"); }
    bool modalOpen() const { return modal() && modal()->property("visible").toBool(); }
    bool checkConnection(bool* ran)
    {
        QVariant result;
        QMetaObject::invokeMethod(shell->window(), "checkConnection", Q_RETURN_ARG(QVariant, result),
                                  Q_ARG(QVariant, QVariant()));
        *ran = result.toBool();
        return *ran;
    }
    void sendState(const QJsonObject& message)
    {
        const int before = stateCount;
        daemon.send(message);
        ASSERT_TRUE(waitUntil([&] { return stateCount > before; }));
    }

    portaltest::FakeDaemon daemon;
    MethodChannelMessenger messenger;
    portaltest::FakeRunner runner{messenger};
    DesktopPlatformService platform{messenger};
    portaltest::RecordingOpenUrlService openUrl;
    portaltest::ScriptedLocationService location;
    portaltest::NoAddressFinder addresses;
    std::unique_ptr<portaltest::FixedConfigurationService> configuration;
    std::unique_ptr<HxcldServerApi> api;
    std::unique_ptr<KioskApp> shell;
    int stateCount = 0;
    QMetaObject::Connection counter;

    void countStates()
    {
        counter = QObject::connect(api.get(), &ServerApi::updated, [this](ServerUpdate u) {
            if (u == ServerUpdate::appList && api->controllerState())
                ++stateCount;
        });
    }
};

class ShellLook : public Shell, public ::testing::WithParamInterface<const char*> {};

TEST_P(ShellLook, ConnectedAndNotConnected)
{
    const QString language = GetParam();
    startShell(language);
    countStates();
    QQuickWindow& window = *shell->window();
    EXPECT_EQ(window.title(), "Halvex Kiosk");

    // No state yet: the home screen's notice carries the server message.
    QObject* banner = find("homeNoConnectionMessage");
    ASSERT_TRUE(banner);
    EXPECT_TRUE(banner->property("visible").toBool() || !window.isVisible());
    EXPECT_EQ(banner->property("text").toString(), ConnectionCheck::serverMessage(*translation(language)));
    const QImage notConnectedShot = portaltest::grabWindow(window);
    const auto notConnected = portaltest::compareWithReference(notConnectedShot, "shell_not_connected_" + language);
    EXPECT_TRUE(notConnected.ok) << notConnected.detail.toStdString();
    EXPECT_TRUE(banner->property("visible").toBool());

    sendState(connectedState());
    ASSERT_TRUE(waitUntil([&] { return !banner->property("visible").toBool(); }));
    // The state wants a restart: the home screen raised its dialog; the look is taken without it.
    ASSERT_TRUE(waitUntil([&] {
        QObject* reboot = find("rebootModal");
        return reboot && reboot->property("visible").toBool();
    }));
    QMetaObject::invokeMethod(find("rebootModal"), "close");
    ASSERT_TRUE(waitUntil([&] { return !find("rebootModal")->property("visible").toBool(); }));
    ASSERT_TRUE(waitUntil([&] { return find("itemCount")->property("text").toString() == "2"; }));
    const QImage connectedShot = portaltest::grabWindow(window);
    const auto connected = portaltest::compareWithReference(connectedShot, "shell_connected_" + language);
    EXPECT_TRUE(connected.ok) << connected.detail.toStdString();
    // The tolerance still tells the two screens apart.
    EXPECT_GT(portaltest::differingShare(connectedShot, notConnectedShot), portaltest::kMaxDifferingShare);
}

INSTANTIATE_TEST_SUITE_P(Languages, ShellLook, ::testing::Values("en", "fr"));

TEST_F(Shell, ActionTriedUnconnectedOpensTheConnectionErrorDialog)
{
    startShell("en");
    countStates();
    shell->window()->show();
    bool ran = false;

    // Before any state: the server message, and the action does not run.
    checkConnection(&ran);
    EXPECT_FALSE(ran);
    ASSERT_TRUE(waitUntil([&] { return modalOpen(); }));
    EXPECT_EQ(find("connectionErrorTitle")->property("text").toString(), "Connection Error");
    EXPECT_EQ(find("connectionErrorMessage")->property("text").toString(), ConnectionCheck::serverMessage(TranslateEn()));

    // The daemon's state finds both links up: the dialog closes by itself; the action is not repeated.
    sendState(connectedState());
    ASSERT_TRUE(waitUntil([&] { return !modalOpen(); }));
    checkConnection(&ran);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(modalOpen());

    // The runner switches the session away: the socket is closed, the state still says the
    // daemon reaches the server, so dialog and banner carry the client message.
    runner.callPortal(KioskChannels::kFastUserSwitch, "deactivate");
    ASSERT_TRUE(waitUntil([&] { return !api->socketConnected(); }));
    EXPECT_EQ(api->connectionStatus(), ConnectionStatus::notConnectedToHXCLD);
    checkConnection(&ran);
    EXPECT_FALSE(ran);
    ASSERT_TRUE(waitUntil([&] { return modalOpen(); }));
    EXPECT_EQ(find("connectionErrorMessage")->property("text").toString(), ConnectionCheck::clientMessage(TranslateEn()));
    EXPECT_TRUE(waitUntil([&] {
        return find("homeNoConnectionMessage")->property("text").toString() == ConnectionCheck::clientMessage(TranslateEn());
    }));
    QMetaObject::invokeMethod(find("connectionErrorOk"), "clicked");
    ASSERT_TRUE(waitUntil([&] { return !modalOpen(); }));
}

TEST_F(Shell, LockedDeviceReturnsToTheHomeScreen)
{
    startShell("en");
    countStates();
    sendState(connectedState());
    auto* navigator = qobject_cast<QQuickItem*>(find("navigator"));
    ASSERT_TRUE(navigator);
    auto route = [&] {
        QVariant name;
        QMetaObject::invokeMethod(shell->window(), "getCurrentRoute", Q_RETURN_ARG(QVariant, name));
        return name.toString();
    };
    EXPECT_EQ(route(), "homeScreen");
    QQmlComponent page(&shell->engine());
    page.setData("import QtQuick\nItem { objectName: \"detailsScreen\" }", QUrl());
    std::unique_ptr<QObject> details(page.create());
    QMetaObject::invokeMethod(shell->window(), "pushRoute", Q_ARG(QVariant, QVariant::fromValue(details.get())),
                              Q_ARG(QVariant, QVariant()));
    ASSERT_EQ(navigator->property("depth").toInt(), 2);

    // The home screen's next fetch meets a locked device: the details screen is closed and the
    // locked-device dialog takes its place.
    sendState(connectedState(/*locked=*/true));
    ASSERT_TRUE(waitUntil([&] { return route() == "lockedDeviceModalRoute"; }));
    EXPECT_TRUE(api->deviceLockedState().locked);
    EXPECT_EQ(navigator->property("depth").toInt(), 2);

    // With the locked-device dialog open, the way home stops at it.
    std::unique_ptr<QObject> above(page.create());
    QMetaObject::invokeMethod(shell->window(), "pushRoute", Q_ARG(QVariant, QVariant::fromValue(above.get())),
                              Q_ARG(QVariant, QVariant()));
    ASSERT_EQ(navigator->property("depth").toInt(), 3);
    QMetaObject::invokeMethod(shell->window(), "redirectToHomeScreen");
    EXPECT_EQ(navigator->property("depth").toInt(), 2);
    EXPECT_EQ(route(), "lockedDeviceModalRoute");

    // Unlocked again: the next successful fetch closes the dialog.
    sendState(connectedState());
    ASSERT_TRUE(waitUntil([&] { return route() == "homeScreen"; }));
    EXPECT_EQ(navigator->property("depth").toInt(), 1);
}

TEST_F(Shell, HomeScreenHidesTheWindowOnCloseAndKeepsThePortalRunning)
{
    WindowOptions options = getDefaultWindowOptions(QSize(1024, 600), defaultUiSettingsData());
    shell = std::make_unique<KioskApp>(*api, translation("en"), defaultUiSettingsData(), options);
    ASSERT_TRUE(shell->start());
    // As the start-up does once the window exists, before the first frame.
    auto manager = std::make_shared<DesktopWindowManager>(shell->window());
    DependencyContainer::instance().put<DesktopWindowManager>(manager);
    manager->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shell->window(), 10000));
    // Reported, not carried out, only once the home screen asked to prevent closing (after its
    // first frame); it then shows and hides the window.
    int closes = 0;
    manager->addListener([&](DesktopWindowManager::Event event) { closes += event == DesktopWindowManager::Event::close; });
    ASSERT_TRUE(waitUntil([&] {
        manager->show();
        manager->close();
        return closes > 0;
    }));
    ASSERT_TRUE(waitUntil([&] { return !manager->isVisible(); }));
    // Still there: the home screen is alive and the window comes back.
    EXPECT_TRUE(find("homeScreen"));
    manager->show();
    EXPECT_TRUE(manager->isVisible());
}

TEST_F(Shell, CloseFromTheWindowReachesTheListenerInstead)
{
    startShell("en");
    DesktopWindowManager manager(shell->window());
    QStringList events;
    manager.addListener([&](DesktopWindowManager::Event event) {
        if (event == DesktopWindowManager::Event::close) {
            events << "close";
            manager.hide();
        }
    });
    manager.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shell->window(), 10000));
    manager.setPreventClose();
    manager.close();
    ASSERT_TRUE(waitUntil([&] { return !events.isEmpty(); }));
    EXPECT_EQ(events, QStringList{"close"});
    EXPECT_FALSE(manager.isVisible());
    // The window still exists and comes back.
    manager.show();
    EXPECT_TRUE(manager.isVisible());
}

} // namespace
