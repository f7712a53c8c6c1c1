// The device's command handlers: the subscriptions they keep, dispatch by the subject's last
// token, the signals of the commands without an answer, and the answers of the data commands,
// log and file commands included (their limits on size and on where they may read).
#include "support/LogFile.h"
#include "support/RecordingMessagingController.h"
#include "support/TestRoot.h"

#include "QtClient/catalog/Catalog.h"
#include "QtClient/commands/ClientSubscriptionController.h"
#include "QtClient/kiosk/KioskServer.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/server/ServerConnection.h"
#include "QtClient/status/StatusServer.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/JsonHelpers.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/SystemRoot.h"
#include "core/messaging/MessagingNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using HX::client::ClientSubscriptionController;

namespace {

class ClientSubscriptionControllerTest : public ::testing::Test {
protected:
    void SetUp() override { m_handlers = std::make_unique<ClientSubscriptionController>(&m_bus); }

    // Sends a command to device 1234 and returns what it answered (one reply at most).
    std::optional<hxtest::RecordingMessagingController::Reply> command(const QByteArray& name,
                                                                       const QByteArray& payload = {})
    {
        const size_t before = m_bus.replies.size();
        m_handlers->onClientMsg(msg::Message("client.1234." + name, payload));
        EXPECT_LE(m_bus.replies.size(), before + 1);
        if (m_bus.replies.size() == before)
            return std::nullopt;
        return m_bus.replies.back();
    }
    static QByteArray json(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }
    static void writeFile(const QString& path, const QByteArray& data)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }
    static void loginUsers(const QStringList& users)
    {
        HX::Catalog::instance()->serverConnection()->allowUserDataCollection_ = true;
        for (const QString& user : users)
            HX::Catalog::instance()->kioskServer()->slotUserLogin(user);
    }

    hxtest::RecordingMessagingController m_bus;
    std::unique_ptr<ClientSubscriptionController> m_handlers;
};

TEST_F(ClientSubscriptionControllerTest, MarksTheDataCommandsProtectedAndListensForRevocationChanges)
{
    const std::vector<QByteArray> expected{"client.\\d+.get_preferences",   "client.\\d+.set_preferences",
                                           "client.\\d+.get_status",        "client.\\d+.get_log_contents",
                                           "client.\\d+.get_fileset_log_contents",
                                           "client.\\d+.get_fileset_script_log_contents", "client.\\d+.get_log_list"};
    EXPECT_EQ(m_bus.encrypted, expected);
    EXPECT_EQ(m_bus.events, QStringList{"sub:light_crl_changed"});
    msg::Subscription* crl = m_bus.find(msg::kTopicLightCRLChanged);
    ASSERT_NE(crl, nullptr);
    QSignalSpy changed(m_handlers.get(), &ClientSubscriptionController::crlChanged);
    Q_EMIT crl->messageReceived(msg::Message(msg::kTopicLightCRLChanged, "not json at all"));
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 1);
}

// Refresh notices queued together (a busy messaging thread) come to one refresh of each kind,
// and none once the daemon is stopping.
TEST_F(ClientSubscriptionControllerTest, QueuedRefreshNoticesComeToOneAndNoneOnceStopping)
{
    msg::Subscription* crl = m_bus.find(msg::kTopicLightCRLChanged);
    ASSERT_NE(crl, nullptr);
    QSignalSpy changed(m_handlers.get(), &ClientSubscriptionController::crlChanged);
    QSignalSpy prk(m_handlers.get(), &ClientSubscriptionController::prkChanged);
    QSignalSpy rollout(m_handlers.get(), &ClientSubscriptionController::tvRolloutKeyRequested);
    for (int i = 0; i < 500; ++i) {
        Q_EMIT crl->messageReceived(msg::Message(msg::kTopicLightCRLChanged, "{}"));
        command("prk_changed");
        command("get_tv_rollout_key");
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(prk.count(), 1);
    EXPECT_EQ(rollout.count(), 1);

    for (int i = 0; i < 10; ++i)
        Q_EMIT crl->messageReceived(msg::Message(msg::kTopicLightCRLChanged, "{}"));
    setShutdownRequested();
    QCoreApplication::processEvents();
    clearShutdownRequestedForTest();
    EXPECT_EQ(changed.count(), 1);
    // Later notices are heard again.
    Q_EMIT crl->messageReceived(msg::Message(msg::kTopicLightCRLChanged, "{}"));
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(ClientSubscriptionControllerTest, DeviceSubscriptionFollowsTheIdOldOneEndsFirst)
{
    m_handlers->onUserIdChanged(ucgid_t(7));
    m_handlers->onUserIdChanged(ucgid_t(8));
    EXPECT_EQ(m_bus.events, (QStringList{"sub:light_crl_changed", "sub:client.7.>", "unsub:client.7.>", "sub:client.8.>"}));
    m_handlers->onUserIdChanged(ucgid_t(0));
    EXPECT_EQ(m_bus.find(msg::clientSubject(ucgid_t(8))), nullptr);
    EXPECT_EQ(m_bus.live.size(), 1u); // only the revocation list
}

TEST_F(ClientSubscriptionControllerTest, DispatchesByTheLastTokenExactly)
{
    const auto status = command("get_status");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 0);
    EXPECT_EQ(status->payload, jsonSerialize(QVariant(HX::StatusServer::instance()->toVariantMap())));
    EXPECT_EQ(QJsonDocument::fromJson(status->payload).isObject(), true);

    hxtest::LogFile log;
    EXPECT_FALSE(command("GET_STATUS"));
    EXPECT_FALSE(log.containing("[onClientMsg] Unknown msgType:GET_STATUS not handled").isEmpty());

    QSignalSpy verify(m_handlers.get(), &ClientSubscriptionController::verifyRequested);
    m_handlers->onClientMsg(msg::Message("client.1234.verify", {}));
    QCoreApplication::processEvents();
    EXPECT_EQ(verify.count(), 1);
}

// The protection of a command is marked on client.<id>.<command> alone: any other form would
// run a protected command unchecked, so none runs a handler.
TEST_F(ClientSubscriptionControllerTest, OnlyTheExactSubjectRunsACommand)
{
    m_handlers->onUserIdChanged(ucgid_t(1234));
    QSignalSpy verify(m_handlers.get(), &ClientSubscriptionController::verifyRequested);
    const char* const subjects[] = {
        "client.1234.x.verify",
        "client.1234.x.get_status",
        "client.1234.a.b.set_preferences",
        "client.1234.y.client.1234.get_log_list",
        "client.12x4.get_status",
        "client.1235.get_status",
        "client..get_status",
        "clients.1234.get_status",
    };
    for (const char* subject : subjects) {
        hxtest::LogFile log;
        const size_t before = m_bus.replies.size();
        m_handlers->onClientMsg(msg::Message(subject, R"({"tickleInterval": 999})"));
        EXPECT_EQ(m_bus.replies.size(), before) << subject;
        EXPECT_FALSE(log.containing(QStringLiteral("[onClientMsg] refused the message on %1: ").arg(subject)).isEmpty())
            << subject;
    }
    EXPECT_EQ(verify.count(), 0);
    EXPECT_EQ(m_bus.checks, 0);
}

// Whoever may publish on the device's subjects can vary them at will: a few refused subjects a
// minute are named, each once; the rest are summed.
TEST_F(ClientSubscriptionControllerTest, RefusalsOfManySubjectsCostTheLogAFewLines)
{
    m_handlers->onUserIdChanged(ucgid_t(1234));
    hxtest::LogFile log;
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 500; ++i)
            m_handlers->onClientMsg(
                msg::Message(QByteArray("client.1234.x") + QByteArray::number(i) + ".verify", "{}"));
    const QStringList lines = log.containing(QStringLiteral("[onClientMsg] refused the message on "));
    EXPECT_GE(lines.size(), 2);
    EXPECT_LE(lines.size(), 22) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("WARN ")));
}

// A protected command runs only once the bus says it came protected and its record is kept.
TEST_F(ClientSubscriptionControllerTest, AProtectedCommandTheBusDidNotCheckDoesNotRun)
{
    struct Case {
        const char* name;
        msg::RequestCheck check;
        bool runs;
    };
    const Case cases[] = {
        {"checked and recorded", msg::RequestCheck::Recorded, true},
        {"not checked", msg::RequestCheck::NotChecked, false},
        {"checked, record not kept", msg::RequestCheck::NotKept, false},
    };
    for (const Case& c : cases) {
        m_bus.check = c.check;
        for (const QByteArray& name :
             {QByteArray("get_status"), QByteArray("get_preferences"), QByteArray("get_log_list")})
            EXPECT_EQ(command(name, R"({"log_files": []})").has_value(), c.runs) << c.name << " " << name.data();
    }
    // The commands that come unprotected never ask.
    m_bus.check = msg::RequestCheck::NotChecked;
    const int asked = m_bus.checks;
    QSignalSpy verify(m_handlers.get(), &ClientSubscriptionController::verifyRequested);
    EXPECT_FALSE(command("verify"));
    QCoreApplication::processEvents();
    EXPECT_EQ(verify.count(), 1);
    EXPECT_EQ(m_bus.checks, asked);
}

// Commands still queued when the daemon stops are not run: each would wait its own bound (a
// configuration write behind a frozen disk) and hold the stop.
TEST_F(ClientSubscriptionControllerTest, CommandsQueuedWhenTheDaemonStopsAreNotRun)
{
    hxtest::LogFile log;
    setShutdownRequested();
    const auto answer = command("get_status");
    const auto second = command("set_preferences", "{}");
    clearShutdownRequestedForTest();
    EXPECT_FALSE(answer);
    EXPECT_FALSE(second);
    EXPECT_EQ(m_bus.checks, 0);
    EXPECT_EQ(log.containing("the daemon is stopping: the commands still queued are not run").size(), 1);
    EXPECT_TRUE(command("get_status"));
}

// A handler that runs on after its controller began to go (its thread left running by the
// stop) reaches the controller no more: no check, no reply.
TEST_F(ClientSubscriptionControllerTest, AHandlerOutlivingItsControllerCallsItNoMore)
{
    m_bus.uses()->end();
    EXPECT_FALSE(command("get_status"));
    EXPECT_FALSE(command("get_log_list", R"({"log_files":[]})"));
    EXPECT_EQ(m_bus.checks, 0);
    EXPECT_TRUE(m_bus.replies.empty());
}

// What a sender chose stays inside its trace line: a line break in a payload or a subject
// cannot start a line of the sender's making.
TEST_F(ClientSubscriptionControllerTest, TracedPayloadsAndSubjectsKeepToOneLine)
{
    hxtest::LogFile log;
    command("prk_changed", "x\n2026-01-01 00:00:00.000|main|FATAL|CLIENT|forged\r\x1b[2J");
    m_handlers->onClientMsg(msg::Message("client.1234.verify\nFATAL forged", "{}"));
    QFile file(log.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    for (const QByteArray& line : file.readAll().split('\n'))
        EXPECT_FALSE(line.startsWith("2026-01-01") || line.startsWith("FATAL forged") || line.contains('\x1b'))
            << line.toStdString();
    const QStringList traced = log.containing(QStringLiteral("received message of type prk_changed"));
    ASSERT_EQ(traced.size(), 1);
    EXPECT_TRUE(traced.first().contains(QStringLiteral("x\\x0a2026-01-01"))) << traced.first().toStdString();
    // A marker in the subject is shown, not filled with a later argument.
    m_handlers->onClientMsg(msg::Message("client.1234.x.%3", "{}"));
    const QStringList refused = log.containing(QStringLiteral("refused the message on client.1234.x."));
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused.first().contains(QStringLiteral("client.1234.x.\\x253: commands come only"))) << refused.first().toStdString();
}

TEST_F(ClientSubscriptionControllerTest, SignalCommandsEmitWithoutAnswer)
{
    QSignalSpy prk(m_handlers.get(), &ClientSubscriptionController::prkChanged);
    QSignalSpy rollout(m_handlers.get(), &ClientSubscriptionController::tvRolloutKeyRequested);
    EXPECT_FALSE(command("prk_changed"));
    EXPECT_FALSE(command("get_tv_rollout_key"));
    QCoreApplication::processEvents();
    EXPECT_EQ(prk.count(), 1);
    EXPECT_EQ(rollout.count(), 1);
}

TEST_F(ClientSubscriptionControllerTest, UpdateControllerCommandChecksHostAndPort)
{
    struct Case {
        QByteArray payload;
        bool emitted;
        quint16 port;
    };
    const std::vector<Case> cases{
        {R"({"hostName":"uc.example","port":65535})", true, 65535},
        {R"({"hostName":"uc.example"})", true, 0},
        {R"({"hostName":"uc.example","port":65536})", false, 0},
        {R"({"hostName":"uc.example","port":-1})", false, 0},
        {R"({"hostName":"","port":80})", false, 0},
        {R"({"port":80})", false, 0},
        {"garbage", false, 0},
    };
    for (const Case& c : cases) {
        QSignalSpy spy(m_handlers.get(), &ClientSubscriptionController::onConnectUpdateController);
        EXPECT_FALSE(command("connect_update_controller", c.payload));
        ASSERT_EQ(spy.count(), c.emitted ? 1 : 0) << c.payload.constData();
        if (c.emitted) {
            EXPECT_EQ(spy.at(0).at(0).toString(), "uc.example");
            EXPECT_EQ(spy.at(0).at(1).value<quint16>(), c.port);
        }
    }
}

TEST_F(ClientSubscriptionControllerTest, RemoteSupportSessionLinkOnTheVendorHost)
{
    ClientSubscriptionController::setTvSessionHostForTests("tv.example");
    QSignalSpy spy(m_handlers.get(), &ClientSubscriptionController::newTvSessionRequested);
    command("start_tv_session", R"({"session_id":"s123"})");
    command("start_tv_session", "{}");
    // The second follows the first after the spacing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() == 2; }, 5000));
    EXPECT_EQ(spy.at(0).at(0).toUrl().toString(), "https://tv.example/v15/s123");
    EXPECT_TRUE(spy.at(1).at(0).toUrl().toString().endsWith("/v15/"));
}

// A publisher without the key may repeat these at will: each is said once, and what came
// after is summed (here when the handlers go).
TEST_F(ClientSubscriptionControllerTest, LinesAnyPublisherCanRepeatAreSaidOnceThenSummed)
{
    struct Case {
        QByteArray command;
        QByteArray payload;
        QString line;
    };
    const Case cases[] = {
        {"start_tv_session", R"({"session_id":"s1"})", "[onStartTeamViewerSession] Received Start TV Session Request"},
        {"connect_update_controller", "garbage", "[onConnectClientMonitorService] received invalid ConnectUpdateControllerMsg"},
        {"no_such_command", "{}", "[onClientMsg] Unknown msgType:no_such_command not handled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command.constData());
        m_handlers = std::make_unique<ClientSubscriptionController>(&m_bus);
        hxtest::LogFile log(101, QString::fromLatin1(c.command) + QStringLiteral(".log"));
        for (int i = 0; i < 300; ++i)
            command(c.command, c.payload);
        EXPECT_EQ(log.containing(c.line).size(), 1) << log.containing(c.line).mid(0, 3).join('\n').toStdString();
        m_handlers.reset();
        const QStringList summed = log.containing(QStringLiteral("299 more times in the last"));
        ASSERT_EQ(summed.size(), 1);
        EXPECT_TRUE(summed.first().endsWith(c.line)) << summed.first().toStdString();
    }
}

// Session requests in a flood reach the portal link one at a time: the first at once, then the
// latest of those that came meanwhile, after the spacing.
TEST_F(ClientSubscriptionControllerTest, AFloodOfSessionRequestsHandsOverTheFirstAndThenTheLatest)
{
    ClientSubscriptionController::setTvSessionHostForTests("tv.example");
    QSignalSpy spy(m_handlers.get(), &ClientSubscriptionController::newTvSessionRequested);
    for (int i = 0; i < 200; ++i)
        command("start_tv_session", QByteArray(R"({"session_id":"s)") + QByteArray::number(i) + R"("})");
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toUrl().toString(), "https://tv.example/v15/s0");
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() == 2; }, 5000));
    EXPECT_EQ(spy.at(1).at(0).toUrl().toString(), "https://tv.example/v15/s199");
    ClientSubscriptionController::setTvSessionHostForTests(QString());
}

TEST_F(ClientSubscriptionControllerTest, PreferencesAreAnsweredAsTheyAreInForce)
{
    HX::PrefManager* prefs = HX::HXSingleton<HX::PrefManager>::instance();
    const auto got = command("get_preferences");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->payload, jsonSerialize(QVariant(prefs->toClientMonitorFormat())));

    // No object: nothing changes, yet it is still checked, written and announced.
    QSignalSpy changed(prefs, &HX::PrefManager::preferencesChanged);
    const auto set = command("set_preferences", "[1,2]");
    ASSERT_TRUE(set);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(set->payload, got->payload);
}

TEST_F(ClientSubscriptionControllerTest, SetPreferencesAnswersWhatValidationLeftInForce)
{
    const auto set = command("set_preferences", R"({"tickleTime":99999,"debugLevel":50})");
    ASSERT_TRUE(set);
    const QJsonObject now = QJsonDocument::fromJson(set->payload).object();
    EXPECT_EQ(now.value("tickleTime").toInt(), 120);
    EXPECT_EQ(now.value("debugLevel").toInt(), 50);
    EXPECT_EQ(HX::HXSingleton<HX::PrefManager>::instance()->debugLevel, 50);
}

TEST_F(ClientSubscriptionControllerTest, AReplyThatCannotBeSentOnlyDropsTheCommand)
{
    m_bus.failReplies = true;
    hxtest::LogFile log;
    EXPECT_NO_THROW(command("get_status"));
    EXPECT_NO_THROW(command("get_log_contents", "{}"));
    EXPECT_FALSE(log.containing("connection lost").isEmpty());
}

// --- log and file commands -------------------------------------------------------------

TEST_F(ClientSubscriptionControllerTest, FileContentIsItsLast2MiB)
{
    const QString log = HX::systemPath("/private/var/log/big.log");
    QByteArray big(5 * 1024 * 1024, 'a');
    for (int i = 0; i < big.size(); i += 4093)
        big[i] = char('0' + i % 10);
    writeFile(log, big);
    writeFile(HX::systemPath("/private/var/log/exact.log"), big.right(2097152));
    writeFile(HX::systemPath("/private/var/log/empty.log"), {});

    const auto tail = command("get_log_contents", json({{"path", log}}));
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail->code, 0);
    EXPECT_EQ(tail->payload, big.right(2097152));
    const auto exact = command("get_log_contents", json({{"path", HX::systemPath("/private/var/log/exact.log")}}));
    EXPECT_EQ(exact->payload, big.right(2097152));
    const auto empty = command("get_log_contents", json({{"path", HX::systemPath("/private/var/log/empty.log")}}));
    EXPECT_EQ(empty->code, 0);
    EXPECT_TRUE(empty->payload.isEmpty());
}

TEST_F(ClientSubscriptionControllerTest, MissingKeysAndFilesGetTheirErrors)
{
    struct Case {
        QByteArray name;
        QByteArray payload;
        int code;
        std::string description;
    };
    const std::vector<Case> cases{
        {"get_log_contents", "{}", 400, "Invalid request: 'path' parameter is required"},
        {"get_log_contents", "not json", 400, "Invalid request: 'path' parameter is required"},
        {"get_fileset_log_contents", R"({"id":1})", 400, "Invalid request: 'fileset_id' parameter is required"},
        {"get_fileset_script_log_contents", R"({"script_name":"a"})", 400,
         "Invalid request: 'fileset_id' parameter is required"},
        {"get_fileset_script_log_contents", R"({"fileset_id":3})", 400,
         "Invalid request: 'script_name' parameter is required"},
        {"get_log_list", "{}", 400, "Invalid request: 'log_file' field is required"},
        {"get_log_contents", json({{"path", HX::systemPath("/private/var/log/none.log")}}), 404,
         "The file does not exist"},
        {"get_fileset_log_contents", R"({"fileset_id":77})", 404, "The file does not exist"},
        {"get_log_contents", R"({"path":"~/Library/Logs/x.log"})", 500,
         "Error getting log file from last logged-in user"},
    };
    for (const Case& c : cases) {
        const auto r = command(c.name, c.payload);
        ASSERT_TRUE(r) << c.name.constData() << " " << c.payload.constData();
        EXPECT_EQ(r->code, c.code) << c.name.constData() << " " << c.payload.constData();
        EXPECT_EQ(r->description, c.description) << c.name.constData();
        EXPECT_TRUE(r->payload.isEmpty());
    }
}

TEST_F(ClientSubscriptionControllerTest, FilesetLogsComeFromTheirFolders)
{
    writeFile(HX::systemPath("/private/var/log/hxcld.log"), "own log");
    writeFile(HX::systemPath("/usr/local/etc/HalvexInstallerLogfiles/42.log"), "installer 42");
    writeFile(HX::systemPath("/private/var/log/hxcld/12/post.log"), "post script");
    EXPECT_EQ(command("get_fileset_log_contents", R"({"fileset_id":0})")->payload, "own log");
    EXPECT_EQ(command("get_fileset_log_contents", R"({"fileset_id":"abc"})")->payload, "own log");
    EXPECT_EQ(command("get_fileset_log_contents", R"({"fileset_id":42})")->payload, "installer 42");
    EXPECT_EQ(command("get_fileset_script_log_contents", R"({"fileset_id":12,"script_name":"post"})")->payload,
              "post script");
}

TEST_F(ClientSubscriptionControllerTest, HomePathsReadTheFirstPortalUserOtherThanSystem)
{
    loginUsers({"SYSTEM", "alice"});
    writeFile(HX::systemPath("/Users/alice/Library/Logs/x.log"), "alice's log");
    hxtest::LogFile log;
    const auto r = command("get_log_contents", R"({"path":"~/Library/Logs/x.log"})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->payload, "alice's log");
    EXPECT_FALSE(log.containing("User-specific logs path: " + HX::systemPath("/Users/alice/Library/Logs/x.log")).isEmpty());
}

TEST_F(ClientSubscriptionControllerTest, ReadsNothingOutsideTheLogFolders)
{
    writeFile(HX::systemPath("/etc/secret"), "secret");
    writeFile(HX::systemPath("/Users/alice/Documents/private.txt"), "private");
    QDir().mkpath(HX::systemPath("/private/var/log"));
    ASSERT_TRUE(QFile::link(HX::systemPath("/etc/secret"), HX::systemPath("/private/var/log/link.log")));
    loginUsers({"alice"});
    const std::vector<QByteArray> requests{
        json({{"path", HX::systemPath("/etc/secret")}}),
        json({{"path", HX::systemPath("/private/var/log/../../../etc/secret")}}),
        json({{"path", HX::systemPath("/private/var/log/link.log")}}),
        json({{"path", HX::systemPath("/etc/none")}}),
        R"({"path":"~/Documents/private.txt"})",
        R"({"path":"~/Library/Logs/../../Documents/private.txt"})",
    };
    for (const QByteArray& request : requests) {
        const auto r = command("get_log_contents", request);
        ASSERT_TRUE(r) << request.constData();
        EXPECT_EQ(r->code, 403) << request.constData();
        EXPECT_TRUE(r->payload.isEmpty());
    }
    const auto script = command("get_fileset_script_log_contents",
                                R"({"fileset_id":1,"script_name":"../../../../../etc/secret"})");
    EXPECT_EQ(script->code, 403);
    // The list does not tell what exists elsewhere either.
    const auto list = command("get_log_list", json({{"log_files", QJsonArray{QJsonObject{{"path", HX::systemPath("/etc/secret")}}}}}));
    EXPECT_EQ(list->payload, R"({"log_files":[]})");
}

// In a user's own logs only that user's files (or the daemon's) are read: another account's file
// put there is not the user's log.
TEST_F(ClientSubscriptionControllerTest, AnotherAccountsFileInAUsersLogsIsNotRead)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give files to other accounts";
    const QString home = HX::systemPath("/Users/alice");
    const QString own = home + "/Library/Logs/own.log";
    const QString foreign = home + "/Library/Logs/foreign.log";
    writeFile(own, "alice's");
    writeFile(foreign, "someone else's");
    const uid_t alice = 4242, other = 4343;
    ASSERT_EQ(::chown(QFile::encodeName(home).constData(), alice, alice), 0);
    ASSERT_EQ(::chown(QFile::encodeName(own).constData(), alice, alice), 0);
    ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), other, other), 0);

    const auto ownReply = command("get_log_contents", json({{"path", own}}));
    ASSERT_TRUE(ownReply);
    EXPECT_EQ(ownReply->payload, "alice's");
    const auto foreignReply = command("get_log_contents", json({{"path", foreign}}));
    ASSERT_TRUE(foreignReply);
    EXPECT_EQ(foreignReply->code, 403);
    EXPECT_TRUE(foreignReply->payload.isEmpty());
}

TEST_F(ClientSubscriptionControllerTest, SomethingThatIsNoPlainFileIsNotRead)
{
    const QString fifo = HX::systemPath("/private/var/log/pipe.log");
    QDir().mkpath(QFileInfo(fifo).absolutePath());
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const auto r = command("get_log_contents", json({{"path", fifo}}));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, 500);
    EXPECT_EQ(r->description, "Failed to read log file on the device");
}

TEST_F(ClientSubscriptionControllerTest, LogListKeepsExistingItemsAsSentInOrder)
{
    writeFile(HX::systemPath("/private/var/log/a.log"), "a");
    writeFile(HX::systemPath("/Library/Logs/b.log"), "b");
    const QJsonArray items{
        QJsonObject{{"path", HX::systemPath("/Library/Logs/b.log")}, {"label", "B"}, {"n", 2}},
        QJsonObject{{"path", HX::systemPath("/private/var/log/gone.log")}},
        QJsonObject{{"path", "~/Library/Logs/c.log"}},
        QJsonObject{{"path", HX::systemPath("/private/var/log/a.log")}, {"label", "A"}},
        QJsonObject{{"path", HX::systemPath("/private/var/log")}},
    };
    const auto r = command("get_log_list", json({{"log_files", items}}));
    ASSERT_TRUE(r);
    const QJsonArray kept = QJsonDocument::fromJson(r->payload).object().value("log_files").toArray();
    EXPECT_EQ(kept, (QJsonArray{items[0], items[3], items[4]}));

    // With a user, the "~" item is kept as the server wrote it.
    loginUsers({"SYSTEM", "bob"});
    writeFile(HX::systemPath("/Users/bob/Library/Logs/c.log"), "c");
    const auto withUser = command("get_log_list", json({{"log_files", QJsonArray{items[2]}}}));
    EXPECT_EQ(withUser->payload, R"({"log_files":[{"path":"~/Library/Logs/c.log"}]})");

    EXPECT_EQ(command("get_log_list", R"({"log_files":[]})")->payload, R"({"log_files":[]})");
}

TEST_F(ClientSubscriptionControllerTest, LogListItemWithoutPathFailsTheWholeCommand)
{
    writeFile(HX::systemPath("/private/var/log/a.log"), "a");
    const QJsonArray items{QJsonObject{{"path", HX::systemPath("/private/var/log/a.log")}}, QJsonObject{{"name", "x"}},
                           QJsonObject{{"path", HX::systemPath("/private/var/log/a.log")}}};
    const size_t before = m_bus.replies.size();
    const auto r = command("get_log_list", json({{"log_files", items}}));
    EXPECT_EQ(m_bus.replies.size(), before + 1);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, 400);
    EXPECT_EQ(r->description, "Invalid request: 'path' field is required for log_files item");
}

} // namespace
