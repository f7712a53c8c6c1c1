// Key-value reads, watches and writes against JetStream in a real nats-server; the server's
// side (the actor, Node) writes the values the device reads.
#include "core/messaging/MessagingNames.h"
#include "core/messaging/nats/MessagingController.h"

#include "support/BusActor.h"
#include "support/BusPeers.h"
#include "support/LogFile.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>

using msg::nats::MessagingController;

namespace {

// Collects what a watch delivers. The watch calls back on a thread of its own while the test polls
// from the main thread, hence the lock. Entries with the same index in values and threads belong
// to the same delivery.
struct Seen {
    std::mutex lock;
    std::vector<std::pair<QByteArray, QByteArray>> values;
    std::vector<std::thread::id> threads;

    auto callback()
    {
        // The callback holds a pointer to this object, not a copy, so the test sees what arrives
        // after the watch was set.
        return [this](const QByteArray& key, const QByteArray& value) {
            std::lock_guard guard(lock);
            values.emplace_back(key, value);
            threads.push_back(std::this_thread::get_id());
        };
    }
    size_t count()
    {
        std::lock_guard guard(lock);
        return values.size();
    }
    // Needs at least one delivery, since back() on an empty vector is undefined. The tests wait on
    // count() first.
    std::pair<QByteArray, QByteArray> last()
    {
        std::lock_guard guard(lock);
        return values.back();
    }
};

// Starts a server but leaves the controller unconnected, so a test can create readers and watches
// before it calls configureClientConnection. The controller is declared last and so destroyed
// first, while the server and the peers still exist.
class KeyValue : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(peers.ok()) << peers.error().toStdString();
        server = peers.startServer("server");
        ASSERT_TRUE(server) << peers.error().toStdString();
        controller.setTimings(timings());
    }

    static MessagingController::Timings timings()
    {
        MessagingController::Timings t;
        // Short delays keep the reconnection test quick: the back-off starts at 100 ms and is
        // capped at 400 ms.
        t.initialReconnectDelay = std::chrono::milliseconds(100);
        t.maxReconnectDelay = std::chrono::milliseconds(400);
        t.connectTimeout = std::chrono::milliseconds(2000);
        return t;
    }

    std::unique_ptr<hxtest::BusActor> startActor()
    {
        auto actor = std::make_unique<hxtest::BusActor>(peers.actorFiles(server->port()));
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. An actor that failed to start is reported and still returned.
        EXPECT_TRUE(actor->started()) << actor->error().toStdString();
        return actor;
    }

    // Returns after the actor has answered "done", so a read that follows can count on the value.
    // A failed ASSERT leaves this helper but not the test that called it.
    void put(hxtest::BusActor& actor, const char* key, const char* value)
    {
        ASSERT_EQ(actor.call({{"cmd", "kv-put"}, {"key", key}, {"value", value}}).value("event"), "done");
    }

    hxtest::BusPeers peers;
    std::unique_ptr<hxtest::Peer> server;
    MessagingController controller;
};

// Tells the expected exception type from any other by the prefix: "caught: " for E and types
// derived from it, "other: " for the rest. The handler for E must stand first, or the one for
// std::exception would take everything.
template <typename E>
std::string thrown(const std::function<void()>& f)
{
    try {
        f();
    } catch (const E& e) {
        return std::string("caught: ") + e.what();
    } catch (const std::exception& e) {
        return std::string("other: ") + e.what();
    }
    return "nothing thrown";
}

} // namespace

TEST_F(KeyValue, ReadsBeforeTheFirstConnectionFailAsErrorsNotAsMissingKeys)
{
    auto reader = controller.createKeyValueReader(msg::kServerBucketName);
    const std::string what = thrown<std::out_of_range>([&] { reader->readKey("autopkg_catalog"); });
    // The prefix "other: " is the point: std::out_of_range is how a reader reports a missing key,
    // and a caller must not take a missing connection for that.
    EXPECT_EQ(what.rfind("other: Error getting value for key autopkg_catalog: ", 0), 0u) << what;
}

TEST_F(KeyValue, ReadsTheValueAndCreationTimeAndReportsMissingKeys)
{
    auto actor = startActor();
    put(*actor, "autopkg_catalog", "catalog-v1");
    controller.configureClientConnection(peers.configuration({server->port()}));
    ASSERT_TRUE(controller.isUp());
    auto reader = controller.createKeyValueReader(msg::kServerBucketName);

    // Taken before the write, to compare with the creation time the store reports. The difference
    // may have either sign and up to 5 seconds, so a slow machine does not fail the test.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    put(*actor, "autopkg_data", "data-v1");
    const msg::KeyValueResult result = reader->readKey("autopkg_data");
    EXPECT_EQ(result.value, "data-v1");
    EXPECT_EQ(result.created.timeSpec(), Qt::UTC);
    EXPECT_LE(std::abs(result.created.msecsTo(before)), 5000);
    EXPECT_EQ(reader->readKey("autopkg_catalog").value, "catalog-v1");

    EXPECT_EQ(thrown<std::out_of_range>([&] { reader->readKey("never_set"); }),
              "caught: value never_set does not exist");
    // A deleted key reads exactly like one that was never set, although it held a value before.
    ASSERT_EQ(actor->call({{"cmd", "kv-delete"}, {"key", "autopkg_data"}}).value("event"), "done");
    EXPECT_EQ(thrown<std::out_of_range>([&] { reader->readKey("autopkg_data"); }),
              "caught: value autopkg_data does not exist");
}

TEST_F(KeyValue, AWatchRecordedBeforeTheConnectionDeliversCurrentValueChangesAndDeletes)
{
    auto actor = startActor();
    put(*actor, "request_reply.public_key", "k1");
    auto reader = controller.createKeyValueReader(msg::kServerBucketName);
    Seen seen;
    reader->watchKey("request_reply.public_key", seen.callback());
    Seen idle;
    // Watches a key that has no value yet, to show below that the watch stays silent until the
    // first write.
    reader->watchKey("autopkg_catalog", idle.callback());

    controller.configureClientConnection(peers.configuration({server->port()}));
    ASSERT_TRUE(controller.isUp());
    ASSERT_TRUE(hxtest::processUntil([&] { return seen.count() == 1; }));
    EXPECT_EQ(seen.last(), (std::pair<QByteArray, QByteArray>("request_reply.public_key", "k1")));
    // The callback does not run on the thread that set the watch, so real callbacks have to guard
    // what they share with it.
    EXPECT_TRUE(seen.threads[0] != std::this_thread::get_id());

    put(*actor, "request_reply.public_key", "k2");
    ASSERT_TRUE(hxtest::processUntil([&] { return seen.count() == 2; }));
    EXPECT_EQ(seen.last().second, "k2");
    ASSERT_EQ(actor->call({{"cmd", "kv-delete"}, {"key", "request_reply.public_key"}}).value("event"), "done");
    ASSERT_TRUE(hxtest::processUntil([&] { return seen.count() == 3; }));
    // A delete reaches the callback as an empty value, not as an error or a missing call.
    EXPECT_EQ(seen.last().second, QByteArray());

    // A key with no value gives no callback until it is set.
    EXPECT_EQ(idle.count(), 0u);
    put(*actor, "autopkg_catalog", "c1");
    ASSERT_TRUE(hxtest::processUntil([&] { return idle.count() == 1; }));
    // Still the three deliveries k1, k2 and the delete: a write to another key does not reach this
    // watch.
    EXPECT_EQ(seen.count(), 3u);
}

TEST_F(KeyValue, AReconnectionStopsTheWatchThreadsAndNewOnesDeliverTheCurrentValueAgain)
{
    auto actor = startActor();
    put(*actor, "request_reply.public_key", "k1");
    controller.configureClientConnection(peers.configuration({server->port()}));
    ASSERT_TRUE(controller.isUp());
    hxtest::LogFile log;
    auto reader = controller.createKeyValueReader(msg::kServerBucketName);
    Seen seen;
    reader->watchKey("request_reply.public_key", seen.callback());
    ASSERT_TRUE(hxtest::processUntil([&] { return seen.count() == 1; }));

    // Kept because the server object is about to go. The same port keeps the configured address
    // valid, and the same state directory keeps k1 in the store across the restart.
    const int port = server->port();
    const QString state = server->stateDir();
    actor.reset();
    server.reset();
    ASSERT_TRUE(hxtest::processUntil([&] { return !controller.isUp(); }));
    // Stopped by the going-down step, or ended by the closed connection first.
    EXPECT_FALSE(log.containing("NATS Watcher for key request_reply.public_key is going down.").isEmpty()
                 && log.containing("Error watching value for key request_reply.public_key").isEmpty());
    EXPECT_FALSE(log.containing("(watcher destroyed)").isEmpty());
    EXPECT_THROW(reader->readKey("request_reply.public_key"), std::logic_error);

    server = peers.startServer("server", port, state);
    ASSERT_TRUE(server) << peers.error().toStdString();
    // The second delivery is k1 again, although nobody wrote it: a new watch begins with the
    // current value. Callbacks must therefore cope with a value they have already seen.
    ASSERT_TRUE(hxtest::processUntil([&] { return controller.isUp() && seen.count() == 2; }));
    EXPECT_EQ(seen.last().second, "k1");
    EXPECT_TRUE(seen.threads[0] != seen.threads[1]);
    // The reader made before the outage works on the new connection without being created again.
    EXPECT_EQ(reader->readKey("request_reply.public_key").value, "k1");
}

TEST_F(KeyValue, ASecondWatchLeavesTheFirstRunning)
{
    auto actor = startActor();
    put(*actor, "autopkg_data", "d1");
    controller.configureClientConnection(peers.configuration({server->port()}));
    auto reader = controller.createKeyValueReader(msg::kServerBucketName);
    Seen first, second;
    reader->watchKey("autopkg_data", first.callback());
    ASSERT_TRUE(hxtest::processUntil([&] { return first.count() == 1; }));
    // The same reader and the same key, with the first watch still active. The new watch begins
    // with d1, as the first did.
    reader->watchKey("autopkg_data", second.callback());
    ASSERT_TRUE(hxtest::processUntil([&] { return second.count() == 1; }));
    put(*actor, "autopkg_data", "d2");
    ASSERT_TRUE(hxtest::processUntil([&] { return first.count() == 2 && second.count() == 2; }));
    // Both deliveries to the first watch, d1 and d2, came on one thread, so adding the second
    // watch did not restart it.
    EXPECT_TRUE(first.threads[0] == first.threads[1]);
}

TEST_F(KeyValue, AWriterCreatesItsBucketAReaderDoesNot)
{
    // Creating the writer without a connection succeeds; it is store() that throws until the
    // bucket is bound.
    auto writer = controller.createKeyValueWriter("DeviceNotes");
    EXPECT_EQ(thrown<std::runtime_error>([&] { writer->store("a", "1"); }),
              "caught: The key/value store DeviceNotes is not available yet (NATS is not connected), key a");

    controller.configureClientConnection(peers.configuration({server->port()}));
    ASSERT_TRUE(controller.isUp());
    // With a connection up, asking for a reader on an absent bucket throws at once and does not
    // create it.
    EXPECT_EQ(thrown<std::logic_error>([&] { controller.createKeyValueReader("NoSuchBucket"); }).rfind(
                  "caught: KeyValueReader could not connect to the key/value store NoSuchBucket: ", 0),
              0u);

    // Bound on the next context: the writer made the bucket.
    ASSERT_TRUE(hxtest::processUntil([&] {
        try {
            writer->store("a", "1");
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }));
    auto reader = controller.createKeyValueReader("DeviceNotes");
    EXPECT_EQ(reader->readKey("a").value, "1");
    writer->remove("a");
    EXPECT_THROW(reader->readKey("a"), std::out_of_range);
    // Removing a key that does not exist is no error, unlike reading one.
    EXPECT_NO_THROW(writer->remove("never-there"));
}
