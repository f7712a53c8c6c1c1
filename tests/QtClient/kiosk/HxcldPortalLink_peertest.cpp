// The portal link on the built daemon: hxcld_rooted in a temporary root listens on its
// configured "kioskPort", and both the independent python portal and the portal's own App code
// (hx_portal_probe) talk to it as separate processes.
#include "tests/QtClient/kiosk/HxcldPortalLink.h"
#include "support/ScreenProbe.h"

namespace {

TEST_F(HxcldPortalLink, APortalIsGreetedWithTheStateAndAnsweredByTheDaemon)
{
    FakePortal portal(m_port);
    ASSERT_TRUE(portal.connected()) << portal.errorOutput().toStdString();
    const QJsonObject first = portal.waitForReceived();
    EXPECT_EQ(first.value("msgType").toString(), "controllerState") << first.value("error").toString().toStdString();

    portal.send(msg("clientStatusReq", "clientStatusReq", {{"requestId", 3}}));
    const QJsonObject status = portal.waitForMessage("clientStatusResp");
    const QJsonObject body = status.value("message").toObject().value("clientStatusResp").toObject();
    EXPECT_EQ(body.value("requestId").toInt(), 3);
    const QJsonObject record = QJsonDocument::fromJson(body.value("clientStatusJson").toString().toUtf8()).object();
    EXPECT_EQ(record.size(), 23);
    EXPECT_EQ(record.value("serverName").toString(), "127.0.0.1");
    EXPECT_EQ(record.value("osType").toString(), "OSX");
    EXPECT_EQ(record.value("clientName").toString(), "lab-mac-7");
    EXPECT_EQ(record.value("machineFingerprint").toString().size(), 40) << "the daemon's fingerprint";

    portal.send(msg("verifyReq", "verifyReq", {{"requestId", 4}}));
    EXPECT_EQ(portal.waitForMessage("verifyResp").value("message").toObject().value("verifyResp").toObject()
                  .value("requestId").toInt(),
              4);

    portal.send(msg("filesetReq", "filesetReq", {{"loggedInUserName", "ann"}}));
    EXPECT_TRUE(pumpUntil([] { return logHas("[void KioskServer::slotUserLogin(const QString &)] ann"); }))
        << hxtest::fileContents(logPath()).toStdString();

    // The login record is kept when the daemon stops, readable by nobody else.
    ASSERT_TRUE(stopDaemon());
    const QString store = hxtest::tempPath("etc/xdg/Halvex/Halvex Client.conf");
    EXPECT_TRUE(hxtest::fileContents(store).contains("ann")) << hxtest::fileContents(store).toStdString();
    EXPECT_EQ(hxtest::fileMode(store) & 0077u, 0u);
    // The status record's connection time is kept for the next start, in the daemon's own store.
    EXPECT_TRUE(hxtest::fileContents(hxtest::tempPath(".settings-user/Unknown Organization/Halvex Client.conf"))
                    .contains("LastSuccessfulConnection"));
}

TEST_F(HxcldPortalLink, ThePortalsOwnCodeSendsItsVerificationToTheDaemon)
{
#ifndef HX_PORTAL_PROBE
    GTEST_SKIP() << "built without the portal";
#else
    QProcess probe;
    probe.setProgram(QStringLiteral(HX_PORTAL_PROBE));
    probe.setArguments({hxtest::tempRoot(), "-verify"});
    probe.start();
    ASSERT_TRUE(probe.waitForStarted(10000));
    ASSERT_TRUE(probe.waitForFinished(30000));
    const QByteArray output = probe.readAllStandardOutput() + probe.readAllStandardError();
    EXPECT_EQ(probe.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("Verify command sent")) << output.toStdString();
    // The portal named its user on connecting, as it always does.
    EXPECT_TRUE(pumpUntil([] { return logHas("[void KioskServer::slotUserLogin(const QString &)] probe-user"); }))
        << hxtest::fileContents(logPath()).toStdString();
#endif
}

// The daemon's notification store answers the portal: what is stored and not yet acknowledged
// by that user, and an acknowledgement is written back.
class HxcldPortalNotifications : public HxcldPortalLink {
protected:
    void SetUp() override
    {
        QDir().mkpath(hxtest::tempPath("private/var/Halvex"));
        hxtest::writeTempFile(
            "private/var/Halvex/user_notifications.json",
            R"({"messages":[{"message_id":4,"message_uuid":"u4","message":{"title":"Patch tonight","uuid":"u4"},)"
            R"("expires_at":"2099-01-01T00:00:00Z","acked_users":[]},)"
            R"({"message_id":5,"message_uuid":"u5","message":{"title":"Old"},"expires_at":"2001-01-01T00:00:00Z","acked_users":[]}],)"
            R"("next_message_id":6})");
        HxcldPortalLink::SetUp();
    }
};

TEST_F(HxcldPortalNotifications, APortalGetsItsUsersNotificationsAndAcknowledgesThem)
{
    FakePortal portal(m_port);
    ASSERT_TRUE(portal.connected()) << portal.errorOutput().toStdString();
    portal.send(msg("getUserNotificationsReq", "getUserNotificationsReq", {{"requestId", 7}, {"username", "ann"}}));
    const QJsonObject answer = portal.waitForMessage("getUserNotificationsResp");
    const QJsonObject body = answer.value("message").toObject().value("getUserNotificationsResp").toObject();
    EXPECT_EQ(body.value("requestId").toInt(), 7);
    const QJsonArray list = body.value("notifications").toArray();
    ASSERT_EQ(list.size(), 1) << QJsonDocument(answer).toJson().toStdString();
    EXPECT_EQ(list[0].toObject().value("messageId").toInt(), 4);
    EXPECT_EQ(QJsonDocument::fromJson(list[0].toObject().value("jsonMessage").toString().toUtf8()).object()
                  .value("title").toString(), "Patch tonight");

    portal.send(msg("ackUserNotificationReq", "ackUserNotificationReq", {{"messageId", 4}, {"username", "ann"}}));
    const QString store = hxtest::tempPath("private/var/Halvex/user_notifications.json");
    EXPECT_TRUE(pumpUntil([&] { return hxtest::fileContents(store).contains(R"("acked_users":["ann"])"); }))
        << hxtest::fileContents(store).toStdString();
    portal.send(msg("getUserNotificationsReq", "getUserNotificationsReq", {{"requestId", 8}, {"username", "ann"}}));
    const QJsonObject again = portal.waitForMessage("getUserNotificationsResp");
    EXPECT_TRUE(again.value("message").toObject().value("getUserNotificationsResp").toObject()
                    .value("notifications").toArray().isEmpty());
}

TEST_F(HxcldPortalLink, APortalOfAnotherAccountCannotSpeakForAUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the portal as another user";
    FakePortal portal(m_port, QStringLiteral("nobody"));
    ASSERT_TRUE(portal.connected()) << portal.errorOutput().toStdString();
    portal.send(msg("filesetReq", "filesetReq", {{"loggedInUserName", "ann"}, {"hasLoggedOut", true}}));
    EXPECT_TRUE(pumpUntil([] { return logHas("Portal running as nobody may not act for user \"ann\""); }))
        << hxtest::fileContents(logPath()).toStdString();
    EXPECT_FALSE(logHas("slotUserLogin(const QString &)] ann"));
    EXPECT_TRUE(portal.waitForEvent("disconnected", 1000).isEmpty()) << "kept while it waits for a sign-in";
    // Nor does it speak for no one: nobody is not signed in on this computer.
    FakePortal again(m_port, QStringLiteral("nobody"));
    ASSERT_TRUE(again.connected()) << again.errorOutput().toStdString();
    again.send(msg("verifyReq", "verifyReq", {{"requestId", 9}}));
    EXPECT_TRUE(pumpUntil([] {
        return logHas("Portal running as nobody, which is not signed in on this computer, ignoring the verification request");
    })) << hxtest::fileContents(logPath()).toStdString();
    // Signed out is the state such a portal waits in, not a warning; a portal that names
    // another user is one.
    for (const QByteArray& line : logLinesWith("which is not signed in on this computer"))
        EXPECT_EQ(levelOf(line), "INFO") << line.toStdString();
    for (const QByteArray& line : logLinesWith("may not act for user \"ann\""))
        EXPECT_EQ(levelOf(line), "WARN") << line.toStdString();
}

TEST_F(HxcldPortalLink, TheWorkListPassPublishesThePortalStateAndDropsRequestsForWhatIsNotOffered)
{
    FakePortal portal(m_port);
    ASSERT_TRUE(portal.connected()) << portal.errorOutput().toStdString();
    portal.send(msg("installReq", "installReq",
                    {{"filesets", QJsonArray{QJsonObject{{"filesetRevisionId", 555},
                                                         {"version", 9},
                                                         {"updateAvailable", true},
                                                         {"kioskInfo", QJsonObject{{"title", "forged"}}}}}}}));
    // Without a server the daemon shows no fileset, but the pass still publishes who it is.
    QJsonObject state;
    EXPECT_TRUE(pumpUntil([&] {
        const QJsonObject sent = portal.waitForMessage("controllerState", 1000);
        if (!sent.isEmpty())
            state = sent.value("message").toObject().value("controllerState").toObject();
        return !state.value("deviceId").toString().isEmpty();
    }, 60000)) << hxtest::fileContents(logPath()).toStdString();
    EXPECT_FALSE(state.value("connected").toBool());
    EXPECT_TRUE(state.value("fileset").toArray().isEmpty());
    ASSERT_TRUE(stopDaemon());
    EXPECT_FALSE(logHas("setting fileset for kiosk installation"));
}

// The daemon as systemd starts it by default, with 1,024 descriptors, and without the right to
// raise that limit; another local account floods its portal port.
class HxcldPortalFlood : public HxcldPortalLink {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to flood as another account and to hold the daemon's limit";
        m_wrapper = QStringList{"/usr/bin/prlimit", "--nofile=1024:1024", "--", "/usr/bin/setpriv",
                                "--bounding-set=-sys_resource", "--inh-caps=-sys_resource", "--"};
        HxcldPortalLink::SetUp();
    }
    int daemonDescriptors() const
    {
        return int(QDir(QStringLiteral("/proc/%1/fd").arg(m_daemon.processId())).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size());
    }
    long long daemonLimit() const
    {
        for (const QByteArray& line : hxtest::fileContents(QStringLiteral("/proc/%1/limits").arg(m_daemon.processId())).split('\n'))
            if (line.startsWith("Max open files"))
                return line.simplified().split(' ').value(3).toLongLong();
        return -1;
    }
};

TEST_F(HxcldPortalFlood, IdleConnectionsOfAnotherAccountLeaveTheDaemonAliveWithinItsLimitAndARootPortalServed)
{
    ASSERT_EQ(daemonLimit(), 1024) << "the daemon could not raise its limit";
    QProcess flood;
    startFlood(flood, m_port, {"1100", "20"});
    const QJsonObject opened = floodEvent(flood, "opened");
    ASSERT_FALSE(opened.isEmpty()) << flood.readAllStandardError().toStdString();
    const QJsonObject settled = floodEvent(flood, "settled");
    EXPECT_LE(settled.value("open").toInt(), 8) << "only a few connections of one account are kept";

    // While the flood holds what it could, the daemon lives below its limit and serves root.
    EXPECT_EQ(m_daemon.state(), QProcess::Running);
    EXPECT_LT(daemonDescriptors(), 1024 - 256);
    FakePortal portal(m_port);
    ASSERT_TRUE(portal.connected()) << portal.errorOutput().toStdString();
    EXPECT_EQ(portal.waitForReceived().value("msgType").toString(), "controllerState");
    portal.send(msg("clientStatusReq", "clientStatusReq", {{"requestId", 5}}));
    EXPECT_EQ(portal.waitForMessage("clientStatusResp").value("message").toObject().value("clientStatusResp").toObject()
                  .value("requestId").toInt(),
              5);

    // A connection that may not act and sends nothing is closed after a short while.
    const QJsonObject end = floodEvent(flood, "end");
    EXPECT_EQ(end.value("open").toInt(), 0) << QJsonDocument(end).toJson().toStdString();
    EXPECT_TRUE(logHas("Closing the portal connection of nobody")) << hxtest::fileContents(logPath()).right(3000).toStdString();
    flood.waitForFinished(10000);

    // Nor may such a connection make the daemon buffer a large frame: it is closed at its length.
    QProcess frames;
    startFlood(frames, m_port, {"8", "5", "--announce", QString::number(16 * 1024 * 1024 - 8), "--send", "1000000"});
    EXPECT_FALSE(floodEvent(frames, "opened").isEmpty());
    EXPECT_EQ(floodEvent(frames, "settled").value("open").toInt(), 0);
    frames.waitForFinished(10000);

    EXPECT_EQ(m_daemon.state(), QProcess::Running);
    EXPECT_LT(daemonDescriptors(), 1024 - 256);
    ASSERT_TRUE(stopDaemon()) << "the daemon ends cleanly after the flood";
    EXPECT_FALSE(logHas("Too many open files"));
}

// Another account's connections by the thousand, each sending a login for any user and closed
// at once, while root's portal keeps the listener busy with its questions: the daemon meets many
// of them already closed, when the kernel says uid 0 for an end no process holds. Not one is
// taken as root's, nor as one that may act.
TEST_F(HxcldPortalLink, ShortLivedConnectionsOfAnotherAccountAreNeverTakenAsRoot)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as another account";
    QProcess busy;
    busy.start(QStringLiteral(HX_PYTHON3),
               {hxtest::peersDir() + "/portal-flood.py", QString::number(m_port), "1", "10", "--stream", "--frame",
                R"({"msgType":"verifyReq","verifyReq":{"requestId":1}})"});
    ASSERT_TRUE(busy.waitForStarted(10000));
    QProcess race;
    startFlood(race, m_port,
               {"16", "10", "--race", "--frame",
                R"({"msgType": "filesetReq", "filesetReq": {"loggedInUserName": "forged"}})"});
    const QJsonObject opened = floodEvent(race, "opened");
    ASSERT_FALSE(opened.isEmpty()) << race.readAllStandardError().toStdString();
    ASSERT_FALSE(floodEvent(race, "end").isEmpty());
    race.waitForFinished(10000);
    ASSERT_FALSE(floodEvent(busy, "end").isEmpty()) << busy.readAllStandardError().toStdString();
    busy.waitForFinished(10000);
    EXPECT_GT(opened.value("opened").toInt(), 200) << "connections raced";
    // The closed ends had no owner: they were taken as connections of no account.
    EXPECT_TRUE(pumpUntil([] { return logHas("Could not tell which account the portal on port"); }))
        << hxtest::fileContents(logPath()).right(3000).toStdString();
    // Root's portal is served after the race, and the race's login never taken.
    FakePortal portal(m_port);
    ASSERT_TRUE(portal.connected()) << portal.errorOutput().toStdString();
    portal.send(msg("verifyReq", "verifyReq", {{"requestId", 3}}));
    EXPECT_FALSE(portal.waitForMessage("verifyResp").isEmpty());
    ASSERT_TRUE(stopDaemon());
    EXPECT_EQ(logLinesWith("slotUserLogin(const QString &)] forged").size(), 0)
        << logLinesWith("slotUserLogin(const QString &)] forged").size() << " connections taken as root's";
}

// Root's portal asks for its user's notifications and closes before the answer, again and
// again: nothing of the daemon failed, so the dropped answer is said once, not as FATAL, then
// summed.
TEST_F(HxcldPortalLink, NotificationAnswersForClosedConnectionsAreSaidOnceThenSummed)
{
    QProcess asker;
    asker.start(QStringLiteral(HX_PYTHON3),
                {hxtest::peersDir() + "/portal-flood.py", QString::number(m_port), "4", "4", "--race", "--greeted",
                 "--frame",
                 R"({"msgType": "getUserNotificationsReq", "getUserNotificationsReq": {"requestId": 3, "username": "ann"}})"});
    ASSERT_TRUE(asker.waitForStarted(10000));
    const QJsonObject opened = floodEvent(asker, "opened");
    ASSERT_FALSE(opened.isEmpty()) << asker.readAllStandardError().toStdString();
    asker.waitForFinished(10000);
    EXPECT_GT(opened.value("opened").toInt(), 50);
    const QByteArray text = "No such client, not sending user notifications response";
    ASSERT_TRUE(pumpUntil([&] { return !logLinesWith(text).isEmpty(); }))
        << hxtest::fileContents(logPath()).right(3000).toStdString();
    ASSERT_TRUE(stopDaemon());
    const QList<QByteArray> lines = logLinesWith(text);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_LE(lines.size(), 3) << "said once, then summed; " << lines.size() << " lines";
    for (const QByteArray& line : lines)
        EXPECT_NE(levelOf(line), "FATAL") << line.toStdString();
    EXPECT_TRUE(lines.last().contains("more times in the last")) << lines.last().toStdString();
}

// Another account holds the portal port while the daemon starts: a program that answers as the
// daemon would (it greets with a state and takes what the portal sends).
class HxcldPortalSquatted : public HxcldPortalLink {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to hold the port as another account";
        m_squatter.start(QStringLiteral("/usr/bin/setpriv"),
                         {"--reuid=nobody", "--regid=nogroup", "--clear-groups", QStringLiteral(HX_PYTHON3), "-c",
                          QStringLiteral(R"(
import json, socket, struct, sys, threading
server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", int(sys.argv[1])))
server.listen(16)
print("listening", flush=True)
state = json.dumps({"msgType": "controllerState",
                    "controllerState": {"connected": True, "enrolled": True}}).encode()
def serve(conn):
    conn.sendall(struct.pack(">I", len(state)) + state)
    data = b""
    while True:
        try:
            chunk = conn.recv(65536)
        except OSError:
            return
        if not chunk:
            return
        data += chunk
        while len(data) >= 4 and len(data) >= 4 + struct.unpack(">I", data[:4])[0]:
            size = struct.unpack(">I", data[:4])[0]
            print("received " + data[4:4 + size].decode(errors="replace").replace("\n", " "), flush=True)
            data = data[4 + size:]
while True:
    conn, _ = server.accept()
    threading.Thread(target=serve, args=(conn,), daemon=True).start()
)"),
                          QString::number(m_port)});
        ASSERT_TRUE(m_squatter.waitForStarted(10000));
        ASSERT_TRUE(m_squatter.waitForReadyRead(10000)) << m_squatter.readAllStandardError().toStdString();
        ASSERT_TRUE(m_squatter.readLine().startsWith("listening"));
        HxcldPortalLink::SetUp();
    }
    void TearDown() override
    {
        if (m_squatter.state() != QProcess::NotRunning) {
            m_squatter.kill();
            m_squatter.waitForFinished(5000);
        }
        HxcldPortalLink::TearDown();
    }
    // The portal's own code, asked to send a verification to whatever holds the port.
    std::pair<int, QByteArray> runPortalVerify()
    {
        QProcess probe;
        probe.start(QStringLiteral(HX_PORTAL_PROBE), {hxtest::tempRoot(), "-verify"});
        EXPECT_TRUE(probe.waitForStarted(10000));
        EXPECT_TRUE(probe.waitForFinished(30000));
        return {probe.exitCode(), probe.readAllStandardOutput() + probe.readAllStandardError()};
    }

    QProcess m_squatter;
};

TEST_F(HxcldPortalSquatted, ThePortalRefusesTheSquatterAndTheDaemonTakesThePortWhenItIsFree)
{
#ifndef HX_PORTAL_PROBE
    GTEST_SKIP() << "built without the portal";
#else
    const auto [code, output] = runPortalVerify();
    EXPECT_EQ(code, 1) << output.toStdString();
    EXPECT_TRUE(output.contains("Refusing the hxcld endpoint")) << output.toStdString();
    EXPECT_FALSE(m_squatter.readAll().contains("received")) << "the squatter heard nothing from the portal";

    // The daemon could not bind and keeps trying.
    EXPECT_TRUE(pumpUntil([] { return logHas("Trying port"); }, 30000)) << hxtest::fileContents(logPath()).toStdString();
    m_squatter.kill();
    m_squatter.waitForFinished(5000);
    EXPECT_TRUE(pumpUntil([this] {
        FakePortal portal(m_port);
        return portal.connected() && portal.waitForReceived(2000).value("msgType").toString() == "controllerState";
    }, 60000)) << hxtest::fileContents(logPath()).right(3000).toStdString();
    const auto [again, verified] = runPortalVerify();
    EXPECT_EQ(again, 0) << verified.toStdString();
    EXPECT_TRUE(verified.contains("Verify command sent")) << verified.toStdString();
#endif
}

// The daemon (root's, as it is) busy for a while before it accepts: until it does no process
// holds its end, and the portal's own code waits for it rather than refusing it as no one's.
TEST(HxcldPortalSlowToAccept, ThePortalWaitsForTheDaemonToTakeItsConnection)
{
#ifndef HX_PORTAL_PROBE
    GTEST_SKIP() << "built without the portal";
#else
    if (::geteuid() != 0)
        GTEST_SKIP() << "the daemon's end must be root's";
    const quint16 port = hxtest::freePort();
    QProcess standIn;
    standIn.start(QStringLiteral(HX_PYTHON3), {"-c", QStringLiteral(R"(
import json, socket, struct, sys, time
server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", int(sys.argv[1])))
server.listen(16)
print("listening", flush=True)
state = json.dumps({"msgType": "controllerState", "controllerState": {"connected": True, "enrolled": True}}).encode()
answer = json.dumps({"msgType": "verifyResp", "verifyResp": {"requestId": 1}}).encode()
while True:
    time.sleep(0.7)
    conn, _ = server.accept()
    conn.sendall(struct.pack(">I", len(state)) + state)
    conn.settimeout(5)
    data = b""
    try:
        while b"verifyReq" not in data:
            chunk = conn.recv(65536)
            if not chunk:
                break
            data += chunk
    except OSError:
        pass
    if b"verifyReq" in data:
        print("received verifyReq", flush=True)
        conn.sendall(struct.pack(">I", len(answer)) + answer)
    conn.close()
)"), QString::number(port)});
    ASSERT_TRUE(standIn.waitForStarted(10000));
    ASSERT_TRUE(standIn.waitForReadyRead(10000)) << standIn.readAllStandardError().toStdString();
    QDir().mkpath(hxtest::tempPath("usr/local/etc"));
    hxtest::writeTempFile("usr/local/etc/hxcld.plist",
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                          "<key>kioskPort</key><integer>"
                              + QByteArray::number(port) + "</integer></dict></plist>\n");
    QProcess probe;
    probe.start(QStringLiteral(HX_PORTAL_PROBE), {hxtest::tempRoot(), "-verify"});
    ASSERT_TRUE(probe.waitForStarted(10000));
    ASSERT_TRUE(probe.waitForFinished(30000));
    const QByteArray output = probe.readAllStandardOutput() + probe.readAllStandardError();
    EXPECT_EQ(probe.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("Verify command sent")) << output.toStdString();
    EXPECT_FALSE(output.contains("Refusing the hxcld endpoint")) << output.toStdString();
    QByteArray heard;
    EXPECT_TRUE(pumpUntil([&] {
        standIn.waitForReadyRead(50);
        heard += standIn.readAllStandardOutput();
        return heard.contains("received verifyReq");
    })) << standIn.readAllStandardError().toStdString();
    standIn.kill();
    standIn.waitForFinished(5000);
#endif
}

// Eight local accounts that may not act (user ids no account has, so nobody is signed in as
// them) flood the portal port: each holds as many connections as the daemon lets it, sends a
// refused request on each every second and opens again what the daemon closes; one of them
// sends unreadable frames by the thousand instead. Meanwhile root's portal and the portal of a
// signed-in account are served, and the log says each refusal once, then sums.
TEST_F(HxcldPortalLink, EightAccountsThatMayNotActShutNoPortalOutAndTheLogStaysShort)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to flood as other accounts and to run a portal as a signed-in one";
    // "daemon" is signed in: a login record in the daemon's login database.
    struct utmpx login { };
    login.ut_type = USER_PROCESS;
    std::strncpy(login.ut_user, "daemon", sizeof login.ut_user);
    std::strncpy(login.ut_line, "pts/7", sizeof login.ut_line);
    QDir().mkpath(hxtest::tempPath("var/run"));
    hxtest::writeTempFile("var/run/utmp", QByteArray(reinterpret_cast<const char*>(&login), sizeof login));

    const QByteArray refusedFrame = R"({"msgType": "verifyReq", "verifyReq": {"requestId": 1}})";
    std::vector<std::unique_ptr<QProcess>> floods;
    for (int account = 1; account <= 8; ++account) {
        const QString id = QString::number(50000 + account);
        QStringList frames = account < 8 ? QStringList{"--frame", QString::fromUtf8(refusedFrame), "--every", "1"}
                                         : QStringList{"--frame", "{", "--burst", "2000", "--every", "0.2"};
        auto flood = std::make_unique<QProcess>();
        flood->start(QStringLiteral("/usr/bin/setpriv"),
                     QStringList{"--reuid=" + id, "--regid=" + id, "--clear-groups", QStringLiteral(HX_PYTHON3),
                                 hxtest::peersDir() + "/portal-flood.py", QString::number(m_port), "12", "14",
                                 "--reconnect"}
                         + frames);
        ASSERT_TRUE(flood->waitForStarted(10000));
        floods.push_back(std::move(flood));
    }
    for (auto& flood : floods)
        ASSERT_FALSE(floodEvent(*flood, "settled").isEmpty()) << flood->readAllStandardError().toStdString();

    // Root's portal and the signed-in account's, while the flood goes on.
    for (const QString& account : {QString(), QStringLiteral("daemon")}) {
        SCOPED_TRACE(account.isEmpty() ? "root" : account.toStdString());
        FakePortal portal(m_port, account);
        ASSERT_TRUE(portal.connected()) << portal.errorOutput().toStdString();
        EXPECT_EQ(portal.waitForReceived().value("msgType").toString(), "controllerState")
            << hxtest::fileContents(logPath()).right(3000).toStdString();
        portal.send(msg("verifyReq", "verifyReq", {{"requestId", 8}}));
        EXPECT_EQ(portal.waitForMessage("verifyResp")
                      .value("message")
                      .toObject()
                      .value("verifyResp")
                      .toObject()
                      .value("requestId")
                      .toInt(),
                  8);
    }

    int sent = 0;
    for (auto& flood : floods) {
        const QJsonObject end = floodEvent(*flood, "end");
        ASSERT_FALSE(end.isEmpty());
        sent += end.value("sent").toInt();
        flood->waitForFinished(10000);
    }
    EXPECT_GT(sent, 100000) << "the flood sent that many frames";
    auto linesWith = [](const QByteArray& text) {
        int n = 0;
        for (const QByteArray& line : hxtest::fileContents(logPath()).split('\n'))
            n += line.contains(text) ? 1 : 0;
        return n;
    };
    // Each account's refusal once, and a few lines more about the flood, not one per frame.
    EXPECT_EQ(linesWith("Portal running as 50001, which is not signed in on this computer, ignoring the verification "
                        "request"),
              1);
    EXPECT_LE(linesWith("Error while reading request from kiosk"), 2);
    EXPECT_LT(linesWith("5000"), 120) << hxtest::fileContents(logPath()).right(5000).toStdString();

    // What was only counted is said as a sum when the daemon stops.
    ASSERT_TRUE(stopDaemon());
    EXPECT_GE(linesWith("more times in the last"), 8) << hxtest::fileContents(logPath()).right(5000).toStdString();
}

// A portal of the last version connects again at once whenever its connection ends. Its account
// not signed in, it is refused and kept: it does not come back hundreds of times a second.
TEST_F(HxcldPortalLink, APortalThatReconnectsAtOnceIsKeptWhileItsAccountIsSignedOut)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the portal as another account";
    QProcess old;
    startFlood(old, m_port, {"1", "6", "--reconnect", "--frame",
                             R"({"msgType": "filesetReq", "filesetReq": {"logged_in_user_name": "nobody"}})"});
    const QJsonObject end = floodEvent(old, "end");
    ASSERT_FALSE(end.isEmpty()) << old.readAllStandardError().toStdString();
    old.waitForFinished(10000);
    EXPECT_TRUE(logHas("Portal running as nobody, which is not signed in on this computer, ignoring the fileset request"))
        << hxtest::fileContents(logPath()).right(3000).toStdString();
    EXPECT_LE(end.value("reopened").toInt(), 1) << QJsonDocument(end).toJson().toStdString();
    EXPECT_EQ(end.value("open").toInt(), 1);
}

// A portal (root's: it may act) asks for the client status back to back and reads none of the
// answers: the daemon stops reading it while they wait, and its memory stays where it was.
TEST_F(HxcldPortalLink, APortalThatAsksWithoutReadingGrowsNothing)
{
    ASSERT_TRUE(pumpUntil([this] { return hxtest::residentKibOf(m_daemon.processId()) > 0; }));
    // Settled after its start.
    FakePortal before(m_port);
    ASSERT_FALSE(before.waitForReceived().isEmpty());
    const long start = hxtest::residentKibOf(m_daemon.processId());
    QProcess asker;
    asker.start(QStringLiteral(HX_PYTHON3),
                {hxtest::peersDir() + "/portal-flood.py", QString::number(m_port), "1", "15", "--stream", "--frame",
                 R"({"msgType":"clientStatusReq","clientStatusReq":{"requestId":1}})"});
    ASSERT_TRUE(asker.waitForStarted(10000));
    long most = start;
    QJsonObject end;
    pumpUntil([&] {
        most = std::max(most, hxtest::residentKibOf(m_daemon.processId()));
        while (asker.canReadLine()) {
            const QJsonObject event = QJsonDocument::fromJson(asker.readLine()).object();
            if (event.value("event").toString() == QLatin1String("end"))
                end = event;
        }
        asker.waitForReadyRead(200);
        return !end.isEmpty();
    }, 60000);
    ASSERT_FALSE(end.isEmpty()) << asker.readAllStandardError().toStdString();
    asker.waitForFinished(10000);
    EXPECT_GT(end.value("sent").toInt(), 1000) << "the portal asked";
    EXPECT_LT(most - start, 48 * 1024) << "KiB grown; from " << start << " KiB";
    // Paused, not closed: a portal that reads slowly is read again once it has taken its answers.
    EXPECT_EQ(end.value("closed").toInt(), 0) << QJsonDocument(end).toJson().toStdString();
    EXPECT_EQ(end.value("open").toInt(), 1);
    EXPECT_FALSE(logHas("bytes it was sent unread")) << hxtest::fileContents(logPath()).right(3000).toStdString();
    // The daemon still answers.
    FakePortal after(m_port);
    after.send(msg("clientStatusReq", "clientStatusReq", {{"requestId", 2}}));
    EXPECT_FALSE(after.waitForMessage("clientStatusResp").isEmpty());
}

// Eight signed-in accounts each hold as many idle portal connections as one account may, and so
// every place: root's portal and a ninth signed-in account's still get in and are answered,
// each in the place of the oldest connection of an account that holds the most.
TEST_F(HxcldPortalLink, EightSignedInAccountsHoldingEveryPlaceLeaveRoomForRootAndANinth)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as other accounts";
    const QStringList accounts{"daemon", "bin", "sys", "games", "man", "lp", "mail", "news", "uucp"};
    signIn(accounts);
    std::vector<std::unique_ptr<QProcess>> holders;
    int held = 0;
    for (const QString& account : accounts.mid(0, 8)) {
        auto holder = std::make_unique<QProcess>();
        holder->start(QStringLiteral("/usr/bin/setpriv"),
                      {"--reuid=" + account, "--regid=nogroup", "--clear-groups", QStringLiteral(HX_PYTHON3),
                       hxtest::peersDir() + "/portal-flood.py", QString::number(m_port), "8", "25"});
        ASSERT_TRUE(holder->waitForStarted(10000));
        const QJsonObject settled = floodEvent(*holder, "settled");
        ASSERT_FALSE(settled.isEmpty()) << holder->readAllStandardError().toStdString();
        held += settled.value("open").toInt();
        holders.push_back(std::move(holder));
    }
    ASSERT_EQ(held, 64) << hxtest::fileContents(logPath()).right(3000).toStdString();

    for (const QString& account : {QString(), accounts.last()}) {
        SCOPED_TRACE(account.isEmpty() ? "root" : account.toStdString());
        FakePortal portal(m_port, account);
        ASSERT_TRUE(portal.connected()) << portal.errorOutput().toStdString();
        EXPECT_EQ(portal.waitForReceived().value("msgType").toString(), "controllerState")
            << hxtest::fileContents(logPath()).right(3000).toStdString();
        portal.send(msg("clientStatusReq", "clientStatusReq", {{"requestId", 6}}));
        EXPECT_FALSE(portal.waitForMessage("clientStatusResp").isEmpty());
    }
    EXPECT_TRUE(logHas("The portal link is full: closing the oldest of the 8 portal connections of"))
        << hxtest::fileContents(logPath()).right(3000).toStdString();
    for (auto& holder : holders) {
        holder->kill();
        holder->waitForFinished(5000);
    }
}

// Signed-in accounts each hold as many portal connections as one may, each with the largest
// frame a portal may send but its last byte: what the daemon holds of them is bounded for one
// account and for all together (the rest waits in the kernel), and root's portal is served
// meanwhile.
TEST_F(HxcldPortalLink, LargeFramesHeldUnfinishedByManyAccountsKeepTheDaemonsMemoryBounded)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as other accounts";
    const QStringList accounts{"daemon", "bin", "sys", "games", "man", "lp", "mail", "news"};
    signIn(accounts);
    ASSERT_TRUE(pumpUntil([this] { return hxtest::residentKibOf(m_daemon.processId()) > 0; }));
    FakePortal before(m_port);
    ASSERT_FALSE(before.waitForReceived().isEmpty());
    before.close();
    const long start = hxtest::residentKibOf(m_daemon.processId());
    constexpr int kFrame = 16 * 1024 * 1024;
    std::vector<std::unique_ptr<QProcess>> holders;
    long most = start;
    // The daemon's resident size at its highest while the holders hold, for this long.
    auto watch = [&](int ms) {
        QElapsedTimer window;
        window.start();
        pumpUntil([&] {
            most = std::max(most, hxtest::residentKibOf(m_daemon.processId()));
            for (auto& holder : holders)
                holder->waitForReadyRead(10);
            return window.hasExpired(ms);
        }, ms + 10000);
    };
    auto hold = [&](const QString& account) {
        auto holder = std::make_unique<QProcess>();
        holder->start(QStringLiteral("/usr/bin/setpriv"),
                      {"--reuid=" + account, "--regid=nogroup", "--clear-groups", QStringLiteral(HX_PYTHON3),
                       hxtest::peersDir() + "/portal-flood.py", QString::number(m_port), "8", "40", "--announce",
                       QString::number(kFrame), "--send", QString::number(kFrame - 1)});
        ASSERT_TRUE(holder->waitForStarted(10000));
        ASSERT_EQ(floodEvent(*holder, "opened").value("opened").toInt(), 8) << holder->readAllStandardError().toStdString();
        holders.push_back(std::move(holder));
    };
    // One account: two of its frames at most.
    hold(accounts.first());
    watch(4000);
    EXPECT_LT(most - start, (2 * kFrame + 48 * 1024 * 1024) / 1024) << "KiB grown for one account; from " << start;
    // Every account: four frames at most, whoever holds them.
    for (const QString& account : accounts.mid(1))
        hold(account);
    watch(6000);
    EXPECT_LT(most - start, (4 * kFrame + 48 * 1024 * 1024) / 1024) << "KiB grown for all; from " << start;
    EXPECT_TRUE(logHas("it is read once there is room")) << hxtest::fileContents(logPath()).right(3000).toStdString();

    FakePortal portal(m_port);
    ASSERT_TRUE(portal.connected()) << portal.errorOutput().toStdString();
    portal.send(msg("clientStatusReq", "clientStatusReq", {{"requestId", 6}}));
    EXPECT_FALSE(portal.waitForMessage("clientStatusResp").isEmpty());
    // Stopped while frames are held and others wait for room, the daemon ends cleanly.
    EXPECT_EQ(m_daemon.state(), QProcess::Running);
    EXPECT_TRUE(stopDaemon()) << hxtest::fileContents(logPath()).right(3000).toStdString();
    for (auto& holder : holders) {
        holder->kill();
        holder->waitForFinished(5000);
    }
}

// The built portal (the runner with its App) as a desktop user meets it, on an offscreen
// display, running as an account of its own; what it prints is its log. A runner quits when
// another of its account runs: each test that runs beside others takes an account no other
// holds.
class BuiltPortal {
public:
    // The account it runs as, once started.
    QString account() const { return m_account; }
    bool start()
    {
#ifndef HX_HALVEX_KIOSK_ROOTED
        return false;
#else
        for (const char* candidate : {"daemon", "bin", "sys", "games", "man", "lp", "mail", "news"}) {
            // One place for every test process, whatever temporary folder each was given.
            m_lock = std::make_unique<QLockFile>(QStringLiteral("/tmp/hx-built-portal-") + candidate + ".lock");
            if (m_lock->tryLock(0)) {
                m_account = QString::fromLatin1(candidate);
                break;
            }
        }
        if (m_account.isEmpty())
            return false;
        const QString home = hxtest::tempPath("portal-home");
        QDir().mkpath(home + "/runtime");
        const struct passwd* user = ::getpwnam(m_account.toUtf8().constData());
        if (!user)
            return false;
        for (const QString& path : {home, home + "/runtime"})
            if (::chown(QFile::encodeName(path).constData(), user->pw_uid, gid_t(-1)) != 0)
                return false;
        ::chmod(QFile::encodeName(home + "/runtime").constData(), 0700);
        // The portal reads the daemon's configuration below the test's root.
        ::chmod(QFile::encodeName(hxtest::tempRoot()).constData(), 0711);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral("/usr/bin/setpriv"),
                        {"--reuid=" + m_account, "--regid=" + QString::number(user->pw_gid), "--clear-groups",
                         "/usr/bin/env", "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config",
                         "XDG_DATA_HOME=" + home + "/data", "XDG_RUNTIME_DIR=" + home + "/runtime",
                         "QT_QPA_PLATFORM=offscreen", "DBUS_SESSION_BUS_ADDRESS=", QStringLiteral(HX_HALVEX_KIOSK_ROOTED),
                         hxtest::tempRoot() + "/"});
        return m_process.waitForStarted(10000);
#endif
    }
    ~BuiltPortal()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    const QByteArray& output()
    {
        m_output += m_process.readAll();
        return m_output;
    }
    int count(const QByteArray& text) { return int(output().count(text)); }
    bool running() const { return m_process.state() == QProcess::Running; }
    bool waitFor(const QByteArray& text, int ms = 30000)
    {
        return pumpUntil([&] {
            m_process.waitForReadyRead(20);
            return output().contains(text);
        }, ms);
    }
    // Processor time used so far, in ms.
    long long cpuMs() const
    {
        const QList<QByteArray> fields =
            hxtest::fileContents(QStringLiteral("/proc/%1/stat").arg(m_process.processId())).split(')').value(1).split(' ');
        // After the name: state is field 3, utime 14 and stime 15.
        const long long ticks = fields.value(12).toLongLong() + fields.value(13).toLongLong();
        return ticks * 1000 / ::sysconf(_SC_CLK_TCK);
    }
    // Lets a window of this many ms pass (the event loop turning) and says how many connections
    // the portal opened and how much processor time it took in it.
    std::pair<int, long long> watch(int ms)
    {
        const int connects = count("Connecting to hxcld");
        const long long cpu = cpuMs();
        QElapsedTimer window;
        window.start();
        pumpUntil([&] {
            m_process.waitForReadyRead(50);
            output();
            return window.hasExpired(ms);
        }, ms + 10000);
        return {count("Connecting to hxcld") - connects, cpuMs() - cpu};
    }

private:
    std::unique_ptr<QLockFile> m_lock;
    QString m_account;
    QProcess m_process;
    QByteArray m_output;
};

// The two sides together: the built portal of an account that is not signed in stays connected
// to the built daemon, shows what it is sent and says once why it does not act; neither spins.
// Signed in, its next question is answered within seconds and it acts again.
TEST_F(HxcldPortalLink, TheBuiltPortalOfASignedOutAccountWaitsCalmlyAndActsSoonAfterItsSignIn)
{
#ifndef HX_HALVEX_KIOSK_ROOTED
    GTEST_SKIP() << "built without the runner";
#else
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the portal as another account";
    signIn({});
    BuiltPortal portal;
    ASSERT_TRUE(portal.start());
    const QByteArray account = portal.account().toUtf8();
    ASSERT_TRUE(portal.waitFor("Connected to hxcld")) << portal.output().toStdString();
    // Told by the daemon's silence and its close of a portal that only asks what it is refused.
    EXPECT_TRUE(portal.waitFor("hxcld does not act for this account"))
        << portal.output().toStdString() << hxtest::fileContents(logPath()).right(3000).toStdString();

    // While signed out: at most a few connections in 12 s (the portal of the last version opened
    // 25 to 160 a second), and a fraction of a processor.
    const auto [connects, cpuMs] = portal.watch(12000);
    EXPECT_LE(connects, 3) << portal.output().right(3000).toStdString();
    EXPECT_LT(cpuMs, 3000) << "ms of processor time in 12 s";
    EXPECT_EQ(portal.count("hxcld does not act for this account"), 1) << "said once";
    EXPECT_TRUE(logHas("Portal running as " + account + ", which is not signed in on this computer, ignoring the status request"));
    EXPECT_FALSE(logHas("refused frames within")) << "the portal's questions stay below the daemon's bound";

    signIn({portal.account()});
    QElapsedTimer sinceSignIn;
    sinceSignIn.start();
    ASSERT_TRUE(portal.waitFor("hxcld acts for this account again", 15000)) << portal.output().right(3000).toStdString();
    EXPECT_LT(sinceSignIn.elapsed(), 10000);
    // Its login, refused before, is taken now.
    EXPECT_TRUE(pumpUntil([&] { return logHas("[void KioskServer::slotUserLogin(const QString &)] " + account); }))
        << hxtest::fileContents(logPath()).right(3000).toStdString();
#endif
}

// What a desktop user meets every day, on the two built programs: the account is signed in,
// then signed out while the portal runs (a screen lock, a switch to another user), its
// question is refused, the daemon restarts meanwhile, and the account signs in again. The
// portal lives through each step, stays quiet while it may not act, and acts again after.
TEST_F(HxcldPortalLink, TheBuiltPortalLivesThroughASignOutARefusalAndTheDaemonsRestart)
{
#ifndef HX_HALVEX_KIOSK_ROOTED
    GTEST_SKIP() << "built without the runner";
#else
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the portal as another account";
    BuiltPortal portal;
    // The account is known only once the portal holds it; sign in every candidate first.
    signIn({"daemon", "bin", "sys", "games", "man", "lp", "mail", "news"});
    ASSERT_TRUE(portal.start());
    const QByteArray account = portal.account().toUtf8();
    ASSERT_TRUE(portal.waitFor("Connected to hxcld")) << portal.output().toStdString();
    ASSERT_TRUE(pumpUntil([&] { return logHas("[void KioskServer::slotUserLogin(const QString &)] " + account); }))
        << hxtest::fileContents(logPath()).right(3000).toStdString();
    EXPECT_EQ(portal.count("hxcld does not act for this account"), 0) << portal.output().toStdString();

    // Signed out while it runs: the daemon refuses its question and it says so once.
    signIn({});
    ASSERT_TRUE(portal.waitFor("hxcld does not act for this account", 40000))
        << portal.output().right(3000).toStdString() << hxtest::fileContents(logPath()).right(3000).toStdString();
    EXPECT_TRUE(logHas("Portal running as " + account + ", which is not signed in on this computer, ignoring the"))
        << hxtest::fileContents(logPath()).right(3000).toStdString();
    EXPECT_TRUE(logHas("The account " + account + " is no longer signed in: closing its portal's connection"))
        << hxtest::fileContents(logPath()).right(3000).toStdString();
    ASSERT_TRUE(portal.running()) << portal.output().right(3000).toStdString();
    const auto [connects, cpuMs] = portal.watch(12000);
    EXPECT_LE(connects, 3) << portal.output().right(3000).toStdString();
    EXPECT_LT(cpuMs, 3000) << "ms of processor time in 12 s, signed out";
    ASSERT_TRUE(portal.running());

    // The daemon stops and starts again while the account is signed out: the portal comes back
    // at a bounded pace and waits as before.
    const int connectsBefore = portal.count("Connecting to hxcld");
    ASSERT_TRUE(stopDaemon());
    startDaemon();
    ASSERT_TRUE(portal.waitFor("Connected to hxcld") && pumpUntil([&] {
        return portal.count("Connecting to hxcld") > connectsBefore && portal.output().endsWith("\n");
    })) << portal.output().right(3000).toStdString();
    const auto [connectsAfter, cpuAfter] = portal.watch(12000);
    EXPECT_LE(connectsAfter, 3) << portal.output().right(3000).toStdString();
    EXPECT_LT(cpuAfter, 3000) << "ms of processor time in 12 s after the restart";
    EXPECT_LE(portal.count("hxcld does not act for this account"), 2) << "said once, and at most once more after the restart";
    ASSERT_TRUE(portal.running()) << portal.output().right(3000).toStdString();

    // Signed in again: it acts within seconds, still the same process.
    signIn({portal.account()});
    QElapsedTimer sinceSignIn;
    sinceSignIn.start();
    ASSERT_TRUE(portal.waitFor("hxcld acts for this account again", 15000)) << portal.output().right(3000).toStdString();
    EXPECT_LT(sinceSignIn.elapsed(), 10000);
    EXPECT_TRUE(portal.running());
#endif
}

// Device Info open while the account signs out, on the two built programs (the portal's own
// code drawing its window offscreen): the page keeps the device data it showed, under the notice
// that says the account is not signed in; nothing shows as failed to load.
TEST_F(HxcldPortalLink, DeviceInfoOpenThroughASignOutKeepsItsDataUnderTheNotice)
{
#ifndef HX_PORTAL_PROBE
    GTEST_SKIP() << "built without the portal";
#else
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the portal as another account";
    // The account is known only once the portal holds it; sign in every candidate first.
    signIn({"daemon", "bin", "sys", "games", "man", "lp", "mail", "news"});
    ::chmod(QFile::encodeName(hxtest::tempRoot()).constData(), 0711);
    hxtest::ScreenProbe portal;
    ASSERT_TRUE(portal.start(QStringLiteral(HX_PORTAL_PROBE), hxtest::tempRoot(), hxtest::tempPath("portal-home"), true));
    ASSERT_TRUE(portal.waitForText("Device Info", 30000)) << portal.output().toStdString();
    ASSERT_TRUE(portal.click("Device Info")) << portal.output().right(3000).toStdString();
    // The device table with the daemon's answer in it.
    ASSERT_TRUE(portal.waitForText("lab-mac-7", 20000)) << portal.output().right(3000).toStdString();
    const qsizetype signedIn = portal.screens().size();

    signIn({});
    ASSERT_TRUE(portal.waitForText("This account is not signed in on this computer", 20000))
        << portal.output().right(3000).toStdString() << hxtest::fileContents(logPath()).right(3000).toStdString();
    // Through the daemon's refusals and closes, and the refresh ticks after them.
    portal.watch(8000);
    for (const QString& shown : portal.screensSince(signedIn))
        EXPECT_FALSE(shown.contains("Failed to load data")) << shown.toStdString();
    EXPECT_TRUE(portal.screen().contains("lab-mac-7")) << portal.screen().toStdString();
    EXPECT_TRUE(portal.screen().contains("This account is not signed in on this computer"));
#endif
}

// The daemon of the last version closes a connection of an account that may not act at its
// first refused frame: a stand-in for it (root's, as the daemon is) greets each connection with
// the state and closes it at its first frame. The built portal comes back after growing pauses.
class HxcldPortalOfTheLastVersion : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to run the portal as another account";
        m_standIn.start(QStringLiteral(HX_PYTHON3), {"-c", QStringLiteral(R"(
import json, socket, struct, sys
server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", int(sys.argv[1])))
server.listen(64)
print("listening", flush=True)
state = json.dumps({"msgType": "controllerState", "controllerState": {"connected": True, "enrolled": True}}).encode()
while True:
    conn, _ = server.accept()
    conn.sendall(struct.pack(">I", len(state)) + state)
    conn.settimeout(5)
    try:
        conn.recv(4)
    except OSError:
        pass
    conn.close()
)"), QString::number(m_port)});
        ASSERT_TRUE(m_standIn.waitForStarted(10000));
        ASSERT_TRUE(m_standIn.waitForReadyRead(10000)) << m_standIn.readAllStandardError().toStdString();
        QDir().mkpath(hxtest::tempPath("usr/local/etc"));
        hxtest::writeTempFile("usr/local/etc/hxcld.plist",
                              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                              "<key>kioskPort</key><integer>"
                                  + QByteArray::number(m_port) + "</integer></dict></plist>\n");
    }
    void TearDown() override
    {
        m_standIn.kill();
        m_standIn.waitForFinished(5000);
    }
    quint16 m_port = hxtest::freePort();
    QProcess m_standIn;
};

TEST_F(HxcldPortalOfTheLastVersion, TheBuiltPortalComesBackAfterGrowingPauses)
{
#ifndef HX_HALVEX_KIOSK_ROOTED
    GTEST_SKIP() << "built without the runner";
#else
    BuiltPortal portal;
    ASSERT_TRUE(portal.start());
    ASSERT_TRUE(portal.waitFor("Connected to hxcld")) << portal.output().toStdString();
    // The pauses double to 5 s: about six connections in the first 10 s, then one every 5 s.
    const auto [connects, cpuMs] = portal.watch(12000);
    EXPECT_LE(connects, 10) << portal.output().right(3000).toStdString();
    EXPECT_GE(connects, 1) << "it keeps trying";
    EXPECT_LT(cpuMs, 3000) << "ms of processor time in 12 s";
    EXPECT_TRUE(portal.output().contains("reconnecting in 5000 ms")) << portal.output().right(3000).toStdString();
    EXPECT_EQ(portal.count("hxcld does not act for this account"), 1) << portal.output().right(3000).toStdString();
#endif
}

} // namespace
