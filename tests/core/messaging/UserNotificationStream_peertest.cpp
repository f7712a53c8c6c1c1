// User notifications from the server's stream through a real nats-server: the device's durable
// consumer reads the whole stream, keeps what names it, and a new client id moves it to the
// consumer of that id.
#include "core/messaging/MessagingNames.h"
#include "core/messaging/nats/MessagingController.h"
#include "core/messaging/notifications/UserNotificationManager.h"

#include "support/BusActor.h"
#include "support/BusPeers.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

using msg::nats::MessagingController;
using notifications::UserNotificationManager;

namespace {

QString notification(const QString& uuid, const QJsonArray& devices)
{
    const QJsonObject object{{"uuid", uuid}, {"title", uuid}, {"device_ids", devices},
                             {"expires_at", QDateTime::currentDateTimeUtc().addDays(1).toString(Qt::ISODate)}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

TEST(UserNotificationStream, TheDeviceKeepsWhatTheStreamAddressesToIt)
{
    hxtest::BusPeers peers;
    ASSERT_TRUE(peers.ok()) << peers.error().toStdString();
    auto server = peers.startServer("server");
    ASSERT_TRUE(server) << peers.error().toStdString();
    hxtest::BusActor actor(hxtest::BusActor::Files{hxtest::BusPeers::url(server->port()), peers.ca().certificatePath,
                                                   peers.actor().certificatePath, peers.actor().keyPath,
                                                   peers.device().certificatePath});
    ASSERT_TRUE(actor.started()) << actor.error().toStdString();
    ASSERT_EQ(actor.call({{"cmd", "add-stream"}, {"stream", QString::fromUtf8(msg::kUserNotificationStream)},
                          {"subjects", QJsonArray{"user_notifications.>"}}})
                  .value("event"),
              "done");
    actor.call({{"cmd", "js-publish"}, {"subject", "user_notifications.a"}, {"payload", notification("for-9", {9})}});
    actor.call({{"cmd", "js-publish"}, {"subject", "user_notifications.b"}, {"payload", notification("for-3", {3, 4})}});

    MessagingController controller;
    MessagingController::Timings t;
    t.connectTimeout = std::chrono::milliseconds(2000);
    controller.setTimings(t);
    controller.configureClientConnection(peers.configuration({server->port()}));
    ASSERT_TRUE(controller.isUp());

    const QString path = hxtest::tempPath("user_notifications.json");
    UserNotificationManager manager(&controller, path, ucgid_t(3));
    QSignalSpy received(&manager, &UserNotificationManager::messageReceived);
    ASSERT_TRUE(hxtest::processUntil([&] { return received.count() == 1; }));
    auto messages = manager.getMessagesForUser("ann");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message.value("uuid").toString(), "for-3");
    EXPECT_EQ(actor.call({{"cmd", "consumer-info"}, {"stream", QString::fromUtf8(msg::kUserNotificationStream)},
                          {"consumer", "client_3"}})
                  .value("durable"),
              "client_3");

    // As device 9 it reads the stream from the start with a consumer of its own.
    manager.updateClientId(ucgid_t(9));
    ASSERT_TRUE(hxtest::processUntil([&] { return received.count() == 2; }));
    messages = manager.getMessagesForUser("ann");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].message.value("uuid").toString(), "for-9");
}

} // namespace
