// Publishing, plain and durable subscriptions and error replies through a real nats-server,
// observed from the server's side by the actor.
#include "core/messaging/MessagingNames.h"
#include "core/messaging/nats/DeviceMessageSecurityHandler.h"
#include "core/messaging/nats/MessagingController.h"

#include "support/BusActor.h"
#include "support/BusPeers.h"
#include "support/LogFile.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QPointer>

#include <algorithm>
#include <set>

using msg::nats::MessagingController;

namespace {

// Keeps a copy of each message in arrival order, so a test can look at them after the callback has
// returned. Those copies also count as messages the receiver still holds, which the tests with
// delivery limits rely on.
class Collector : public QObject {
public:
    void onMessage(const msg::Message& message) { received.push_back(message); }
    std::vector<msg::Message> received;
};

class Traffic : public ::testing::Test {
protected:
    // Leaves the controller unconnected: tests first put in place the subscriptions, patterns,
    // limits or streams that must exist beforehand, then call connect(). A failed ASSERT here
    // keeps the test body from running, so the bodies use server and actor without checking them.
    void SetUp() override
    {
        ASSERT_TRUE(peers.ok()) << peers.error().toStdString();
        server = peers.startServer("server");
        ASSERT_TRUE(server) << peers.error().toStdString();
        actor = std::make_unique<hxtest::BusActor>(peers.actorFiles(server->port()));
        ASSERT_TRUE(actor->started()) << actor->error().toStdString();
        MessagingController::Timings t;
        t.connectTimeout = std::chrono::milliseconds(2000);
        t.initialReconnectDelay = std::chrono::milliseconds(100);
        t.maxReconnectDelay = std::chrono::milliseconds(400);
        t.publishRetryPause = std::chrono::milliseconds(50);
        controller.setTimings(t);
    }

    // Returns with the connection up when the server answers: a test below asserts isUp() straight
    // after it, with no wait between.
    void connect() { controller.configureClientConnection(peers.configuration({server->port()})); }

    // Members are destroyed in reverse order, so the controller goes first, while the server and
    // the actor still exist. Keep it declared last.
    hxtest::BusPeers peers;
    std::unique_ptr<hxtest::Peer> server;
    std::unique_ptr<hxtest::BusActor> actor;
    MessagingController controller;
};

} // namespace

TEST_F(Traffic, PublishGoesOutOnceAndUnprotected)
{
    // The capture has to stand before the publish, because plain NATS keeps nothing for a
    // subscriber that comes later.
    ASSERT_EQ(actor->call({{"cmd", "capture"}, {"subject", "client.status.>"}}).value("event"), "done");
    // Read as a regular expression, this covers the whole of "client.status.42", yet publish()
    // must still send the payload as it was given.
    controller.addEncryptedSubject("client.status.*");
    connect();
    controller.publish(msg::Message("client.status.42", "{\"up\":true}"));
    const QJsonObject got = actor->waitFor([](const QJsonObject& e) { return e.value("event") == "captured"; });
    EXPECT_EQ(got.value("subject"), "client.status.42");
    EXPECT_EQ(got.value("payload"), "{\"up\":true}");
    // An empty object means the 500 ms ran out without a second capture, so the message went out
    // once.
    EXPECT_TRUE(actor->waitFor([](const QJsonObject& e) { return e.value("event") == "captured"; }, 500).isEmpty());
}

TEST_F(Traffic, PublishWithoutAConnectionOnlyLogs)
{
    hxtest::LogFile log;
    controller.publish(msg::Message("a", "b"));
    EXPECT_EQ(log.containing("MessagingController::publish: NATS is not connected").size(), 1);
}

TEST_F(Traffic, ASubscriptionMadeWhileDownReceivesOnceConnectedAndEndsWithItsReceiver)
{
    // On the heap because the test deletes it halfway, to see the subscription end with it.
    auto* receiver = new Collector;
    QPointer<msg::Subscription> s = controller.subscribe(QByteArray("client.42.>"), receiver, &Collector::onMessage);
    connect();
    ASSERT_TRUE(controller.isUp());
    // The subscription must have reached the server before the actor publishes over its own
    // connection; otherwise the server would find no subscriber and the message would be gone.
    hxtest::syncWithServer(controller);
    actor->call({{"cmd", "publish"}, {"subject", "client.42.verify"}, {"payload", "v"}});
    ASSERT_TRUE(hxtest::processUntil([&] { return receiver->received.size() == 1; }));
    EXPECT_EQ(receiver->received[0].subject(), "client.42.verify");
    EXPECT_EQ(receiver->received[0].payload(), "v");
    EXPECT_EQ(receiver->received[0].senderId(), ucgid_t(0));

    delete receiver;
    // No events are processed since the delete, so the subscription object has to go together with
    // its receiver, not at some later turn of the event loop.
    EXPECT_FALSE(s);
    hxtest::LogFile log;
    // Unsubscribed on the bus: a later subscriber gets the next message, the old one nothing,
    // not even as a message without subscription.
    Collector later;
    controller.subscribe(QByteArray("client.42.>"), &later, &Collector::onMessage);
    hxtest::syncWithServer(controller);
    actor->call({{"cmd", "publish"}, {"subject", "client.42.verify"}, {"payload", "w"}});
    ASSERT_TRUE(hxtest::processUntil([&] { return later.received.size() == 1; }));
    EXPECT_TRUE(log.containing("No subscription for message").isEmpty());
}

TEST_F(Traffic, ADurableSubscriptionMakesItsConsumerAndReceivesTheStream)
{
    ASSERT_EQ(actor->call({{"cmd", "add-stream"}, {"stream", "s"}, {"subjects", QJsonArray{"notes.>"}}}).value("event"),
              "done");
    // Stored before any consumer exists. Receiving it further down shows that a new consumer
    // starts at the beginning of the stream and not at the next message.
    ASSERT_EQ(actor->call({{"cmd", "js-publish"}, {"subject", "notes.1"}, {"payload", "before"}}).value("event"), "done");
    connect();
    Collector receiver;
    controller.subscribeToStream("s", &receiver, &Collector::onMessage, "c");
    hxtest::syncWithServer(controller);
    const QJsonObject info = actor->call({{"cmd", "consumer-info"}, {"stream", "s"}, {"consumer", "c"}});
    EXPECT_EQ(info.value("durable"), "c");
    EXPECT_EQ(info.value("deliverSubject"), "s_ds_c");
    // JetStream gives durations in nanoseconds: 60000 ms times 1000000 is 60 s, and the threshold
    // below is 2592000 s, or 30 days. Both stay under 2^53, so a double holds them exactly and
    // comparing for equality works.
    EXPECT_EQ(info.value("ackWait").toDouble(), 60000.0 * 1000000.0);
    EXPECT_EQ(info.value("inactiveThreshold").toDouble(), 2592000000000000.0);

    ASSERT_TRUE(hxtest::processUntil([&] { return receiver.received.size() == 1; }));
    EXPECT_EQ(receiver.received[0].payload(), "before");
    actor->call({{"cmd", "js-publish"}, {"subject", "notes.2"}, {"payload", "after"}});
    ASSERT_TRUE(hxtest::processUntil([&] { return receiver.received.size() == 2; }));
    EXPECT_EQ(receiver.received[1].subject(), "notes.2");
}

// A receiver that may take one message at a time: stream messages past its bound are not lost
// (acknowledged unread) but come again once it has room.
TEST_F(Traffic, StreamMessagesAFullReceiverCannotTakeComeAgainLater)
{
    ASSERT_EQ(actor->call({{"cmd", "add-stream"}, {"stream", "s"}, {"subjects", QJsonArray{"notes.>"}}}).value("event"),
              "done");
    // Starts from the current timings so that those of SetUp() stay, and changes the redelivery
    // delay alone.
    MessagingController::Timings t = controller.timings();
    t.redeliveryDelay = std::chrono::milliseconds(200);
    controller.setTimings(t);
    // The first pair lets the receiver hold one message. Of the four published below, one fits and
    // the others must wait in the stream.
    controller.setDeliveryLimits({1, 1 << 20}, {100, 1 << 20});
    connect();
    hxtest::LogFile log;
    Collector receiver;
    controller.subscribeToStream("s", &receiver, &Collector::onMessage, "c");
    hxtest::syncWithServer(controller);
    for (int i = 1; i <= 4; ++i)
        ASSERT_EQ(actor->call({{"cmd", "js-publish"}, {"subject", QStringLiteral("notes.%1").arg(i)},
                               {"payload", QStringLiteral("n%1").arg(i)}})
                      .value("event"),
                  "done");
    // The first is held by the receiver; the others find it full.
    ASSERT_TRUE(hxtest::processUntil([&] { return !log.containing("left to the stream to deliver again").isEmpty(); }));
    // A set, since a message may come more than once and in another order after redelivery; what
    // counts is that each of the four arrives.
    std::set<QByteArray> seen;
    // The receiver finishes each message before it takes the next.
    ASSERT_TRUE(hxtest::processUntil(
        [&] {
            for (const msg::Message& m : receiver.received)
                seen.insert(m.payload());
            // Dropping the stored copies is what gives the receiver room again. Without it the one
            // place stays taken and the remaining messages are turned away each time they come.
            receiver.received.clear();
            return seen.size() == 4;
        },
        20000));
    EXPECT_EQ(seen, (std::set<QByteArray>{"n1", "n2", "n3", "n4"}));
}

// Subjects deeper than the pattern's own level (which the device's receiver refuses) fill a
// budget of their own: a command on the pattern's level still gets through.
TEST_F(Traffic, DeeperSubjectsCannotSpendTheBudgetOfThePatternsOwnLevel)
{
    // Two messages fit, so the five sent to the deeper subject overrun their budget. The received
    // ones are never cleared, so that budget is still full when the command follows.
    controller.setDeliveryLimits({2, 1 << 20}, {100, 1 << 20});
    connect();
    hxtest::LogFile log;
    Collector receiver;
    // The wildcard takes one or more levels, so both "client.42.verify" and the deeper
    // "client.42.x.verify" match it. The difference in budget comes from the controller, not from
    // the server's matching.
    controller.subscribe(QByteArray("client.42.>"), &receiver, &Collector::onMessage);
    hxtest::syncWithServer(controller);
    for (int i = 0; i < 5; ++i)
        actor->call({{"cmd", "publish"}, {"subject", "client.42.x.verify"}, {"payload", "flood"}});
    ASSERT_TRUE(hxtest::processUntil([&] { return !log.containing("is dropped").isEmpty(); }));
    actor->call({{"cmd", "publish"}, {"subject", "client.42.verify"}, {"payload", "own"}});
    ASSERT_TRUE(hxtest::processUntil([&] {
        return std::any_of(receiver.received.begin(), receiver.received.end(),
                           [](const msg::Message& m) { return m.subject() == "client.42.verify"; });
    }));
}

TEST_F(Traffic, ASubscriptionThatCannotBeMadeStaysRegisteredAndTheRetryMakesIt)
{
    connect();
    hxtest::LogFile log;
    Collector receiver;
    // The stream does not exist yet, so making the consumer fails within this call, and the log
    // can be checked at once.
    controller.subscribeToStream("later", &receiver, &Collector::onMessage, "c");
    EXPECT_FALSE(log.containing("[natsSubscribe] Error creating consumer in stream:").isEmpty());

    ASSERT_EQ(actor->call({{"cmd", "add-stream"}, {"stream", "later"}, {"subjects", QJsonArray{"later.>"}}}).value("event"),
              "done");
    // Called by hand, so the test need not wait for a retry. The subject in the log line is empty
    // because this subscription names a stream and a consumer instead.
    controller.retrySubscriptions();
    EXPECT_FALSE(log.containing("[NATS] Trying to subscribe again to subject '', stream: later, consumer: c").isEmpty());
    actor->call({{"cmd", "js-publish"}, {"subject", "later.1"}, {"payload", "now"}});
    ASSERT_TRUE(hxtest::processUntil([&] { return receiver.received.size() == 1; }));
    EXPECT_EQ(receiver.received[0].payload(), "now");
}

TEST_F(Traffic, AProtectedPatternCoversWholeSubjectsOnly)
{
    // A plain message on a protected subject cannot be decrypted and is not delivered; every
    // other subject is delivered as it came.
    hxtest::BusTestSecurity identity;
    controller.setClientMessageSecurityHandler(std::make_unique<msg::nats::DeviceMessageSecurityHandler>(&controller, identity));
    controller.addEncryptedSubject("client\\.\\d+\\.get_status");
    // For "abc" a matcher that settles for the first alternative stops after "ab" and sees an
    // incomplete match. Both alternatives have to be tried against the whole subject, which "abc"
    // then passes and "abcd" does not.
    controller.addEncryptedSubject("ab|abc");
    connect();
    Collector receiver;
    // Takes every subject, so the controller gets its own publishes back and needs no actor here.
    controller.subscribe(QByteArray(">"), &receiver, &Collector::onMessage);
    hxtest::syncWithServer(controller);
    struct Case {
        const char* subject;
        bool delivered;
    };
    const Case cases[] = {
        {"client.42.get_status", false},
        {"client.42.get_status_old", true},
        {"xclient.42.get_status", true},
        {"client.42.x.get_status", true},
        {"abc", false}, // the longer alternative counts
        {"abcd", true},
    };
    for (const Case& c : cases)
        controller.publish(msg::Message(c.subject, "plain"));
    // Marks the end: messages of one connection arrive in the order they were published, so once
    // "end" is here, a subject still absent was withheld and is not merely late.
    controller.publish(msg::Message("end", ""));
    ASSERT_TRUE(hxtest::processUntil([&] {
        return !receiver.received.empty() && receiver.received.back().subject() == "end";
    }));
    std::set<QByteArray> got;
    for (const msg::Message& m : receiver.received)
        got.insert(m.subject());
    for (const Case& c : cases)
        EXPECT_EQ(got.count(c.subject) == 1, c.delivered) << c.subject;
}

TEST_F(Traffic, ErrorRepliesCarryCodeAndDescription)
{
    hxtest::BusTestSecurity identity;
    actor->call({{"cmd", "publish-key"}});
    controller.addEncryptedSubject("client\\.\\d+\\.get_file");
    auto handler = std::make_unique<msg::nats::DeviceMessageSecurityHandler>(&controller, identity);
    // Stays valid after the move below, as the controller then owns the handler and keeps it for
    // the rest of the test.
    auto* h = handler.get();
    controller.setClientMessageSecurityHandler(std::move(handler));
    connect();
    // The request is protected, and the handler cannot decrypt it before it has the key, so the
    // test waits for the key before sending.
    ASSERT_TRUE(hxtest::processUntil([&] { return h->hasKey(); }));

    // Answers each request with an error and no body. Being a local of the test, it is destroyed
    // before the fixture's controller, so its pointer to that stays good.
    struct Refuser : QObject {
        MessagingController* c;
        void onMessage(const msg::Message& m) { c->replyError(m, 404, "The file does not exist", QByteArray(), {}); }
    } refuser;
    refuser.c = &controller;
    controller.subscribe(QByteArray("client.42.>"), &refuser, &Refuser::onMessage);
    hxtest::syncWithServer(controller);
    const QJsonObject answer =
        actor->call({{"cmd", "send"}, {"subject", "client.42.get_file"}, {"payload", "{}"}, {"timeout", 2000}});
    EXPECT_EQ(answer.value("result"), "ok");
    // The body decrypts to nothing: the error travels in the headers alone, where the number 404
    // becomes the text "404".
    EXPECT_EQ(answer.value("plain"), "");
    const QJsonObject headers = answer.value("headers").toObject();
    EXPECT_EQ(headers.value("Nats-Service-Error-Code"), "404");
    EXPECT_EQ(headers.value("Nats-Service-Error"), "The file does not exist");
}
