// User notifications: which incoming ones are kept, the file they live in (its numbering,
// dates, damage), expiry, what each user is handed and acknowledges, and a burst stored whole
// in a few writes that each announce what they hold.
#include "support/LogFile.h"
#include "support/PumpUntil.h"
#include "support/QtPrinters.h"
#include "support/RecordingMessagingController.h"
#include "support/TestRoot.h"

#include "core/messaging/MessagingNames.h"
#include "core/messaging/notifications/UserNotificationManager.h"
#include "core/messaging/notifications/UserNotificationStore.h"
#include "core/foundation/SafeFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

using notifications::UserNotificationManager;
using notifications::UserNotificationStore;

namespace {

// Builds a payload as the stream would carry it. The expiry is counted from the moment of the call
// and written at whole seconds in UTC, so hoursAhead = -1 gives a notification that expired 3600 s
// ago.
QByteArray notification(const QJsonArray& devices, const QString& uuid = QString(), int hoursAhead = 1)
{
    QJsonObject object{{"title", "Hello"}, {"body", "World"}, {"device_ids", devices},
                       {"expires_at", QDateTime::currentDateTimeUtc().addSecs(hoursAhead * 3600).toString(Qt::ISODate)}};
    // Only a null string leaves the field out; an empty but non-null one would be sent as an empty
    // uuid. The tests for notifications without uuid depend on the default argument being null.
    if (!uuid.isNull())
        object.insert("uuid", uuid);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Reads the disk, not the manager's memory, so a caller must first wait for the write, flush or
// end the manager. If the file cannot be opened the test is marked failed but goes on with an
// empty object, whose lookups give empty defaults rather than a crash.
QJsonObject fileContent(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The ASSERT returns from this helper only, so a test that calls it goes on even when the file
// could not be opened. The text is on disk by the return, because the QFile closes as it leaves
// scope; a manager or store made next reads it whole.
void writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Googletest makes a new fixture for each test. The bus is a member and the managers are locals of
// the test bodies, so it outlives each manager that holds a pointer to it.
class UserNotificationsTest : public ::testing::Test {
protected:
    QString m_path = hxtest::tempPath("user_notifications.json");
    hxtest::RecordingMessagingController m_bus;
};

TEST_F(UserNotificationsTest, KeepsOnlyThoseAddressedToThisDeviceWithoutTheRecipientList)
{
    UserNotificationManager onTwelve(&m_bus, m_path, ucgid_t(12));
    QSignalSpy received(&onTwelve, &UserNotificationManager::messageReceived);
    onTwelve.handleMessage(msg::Message("n", notification({7, 12}, "u-1")));
    // handleMessage only takes the message; the write and its announcement come from the event
    // loop. Reading the file before this wait would find nothing.
    ASSERT_TRUE(hxtest::pumpUntil([&] { return received.count() == 1; })) << "announced once written";
    const QJsonObject stored = fileContent(m_path).value("messages").toArray().at(0).toObject();
    const QJsonObject message = stored.value("message").toObject();
    EXPECT_FALSE(message.contains("device_ids"));
    EXPECT_EQ(message.value("uuid").toString(), "u-1");
    EXPECT_TRUE(message.contains("expires_at"));
    EXPECT_EQ(message.value("title").toString(), "Hello");
    // Without a file to continue from, numbering starts at 1, not 0.
    EXPECT_EQ(stored.value("message_id").toInt(), 1);
    EXPECT_EQ(stored.value("message_uuid").toString(), "u-1");

    // The second manager gets a file of its own, so that the missing file below can only mean that
    // it wrote nothing.
    const QString other = hxtest::tempPath("other.json");
    UserNotificationManager onEight(&m_bus, other, ucgid_t(8));
    EXPECT_FALSE(onEight.tryStoreMessage(msg::Message("n", notification({7, 12}, "u-1"))));
    // A refused message leaves the store unchanged, and a flush of an unchanged store does not
    // create the file.
    onEight.flush();
    EXPECT_FALSE(QFile::exists(other));
}

// Junk is anyone's to publish on the stream: each cause is said once at WARN, then summed (at
// the latest as the manager goes), never a FATAL line per message.
TEST_F(UserNotificationsTest, InvalidNotificationsAreIgnoredAndSaidOncePerCauseThenSummed)
{
    // The log is opened before the manager and closed after it, because the summing lines are
    // written while the manager is being destroyed.
    hxtest::LogFile log;
    {
        UserNotificationManager manager(&m_bus, m_path, ucgid_t(5));
        // Each round gives two messages per cause. A payload that is not JSON counts as one whose
        // 'expires_at' is missing, and both "tomorrow" and the number 5 count as invalid. After
        // 100 rounds each cause stands at 200: one said at once, 199 left for the sum.
        for (int i = 0; i < 100; ++i) {
            EXPECT_FALSE(manager.tryStoreMessage(msg::Message("n", R"({"device_ids":[5]})")));
            EXPECT_FALSE(manager.tryStoreMessage(msg::Message("n", R"({"device_ids":[5],"expires_at":"tomorrow"})")));
            EXPECT_FALSE(manager.tryStoreMessage(msg::Message("n", R"({"device_ids":[5],"expires_at":5})")));
            EXPECT_FALSE(manager.tryStoreMessage(msg::Message("n", "not json")));
        }
        manager.flush();
        // While the manager lives, only the first line of each cause is there; the repeats are
        // counted silently.
        EXPECT_EQ(log.containing("Ignoring invalid message: Field 'expires_at' is missing").size(), 1);
        EXPECT_EQ(log.containing("Ignoring invalid message: Field 'expires_at' is invalid").size(), 1);
        EXPECT_FALSE(QFile::exists(m_path));
    }
    const QStringList missing = log.containing("Ignoring invalid message: Field 'expires_at' is missing");
    ASSERT_EQ(missing.size(), 2);
    EXPECT_TRUE(missing[1].contains("199 more times")) << missing[1].toStdString();
    const QStringList invalid = log.containing("Ignoring invalid message: Field 'expires_at' is invalid");
    ASSERT_EQ(invalid.size(), 2);
    EXPECT_TRUE(invalid[1].contains("199 more times")) << invalid[1].toStdString();
    for (const QString& line : missing + invalid)
        EXPECT_TRUE(line.startsWith("WARN ")) << line.toStdString();
}

TEST_F(UserNotificationsTest, RepeatsByUuidAreStoredOnceNotificationsWithoutUuidAlways)
{
    UserNotificationManager manager(&m_bus, m_path, ucgid_t(5));
    QSignalSpy received(&manager, &UserNotificationManager::messageReceived);
    manager.handleMessage(msg::Message("n", notification({5}, "same")));
    manager.handleMessage(msg::Message("n", notification({5}, "same")));
    manager.handleMessage(msg::Message("n", notification({5})));
    manager.handleMessage(msg::Message("n", notification({5})));
    // Stored together: one write, one announcement.
    ASSERT_TRUE(hxtest::pumpUntil([&] { return received.count() == 1; }));
    // Four messages came and three are stored: the second "same" is dropped and uses up no id. The
    // ids are 1, 2 and 3, so the next is 4. A missing uuid is never matched against another
    // missing one.
    EXPECT_EQ(fileContent(m_path).value("messages").toArray().size(), 3);
    EXPECT_EQ(fileContent(m_path).value("next_message_id").toInt(), 4);
}

TEST_F(UserNotificationsTest, ExpiredOnesAreStoredNeverHandedOnAndGoAtTheNextPass)
{
    UserNotificationManager manager(&m_bus, m_path, ucgid_t(5));
    QSignalSpy received(&manager, &UserNotificationManager::messageReceived);
    QSignalSpy deleted(&manager, &UserNotificationManager::notificationsDeleted);
    manager.handleMessage(msg::Message("n", notification({5}, "old", -1)));
    manager.handleMessage(msg::Message("n", notification({5}, "new", 1)));
    EXPECT_TRUE(hxtest::pumpUntil([&] { return received.count() == 1; }));
    // The expired one is already in the store at this point. It is filtered out as messages are
    // handed to a user, not as they are taken in, and stays in the file until a pass removes it.
    const auto forAlice = manager.getMessagesForUser("alice");
    ASSERT_EQ(forAlice.size(), 1u);
    EXPECT_EQ(forAlice[0].message.value("uuid").toString(), "new");
    manager.deleteExpiredNotifications();
    EXPECT_EQ(deleted.count(), 1);
    // The file is read without running the event loop, so the pass itself has to write what it
    // removed.
    EXPECT_EQ(fileContent(m_path).value("messages").toArray().size(), 1);
    // A pass that finds nothing expired announces nothing, so the count stays at 1.
    manager.deleteExpiredNotifications();
    EXPECT_EQ(deleted.count(), 1);
}

// A stored element as the file keeps it.
QJsonObject stored(int id, const QString& uuid, const QDateTime& expiresAt, const QStringList& acked = {})
{
    // The keys and the date format have to match what the store writes, since tests compare whole
    // elements with those read back from the file.
    return {{"message_id", id},
            {"message_uuid", uuid},
            {"message", QJsonObject{{"uuid", uuid}, {"title", "t" + QString::number(id)}}},
            {"expires_at", expiresAt.toString(Qt::ISODate)},
            {"acked_users", QJsonArray::fromStringList(acked)}};
}

// Keeps the order of the file. An element without a uuid adds an empty string, so the size of the
// list is always the number of stored elements.
QStringList uuidsIn(const QJsonObject& file)
{
    QStringList uuids;
    for (const QJsonValue& element : file.value("messages").toArray())
        uuids.append(element.toObject().value("message_uuid").toString());
    return uuids;
}

TEST_F(UserNotificationsTest, APassDeletesTheExpiredAndKeepsTheValidOnesWhole)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Expired and valid elements alternate, so a pass that skipped the neighbour of a removed
    // element, or stopped at the first valid one, would show. The acknowledgements sit on one of
    // each kind.
    const QJsonArray messages{stored(1, "gone-yesterday", now.addDays(-1)),
                              stored(2, "kept-hour", now.addSecs(3600), {"alice"}),
                              stored(3, "gone-minute", now.addSecs(-60), {"bob"}),
                              stored(4, "kept-2099", QDateTime(QDate(2099, 1, 1), QTime(0, 0), Qt::UTC))};
    // The counter is set above the highest id plus one: a store that worked it out again from its
    // elements would write 5, not 7.
    writeText(m_path, QJsonDocument(QJsonObject{{"messages", messages}, {"next_message_id", 7}}).toJson());
    UserNotificationManager manager(&m_bus, m_path, ucgid_t(5));
    QSignalSpy deleted(&manager, &UserNotificationManager::notificationsDeleted);

    manager.deleteExpiredNotifications();
    const QJsonObject file = fileContent(m_path);
    EXPECT_EQ(uuidsIn(file), (QStringList{"kept-hour", "kept-2099"}));
    EXPECT_EQ(file.value("messages").toArray().at(0).toObject(), messages.at(1).toObject()) << "kept as it was";
    EXPECT_EQ(file.value("messages").toArray().at(1).toObject(), messages.at(3).toObject());
    EXPECT_EQ(file.value("next_message_id").toInt(), 7) << "ids are not reused";
    EXPECT_EQ(deleted.count(), 1);
    // Bob had acknowledged only number 3, which is gone, and Alice's acknowledgement of number 2
    // does not count for him. So he is handed both that remain, with their old ids.
    const auto forBob = manager.getMessagesForUser("bob");
    ASSERT_EQ(forBob.size(), 2u);
    EXPECT_EQ(forBob[0].id, 2);
    EXPECT_EQ(forBob[1].id, 4);
}

TEST_F(UserNotificationsTest, ANotificationExpiringExactlyNowOutlivesThePass)
{
    // The pass of the manager takes no time as an argument, so this test calls the store directly
    // with a fixed moment; the boundary could not be hit reliably with the running clock.
    const QDateTime now(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
    writeText(m_path, QJsonDocument(QJsonObject{{"messages", QJsonArray{stored(1, "second-before", now.addSecs(-1)),
                                                                        stored(2, "at-now", now),
                                                                        stored(3, "second-after", now.addSecs(1))}},
                                                {"next_message_id", 4}})
                          .toJson());
    {
        UserNotificationStore store(m_path);
        // Only an expiry strictly before the given time is removed: 11:59:59 goes, 12:00:00 and
        // 12:00:01 stay. The return value is the number removed.
        EXPECT_EQ(store.removeExpired(now), 1);
    }
    EXPECT_EQ(uuidsIn(fileContent(m_path)), (QStringList{"at-now", "second-after"}));
}

TEST_F(UserNotificationsTest, APassOnNoFileCreatesAnEmptyOne)
{
    UserNotificationManager manager(&m_bus, m_path, ucgid_t(5));
    QSignalSpy deleted(&manager, &UserNotificationManager::notificationsDeleted);
    // With no file there is nothing to delete and so no announcement, yet the pass still writes a
    // valid empty file with the counter at its start value of 1.
    manager.deleteExpiredNotifications();
    EXPECT_EQ(deleted.count(), 0);
    const QJsonObject content = fileContent(m_path);
    EXPECT_EQ(content.value("messages").toArray(), QJsonArray());
    EXPECT_EQ(content.value("next_message_id").toInt(), 1);
}

TEST_F(UserNotificationsTest, AcknowledgementsHideFromThatUserOnly)
{
    UserNotificationManager manager(&m_bus, m_path, ucgid_t(5));
    manager.handleMessage(msg::Message("n", notification({5}, "a")));
    manager.handleMessage(msg::Message("n", notification({5}, "b")));
    // The two messages got the ids 1 and 2 in order of arrival. The second acknowledgement by the
    // same user adds no second entry, and the unknown id 99 is ignored.
    manager.ackMessage(1, "alice");
    manager.ackMessage(1, "alice");
    manager.ackMessage(99, "alice");
    const auto alice = manager.getMessagesForUser("alice");
    ASSERT_EQ(alice.size(), 1u);
    EXPECT_EQ(alice[0].id, 2);
    EXPECT_EQ(manager.getMessagesForUser("bob").size(), 2u);
    // User names are compared with case, so "Alice" is a different user from "alice".
    EXPECT_EQ(manager.getMessagesForUser("Alice").size(), 2u);
    // The spy can be attached this late because no announcement is made before the event loop
    // runs. The same write then carries both the messages and the acknowledgements made since.
    QSignalSpy received(&manager, &UserNotificationManager::messageReceived);
    ASSERT_TRUE(hxtest::pumpUntil([&] { return received.count() == 1; }));
    const QJsonArray acked = fileContent(m_path).value("messages").toArray().at(0).toObject().value("acked_users").toArray();
    EXPECT_EQ(acked, QJsonArray{"alice"});
}

TEST_F(UserNotificationsTest, NumberingContinuesFromTheFile)
{
    writeText(m_path, R"({"messages":[],"next_message_id":41})");
    {
        UserNotificationStore store(m_path);
        // addMessage returns the id it gave, which is the counter before it was raised: 41 is used
        // and 42 is written for the next.
        EXPECT_EQ(store.addMessage({}, "x", QDateTime::currentDateTimeUtc()), 41);
    }
    EXPECT_EQ(fileContent(m_path).value("next_message_id").toInt(), 42);
    // A file that lacks the counter is not treated like a missing file: numbering starts at 0
    // here, while without any file it starts at 1.
    writeText(m_path, R"({"messages":[]})");
    UserNotificationStore store(m_path);
    EXPECT_EQ(store.addMessage({}, "y", QDateTime::currentDateTimeUtc()), 0);
}

TEST_F(UserNotificationsTest, ExpiryIsWrittenAtWholeSecondsWithItsOffset)
{
    UserNotificationManager manager(&m_bus, m_path, ucgid_t(5));
    ASSERT_TRUE(manager.tryStoreMessage(
        msg::Message("n", R"({"device_ids":[5],"uuid":"t","expires_at":"2030-05-01T10:20:30.456+02:00"})")));
    manager.flush();
    const QJsonObject stored = fileContent(m_path).value("messages").toArray().at(0).toObject();
    // The fraction .456 is gone, but the time is not converted to UTC: it keeps its +02:00 instead
    // of becoming 08:20:30Z.
    EXPECT_EQ(stored.value("expires_at").toString(), "2030-05-01T10:20:30+02:00");
}

TEST_F(UserNotificationsTest, ADamagedFileStartsAgainAndIsKeptAside)
{
    writeText(m_path, "{ broken");
    hxtest::LogFile log;
    UserNotificationManager manager(&m_bus, m_path, ucgid_t(5));
    // An unreadable file counts as an empty store. Nothing is thrown, and the manager takes new
    // messages straight away, numbered from 1 again.
    EXPECT_TRUE(manager.getMessagesForUser("alice").empty());
    ASSERT_TRUE(manager.tryStoreMessage(msg::Message("n", notification({5}, "n"))));
    manager.flush();
    EXPECT_EQ(fileContent(m_path).value("messages").toArray().at(0).toObject().value("message_id").toInt(), 1);
    EXPECT_FALSE(log.containing("[UserNotificationStore] Failed to parse JSON").isEmpty());
    // The damaged content is kept beside the new file under the added suffix, so the write above
    // does not destroy it.
    EXPECT_TRUE(QFile::exists(m_path + ".corrupt"));
}

TEST_F(UserNotificationsTest, StoredElementWithBadDateIsDropped)
{
    writeText(m_path, R"({"messages":[{"message_id":3,"expires_at":"bad"},)"
                      R"({"message_id":4,"message_uuid":"k","message":{"a":1},"expires_at":"2099-01-01T00:00:00Z","acked_users":["x"]}],"next_message_id":5})");
    UserNotificationStore store(m_path);
    // Only the element whose date cannot be read is left out; the one after it is loaded with its
    // id, its message and its users.
    ASSERT_EQ(store.messages().size(), 1);
    EXPECT_EQ(store.messages().at(0).id, 4);
    EXPECT_EQ(store.messages().at(0).ackedUsers, QStringList{"x"});
    // Leaving out an element while loading does not mark the store as changed, so loading alone
    // gives no reason to write the file.
    EXPECT_FALSE(store.changed());
}

// A burst of thousands, queued to the main thread as the bus hands them on, on a store that
// holds thousands already: every one is stored, in a few writes rather than one per notification,
// each write announced once; the main thread's timers run meanwhile; and what was stored survives
// the manager and is read back whole.
TEST_F(UserNotificationsTest, ABurstIsStoredWholeInAFewWrites)
{
    const int held = 1000;
    const int burst = 3000;
    QJsonArray messages;
    const QDateTime later = QDateTime::currentDateTimeUtc().addDays(1);
    for (int i = 1; i <= held; ++i)
        messages.append(stored(i, "held-" + QString::number(i), later));
    writeText(m_path, QJsonDocument(QJsonObject{{"messages", messages}, {"next_message_id", held + 1}}).toJson());

    QStringList renames;
    {
        UserNotificationManager manager(&m_bus, m_path, ucgid_t(5));
        QSignalSpy received(&manager, &UserNotificationManager::messageReceived);
        // Every write of the file ends in a rename over it.
        static QStringList* steps = nullptr;
        // The hook is a lambda without captures, so it can reach the list of this test only
        // through a static pointer. The pointer is reset below, before the list goes out of scope.
        steps = &renames;
        HX::SafeFile::setStepHookForTest([](const char* step) {
            if (steps && QByteArray(step) == "rename")
                steps->append(step);
        });
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        // A timer of 1 ms shows whether the event loop still gets its turns while the burst is
        // stored.
        ticker.start(1);
        for (int i = 0; i < burst; ++i) {
            // The call is only posted here and runs when the loop gets its turn, so i is captured
            // by value. With the manager as context, Qt drops calls still waiting when the manager
            // is destroyed.
            QMetaObject::invokeMethod(
                &manager,
                [&manager, i] {
                    manager.handleMessage(msg::Message("n", notification({5}, "burst-" + QString::number(i))));
                },
                Qt::QueuedConnection);
            // Now and then the bus's thread pauses: the loop gets a turn between parts of the burst.
            if (i % 300 == 299)
                QCoreApplication::processEvents();
        }
        // This waits for the memory of the manager: getMessagesForUser also returns what is not
        // yet written. The next wait is for the disk, since the last batch may still be unwritten
        // when all 4000 are known.
        EXPECT_TRUE(hxtest::pumpUntil(
            [&] { return manager.getMessagesForUser("ann").size() == std::size_t(held + burst); }, 120000));
        EXPECT_TRUE(hxtest::pumpUntil([&] { return uuidsIn(fileContent(m_path)).size() == held + burst; }, 10000))
            << "not all written";
        // The hook is taken out while the manager still lives, so a write made as it is destroyed
        // would not be counted against announcements that were compared before it.
        HX::SafeFile::setStepHookForTest(nullptr);
        steps = nullptr;
        EXPECT_GE(received.count(), 1);
        EXPECT_EQ(received.count(), renames.size()) << "each write announced once";
        // The bound leaves slow machines room for extra batches, yet stays far below the 3000
        // renames that one write per notification would give.
        EXPECT_LE(renames.size(), 40) << "written once per notification rather than per batch";
        EXPECT_GT(ticks, 0);
        // A repeat of one of the burst is still known.
        EXPECT_FALSE(manager.tryStoreMessage(msg::Message("n", notification({5}, "burst-17"))));
    }
    const QJsonObject file = fileContent(m_path);
    const QStringList uuids = uuidsIn(file);
    ASSERT_EQ(uuids.size(), held + burst);
    // New elements are appended after the loaded ones in order of arrival, so index 1000 is the
    // first of the burst and the last element is burst-2999.
    EXPECT_EQ(uuids.at(held), "burst-0");
    EXPECT_EQ(uuids.last(), "burst-" + QString::number(burst - 1));
    // 1000 held and 3000 new ones used the ids 1 to 4000 without a gap; the refused repeat of
    // burst-17 took none, so the next is 4001.
    EXPECT_EQ(file.value("next_message_id").toInt(), held + burst + 1);
}

// What is stored just before the manager goes is written as it goes.
TEST_F(UserNotificationsTest, WhatIsStoredJustBeforeTheManagerGoesIsWritten)
{
    {
        // The event loop does not run within this scope, so neither the message nor its
        // acknowledgement can reach the file except through the destruction of the manager.
        UserNotificationManager manager(&m_bus, m_path, ucgid_t(5));
        manager.handleMessage(msg::Message("n", notification({5}, "last")));
        manager.ackMessage(1, "alice");
    }
    const QJsonObject file = fileContent(m_path);
    EXPECT_EQ(uuidsIn(file), QStringList{"last"});
    EXPECT_EQ(file.value("messages").toArray().at(0).toObject().value("acked_users").toArray(), QJsonArray{"alice"});
}

TEST_F(UserNotificationsTest, StreamSubscriptionFollowsTheClientId)
{
    // Client id 0 means no subscription: none is made at the start, and going back to 0 below ends
    // the live one and leaves a null pointer.
    UserNotificationManager manager(&m_bus, m_path, ucgid_t(0));
    EXPECT_EQ(m_bus.live.size(), 0u);
    manager.updateClientId(ucgid_t(3));
    ASSERT_NE(manager.subscription(), nullptr);
    EXPECT_EQ(manager.subscription()->configuration(),
              (msg::Subscription::Configuration{msg::kUserNotificationStream, msg::clientStreamConsumer(ucgid_t(3)), {}}));
    manager.updateClientId(ucgid_t(4));
    // The new consumer first, then the old one goes.
    EXPECT_EQ(m_bus.events, (QStringList{"sub:user-notifications-stream/client_3", "sub:user-notifications-stream/client_4",
                                         "unsub:user-notifications-stream/client_3"}));
    manager.updateClientId(ucgid_t(0));
    EXPECT_EQ(manager.subscription(), nullptr);
    EXPECT_EQ(m_bus.live.size(), 0u);
}

// A bus that records what the manager acknowledges, and what the store's file held at that
// moment: an acknowledgement tells the stream it may forget the message.
class AcknowledgingBus : public hxtest::RecordingMessagingController {
public:
    explicit AcknowledgingBus(QString path)
        : m_path(std::move(path))
    { }
    struct Acknowledged {
        QByteArray payload;
        QStringList fileHeld; // uuids in the file as it was acknowledged
    };
    std::vector<Acknowledged> acknowledged;
    // The default is far longer than the tests run, so held messages do not time out by accident.
    // A test sets it to 0 to have the wait over at once.
    std::chrono::milliseconds wait{60000};

    // The file is read once per call, before the messages are recorded, so all messages of one
    // call share the same snapshot. If the file cannot be opened the snapshot is empty, which
    // exposes an acknowledgement given ahead of the first write.
    void acknowledge(const std::vector<msg::Message>& messages) override
    {
        QFile file(m_path);
        QStringList held;
        if (file.open(QIODevice::ReadOnly))
            held = uuidsIn(QJsonDocument::fromJson(file.readAll()).object());
        for (const msg::Message& message : messages)
            acknowledged.push_back({message.payload(), held});
    }
    std::chrono::milliseconds acknowledgementWait() const override { return wait; }

    QStringList acknowledgedUuids() const
    {
        QStringList uuids;
        for (const Acknowledged& a : acknowledged)
            uuids.append(QJsonDocument::fromJson(a.payload).object().value("uuid").toString());
        return uuids;
    }

private:
    QString m_path;
};

// Each stream message is acknowledged once, after the write that holds it (also those of no
// use: junk, another device's, a repeat), and the announcement follows that write.
TEST_F(UserNotificationsTest, StreamMessagesAreAcknowledgedOnlyOnceTheFileHoldsThem)
{
    // Declared before the manager because the manager still acknowledges through it while being
    // destroyed.
    AcknowledgingBus bus(m_path);
    UserNotificationManager manager(&bus, m_path, ucgid_t(5));
    QSignalSpy received(&manager, &UserNotificationManager::messageReceived);
    const QByteArray kept = notification({5}, "kept");
    // Two are worth storing; the other three are for another device, unreadable, and a repeat of
    // the first. The repeat comes before any write, so it has to be recognised from memory.
    const std::vector<QByteArray> payloads{kept, notification({6}, "other-device"), "junk", kept,
                                           notification({5}, "kept-too")};
    for (const QByteArray& payload : payloads)
        manager.handleMessage(msg::Message("n", payload));
    EXPECT_TRUE(bus.acknowledged.empty()) << "acknowledged before the write";
    // Messages of no use are held too and not acknowledged on the spot, so the count is 5 although
    // the store took only 2.
    EXPECT_EQ(manager.unacknowledged(), payloads.size());
    ASSERT_TRUE(hxtest::pumpUntil([&] { return bus.acknowledged.size() == payloads.size(); }));
    // Acknowledgements come in order of arrival, with useful and useless messages mixed as they
    // came. Each one finds both stored uuids in the file, so a single write covered the whole
    // batch.
    for (std::size_t i = 0; i < payloads.size(); ++i)
        EXPECT_EQ(bus.acknowledged[i].payload, payloads[i]) << i;
    for (const AcknowledgingBus::Acknowledged& a : bus.acknowledged)
        EXPECT_EQ(a.fileHeld, (QStringList{"kept", "kept-too"}));
    EXPECT_EQ(received.count(), 1);
    EXPECT_EQ(manager.unacknowledged(), 0u);
    // A repeat of one the file holds, on its own.
    manager.handleMessage(msg::Message("n", kept));
    // There is nothing to store this time, yet the message must still be acknowledged, or the
    // stream would keep delivering it.
    ASSERT_TRUE(hxtest::pumpUntil([&] { return bus.acknowledged.size() == payloads.size() + 1; }));
    EXPECT_EQ(received.count(), 1) << "nothing new to announce";
}

// A write that fails acknowledges nothing: the stream keeps them and delivers them again.
// Once a write works, everything the store took is in it and acknowledged. Held past the
// stream's wait, they are let go: the stream has delivered them again by then.
TEST_F(UserNotificationsTest, AWriteThatFailsAcknowledgesNothing)
{
    // The folder is deliberately not created, so opening the file for writing fails until mkpath
    // is called below.
    const QString folder = hxtest::tempPath("not-yet");
    const QString path = folder + "/user_notifications.json";
    AcknowledgingBus bus(path);
    UserNotificationManager manager(&bus, path, ucgid_t(5));
    hxtest::LogFile log;
    manager.handleMessage(msg::Message("n", notification({5}, "a")));
    manager.handleMessage(msg::Message("n", notification({5}, "b")));
    manager.flush();
    EXPECT_FALSE(log.containing("Cannot open file for writing").isEmpty());
    EXPECT_TRUE(bus.acknowledged.empty());
    EXPECT_EQ(manager.unacknowledged(), 2u);

    ASSERT_TRUE(QDir().mkpath(folder));
    manager.handleMessage(msg::Message("n", notification({5}, "c")));
    manager.flush();
    // The two from the failed write stayed in the store and on the list of held messages, so the
    // next write that works carries all three and acknowledges them in order of arrival.
    EXPECT_EQ(bus.acknowledgedUuids(), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(uuidsIn(fileContent(path)), (QStringList{"a", "b", "c"}));

    // The stream's wait is over for what a failed write held: let go, not kept for ever.
    bus.wait = std::chrono::milliseconds(0);
    // Without the folder the write of "d" fails again. With a wait of 0 it is dropped from the
    // held ones, and the count of 3 below shows that it was dropped without being acknowledged.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    manager.handleMessage(msg::Message("n", notification({5}, "d")));
    manager.flush();
    EXPECT_EQ(manager.unacknowledged(), 0u);
    EXPECT_EQ(bus.acknowledged.size(), 3u);
}

// As the manager goes it writes what it took, then acknowledges it; what still waited in the
// queue for it is neither stored nor acknowledged (the stream delivers it to the next run).
TEST_F(UserNotificationsTest, WhatTheManagerTookIsWrittenAndAcknowledgedAsItGoesAndWhatWaitedIsNot)
{
    AcknowledgingBus bus(m_path);
    {
        UserNotificationManager manager(&bus, m_path, ucgid_t(5));
        manager.handleMessage(msg::Message("n", notification({5}, "taken")));
        QMetaObject::invokeMethod(
            &manager, [&manager] { manager.handleMessage(msg::Message("n", notification({5}, "queued"))); },
            Qt::QueuedConnection);
    }
    EXPECT_EQ(bus.acknowledgedUuids(), QStringList{"taken"});
    ASSERT_EQ(bus.acknowledged.size(), 1u);
    EXPECT_EQ(bus.acknowledged[0].fileHeld, QStringList{"taken"});
    // Gives the queued call a chance to run. It must not, since it refers to a manager that no
    // longer exists; Qt removed it together with its context object.
    QCoreApplication::processEvents();
    EXPECT_EQ(uuidsIn(fileContent(m_path)), QStringList{"taken"});
}

// A store whose write is slow: the writes of a steady flow are spaced by four times what the
// last one took, so the main thread spends a fifth of its time on them at most, not by the
// fixed minimum whatever a write takes.
TEST_F(UserNotificationsTest, WritesOfASteadyFlowAreSpacedByWhatAWriteTakes)
{
    // A value of -1 marks a step not seen yet; endMs stays so until the folder has been synced.
    struct Write {
        qint64 startMs = -1;
        qint64 endMs = -1;
    };
    // As the hook captures nothing, it reaches the list and the clock through static pointers,
    // which have to be set before it is installed.
    static std::vector<Write>* writes = nullptr;
    static QElapsedTimer* clock = nullptr;
    std::vector<Write> seen;
    QElapsedTimer started;
    started.start();
    writes = &seen;
    clock = &started;
    HX::SafeFile::setStepHookForTest([](const char* step) {
        if (!writes)
            return;
        const QByteArray name(step);
        // One write is measured from opening the file to the sync of its folder. The 150 ms of
        // sleep fall between the two, so they count as time the write took.
        if (name == "open") {
            writes->push_back({clock->elapsed(), -1});
        } else if (name == "fsync") {
            // A slow disk: the sync takes its time.
            QThread::msleep(150);
        } else if (name == "fsync folder" && !writes->empty()) {
            writes->back().endMs = clock->elapsed();
        }
    });
    {
        AcknowledgingBus bus(m_path);
        UserNotificationManager manager(&bus, m_path, ucgid_t(5));
        int sent = 0;
        QTimer flow;
        // A message every 5 ms means there is always something waiting to be written, so the gaps
        // measured come from the spacing of the writes and not from a lack of work.
        QObject::connect(&flow, &QTimer::timeout, [&] {
            manager.handleMessage(msg::Message("n", notification({5}, "flow-" + QString::number(sent++))));
        });
        flow.start(5);
        hxtest::pumpUntil([&] { return started.elapsed() > 4000; }, 6000);
        flow.stop();
        // Taken out before the manager goes, because the write at its destruction does not wait
        // for the spacing and would be recorded as a gap that is too short.
        HX::SafeFile::setStepHookForTest(nullptr);
        writes = nullptr;
        clock = nullptr;
    }
    // Three writes give at least two gaps to judge. At about 150 ms per write and 600 ms of gap, a
    // cycle is 750 ms, so the 4 s of flow hold about five.
    ASSERT_GE(seen.size(), 3u);
    // Each gap needs a following write, so the last one is only used for its start. Its end is not
    // checked, as it may still be -1 when the recording stops.
    for (std::size_t i = 0; i + 1 < seen.size(); ++i) {
        ASSERT_GE(seen[i].endMs, 0) << i;
        const qint64 took = seen[i].endMs - seen[i].startMs;
        const qint64 gap = seen[i + 1].startMs - seen[i].endMs;
        // Four times the write less the timer's tolerance; the minimum alone gave 200 ms.
        EXPECT_GE(gap * 10, took * 35) << "write " << i << " took " << took << " ms, the next came " << gap
                                        << " ms after it";
    }
}

} // namespace
