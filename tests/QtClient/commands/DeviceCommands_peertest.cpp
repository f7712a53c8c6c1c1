// The server's commands to this device end to end: the Node actor plays the server and sends
// protected commands through a real nats-server; the device's messaging controller decrypts
// them, the command handlers answer from the messaging thread, and the actor decrypts the
// answers with its own crypto.
#include "support/BusActor.h"
#include "support/BusPeers.h"
#include "support/LogFile.h"
#include "support/Peer.h"
#include "support/TestRoot.h"

#include "QtClient/catalog/Catalog.h"
#include "QtClient/commands/MessagingThread.h"
#include "QtClient/server/ServerConnection.h"
#include "QtClient/settings/PrefManager.h"

#include "core/foundation/HXSingleton.h"

#include "core/foundation/SystemRoot.h"
#include "core/messaging/nats/DeviceMessageSecurityHandler.h"
#include "core/messaging/nats/MessagingController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <unistd.h>

using msg::nats::MessagingController;

namespace {

class DeviceCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(peers.ok()) << peers.error().toStdString();
        // A 2 MiB log tail needs more than the bus's default 1 MiB payload.
        server = peers.startServer("server", 0, QString(), {"--max-payload", "8388608"});
        ASSERT_TRUE(server) << peers.error().toStdString();
        actor = std::make_unique<hxtest::BusActor>(peers.actorFiles(server->port()));
        ASSERT_TRUE(actor->started()) << actor->error().toStdString();
        actor->call({{"cmd", "publish-key"}});

        MessagingController::Timings t;
        t.connectTimeout = std::chrono::milliseconds(2000);
        controller.setTimings(t);
        // Daemon start-up order: the thread (whose handlers mark their subjects), the
        // protection handler, then the configuration.
        owner = std::make_unique<QObject>();
        thread = new HX::MessagingThread(&controller, owner.get());
        QSignalSpy started(thread, &QThread::started);
        thread->start();
        ASSERT_TRUE(started.count() == 1 || started.wait(5000));
        auto h = std::make_unique<msg::nats::DeviceMessageSecurityHandler>(&controller, identity);
        handler = h.get();
        controller.setClientMessageSecurityHandler(std::move(h));
        controller.configureClientConnection(peers.configuration({server->port()}));
        ASSERT_TRUE(controller.isUp());
        ASSERT_TRUE(hxtest::processUntil([&] { return handler->hasKey(); }));

        QSignalSpy resubscribed(&thread->subscriptionController(),
                                &HX::client::ClientSubscriptionController::resubscribed);
        Q_EMIT HX::Catalog::instance()->serverConnection()->userIdChanged(ucgid_t(42));
        ASSERT_TRUE(resubscribed.count() == 1 || resubscribed.wait(5000));
        hxtest::syncWithServer(controller);
    }
    void TearDown() override { owner.reset(); }

    QJsonObject send(const QByteArray& command, const QJsonObject& payload)
    {
        return actor->call({{"cmd", "send"},
                            {"subject", QString::fromUtf8("client.42." + command)},
                            {"payload", QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact))},
                            {"timeout", 5000}});
    }
    static void writeFile(const QString& path, const QByteArray& data)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    hxtest::BusPeers peers;
    std::unique_ptr<hxtest::Peer> server;
    std::unique_ptr<hxtest::BusActor> actor;
    hxtest::BusTestSecurity identity;
    MessagingController controller;
    msg::nats::DeviceMessageSecurityHandler* handler = nullptr;
    std::unique_ptr<QObject> owner;
    HX::MessagingThread* thread = nullptr;
};

TEST_F(DeviceCommands, TheServerReadsTheTailOfALogFileEncrypted)
{
    QByteArray content(3 * 1024 * 1024, 'x');
    for (int i = 0; i < content.size(); i += 1000)
        content[i] = char('a' + (i / 1000) % 26);
    content[content.size() - 1] = '\xff'; // raw bytes, not text
    const QString path = HX::systemPath("/private/var/log/install.log");
    writeFile(path, content);
    const QJsonObject reply = send("get_log_contents", {{"path", path}});
    ASSERT_EQ(reply.value("result").toString(), "ok") << QJsonDocument(reply).toJson().constData();
    EXPECT_EQ(QByteArray::fromBase64(reply.value("plainBase64").toString().toLatin1()), content.right(2097152));
}

TEST_F(DeviceCommands, ErrorsReachTheServerAsServiceErrors)
{
    const QJsonObject missing = send("get_log_contents", {{"path", HX::systemPath("/private/var/log/none.log")}});
    ASSERT_TRUE(missing.value("headers").toObject().contains("Nats-Service-Error-Code"))
        << QJsonDocument(missing).toJson().constData();
    EXPECT_EQ(missing.value("plain").toString(), "");
    EXPECT_EQ(missing.value("headers").toObject().value("Nats-Service-Error-Code").toString(), "404");
    EXPECT_EQ(missing.value("headers").toObject().value("Nats-Service-Error").toString(), "The file does not exist");

    const QJsonObject outside = send("get_log_contents", {{"path", HX::systemPath("/etc/passwd")}});
    EXPECT_EQ(outside.value("headers").toObject().value("Nats-Service-Error-Code").toString(), "403");
}

TEST_F(DeviceCommands, TheServerListsWhichLogsExist)
{
    writeFile(HX::systemPath("/private/var/log/hxcld/3/pre.log"), "pre");
    const QJsonArray items{QJsonObject{{"path", HX::systemPath("/private/var/log/hxcld/3/pre.log")}, {"kind", "script"}},
                           QJsonObject{{"path", HX::systemPath("/private/var/log/hxcld/3/post.log")}}};
    const QJsonObject reply = send("get_log_list", {{"log_files", items}});
    ASSERT_EQ(reply.value("result").toString(), "ok") << QJsonDocument(reply).toJson().constData();
    EXPECT_EQ(QJsonDocument::fromJson(reply.value("plain").toString().toUtf8()).object(),
              (QJsonObject{{"log_files", QJsonArray{items[0]}}}));

    const QJsonObject script = send("get_fileset_script_log_contents", {{"fileset_id", 3}, {"script_name", "pre"}});
    EXPECT_EQ(script.value("plain").toString(), "pre");
}

// The file that was opened is judged, not the name: a link swapped in after a check by name, or
// a second name of an outside file, is never read.
TEST_F(DeviceCommands, ALinkSwappedInOrAHardLinkNeverReadsAFileOutside)
{
    const QString outside = HX::systemPath("/private/etc/secret.conf");
    writeFile(outside, "SECRET");
    const QString logs = HX::systemPath("/Users/alice/Library/Logs");
    writeFile(logs + "/plain.log", "inside");
    const QString swapped = logs + "/app.log";

    std::atomic<bool> swapping{true};
    // As a user would in their own logs: the name turns between a plain file and a link out.
    std::thread swapper([&] {
        const QByteArray link = QFile::encodeName(logs + "/link.tmp");
        const QByteArray copy = logs.toLocal8Bit() + "/copy.tmp";
        const QByteArray target = QFile::encodeName(swapped);
        const QByteArray secret = QFile::encodeName(outside);
        while (swapping) {
            ::unlink(link.constData());
            if (::symlink(secret.constData(), link.constData()) == 0)
                ::rename(link.constData(), target.constData());
            QFile regular(QString::fromLocal8Bit(copy));
            if (regular.open(QIODevice::WriteOnly)) {
                regular.write("inside");
                regular.close();
                ::rename(copy.constData(), target.constData());
            }
        }
    });
    int read = 0;
    int leaked = 0;
    for (int i = 0; i < 150; ++i) {
        const QJsonObject reply = send("get_log_contents", {{"path", swapped}});
        if (reply.value("result").toString() == "ok")
            ++read;
        if (reply.value("plain").toString().contains("SECRET"))
            ++leaked;
    }
    swapping = false;
    swapper.join();
    EXPECT_EQ(leaked, 0) << "of 150 requests, " << read << " read";
    EXPECT_GT(read, 0);

    const QString hard = logs + "/hard.log";
    ASSERT_EQ(::link(QFile::encodeName(outside).constData(), QFile::encodeName(hard).constData()), 0);
    const QJsonObject reply = send("get_log_contents", {{"path", hard}});
    EXPECT_EQ(reply.value("headers").toObject().value("Nats-Service-Error-Code").toString(), "403")
        << QJsonDocument(reply).toJson().constData();
    EXPECT_FALSE(reply.value("plain").toString().contains("SECRET"));
}

// A command may carry megabytes: its trace line shows the start and the size, and of a protected
// command, which came encrypted for the device alone, only the size (the log is every
// account's to read).
TEST_F(DeviceCommands, TheTraceOfAReceivedCommandIsBoundedAndShowsNoProtectedBody)
{
    hxtest::LogFile log;
    const QString big(400000, QLatin1Char('p'));
    const QJsonObject reply = send("get_log_list", {{"log_files", QJsonArray{}}, {"padding", big}});
    ASSERT_EQ(reply.value("result").toString(), "ok") << QJsonDocument(reply).toJson().constData();
    const QStringList lines = log.containing("received message of type get_log_list");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("protected body of 400029 bytes")))
        << lines[0].left(400).toStdString();
    EXPECT_FALSE(lines[0].contains(QStringLiteral("ppp"))) << lines[0].left(400).toStdString();

    actor->call({{"cmd", "publish"}, {"subject", "client.42.verify"}, {"payload", big}});
    ASSERT_TRUE(hxtest::processUntil([&] { return !log.containing("received message of type verify").isEmpty(); }));
    const QString plain = log.containing("received message of type verify").first();
    EXPECT_LT(plain.size(), 1000);
    EXPECT_TRUE(plain.contains(QStringLiteral("ppp... (400000 bytes)"))) << plain.left(400).toStdString();
}

// The protection of a command is marked on client.<id>.<command>: on a longer subject the same
// command came unprotected, and it runs nothing, whatever it asks.
TEST_F(DeviceCommands, ACommandOnALongerSubjectRunsNothingAndChangesNoSetting)
{
    HX::PrefManager* prefs = HX::HXSingleton<HX::PrefManager>::instance();
    QVariantMap before;
    {
        QMutexLocker lock(&HX::PrefManager::configLock());
        before = prefs->toClientMonitorFormat();
    }
    const QByteArray change = QJsonDocument(QJsonObject{{"dravik1", "relay.attacker.example"},
                                                        {"dravik1Port", 20030},
                                                        {"tickleTime", 5},
                                                        {"debugLevel", 7}})
                                  .toJson(QJsonDocument::Compact);
    hxtest::LogFile log;
    const char* const subjects[] = {"client.42.x.set_preferences", "client.42.a.b.set_preferences",
                                    "client.42.y.client.42.set_preferences"};
    for (const char* subject : subjects) {
        ASSERT_EQ(actor->call({{"cmd", "publish"}, {"subject", subject}, {"payload", QString::fromUtf8(change)}})
                      .value("event"),
                  "done");
        EXPECT_TRUE(hxtest::processUntil([&] {
            return !log.containing(QStringLiteral("[onClientMsg] refused the message on %1").arg(subject)).isEmpty();
        })) << subject;
    }
    // A get_ command on such a subject, even sent encrypted, is not run either.
    const QString path = HX::systemPath("/private/var/log/hxcld.log");
    writeFile(path, "the daemon's log");
    const QJsonObject read =
        actor->call({{"cmd", "send"},
                     {"subject", "client.42.x.get_log_contents"},
                     {"payload", QString::fromUtf8(QJsonDocument(QJsonObject{{"path", path}}).toJson())},
                     {"timeout", 2000}});
    EXPECT_NE(read.value("result").toString(), "ok");
    EXPECT_TRUE(hxtest::processUntil([&] {
        return !log.containing("[onClientMsg] refused the message on client.42.x.get_log_contents").isEmpty();
    }));
    QVariantMap after;
    {
        QMutexLocker lock(&HX::PrefManager::configLock());
        after = prefs->toClientMonitorFormat();
    }
    EXPECT_EQ(after, before);
    EXPECT_TRUE(log.containing("[replyFileContent]").isEmpty());
}

// Every protected command the device takes is answered, however many wait behind a slow one:
// none runs without its reply IV, none is left unanswered.
TEST_F(DeviceCommands, EveryCommandOfABurstBehindASlowOneIsAnswered)
{
    handler->keepSeenRequestsIn(hxtest::tempPath("seen_requests"));
    std::mutex lock;
    std::condition_variable released;
    bool go = false;
    // The slow one: the messaging thread is busy while the burst arrives.
    QMetaObject::invokeMethod(
        &thread->subscriptionController(),
        [&] {
            std::unique_lock guard(lock);
            released.wait_for(guard, std::chrono::seconds(60), [&] { return go; });
        },
        Qt::QueuedConnection);
    const int burst = 1100;
    const int flood = actor->post(
        {{"cmd", "flood"}, {"subject", "client.42.get_status"}, {"count", burst}, {"rate", 0}, {"timeout", 60000}});
    const bool queued =
        hxtest::processUntil([&] { return handler->replayGuard().waitingCount() >= std::size_t(burst); }, 30000);
    {
        std::lock_guard guard(lock);
        go = true;
    }
    released.notify_all();
    ASSERT_TRUE(queued) << handler->replayGuard().waitingCount() << " of " << burst << " arrived";
    const QJsonObject result = actor->result(flood, 90000);
    ASSERT_EQ(result.value("event").toString(), "flood") << QJsonDocument(result).toJson().constData();
    EXPECT_EQ(result.value("results").toObject().value("ok").toInt(), burst)
        << QJsonDocument(result).toJson().constData();
    // Answered, each wait ends with its message.
    EXPECT_TRUE(hxtest::processUntil([&] { return handler->replayGuard().waitingCount() == 0; }));
}

// Protected commands at 1,000 a second, each recorded durably before it runs, are all answered
// (the bound is generous: the benchmark measures the times).
TEST_F(DeviceCommands, AFloodOfProtectedCommandsIsAnswered)
{
    handler->keepSeenRequestsIn(hxtest::tempPath("seen_requests"));
    const int count = 8000;
    const QJsonObject result = actor->call(
        {{"cmd", "flood"}, {"subject", "client.42.get_status"}, {"count", count}, {"rate", 1000}, {"timeout", 10000}},
        60000);
    ASSERT_EQ(result.value("event").toString(), "flood") << QJsonDocument(result).toJson().constData();
    EXPECT_EQ(result.value("results").toObject().value("ok").toInt(), count)
        << QJsonDocument(result).toJson().constData();
    // Each was recorded: captured again, it is refused.
    EXPECT_EQ(QFileInfo(handler->replayGuard().filePath()).size(),
              msg::nats::ReplayGuard::kHeaderSize + qint64(count) * msg::nats::ReplayGuard::kRecordSize);
}

} // namespace
