// User notifications from the server's stream through a real nats-server: the device's durable
// consumer reads the whole stream, keeps what names it, and a new client id moves it to the
// consumer of that id. What the stream delivers stays the stream's until its receiver
// acknowledges it, also across a change of connection, and what a full receiver refuses comes
// again only after its delay.
#include "core/messaging/MessagingNames.h"
#include "core/messaging/nats/MessagingController.h"
#include "core/messaging/notifications/UserNotificationManager.h"

#include "support/BusActor.h"
#include "support/BusPeers.h"
#include "support/LogFile.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <nats/nats.h>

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
    hxtest::BusActor actor(peers.actorFiles(server->port()));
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

class Collector : public QObject {
public:
    void onMessage(const msg::Message& message) { received.push_back(message); }
    std::vector<msg::Message> received;
};

// A controller on a fresh nats-server with the stream "s" on "notes.>".
class StreamConsumer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(peers.ok()) << peers.error().toStdString();
        server = peers.startServer("server");
        ASSERT_TRUE(server) << peers.error().toStdString();
        actor = std::make_unique<hxtest::BusActor>(peers.actorFiles(server->port()));
        ASSERT_TRUE(actor->started()) << actor->error().toStdString();
        ASSERT_EQ(actor->call({{"cmd", "add-stream"}, {"stream", "s"}, {"subjects", QJsonArray{"notes.>"}}}).value("event"),
                  "done");
        MessagingController::Timings t;
        t.connectTimeout = std::chrono::milliseconds(2000);
        t.initialReconnectDelay = std::chrono::milliseconds(100);
        t.maxReconnectDelay = std::chrono::milliseconds(400);
        timings = t;
    }

    void publish(int from, int to)
    {
        for (int i = from; i <= to; ++i)
            ASSERT_EQ(actor->call({{"cmd", "js-publish"}, {"subject", QStringLiteral("notes.%1").arg(i)},
                                   {"payload", QStringLiteral("n%1").arg(i)}})
                          .value("event"),
                      "done");
    }
    QJsonObject consumer() { return actor->call({{"cmd", "consumer-info"}, {"stream", "s"}, {"consumer", "c"}}); }
    // Until the consumer's acknowledgement floor is `floor` with `pending` awaiting acknowledgement.
    bool consumerReaches(int floor, int pending)
    {
        QJsonObject info;
        const bool reached = hxtest::processUntil([&] {
            info = consumer();
            return info.value("ackFloor").toInt(-1) == floor && info.value("ackPending").toInt(-1) == pending;
        });
        EXPECT_TRUE(reached) << QJsonDocument(info).toJson().toStdString();
        return reached;
    }

    hxtest::BusPeers peers;
    std::unique_ptr<hxtest::Peer> server;
    std::unique_ptr<hxtest::BusActor> actor;
    MessagingController::Timings timings;
};

// Held by its receiver, a stream message is not acknowledged; acknowledged, the stream forgets
// it, also when the connection that delivered it has been replaced meanwhile (its subscription
// freed with it). Copies that outlive the controller are still safe to let go.
TEST_F(StreamConsumer, AMessageStaysTheStreamsUntilItsReceiverAcknowledgesItAlsoAfterTheConnectionChanged)
{
    std::vector<msg::Message> held;
    {
        MessagingController controller;
        controller.setTimings(timings);
        gpb_server::NatsConfiguration configuration = peers.configuration({server->port()});
        controller.configureClientConnection(configuration);
        ASSERT_TRUE(controller.isUp());
        Collector receiver;
        controller.subscribeToStream("s", &receiver, &Collector::onMessage, "c");
        publish(1, 3);
        ASSERT_TRUE(hxtest::processUntil([&] { return receiver.received.size() == 3; }));
        ASSERT_TRUE(consumerReaches(0, 3)) << "acknowledged as delivered";

        controller.acknowledge({receiver.received[0], receiver.received[1]});
        ASSERT_TRUE(consumerReaches(2, 1));

        // Another connection: the first one's subscription is ended and freed.
        configuration.set_connection_name("another name");
        controller.configureClientConnection(configuration);
        ASSERT_TRUE(controller.isUp());
        controller.acknowledge({receiver.received[2]});
        ASSERT_TRUE(consumerReaches(3, 0));
        // Nothing comes again.
        publish(4, 4);
        ASSERT_TRUE(hxtest::processUntil([&] { return receiver.received.size() == 4; }));
        EXPECT_EQ(receiver.received[3].payload(), "n4");
        held = receiver.received;
    }
    // The controller is gone; its messages' copies go now.
    held.clear();
}

// A receiver that may hold one message at a time holds the first one for 1.5 s; the second,
// refused meanwhile, is left to the stream to deliver again after the delay of 2 s: it comes
// once more, after that delay, not again and again while the receiver is full.
TEST_F(StreamConsumer, AMessageAFullReceiverRefusedComesAgainOnlyAfterItsDelay)
{
    MessagingController controller;
    timings.redeliveryDelay = std::chrono::milliseconds(2000);
    controller.setTimings(timings);
    controller.setDeliveryLimits({1, 1 << 20}, {100, 1 << 20});
    controller.configureClientConnection(peers.configuration({server->port()}));
    ASSERT_TRUE(controller.isUp());
    hxtest::LogFile log;
    Collector receiver;
    controller.subscribeToStream("s", &receiver, &Collector::onMessage, "c");
    publish(1, 1);
    ASSERT_TRUE(hxtest::processUntil([&] { return receiver.received.size() == 1; }));
    // From before the refusal: the delay runs from it.
    QElapsedTimer sinceRefused;
    sinceRefused.start();
    publish(2, 2);
    ASSERT_TRUE(hxtest::processUntil([&] { return !log.containing("left to the stream to deliver again").isEmpty(); }))
        << log.messages().join('\n').right(3000).toStdString();
    hxtest::processUntil([] { return false; }, 1500);
    controller.acknowledge(receiver.received);
    receiver.received.clear(); // room again
    ASSERT_TRUE(hxtest::processUntil([&] { return receiver.received.size() == 1; }, 10000));
    const qint64 after = sinceRefused.elapsed();
    const msg::Message& second = receiver.received[0];
    EXPECT_EQ(second.payload(), "n2");
    jsMsgMetaData* meta = nullptr;
    ASSERT_EQ(natsMsg_GetMetaData(&meta, static_cast<natsMsg*>(second.nativeHandle().get())), NATS_OK);
    const uint64_t deliveries = meta->NumDelivered;
    jsMsgMetaData_Destroy(meta);
    // Refused once, delivered once after the delay (a slow machine may see one more refusal).
    EXPECT_LE(deliveries, 3u) << "refused and delivered again at once, over and over";
    EXPECT_GE(after, 1800) << "came again before its delay";
    controller.acknowledge(receiver.received);
}

} // namespace
