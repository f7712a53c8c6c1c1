/*
 * Checks what the controller base brings itself, without a bus. A recording controller implements
 * the interface and keeps the subscriptions that the subscribe templates pass to subscribeTo. The
 * tests emit messageReceived by hand, and the queued call reaches the receiver when the event loop
 * of its thread turns. The receiver becomes the parent of its subscriptions, which ties their
 * lifetime and thread to it. The ControllerUses tests use plain threads: a Use marks a call under
 * way, and end() blocks until none is left.
 */
#include "core/messaging/MessagingControllerBase.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaType>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace {

// Records what the templates hand to the interface; nothing else is used here.
class RecordingController : public msg::MessagingControllerBase {
public:
    // Pointers without ownership: a subscription belongs to its receiver and is gone once that is
    // deleted.
    std::vector<msg::Subscription*> subscribed;
    std::vector<QThread*> threadAtSubscribe;

    msg::Message request(const msg::Message&, const std::chrono::milliseconds&, const msg::Headers&) override
    {
        // Throws rather than returning an invented message, so a test that got here by mistake
        // would fail.
        throw std::logic_error("unused");
    }
    void reply(const msg::Message&, const QByteArray&, const msg::Headers&) override {}
    void replyError(const msg::Message&, int, const std::string&, const QByteArray&, const msg::Headers&) override {}
    std::string localIP() const override { return {}; }
    bool isUp() const override { return false; }
    void registerStatusChanged(QObject*, std::function<void()>) override {}
    std::string currentMessagingUpstream() const override { return {}; }
    void publish(const msg::Message&) override {}
    std::unique_ptr<msg::KeyValueReaderBase> createKeyValueReader(const QString&) const override { return {}; }
    std::unique_ptr<msg::KeyValueWriterBase> createKeyValueWriter(const QString&) const override { return {}; }
    void subscribeTo(msg::Subscription* subscription) override
    {
        subscribed.push_back(subscription);
        // The subscription has no parent yet when the controller sees it.
        threadAtSubscribe.push_back(subscription->parent() ? nullptr : subscription->thread());
    }
};

// Has a handler that takes the message and one that takes nothing, since subscribe accepts both
// forms. It also notes the thread each message arrived on.
class Receiver : public QObject {
public:
    std::vector<QByteArray> payloads;
    std::vector<QThread*> threads;
    int bare = 0;

    void onMessage(const msg::Message& message)
    {
        payloads.push_back(message.payload());
        threads.push_back(QThread::currentThread());
    }
    void onBare() { ++bare; }
};

// Turns the event loop of the calling thread until done() holds or the time is up. Queued
// deliveries run inside these turns, so merely sleeping would not let them arrive.
bool processUntil(const std::function<bool()>& done, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more, so a condition that came true in the last turn still counts.
    return done();
}

} // namespace

TEST(MessagingControllerBase, RegistersTheMessageTypeUnderBothNames)
{
    RecordingController controller;
    // fromName gives an invalid type for a name that is not registered, so the controller is
    // created before the lookup.
    EXPECT_EQ(QMetaType::fromName("Message"), QMetaType::fromType<msg::Message>());
    EXPECT_EQ(QMetaType::fromName("msg::Message"), QMetaType::fromType<msg::Message>());
}

TEST(MessagingControllerBase, SubscribeFormsBuildTheirConfigurations)
{
    RecordingController controller;
    Receiver receiver;
    struct Case {
        const char* name;
        std::function<msg::Subscription*()> make;
        msg::Subscription::Configuration expected;
    };
    // The three fields are stream, consumer and subject, in that order. The subject form fills
    // just the last one. The stream form fills the first two and takes the consumer name after the
    // handler, so "client_7" ends up in the second field.
    const Case cases[] = {
        {"full", [&] { return controller.subscribe(msg::Subscription::Configuration{"s", "c", "a.b"}, &receiver, &Receiver::onMessage); },
         {"s", "c", "a.b"}},
        {"subject", [&] { return controller.subscribe(QByteArray("client.7.>"), &receiver, &Receiver::onMessage); },
         {"", "", "client.7.>"}},
        {"stream", [&] { return controller.subscribeToStream("user-notifications-stream", &receiver, &Receiver::onBare, "client_7"); },
         {"user-notifications-stream", "client_7", ""}},
    };
    for (const Case& c : cases) {
        msg::Subscription* s = c.make();
        EXPECT_EQ(s->configuration(), c.expected) << c.name;
        // The caller gets the very object the controller was given, not a second one with the same
        // configuration.
        EXPECT_EQ(controller.subscribed.back(), s) << c.name;
        EXPECT_EQ(s->parent(), &receiver) << c.name;
        EXPECT_STREQ(s->metaObject()->className(), "msg::Subscription");
    }
}

TEST(MessagingControllerBase, DeliveriesFromAnotherThreadArriveQueuedInTheReceiversThread)
{
    RecordingController controller;
    Receiver receiver;
    msg::Subscription* withMessage = controller.subscribe(QByteArray("a"), &receiver, &Receiver::onMessage);
    msg::Subscription* bare = controller.subscribe(QByteArray("b"), &receiver, &Receiver::onBare);

    // Plays the part of the bus library, which delivers on threads that have no Qt event loop.
    std::thread library([&] {
        for (int i = 0; i < 3; ++i) {
            Q_EMIT withMessage->messageReceived(msg::Message("a", QByteArray::number(i)));
            Q_EMIT bare->messageReceived(msg::Message("b", "x"));
        }
    });
    // All six emissions are over here. Receivers that are still empty prove that the calls were
    // queued, not that they are merely late.
    library.join();
    // Nothing runs on the emitting thread.
    EXPECT_TRUE(receiver.payloads.empty());
    EXPECT_EQ(receiver.bare, 0);

    ASSERT_TRUE(processUntil([&] { return receiver.payloads.size() == 3 && receiver.bare == 3; }));
    // Queued calls to one receiver keep the order in which one thread emitted them.
    EXPECT_EQ(receiver.payloads, (std::vector<QByteArray>{"0", "1", "2"}));
    for (QThread* t : receiver.threads)
        EXPECT_EQ(t, QThread::currentThread());
}

TEST(MessagingControllerBase, SubscriptionMovesToAReceiverInAnotherThread)
{
    RecordingController controller;
    QThread worker;
    worker.start();
    auto* receiver = new Receiver;
    // Must come before subscribe, which places the subscription in the thread the receiver lives
    // in at that moment.
    receiver->moveToThread(&worker);

    msg::Subscription* s = controller.subscribe(QByteArray("a"), receiver, &Receiver::onMessage);
    // A QObject must live in the same thread as its parent, so the subscription has to be moved
    // before the receiver can become its parent.
    EXPECT_EQ(s->thread(), &worker);
    EXPECT_EQ(s->parent(), receiver);

    Q_EMIT s->messageReceived(msg::Message("a", "p"));
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        bool got = false;
        // The list is filled on the worker thread, so it is read there too, while this thread
        // waits. Reading it from here would be a data race.
        QMetaObject::invokeMethod(receiver, [&] { got = receiver->payloads.size() == 1; }, Qt::BlockingQueuedConnection);
        if (got)
            break;
        QThread::msleep(10);
    }
    QThread* deliveredOn = nullptr;
    QMetaObject::invokeMethod(receiver, [&] { deliveredOn = receiver->threads.empty() ? nullptr : receiver->threads[0]; },
                              Qt::BlockingQueuedConnection);
    EXPECT_EQ(deliveredOn, &worker);
    // Deleted on the thread it lives in, and before quit(): a blocking call needs the worker's
    // loop still running, or it would wait for ever.
    QMetaObject::invokeMethod(receiver, [receiver] { delete receiver; }, Qt::BlockingQueuedConnection);
    worker.quit();
    worker.wait();
}

TEST(MessagingControllerBase, DeletingTheReceiverDeletesItsSubscriptions)
{
    RecordingController controller;
    auto* receiver = new Receiver;
    // A QPointer turns null when its object is destroyed, so the check below does not touch freed
    // memory.
    QPointer<msg::Subscription> s = controller.subscribe(QByteArray("a"), receiver, &Receiver::onMessage);
    ASSERT_TRUE(s);
    delete receiver;
    EXPECT_FALSE(s);
}

TEST(Message, ValueOfAKey)
{
    const msg::Message object("s", R"({"a":1,"n":null})");
    const msg::Message array("s", "[1]");
    struct Case {
        const char* name;
        const msg::Message& message;
        const char* key;
        QJsonValue expected;
    };
    const Case cases[] = {
        {"present", object, "a", QJsonValue(1)},
        {"present null stays null", object, "n", QJsonValue(QJsonValue::Null)},
        {"absent gives the default", object, "z", QJsonValue("dflt")},
        {"no object gives the default", array, "a", QJsonValue("dflt")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.message.value(c.key, QJsonValue("dflt")), c.expected) << c.name;
}

// A call under way on another thread holds the controller's end until it returns; a call that
// comes after the end began is refused.
TEST(ControllerUses, TheEndWaitsForCallsUnderWayAndRefusesLaterOnes)
{
    auto uses = std::make_shared<msg::ControllerUses>();
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
    std::atomic<bool> returned{false};
    std::thread caller([&] {
        // Converts to true because the end has not begun. The use lasts until this object is
        // destroyed at the end of the thread function, after returned is set, so an end that waits
        // properly finds returned true.
        const msg::ControllerUses::Use use(*uses);
        EXPECT_TRUE(use);
        inside = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        returned = true;
    });
    while (!inside)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::atomic<bool> ended{false};
    std::thread ender([&] {
        uses->end();
        // Nothing under way once the end returns.
        EXPECT_TRUE(returned.load());
        ended = true;
    });
    // Gives the other thread time to enter end(). After that ended must still be false, since the
    // caller holds its use.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(ended.load());
    {
        // Taken after the end began and while it is still waiting: refused at once, not queued
        // behind it.
        const msg::ControllerUses::Use late(*uses);
        EXPECT_FALSE(late);
    }
    // Set after the checks above, because from here on the caller may return and the end may
    // complete.
    release = true;
    caller.join();
    ender.join();
    EXPECT_TRUE(ended.load());
    uses->end(); // again: nothing to wait for
}

// A call that lasts well past a second (a reply behind a slow disk) still holds the end: what it
// uses is freed once the end returns, so returning while it runs frees memory under it.
TEST(ControllerUses, TheEndWaitsForACallHeldWellPastASecond)
{
    auto uses = std::make_shared<msg::ControllerUses>();
    std::atomic<bool> inside{false};
    std::atomic<bool> returned{false};
    std::thread caller([&] {
        const msg::ControllerUses::Use use(*uses);
        inside = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        returned = true;
    });
    // The use must exist before end() is called. Otherwise the end could find nothing under way
    // and return at once, and the test would not cover the wait.
    while (!inside)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    uses->end();
    EXPECT_TRUE(returned.load()) << "the end returned while a call was still under way";
    caller.join();
}
