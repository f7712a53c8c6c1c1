// The portal's local notifications against a real private session bus (dbus-daemon) and a
// scripted desktop notification server (tests/peers/fake-notification-server.py): delivery and
// replacement under the portal's id, withdrawal, the delivered list, and the user's click and
// dismissal.
#include "portal/src/services/DesktopLocalNotificationsService.h"

#include "support/PortalTestEnvironment.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusError>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

using portaltest::waitUntil;

class NotificationServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        bus.setProgram("/usr/bin/dbus-daemon");
        bus.setArguments({"--session", "--nofork", "--nopidfile", "--print-address=1",
                          "--address=unix:path=" + portaltest::tempPath("bus")});
        bus.start();
        ASSERT_TRUE(bus.waitForStarted(10000));
        ASSERT_TRUE(waitUntil([&] { return bus.canReadLine(); }));
        address = QString::fromUtf8(bus.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", address);
        server.setProcessEnvironment(env);
        server.setProgram(HX_PYTHON3);
        server.setArguments({HX_PEERS_DIR "/fake-notification-server.py"});
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start();
        ASSERT_TRUE(server.waitForStarted(10000));
        ASSERT_EQ(next("ready").value("name").toString(), "org.freedesktop.Notifications");

        connection = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "hx-notifications-test"));
        ASSERT_TRUE(connection->isConnected()) << connection->lastError().message().toStdString();
        service = std::make_unique<DesktopLocalNotificationsService>(*connection);
        service->init([this](const NotificationResponseModel& response) { clicks << response.id; });
    }
    void TearDown() override
    {
        service.reset();
        QDBusConnection::disconnectFromBus("hx-notifications-test");
        connection.reset();
        server.closeWriteChannel();
        if (!server.waitForFinished(5000))
            server.kill();
        bus.terminate();
        if (!bus.waitForFinished(5000))
            bus.kill();
    }

    // The next event of that name from the server (bounded wait).
    QJsonObject next(const QString& name)
    {
        QJsonObject found;
        waitUntil([&] {
            while (server.canReadLine()) {
                const QJsonObject event = QJsonDocument::fromJson(server.readLine()).object();
                if (event.value("event").toString() == name) {
                    found = event;
                    return true;
                }
            }
            return false;
        });
        return found;
    }
    void command(const char* cmd, qint64 id)
    {
        server.write(QJsonDocument(QJsonObject{{"cmd", cmd}, {"id", id}}).toJson(QJsonDocument::Compact) + "\n");
        ASSERT_FALSE(next("done").isEmpty());
    }
    QList<qint64> active()
    {
        QList<qint64> ids;
        service->getActiveNotifications([&](const QList<qint64>& list) { ids = list; });
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    QProcess bus;
    QProcess server;
    QString address;
    std::unique_ptr<QDBusConnection> connection;
    std::unique_ptr<DesktopLocalNotificationsService> service;
    QList<qint64> clicks;
};

TEST_F(NotificationServer, DeliversReplacesAndWithdrawsUnderThePortalsIds)
{
    service->showNotification(6, "IT desk", "Update tonight");
    const QJsonObject first = next("notify");
    EXPECT_EQ(first.value("summary").toString(), "IT desk");
    EXPECT_EQ(first.value("body").toString(), "Update tonight");
    EXPECT_EQ(first.value("app").toString(), "Halvex Kiosk");
    EXPECT_EQ(first.value("replaces").toInt(), 0);
    ASSERT_TRUE(waitUntil([&] { return active() == QList<qint64>{6}; }));

    // The same portal id replaces the server's notification.
    service->showNotification(6, "IT desk", "Update tomorrow");
    const QJsonObject again = next("notify");
    EXPECT_EQ(again.value("replaces").toInt(), first.value("id").toInt());
    EXPECT_EQ(again.value("id").toInt(), first.value("id").toInt());

    service->showNotification(LocalNotificationsService::kRestartNotificationId, "A system restart is required", "");
    const QJsonObject restart = next("notify");
    ASSERT_TRUE(waitUntil([&] { return active().size() == 2; }));
    EXPECT_EQ(active(), (QList<qint64>{6, LocalNotificationsService::kRestartNotificationId}));

    service->cancelNotification(6);
    EXPECT_EQ(next("close").value("id").toInt(), first.value("id").toInt());
    EXPECT_EQ(active(), QList<qint64>{LocalNotificationsService::kRestartNotificationId});

    // A click answers with the portal's id.
    command("click", restart.value("id").toInteger());
    ASSERT_TRUE(waitUntil([&] { return !clicks.isEmpty(); }));
    EXPECT_EQ(clicks, QList<qint64>{LocalNotificationsService::kRestartNotificationId});
}

TEST_F(NotificationServer, DismissedByTheUserIsNoLongerDelivered)
{
    service->showNotification(8, "HR", "Forms due");
    const QJsonObject shown = next("notify");
    ASSERT_TRUE(waitUntil([&] { return active() == QList<qint64>{8}; }));
    command("dismiss", shown.value("id").toInteger());
    ASSERT_TRUE(waitUntil([&] { return active().isEmpty(); }));
    EXPECT_TRUE(clicks.isEmpty());
}

TEST(LocalNotificationsWithoutBus, ShowsAndListsNothing)
{
    DesktopLocalNotificationsService service(QDBusConnection::connectToBus("unix:path=/nonexistent/bus", "hx-no-bus"));
    service.init([](const NotificationResponseModel&) {});
    service.showNotification(1, "t", "b");
    QList<qint64> ids{99};
    service.getActiveNotifications([&](const QList<qint64>& list) { ids = list; });
    EXPECT_TRUE(ids.isEmpty());
    QDBusConnection::disconnectFromBus("hx-no-bus");
}

} // namespace
