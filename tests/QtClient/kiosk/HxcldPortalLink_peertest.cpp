// The portal link on the built daemon: hxcld_rooted in a temporary root listens on its
// configured "kioskPort", and both the independent python portal and the portal's own App code
// (hx_portal_probe) talk to it as separate processes.
#include "support/Ports.h"
#include "support/QtPrinters.h"
#include "support/CertFactory.h"
#include "support/FakePortal.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include <unistd.h>
#include <utmpx.h>

namespace {

using hxtest::FakePortal;
using hxtest::pumpUntil;

QString logPath()
{
    return hxtest::tempPath("private/var/log/hxcld.log");
}

bool logHas(const QByteArray& text)
{
    return hxtest::fileContents(logPath()).contains(text);
}

QJsonObject msg(const char* type, const char* bodyField, const QJsonObject& body)
{
    return QJsonObject{{"msgType", type}, {bodyField, body}};
}

class HxcldPortalLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(hxtest::tempPath("usr/local/etc"));
        m_factory.createCa(QStringLiteral("Client CA"));
        QDir().mkpath(hxtest::tempPath("private/var/Halvex"));
        hxtest::writeTempFile("private/var/Halvex/ca_for_clients.crt", m_factory.ca().certificatePem);
        // Nothing listens on the request endpoint: the daemon keeps trying its server.
        hxtest::writeTempFile("usr/local/etc/hxcld.plist",
                              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                              "<key>server</key><string>127.0.0.1</string>"
                              "<key>primaryPort</key><integer>1998</integer>"
                              "<key>hxUser</key><string>lab-mac-7</string>"
                              "<key>syncComputerName</key><integer>0</integer>"
                              "<key>kioskPort</key><integer>"
                                  + QByteArray::number(m_port) + "</integer></dict></plist>\n");

        if (m_wrapper.isEmpty()) {
            m_daemon.setProgram(QStringLiteral(HX_HXCLD_ROOTED));
            m_daemon.setArguments({hxtest::tempRoot()});
        } else {
            m_daemon.setProgram(m_wrapper.first());
            m_daemon.setArguments(m_wrapper.mid(1) + QStringList{QStringLiteral(HX_HXCLD_ROOTED), hxtest::tempRoot()});
        }
        m_daemon.start();
        ASSERT_TRUE(m_daemon.waitForStarted(10000));
        // The catalog starts the portal listener early in the daemon's start-up.
        ASSERT_TRUE(pumpUntil([this] {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, m_port);
            return socket.waitForConnected(200);
        }, 30000)) << hxtest::fileContents(logPath()).toStdString();
    }
    void TearDown() override
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
    }
    bool stopDaemon()
    {
        m_daemon.terminate();
        return m_daemon.waitForFinished(30000) && m_daemon.exitStatus() == QProcess::NormalExit;
    }

    hxtest::CertFactory m_factory{hxtest::tempPath("certs")};
    QProcess m_daemon;
    quint16 m_port = hxtest::freePort();
    // A program and its arguments that start the daemon (which follows them), when set.
    QStringList m_wrapper;
};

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
    EXPECT_FALSE(portal.waitForEvent("disconnected").isEmpty()) << "closed at its first refused frame";
    // Nor does it speak for no one: nobody is not signed in on this computer.
    FakePortal again(m_port, QStringLiteral("nobody"));
    ASSERT_TRUE(again.connected()) << again.errorOutput().toStdString();
    again.send(msg("verifyReq", "verifyReq", {{"requestId", 9}}));
    EXPECT_TRUE(pumpUntil([] {
        return logHas("Portal running as nobody, which is not signed in on this computer, ignoring the verification request");
    })) << hxtest::fileContents(logPath()).toStdString();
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

// One line of the flood peer's output: the next event of that name.
QJsonObject floodEvent(QProcess& flood, const char* name, int ms = 60000)
{
    QJsonObject found;
    pumpUntil([&] {
        while (flood.canReadLine()) {
            const QJsonObject event = QJsonDocument::fromJson(flood.readLine()).object();
            if (event.value("event").toString() == QLatin1String(name)) {
                found = event;
                return true;
            }
        }
        flood.waitForReadyRead(50);
        return false;
    }, ms);
    return found;
}

void startFlood(QProcess& flood, quint16 port, const QStringList& extra)
{
    flood.start(QStringLiteral("/usr/bin/setpriv"),
                QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups", QStringLiteral(HX_PYTHON3),
                            hxtest::peersDir() + "/portal-flood.py", QString::number(port)}
                    + extra);
    ASSERT_TRUE(flood.waitForStarted(10000));
}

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

} // namespace

