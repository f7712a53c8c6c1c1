// The daemon started with "--imaging" as a real process: a client monitor (Python, from the
// byte layouts) reads its status on the status-socket port and may change the configuration
// only with the status password, a trickling peer delays no one, and a local HTTP client sets
// the server through the Unix socket, which carries the configured group and takes its place
// whatever another account left there.
#include "core/foundation/MiniXml.h"
#include "core/foundation/TextHelpers.h"

#include "support/Ports.h"
#include "support/CertFactory.h"
#include "support/QtPrinters.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"
#include "support/WaitFor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using hxtest::freePort;

using hxtest::waitFor;

QString logPath()
{
    return hxtest::tempPath("private/var/log/hxcld.log");
}

// The peer a loopback connection of this test's account is.
QByteArray ownLoopbackPeer() { return "account " + QByteArray::number(::geteuid()) + " on the loopback"; }

QByteArray plist()
{
    return hxtest::fileContents(hxtest::tempPath("usr/local/etc/hxcld.plist"));
}

class HxcldImagingServices : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_factory.createCa(QStringLiteral("Client CA"));
        QDir().mkpath(hxtest::tempPath("usr/local/etc"));
        QDir().mkpath(hxtest::tempPath("private/var/Halvex"));
        hxtest::writeTempFile("private/var/Halvex/ca_for_clients.crt", m_factory.ca().certificatePem);
        m_port = freePort();
        hxtest::writeTempFile("usr/local/etc/hxcld.plist",
                              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                              "<key>server</key><string>127.0.0.1</string><key>primaryPort</key><integer>1998</integer>"
                              "<key>hxUser</key><string>imaging-mac</string>"
                              "<key>hxPassword</key><string>monitor-secret</string><key>monitorPort</key><integer>"
                                  + QByteArray::number(m_port) + "</integer></dict></plist>\n");
        const ::group* group = ::getgrgid(::getgid());
        ASSERT_NE(group, nullptr);
        m_group = group->gr_gid;
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.remove("XDG_RUNTIME_DIR");
        m_env.insert("HXCLD_LOCAL_SERVER_GROUP", QString::fromLocal8Bit(group->gr_name));
        // The root's "/tmp", as on every system.
        QDir().mkpath(hxtest::tempPath("tmp"));
        ASSERT_EQ(::chmod(QFile::encodeName(hxtest::tempPath("tmp")).constData(), 01777), 0);
    }
    void TearDown() override
    {
        if (m_network.state() != QProcess::NotRunning) {
            m_network.kill();
            m_network.waitForFinished(5000);
        }
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
    }
    void start()
    {
        m_daemon.setProcessEnvironment(m_env);
        if (m_namespace) {
            // A network namespace of its own, where every loopback address and any of
            // fd00::/16 may be bound: the peers join it to come from many addresses.
            m_daemon.start(QStringLiteral("unshare"),
                           {"-n", "sh", "-c",
                            "ip link set lo up && ip -6 route add local fd00::/16 dev lo && "
                            "sysctl -qw net.ipv6.ip_nonlocal_bind=1 && "
                                + m_namespaceSetup + "exec \"$0\" \"$@\"",
                            QStringLiteral(HX_HXCLD_ROOTED), hxtest::tempRoot(), "--imaging"});
        } else {
            m_daemon.start(QStringLiteral(HX_HXCLD_ROOTED), {hxtest::tempRoot(), "--imaging"});
        }
        ASSERT_TRUE(m_daemon.waitForStarted(10000));
        EXPECT_TRUE(waitFor([&] {
            const QByteArray text = hxtest::fileContents(logPath());
            return text.contains("Status Server listening on port: " + QByteArray::number(m_port))
                && text.contains("[ImagingLocalServer] Listening on ");
        })) << hxtest::fileContents(logPath()).right(3000).toStdString();
    }
    // A network across from the daemon's own namespace: a second namespace joined to it by a
    // veth pair (fd10::1 the daemon's end, fd10::2 the other), where any address of fd20::/16
    // may be bound, each of its /64s a peer of its own. Python runs there from now on.
    void startNetwork()
    {
        ASSERT_TRUE(m_namespace);
        m_network.start(
            QStringLiteral("unshare"),
            {"-n", QStringLiteral(HX_PYTHON3), "-c", "import sys; print('up', flush=True); sys.stdin.read()"});
        ASSERT_TRUE(m_network.waitForReadyRead(10000));
        const QString network = QString::number(m_network.processId());
        auto run = [](const QString& pid, const QString& script) {
            QProcess shell;
            shell.setProcessChannelMode(QProcess::MergedChannels);
            shell.start(QStringLiteral("nsenter"),
                        {QStringLiteral("--net=/proc/%1/ns/net").arg(pid), "sh", "-ec", script});
            EXPECT_TRUE(shell.waitForFinished(20000));
            EXPECT_EQ(shell.exitCode(), 0) << script.toStdString() << "\n" << shell.readAll().toStdString();
        };
        run(QString::number(m_daemon.processId()),
            "ip link add hxd type veth peer name hxp netns " + network
                + "; ip addr add fd10::1/64 dev hxd nodad; ip link set hxd up; "
                  "ip -6 route add fd20::/16 via fd10::2 dev hxd");
        run(network,
            "ip link set lo up; ip addr add fd10::2/64 dev hxp nodad; ip link set hxp up; "
            "ip -6 route add local fd20::/16 dev lo; sysctl -qw net.ipv6.ip_nonlocal_bind=1");
        m_pythonNetwork = network;
        // The link is up once the daemon's end answers.
        QProcess python;
        startPython(python,
                    {"-c",
                     "import socket, sys, time\n"
                     "for _ in range(200):\n"
                     "    try:\n"
                     "        socket.create_connection(('fd10::1', int(sys.argv[1])), timeout=1).close()\n"
                     "        sys.exit(0)\n"
                     "    except OSError:\n"
                     "        time.sleep(0.05)\n"
                     "sys.exit(1)\n",
                     QString::number(m_port)});
        ASSERT_TRUE(python.waitForFinished(30000));
        ASSERT_EQ(python.exitCode(), 0) << "the daemon is not reached across the link";
    }
    // Python, in the daemon's network namespace when it has one of its own, or across the
    // network from it once there is one.
    void startPython(QProcess& python, const QStringList& args)
    {
        if (!m_pythonNetwork.isEmpty())
            python.start(
                QStringLiteral("nsenter"),
                QStringList{QStringLiteral("--net=/proc/%1/ns/net").arg(m_pythonNetwork), QStringLiteral(HX_PYTHON3)}
                    + args);
        else if (m_namespace)
            python.start(QStringLiteral("nsenter"),
                         QStringList{QStringLiteral("--net=/proc/%1/ns/net").arg(m_daemon.processId()),
                                     QStringLiteral(HX_PYTHON3)}
                             + args);
        else
            python.start(QStringLiteral(HX_PYTHON3), args);
    }
    QJsonObject runPython(const QStringList& args)
    {
        QProcess python;
        startPython(python, args);
        EXPECT_TRUE(python.waitForFinished(120000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        return QJsonDocument::fromJson(python.readAllStandardOutput().trimmed().split('\n').last()).object();
    }
    // The same request count times, each from the next of sources: how many were answered.
    int answered(const QString& code, quint32 parameter, int count, const QByteArray& payload,
                 const QStringList& sources = {}, const QString& target = QStringLiteral("127.0.0.1"),
                 const QStringList& extra = {})
    {
        QStringList args{hxtest::peersDir() + "/status_monitor.py", QString::number(m_port), code,
                         QString::number(parameter), "9", "1"};
        if (!payload.isEmpty()) {
            hxtest::writeTempFile(QStringLiteral("payload-%1").arg(code), payload);
            args.append(hxtest::tempPath(QStringLiteral("payload-%1").arg(code)));
        }
        args << "--repeat" << QString::number(count) << "--target" << target << "--quiet";
        if (!sources.isEmpty())
            args << "--source" << sources.join(',');
        const QJsonObject result = runPython(args + extra);
        EXPECT_EQ(result.value("sent").toInt(), count) << QJsonDocument(result).toJson().toStdString();
        return result.value("answered").toInt(-1);
    }
    // The daemon's clock moved on by seconds more.
    void advanceClock(qint64 seconds)
    {
        m_clockOffset += seconds;
        hxtest::writeTempFile(".test-clock-offset", QByteArray::number(m_clockOffset));
    }
    QJsonObject monitor(const QString& code, int cookie, const QByteArray& payload = {})
    {
        QStringList args{hxtest::peersDir() + "/status_monitor.py", QString::number(m_port), code, "0",
                         QString::number(cookie), "1"};
        if (!payload.isEmpty()) {
            const QString path = hxtest::tempPath(QStringLiteral("payload-%1").arg(cookie));
            hxtest::writeTempFile(QStringLiteral("payload-%1").arg(cookie), payload);
            args.append(path);
        }
        return runPython(args);
    }
    // The same request sent count times, one connection after the other, from source: one
    // reply (or none) each.
    QList<QJsonObject> monitorRepeated(const QString& code, int cookie, int count, const QByteArray& payload = {},
                                       const QString& source = QString())
    {
        QStringList args{hxtest::peersDir() + "/status_monitor.py", QString::number(m_port), code, "0",
                         QString::number(cookie), "1"};
        if (!payload.isEmpty()) {
            hxtest::writeTempFile(QStringLiteral("payload-%1").arg(cookie), payload);
            args.append(hxtest::tempPath(QStringLiteral("payload-%1").arg(cookie)));
        }
        args << "--repeat" << QString::number(count);
        if (!source.isEmpty())
            args << "--source" << source;
        QProcess python;
        startPython(python, args);
        EXPECT_TRUE(python.waitForFinished(120000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        QList<QJsonObject> replies;
        for (const QByteArray& line : python.readAllStandardOutput().split('\n')) {
            if (!line.trimmed().isEmpty())
                replies.append(QJsonDocument::fromJson(line).object());
        }
        return replies;
    }
    static QByteArray preferences(const char* password, const char* server)
    {
        QByteArray doc;
        miniXMLCreate(&doc);
        if (password)
            miniXMLAddUnicodeString(&doc, "password", password);
        miniXMLAddUnicodeString(&doc, "serverName", server);
        miniXMLAddUint32(&doc, "serverPort", 8443);
        miniXMLEndCreation(&doc);
        return doc;
    }
    void stop()
    {
        m_daemon.terminate();
        EXPECT_TRUE(m_daemon.waitForFinished(20000));
    }

    hxtest::CertFactory m_factory{hxtest::tempPath("certs")};
    QProcess m_daemon;
    QProcess m_network;
    QString m_pythonNetwork;
    QProcessEnvironment m_env;
    bool m_namespace = false;
    // More commands for the namespace's shell, each ending in " && ".
    QString m_namespaceSetup;
    qint64 m_clockOffset = 0;
    quint16 m_port = 0;
    gid_t m_group = 0;
};

TEST_F(HxcldImagingServices, StatusSocketAndLocalHttpServerMeetTheirClients)
{
    const QString runtime = hxtest::tempPath("run");
    QDir().mkpath(runtime);
    m_env.insert("XDG_RUNTIME_DIR", runtime);
    start();
    const QString socketPath = runtime + "/hxcld.sock";

    const QJsonObject status = monitor("HxMG", 17);
    EXPECT_EQ(status.value("code").toString(), "HxMG");
    EXPECT_EQ(status.value("cookie").toInt(), 17);
    const QJsonObject record =
        QJsonDocument::fromJson(QByteArray::fromHex(status.value("payload").toString().toLatin1())).object();
    EXPECT_EQ(record.value("clientName").toString(), "imaging-mac");

    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(socketPath).constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_gid, m_group);
    EXPECT_EQ(info.st_mode & 0777, 0070u) << "the group alone";

    const QJsonObject patched = runPython({hxtest::peersDir() + "/local_http_client.py", socketPath, "PATCH",
                                           "/configuration", R"({"server":"hx.imaging.example"})"});
    EXPECT_EQ(patched.value("status").toInt(), 200);
    EXPECT_TRUE(plist().contains("hx.imaging.example"));
    const QJsonObject read = runPython({hxtest::peersDir() + "/local_http_client.py", socketPath, "GET", "/configuration"});
    EXPECT_EQ(read.value("body").toString(), R"({"server":"hx.imaging.example"})");
    stop();
}

TEST_F(HxcldImagingServices, OnlyTheStatusPasswordChangesWhereTheDaemonConnectsAndItIsNeverSent)
{
    start();
    const QJsonObject prefs = monitor("HxGP", 3);
    const QByteArray payload = QByteArray::fromHex(prefs.value("payload").toString().toLatin1());
    const QJsonObject record = QJsonDocument::fromJson(payload).object();
    EXPECT_EQ(record.size(), 27);
    EXPECT_EQ(record.value("password").toString(), "") << "the key is kept, its value is not sent";
    EXPECT_FALSE(payload.contains("monitor-secret"));

    for (const char* password : {static_cast<const char*>(nullptr), "guess"}) {
        const QJsonObject refused = monitor("HxsP", 4, preferences(password, "evil.example.net"));
        EXPECT_TRUE(refused.value("reply").toBool()) << "answered all the same";
    }
    EXPECT_TRUE(waitFor([] {
        return hxtest::fileContents(logPath()).count("Preferences from client monitor ") >= 1;
    })) << hxtest::fileContents(logPath()).right(3000).toStdString();
    const QByteArray log = hxtest::fileContents(logPath());
    EXPECT_TRUE(log.contains("127.0.0.1:")) << "the refusal names the peer";
    EXPECT_FALSE(plist().contains("evil.example.net")) << plist().toStdString();

    // The imaging monitor, which knows the password, still moves the client.
    EXPECT_TRUE(monitor("HxsP", 5, preferences("monitor-secret", "hx2.imaging.example")).value("reply").toBool());
    EXPECT_TRUE(waitFor([] { return plist().contains("hx2.imaging.example"); })) << plist().toStdString();
    EXPECT_TRUE(waitFor([] { return hxtest::fileContents(logPath()).contains("New preferences received from client monitor"); }));
    stop();
}

TEST_F(HxcldImagingServices, ATricklingStatusPeerDelaysNoRealRequest)
{
    start();
    QProcess trickle;
    trickle.start(QStringLiteral(HX_PYTHON3), {QStringLiteral("-c"), QStringLiteral(R"(
import socket, struct, sys, time
port = int(sys.argv[1])
header = b"Kemu" + struct.pack(">IIB3xIIII5I", 0x53634c6f, 0, 0, 64, 12, 1, 0, 0, 0, 0, 0, 0)
s = socket.create_connection(("127.0.0.1", port))
s.sendall(header)
print("sent", flush=True)
for _ in range(64):
    s.sendall(b"a")
    time.sleep(0.25)
)"), QString::number(m_port)});
    ASSERT_TRUE(trickle.waitForReadyRead(10000)) << trickle.readAllStandardError().toStdString();
    for (int i = 0; i < 3; ++i) {
        const QJsonObject status = monitor("HxMG", 30 + i);
        EXPECT_EQ(status.value("cookie").toInt(), 30 + i);
        EXPECT_LT(status.value("seconds").toDouble(), 1.0) << "request " << i << " waited behind the trickling peer";
    }
    EXPECT_EQ(trickle.state(), QProcess::Running) << "the peer was still trickling";
    trickle.kill();
    trickle.waitForFinished();
    stop();
}

TEST_F(HxcldImagingServices, TheLocalSocketLiesBelowTheRootAndTakesThePlaceOfWhatAnotherAccountLeftThere)
{
    const QString tmp = hxtest::tempPath("tmp");
    const QString socketPath = tmp + "/hxcld.sock";
    const QString victim = hxtest::tempPath("private/var/root-only.txt");
    hxtest::writeTempFile("private/var/root-only.txt", "root's alone\n");
    ::chmod(QFile::encodeName(victim).constData(), 0600);
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* name;
        std::function<void()> plant;
    };
    const Case cases[] = {
        {"a folder with a file in it",
         [&] {
             QDir().mkpath(socketPath + "/inner");
             hxtest::writeTempFile("tmp/hxcld.sock/inner/keep", "x");
             if (root)
                 for (const QString& p : {socketPath, socketPath + "/inner", socketPath + "/inner/keep"})
                     ::lchown(QFile::encodeName(p).constData(), 65534, 65534);
         }},
        {"a link to a file only root may read",
         [&] {
             ASSERT_TRUE(QFile::link(victim, socketPath));
             if (root)
                 ::lchown(QFile::encodeName(socketPath).constData(), 65534, 65534);
         }},
    };
    for (const Case& c : cases) {
        c.plant();
        QFile::remove(logPath());
        start();
        struct stat info {};
        ASSERT_EQ(::lstat(QFile::encodeName(socketPath).constData(), &info), 0) << c.name;
        EXPECT_TRUE(S_ISSOCK(info.st_mode)) << c.name;
        EXPECT_EQ(info.st_gid, m_group) << c.name;
        const QJsonObject answer = runPython({hxtest::peersDir() + "/local_http_client.py", socketPath, "GET", "/"});
        EXPECT_EQ(answer.value("status").toInt(), 200) << c.name;
        EXPECT_EQ(hxtest::fileContents(victim), "root's alone\n") << c.name;
        EXPECT_EQ(QFileInfo(victim).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup), 0)
            << c.name << ": nothing changed through the link";
        EXPECT_TRUE(hxtest::fileContents(logPath()).contains("[ImagingLocalServer] Listening on " + socketPath.toUtf8()))
            << c.name << ": below the root, not in the machine's own /tmp";
        stop();
        QFile::remove(socketPath);
    }
    // No private folder of the replacing is left beside it.
    EXPECT_EQ(QDir(tmp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{})
        << QDir(tmp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(' ').toStdString();
}

// An account leaves a folder at the socket's path and keeps working inside it (its current
// folder) while the daemon clears it away, swapping an inner folder that holds the names of
// root's files for a link to root's folder and back, as fast as it can. Run many times, the
// daemon never removes one of root's files through that link.
TEST_F(HxcldImagingServices, AFolderSwappedForALinkWhileTheDaemonClearsItCostsRootNothing)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another account";
    const int kFiles = 200;
    const QString victim = hxtest::tempPath("private/var/root-only");
    QDir().mkpath(victim);
    ::chmod(QFile::encodeName(victim).constData(), 0700);
    for (int i = 0; i < kFiles; ++i)
        hxtest::writeTempFile(QStringLiteral("private/var/root-only/f%1").arg(i, 3, 10, QLatin1Char('0')), "root's");
    const QString socketPath = hxtest::tempPath("tmp/hxcld.sock");
    const QString swapper = QStringLiteral(R"(
import os, sys, time
plant, victim, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
os.mkdir(plant)
os.chown(plant, 65534, 65534)
work = os.path.join(plant, "w")
os.mkdir(work)
os.chown(work, 65534, 65534)
os.chdir(work)
os.setgroups([])
os.setgid(65534)
os.setuid(65534)
names = ["x/f%03d" % i for i in range(count)]
def fill():
    os.makedirs("x", exist_ok=True)
    for name in names:
        os.close(os.open(name, os.O_CREAT | os.O_WRONLY, 0o600))
fill()
print("ready", flush=True)
deadline = time.monotonic() + 60
while time.monotonic() < deadline:
    try:
        os.rename("x", "x.d")
        os.symlink(victim, "x")
        for _ in range(200):
            pass
        os.unlink("x")
        os.rename("x.d", "x")
        fill()
    except OSError:
        try:
            if os.path.islink("x"):
                os.unlink("x")
            if os.path.isdir("x.d") and not os.path.exists("x"):
                os.rename("x.d", "x")
            fill()
        except OSError:
            pass
)");
    const int kRounds = 5;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        QFile::remove(socketPath);
        QFile::remove(logPath());
        QProcess attacker;
        attacker.start(QStringLiteral(HX_PYTHON3), {"-c", swapper, socketPath, victim, QString::number(kFiles)});
        ASSERT_TRUE(attacker.waitForReadyRead(20000)) << attacker.readAllStandardError().toStdString();
        start();
        attacker.kill();
        attacker.waitForFinished(5000);
        struct stat info {};
        ASSERT_EQ(::lstat(QFile::encodeName(socketPath).constData(), &info), 0);
        EXPECT_TRUE(S_ISSOCK(info.st_mode)) << "the socket took the folder's place";
        const int left = int(QDir(victim).entryList(QDir::Files).size());
        EXPECT_EQ(left, kFiles) << kFiles - left << " of root's files were removed through the link";
        stop();
        if (left != kFiles)
            break;
    }
}

// The status password is in no file another account can read, though the configuration file
// it came in (an older daemon's) stays readable with every key the portal reads.
TEST_F(HxcldImagingServices, NobodyLearnsTheStatusPasswordFromAnyFileItCanRead)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another account";
    start();
    // Through the monitor, with the password, so the daemon rewrites its files once more.
    EXPECT_TRUE(monitor("HxsP", 7, preferences("monitor-secret", "hx5.imaging.example")).value("reply").toBool());
    ASSERT_TRUE(waitFor([] { return plist().contains("hx5.imaging.example"); })) << plist().toStdString();
    stop();

    const QByteArray scrambled = morphToEncryptedText(QStringLiteral("monitor-secret")).toUtf8();
    const QStringList needles{QByteArray("monitor-secret").toHex(),
                              QByteArray::fromRawData(reinterpret_cast<const char*>(u"monitor-secret"), 28).toHex(),
                              scrambled.toHex(), scrambled.toBase64().toHex()};
    const QString reader = QStringLiteral(R"(
import json, os, stat, sys
root, needles = sys.argv[1], [bytes.fromhex(h) for h in sys.argv[2:]]
# In the root as "/" is to every account, then nobody, with no groups.
os.chdir(root)
os.setgroups([])
os.setgid(65534)
os.setuid(65534)
root = "."
readable, holding = [], []
for folder, _, names in os.walk(root):
    for name in names:
        path = os.path.join(folder, name)
        try:
            if not stat.S_ISREG(os.stat(path).st_mode):
                continue
            with open(path, "rb") as f:
                data = f.read()
        except OSError:
            continue
        readable.append(os.path.normpath(path))
        if any(n in data for n in needles):
            holding.append(os.path.normpath(path))
print(json.dumps({"readable": readable, "holding": holding}))
)");
    // The system root is open to every account, as "/" is.
    ASSERT_EQ(::chmod(QFile::encodeName(hxtest::tempRoot()).constData(), 0755), 0);
    QProcess nobody;
    nobody.start(QStringLiteral(HX_PYTHON3), QStringList{"-c", reader, hxtest::tempRoot()} + needles);
    ASSERT_TRUE(nobody.waitForFinished(60000));
    ASSERT_EQ(nobody.exitCode(), 0) << nobody.readAllStandardError().toStdString();
    const QJsonObject seen = QJsonDocument::fromJson(nobody.readAllStandardOutput()).object();
    const QStringList readable = seen.value("readable").toVariant().toStringList();
    ASSERT_TRUE(readable.contains("usr/local/etc/hxcld.plist")) << "the walk reached the files: "
                                                                << readable.join(' ').toStdString();
    EXPECT_EQ(seen.value("holding").toVariant().toStringList(), QStringList{})
        << "files nobody read the status password from";
    EXPECT_EQ(hxtest::fileMode(hxtest::tempPath("usr/local/etc/hxcld_status_password.plist")), 0600u);
    EXPECT_TRUE(plist().contains("<key>kioskPort</key>")) << plist().toStdString();
}

// Wrong passwords from one address: a few are checked, then its tries pause (one line saying
// so) and get no answer, not even the right one; once the pause is over the right one applies.
TEST_F(HxcldImagingServices, ABurstOfWrongStatusPasswordsIsPausedAndTheRightOneStillApplies)
{
    start();
    const QList<QJsonObject> burst = monitorRepeated("HxsP", 40, 12, preferences("guess", "evil.example.net"));
    ASSERT_EQ(burst.size(), 12);
    QString answered;
    for (const QJsonObject& reply : burst)
        answered += reply.value("reply").toBool() ? QLatin1Char('A') : QLatin1Char('-');
    EXPECT_EQ(answered, "AAAA--------") << "four tries checked and answered, then none";
    EXPECT_TRUE(waitFor([] {
        return hxtest::fileContents(logPath()).contains("4 wrong status passwords from " + ownLoopbackPeer()
                                                        + ": its tries pause for 5 s");
    })) << hxtest::fileContents(logPath()).right(3000).toStdString();

    const QList<QJsonObject> inThePause = monitorRepeated("HxsP", 41, 1, preferences("monitor-secret", "hx3.imaging.example"));
    ASSERT_EQ(inThePause.size(), 1);
    EXPECT_FALSE(inThePause[0].value("reply").toBool()) << "not checked in the pause";
    EXPECT_FALSE(plist().contains("hx3.imaging.example"));
    EXPECT_LE(hxtest::fileContents(logPath()).count("Preferences from client monitor "), 2)
        << "13 refusals, told once and summed";

    // An hour later on the daemon's clock the pause is over.
    hxtest::writeTempFile(".test-clock-offset", "3600");
    EXPECT_TRUE(waitFor([&] {
        const QList<QJsonObject> r = monitorRepeated("HxsP", 42, 1, preferences("monitor-secret", "hx3.imaging.example"));
        return !r.isEmpty() && r[0].value("reply").toBool();
    })) << hxtest::fileContents(logPath()).right(3000).toStdString();
    EXPECT_TRUE(waitFor([] { return plist().contains("hx3.imaging.example"); })) << plist().toStdString();
    stop();
}

// Other loopback addresses (all one peer) hold as many connections as they can, idle or
// trickling, and open a new one as each is closed, as fast as they can; a monitor of the same
// computer is served all the while (the idle ones make room, and the daemon's accepting never
// keeps its thread from the replies), and the closings are told once and summed.
TEST_F(HxcldImagingServices, AMonitorIsServedWhileOneAddressHoldsAllTheConnectionsItCan)
{
    start();
    const QString floodScript = QStringLiteral(R"(
import select, socket, struct, sys, time
port, source, count = int(sys.argv[1]), sys.argv[2], 40
header = b"Kemu" + struct.pack(">IIB3xIIII5I", 0x53634c6f, 0, 0, 64, 12, 1, 0, 0, 0, 0, 0, 0)
def connect(i):
    s = socket.create_connection(("127.0.0.1", port), source_address=(source, 0))
    if i % 2:
        s.sendall(header)
    return s
held = [connect(i) for i in range(count)]
print("holding", flush=True)
deadline = time.monotonic() + 90
while time.monotonic() < deadline:
    readable, _, _ = select.select(held, [], [], 0.25)
    for i, s in enumerate(held):
        closed = False
        try:
            if s in readable and not s.recv(1):
                closed = True
            elif i % 2:
                s.sendall(b"a")
        except OSError:
            closed = True
        if closed:
            s.close()
            try:
                held[i] = connect(i)
            except OSError:
                pass
)");
    // Six floods: their reconnecting alone, accepted as it comes, would keep the daemon's
    // thread from every reply it has queued.
    QProcess floods[6];
    for (int f = 0; f < 6; ++f) {
        floods[f].setProcessChannelMode(QProcess::ForwardedErrorChannel);
        floods[f].start(QStringLiteral(HX_PYTHON3), {QStringLiteral("-c"), floodScript, QString::number(m_port),
                                                     QStringLiteral("127.0.0.%1").arg(f + 2)});
        ASSERT_TRUE(floods[f].waitForReadyRead(20000));
    }
    EXPECT_TRUE(waitFor([] {
        return hxtest::fileContents(logPath()).contains("The status socket is full: closing a connection of "
                                                        + ownLoopbackPeer());
    })) << hxtest::fileContents(logPath()).right(3000).toStdString();

    const QList<QJsonObject> replies = monitorRepeated("HxMG", 60, 20);
    ASSERT_EQ(replies.size(), 20);
    for (int i = 0; i < replies.size(); ++i) {
        EXPECT_TRUE(replies[i].value("reply").toBool())
            << "request " << i << " was not served: " << QJsonDocument(replies[i]).toJson(QJsonDocument::Compact).toStdString();
        EXPECT_TRUE(replies[i].value("complete").toBool()) << i;
    }
    for (QProcess& flood : floods) {
        EXPECT_EQ(flood.state(), QProcess::Running) << "the flood went on all the while";
        flood.kill();
        flood.waitForFinished();
    }
    const QByteArray log = hxtest::fileContents(logPath());
    const qsizetype lines = log.count("[StatusServer] The status socket is full");
    EXPECT_GE(lines, 1);
    EXPECT_LE(lines, 4) << "36 and more closings, told once and then summed";
    stop();
}

// Another account's connections come back the moment the daemon closes them, from a dozen
// processes, faster than the daemon takes them: there is always one more waiting in the
// listener's queue. The daemon takes them between two turns of its loop, not one after the
// other inside the server's accepting, so what it has queued to send in the meantime leaves:
// every reply reaches the monitor while the flood goes on.
TEST_F(HxcldImagingServices, RepliesLeaveWhileAnotherAccountReconnectsFasterThanTheDaemonTakesConnections)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to flood as another account";
    start();
    const QString flood = QStringLiteral(R"(
import os, select, socket, sys
port, count = int(sys.argv[1]), 5
os.setgroups([])
os.setgid(65534)
os.setuid(65534)
def connect():
    while True:
        try:
            return socket.create_connection(("127.0.0.1", port), timeout=5)
        except OSError:
            pass
held = [connect() for _ in range(count)]
print("holding", flush=True)
while True:
    readable = select.select(held + [sys.stdin], [], [], 1)[0]
    if sys.stdin in readable:
        break
    for s in readable:
        try:
            gone = not s.recv(1)
        except OSError:
            gone = True
        if gone:
            s.close()
            held[held.index(s)] = connect()
)");
    QProcess floods[12];
    for (QProcess& f : floods) {
        f.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        f.start(QStringLiteral(HX_PYTHON3), {QStringLiteral("-c"), flood, QString::number(m_port)});
    }
    for (QProcess& f : floods)
        ASSERT_TRUE(f.waitForReadyRead(20000));
    EXPECT_TRUE(waitFor([] {
        return hxtest::fileContents(logPath()).contains("The status socket is full: closing a connection of account "
                                                        "65534 on the loopback");
    })) << hxtest::fileContents(logPath()).right(3000).toStdString();
    const QList<QJsonObject> replies = monitorRepeated("HxMG", 61, 5);
    ASSERT_EQ(replies.size(), 5);
    for (int i = 0; i < replies.size(); ++i)
        EXPECT_TRUE(replies[i].value("complete").toBool())
            << "reply " << i << " did not leave: " << QJsonDocument(replies[i]).toJson(QJsonDocument::Compact).toStdString();
    for (QProcess& f : floods) {
        EXPECT_EQ(f.state(), QProcess::Running) << "the flood went on all the while";
        f.closeWriteChannel();
        if (!f.waitForFinished(10000)) {
            f.kill();
            f.waitForFinished();
        }
    }
    stop();
}

// Idle connections from many addresses of one peer (loopback addresses, which any local
// account may bind, or hosts of one /64), or from as many peers as fill the socket, keep no
// real request out: each one waiting is served, while the idle ones are reopened as fast as
// they are closed.
TEST_F(HxcldImagingServices, IdleConnectionsFromManyAddressesKeepNoRealRequestOut)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root for a network namespace";
    m_namespace = true;
    start();
    auto spread = [](const char* pattern, int addresses, int each) {
        QStringList holders;
        for (int a = 0; a < addresses; ++a)
            holders << QStringLiteral("%1:%2").arg(QString::asprintf(pattern, a + 2)).arg(each);
        return holders;
    };
    const struct {
        const char* name;
        QStringList holders;
        QString target;
        QString source;
    } cases[] = {
        {"8 loopback addresses, 4 each", spread("127.0.0.%d", 8, 4), "127.0.0.1", "127.0.0.1"},
        {"16 loopback addresses, 2 each", spread("127.0.1.%d", 16, 2), "127.0.0.1", "127.0.0.1"},
        {"8 IPv6 /64s, 4 each", spread("fd00:%x::2", 8, 4), "fd00:ff::1", "fd00:99::5"},
        {"a host of a /64, 4", {"fd00:1::2:4"}, "fd00:ff::1", "fd00:1::3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess hold;
        hold.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        startPython(hold, QStringList{hxtest::peersDir() + "/status_monitor.py", "hold", QString::number(m_port),
                                      c.target}
                              + c.holders);
        ASSERT_TRUE(hold.waitForReadyRead(30000));
        EXPECT_EQ(answered("HxMG", 0, 10, {}, {c.source}, c.target), 10);
        EXPECT_EQ(hold.state(), QProcess::Running) << "the idle connections were held all the while";
        hold.closeWriteChannel();
        EXPECT_TRUE(hold.waitForFinished(20000));
    }
    stop();
}

// Wrong status passwords are bounded per peer (all loopback addresses are one, as is a /64)
// and over the whole socket: hundreds from many addresses get a handful checked, and the right
// one sent right after them waits too, until a minute after the last wrong one.
TEST_F(HxcldImagingServices, WrongStatusPasswordsFromManyAddressesAreBoundedOverall)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root for a network namespace";
    m_namespace = true;
    start();
    const QByteArray wrong = preferences("guess", "evil.example.net");
    QStringList loopback, slash64s;
    for (int i = 0; i < 200; ++i)
        loopback << QStringLiteral("127.0.%1.%2").arg(i / 100 + 2).arg(i % 100 + 2);
    for (int i = 0; i < 100; ++i)
        slash64s << QStringLiteral("fd00:%1::7").arg(i + 1, 0, 16);
    EXPECT_LE(answered("HxsP", 0, 600, wrong, loopback), 10) << "600 wrong tries from 200 loopback addresses";
    EXPECT_LE(answered("HxsP", 0, 300, wrong, slash64s, "fd00:ff::1"), 10) << "300 from 100 /64s";
    EXPECT_EQ(answered("HxsP", 0, 1, preferences("monitor-secret", "hx6.imaging.example"), {"fd00:abc::1"},
                       "fd00:ff::1"),
              0)
        << "not checked while the socket's share of wrong tries is used up";
    EXPECT_FALSE(plist().contains("hx6.imaging.example"));
    advanceClock(61);
    EXPECT_TRUE(waitFor([&] {
        return answered("HxsP", 0, 1, preferences("monitor-secret", "hx6.imaging.example"), {"fd00:abc::1"},
                        "fd00:ff::1")
            == 1;
    })) << hxtest::fileContents(logPath()).right(3000).toStdString();
    EXPECT_TRUE(waitFor([] { return plist().contains("hx6.imaging.example"); })) << plist().toStdString();
    stop();
}

// Someone on the owner's own address guesses as fast as the pauses let it, long enough that
// the pause would have grown to an hour; a minute after its last wrong try the owner's right
// password is checked and applied.
TEST_F(HxcldImagingServices, GuessingFromTheOwnersAddressKeepsTheOwnerOutNoLongerThanAMinute)
{
    start();
    const QByteArray wrong = preferences("guess", "evil.example.net");
    for (int tries = 1; tries <= 14; ++tries) {
        ASSERT_TRUE(waitFor([&] { return answered("HxsP", 0, 1, wrong) == 1; }, 20000))
            << "wrong try " << tries << " was never checked\n"
            << hxtest::fileContents(logPath()).right(3000).toStdString();
        // Past the longest pause this try may have started (5 s doubling up to an hour).
        if (tries > 3 && tries < 14)
            advanceClock(qMin<qint64>(5LL << (tries - 4), 3600) + 2);
    }
    advanceClock(65);
    EXPECT_TRUE(waitFor(
        [&] { return answered("HxsP", 0, 1, preferences("monitor-secret", "hx7.imaging.example")) == 1; }, 20000))
        << "the owner's right password a minute after the last wrong try\n"
        << hxtest::fileContents(logPath()).right(3000).toStdString();
    EXPECT_TRUE(waitFor([] { return plist().contains("hx7.imaging.example"); })) << plist().toStdString();
    stop();
}

// Guessers that try the status password again the moment each try is refused, several
// connections at once, for as long as the owner is about. Prints "guessing" at the first
// checked try, "full" once as many were checked as the whole socket checks in a minute, and
// at the end of its standard input what it sent and how many were answered (checked).
const char* const kGuesser = R"(
import json, os, socket, struct, sys, threading
port, target, payload_path, account = int(sys.argv[1]), sys.argv[2], sys.argv[3], int(sys.argv[4])
sources = sys.argv[5].split(",") if len(sys.argv) > 5 else [None]
payload = open(payload_path, "rb").read()
if account != os.geteuid():
    os.setgroups([])
    os.setgid(account)
    os.setuid(account)
header = b"Kemu" + struct.pack(">IIB3xIIII5I", 0x48787350, 0, 0, len(payload), 0, 5, 1, 0, 0, 0, 0, 0)
counts = {"sent": 0, "answered": 0}
lock = threading.Lock()
done = threading.Event()
def guess(n):
    i = n
    while not done.is_set():
        source = sources[i % len(sources)]
        i += 1
        data = b""
        s = socket.socket(socket.AF_INET6 if ":" in target else socket.AF_INET)
        try:
            s.settimeout(10)
            if source:
                s.bind((source, 0))
            s.connect((target, port))
            s.sendall(header + payload)
            while True:
                chunk = s.recv(4096)
                if not chunk:
                    break
                data += chunk
        except OSError:
            pass
        finally:
            s.close()
        with lock:
            counts["sent"] += 1
            if len(data) >= 56:
                counts["answered"] += 1
                if counts["answered"] == 1:
                    print("guessing", flush=True)
                if counts["answered"] == 10:
                    print("full", flush=True)
threads = [threading.Thread(target=guess, args=(n,), daemon=True) for n in range(4)]
for t in threads:
    t.start()
sys.stdin.read()
done.set()
for t in threads:
    t.join(15)
print(json.dumps(counts), flush=True)
)";

// Another local account guesses the status password without end, from the loopback address
// the owner uses too, as fast as its tries are let; on the loopback the peer is the account,
// so the owner's right password (the imaging tool on the same computer, root) applies while
// the guessing goes on, and the guesser's own tries stay paused.
TEST_F(HxcldImagingServices, AnotherAccountGuessingWithoutEndDoesNotKeepTheOwnerOut)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to guess as another account";
    start();
    const QString wrong = hxtest::writeTempFile("wrong-password", preferences("guess", "evil.example.net"));
    QProcess guesser;
    guesser.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    guesser.start(QStringLiteral(HX_PYTHON3),
                  {"-c", kGuesser, QString::number(m_port), "127.0.0.1", wrong, QStringLiteral("65534")});
    ASSERT_TRUE(guesser.waitForReadyRead(20000)) << "no try of the guesser was checked";
    EXPECT_TRUE(waitFor([] { return hxtest::fileContents(logPath()).contains("its tries pause for 5 s"); }))
        << hxtest::fileContents(logPath()).right(3000).toStdString();

    EXPECT_TRUE(waitFor(
        [&] { return answered("HxsP", 0, 1, preferences("monitor-secret", "hx8.imaging.example")) == 1; }, 60000))
        << "the owner's right password while another account guesses\n"
        << hxtest::fileContents(logPath()).right(3000).toStdString();
    EXPECT_TRUE(waitFor([] { return plist().contains("hx8.imaging.example"); })) << plist().toStdString();
    EXPECT_TRUE(hxtest::fileContents(logPath()).contains("wrong status passwords from account 65534 on the loopback"));

    ASSERT_EQ(guesser.state(), QProcess::Running) << "the guessing went on all the while";
    guesser.closeWriteChannel();
    ASSERT_TRUE(guesser.waitForFinished(30000));
    const QJsonObject counts =
        QJsonDocument::fromJson(guesser.readAllStandardOutput().trimmed().split('\n').last()).object();
    EXPECT_GT(counts.value("sent").toInt(), 100) << QJsonDocument(counts).toJson().toStdString();
    EXPECT_LE(counts.value("answered").toInt(), 8) << "its tries stayed paused";
    stop();
}

// Root's imaging tool shuts its sending side down after each request, and so does another
// account guessing between the tool's visits: each keeps its own account, so the tool's right
// password applies every time and the guesser gets no share of it (the tool's exemption, the
// fresh start its right password gives): no more than the socket's ten a minute are checked.
TEST_F(HxcldImagingServices, HalfClosedConnectionsKeepTheirAccountsSoTheToolGetsInAndTheGuesserStaysSlow)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to guess as another account";
    start();
    const QStringList halfClosed{"--half-close"};
    const QStringList nobodyHalfClosed{"--half-close", "--account", "65534"};
    int checked = 0;
    int applied = 0;
    // Six visits of the tool within one minute of the daemon's clock.
    for (int visit = 0; visit < 6; ++visit) {
        SCOPED_TRACE(visit);
        checked += answered("HxsP", 0, 4, preferences("guess", "evil.example.net"), {}, QStringLiteral("127.0.0.1"),
                            nobodyHalfClosed);
        const QByteArray server = "hx-visit" + QByteArray::number(visit) + ".imaging.example";
        if (answered("HxsP", 0, 1, preferences("monitor-secret", server.constData()), {}, QStringLiteral("127.0.0.1"),
                     halfClosed)
            == 1)
            applied += waitFor([&] { return plist().contains(server); }) ? 1 : 0;
        advanceClock(9);
    }
    EXPECT_EQ(applied, 6) << "the tool's right password while the other account guesses\n"
                          << hxtest::fileContents(logPath()).right(3000).toStdString();
    EXPECT_LE(checked, 10) << "the guesser's tries checked in a minute";
    EXPECT_TRUE(hxtest::fileContents(logPath()).contains("wrong status passwords from account 65534 on the loopback"))
        << hxtest::fileContents(logPath()).right(3000).toStdString();
    EXPECT_FALSE(plist().contains("evil.example.net"));
    stop();
}

// Connections reset before the daemon takes them (it is frozen meanwhile) are read all the
// same, but whose they were is no longer known: they are the one unknown peer, with no tries
// of its own, so a guess among them that happens to be right is not even checked once the
// first wrong one has paused it.
TEST_F(HxcldImagingServices, ConnectionsResetBeforeTheyAreTakenGetNoTriesOfTheirOwn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to guess as another account";
    start();
    const QStringList reset{"--reset", "--account", "65534"};
    auto state = [&] {
        const QByteArray stat = hxtest::fileContents(QStringLiteral("/proc/%1/stat").arg(m_daemon.processId()));
        return stat.mid(stat.lastIndexOf(')') + 2, 1);
    };
    ASSERT_EQ(::kill(pid_t(m_daemon.processId()), SIGSTOP), 0);
    ASSERT_TRUE(waitFor([&] { return state() == "T"; }));
    answered("HxsP", 0, 3, preferences("guess", "evil.example.net"), {}, QStringLiteral("127.0.0.1"), reset);
    answered("HxsP", 0, 1, preferences("monitor-secret", "hx-reset.imaging.example"), {}, QStringLiteral("127.0.0.1"),
             reset);
    ASSERT_EQ(::kill(pid_t(m_daemon.processId()), SIGCONT), 0);
    EXPECT_TRUE(waitFor([] {
        return hxtest::fileContents(logPath()).contains("1 wrong status passwords from an unknown peer: its tries pause");
    })) << "the reset connections were read, as those of no one known\n"
        << hxtest::fileContents(logPath()).right(3000).toStdString();
    // The daemon has served what it was sent: an answer to a request of its own comes after.
    EXPECT_TRUE(monitor("HxMG", 51).value("reply").toBool());
    EXPECT_FALSE(plist().contains("hx-reset.imaging.example")) << "a reset connection's guess checked for free";
    EXPECT_FALSE(plist().contains("evil.example.net"));
    stop();
}

// The owner's tool gave the right password from its address across the network; then forty
// /64s guess without end, more than the whole socket checks. A peer never seen shares what
// is left of the socket's tries (none), but the owner, coming back from where it came, gets
// its right password through while the guessing goes on.
TEST_F(HxcldImagingServices, ManyAddressesGuessingWithoutEndDoNotKeepOutAnOwnerWhoGotInBefore)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root for network namespaces";
    m_namespace = true;
    start();
    startNetwork();
    const QString owner = QStringLiteral("fd20:abc::1");
    const QString target = QStringLiteral("fd10::1");
    EXPECT_TRUE(waitFor([&] {
        return answered("HxsP", 0, 1, preferences("monitor-secret", "hx9a.imaging.example"), {owner}, target) == 1;
    })) << hxtest::fileContents(logPath()).right(3000).toStdString();
    EXPECT_TRUE(waitFor([] { return plist().contains("hx9a.imaging.example"); })) << plist().toStdString();

    QStringList sources;
    for (int i = 1; i <= 40; ++i)
        sources << QStringLiteral("fd20:%1::7").arg(i, 0, 16);
    const QString wrong = hxtest::writeTempFile("wrong-password", preferences("guess", "evil.example.net"));
    QProcess guesser;
    guesser.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    startPython(
        guesser,
        {"-c", kGuesser, QString::number(m_port), target, wrong, QString::number(::geteuid()), sources.join(',')});
    QByteArray said;
    EXPECT_TRUE(waitFor([&] { return (said += guesser.readAllStandardOutput()).contains("full"); }, 30000))
        << "the guessers had the socket's share of tries checked";

    EXPECT_EQ(answered("HxsP", 0, 1, preferences("monitor-secret", "hx9x.imaging.example"), {"fd20:def::1"}, target), 0)
        << "a peer never seen waits with the guessers";
    EXPECT_TRUE(waitFor(
        [&] {
            return answered("HxsP", 0, 1, preferences("monitor-secret", "hx9b.imaging.example"), {owner}, target) == 1;
        },
        60000))
        << "the owner's right password while forty /64s guess\n"
        << hxtest::fileContents(logPath()).right(3000).toStdString();
    EXPECT_TRUE(waitFor([] { return plist().contains("hx9b.imaging.example"); })) << plist().toStdString();
    EXPECT_FALSE(plist().contains("hx9x.imaging.example"));

    ASSERT_EQ(guesser.state(), QProcess::Running) << "the guessing went on all the while";
    guesser.closeWriteChannel();
    ASSERT_TRUE(guesser.waitForFinished(30000));
    const QJsonObject counts =
        QJsonDocument::fromJson(guesser.readAllStandardOutput().trimmed().split('\n').last()).object();
    EXPECT_GT(counts.value("sent").toInt(), 100) << QJsonDocument(counts).toJson().toStdString();
    EXPECT_LE(counts.value("answered").toInt(), 2 * 10) << "guessing stayed slow over the whole socket";
    stop();
}

// One peer sends whole requests for the daemon's log, which is past what one reply carries,
// and never reads the replies (taking almost nothing into its kernel), sending a new one every
// 50 ms. Its unread replies count against its bound and give way: every status
// request of another account, or of its own from another address, is answered, and the
// replies it left unread are told once and then summed.
TEST_F(HxcldImagingServices, UnreadLogRepliesOfOnePeerKeepNoStatusRequestOut)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to hold the replies as another account";
    // A kernel that holds at most 1 MiB of what a connection sends, as many do: the rest of a
    // 2 MiB reply waits in the daemon until the peer reads it.
    m_namespace = true;
    m_namespaceSetup = QStringLiteral("sysctl -qw net.ipv4.tcp_wmem='4096 16384 1048576' && ");
    QByteArray line(1023, 'x');
    line.append('\n');
    QDir().mkpath(QFileInfo(logPath()).path());
    hxtest::writeTempFile("private/var/log/hxcld.log", line.repeated(3072));
    start();
    const struct {
        const char* name;
        unsigned account;
        const char* source;
        bool rest;
    } cases[] = {
        {"another account", 65534, "127.0.0.1", true},
        {"the monitor's own account from another address", ::geteuid(), "127.0.0.2", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess holder;
        holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        startPython(holder,
                    {"-c", QStringLiteral(R"(
import collections, os, select, socket, struct, sys
port, account, source = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
if account != os.geteuid():
    os.setgroups([])
    os.setgid(account)
    os.setuid(account)
header = b"Kemu" + struct.pack(">IIB3xIIII5I", 0x48784c6f, 0, 0, 0, 0, 7, 1, 0, 0, 0, 0, 0)
held = collections.deque()
def request():
    s = socket.socket()
    # Takes almost nothing of a reply into its kernel, and reads nothing.
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    s.bind((source, 0))
    s.connect(("127.0.0.1", port))
    s.sendall(header)
    held.append(s)
    while len(held) > 100:
        held.popleft().close()
for _ in range(40):
    request()
print("holding", flush=True)
# A new request every 50 ms, however many of its replies wait, until told to rest.
while not select.select([sys.stdin], [], [], 0.05)[0]:
    try:
        request()
    except OSError:
        pass
if sys.stdin.readline().strip() == "rest":
    sys.stdin.read()
)"),
                     QString::number(m_port), QString::number(c.account), QLatin1String(c.source)});
        ASSERT_TRUE(holder.waitForReadyRead(30000));
        ASSERT_TRUE(holder.readLine().startsWith("holding"));
        EXPECT_EQ(answered("HxMG", 0, 20, {}), 20) << "while the replies wait unread";
        EXPECT_EQ(answered("HxMG", 0, 10, {}, {"127.0.0.3"}), 10);
        EXPECT_EQ(holder.state(), QProcess::Running);
        if (c.rest) {
            // No more requests: those it holds wait out their time, each a reply left unread.
            holder.write("rest\n");
            EXPECT_TRUE(waitFor([] {
                return hxtest::fileContents(logPath()).contains("error writing from status server");
            })) << hxtest::fileContents(logPath()).right(3000).toStdString();
            // A minute on the sum is due; said by the socket's next look at the sums, or by the
            // next unread reply.
            advanceClock(61);
            EXPECT_TRUE(waitFor([] {
                for (const QByteArray& l : hxtest::fileContents(logPath()).split('\n')) {
                    if (l.contains("more times in the last") && l.contains("error writing from status server"))
                        return true;
                }
                return false;
            })) << hxtest::fileContents(logPath()).right(3000).toStdString();
            const QByteArray log = hxtest::fileContents(logPath());
            qsizetype said = 0;
            for (const QByteArray& l : log.split('\n'))
                said += l.contains("error writing from status server, tried to write: 2097152 (to account 65534 on the "
                                   "loopback")
                    && !l.contains("more times in the last");
            EXPECT_EQ(said, 1) << "said once for the peer, then summed";
            EXPECT_TRUE(log.contains("whose reply of 2097152 bytes waits unread")) << log.right(3000).toStdString();
        } else {
            // A stop while the peer holds its unread replies and sends more.
            stop();
            EXPECT_EQ(m_daemon.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(m_daemon.exitCode(), 0);
        }
        holder.closeWriteChannel();
        EXPECT_TRUE(holder.waitForFinished(20000));
    }
}

// One peer asks again and again for logs that are not there and announces payloads too large:
// each kind is said once and then summed, a missing log is no FATAL, and the log stays small.
TEST_F(HxcldImagingServices, APeerAskingForWhatIsNotThereWritesAFewLines)
{
    start();
    const qint64 before = QFileInfo(logPath()).size();
    EXPECT_EQ(answered("HxLo", 4711, 2000, {}), 2000) << "a fileset without a log";
    EXPECT_EQ(answered("ScLo", 4711, 2000, "postinstall"), 2000);
    EXPECT_EQ(answered("HxMG", 0, 2000, {}, {}, QStringLiteral("127.0.0.1"), {"--length", "16777216"}), 0)
        << "too large, not served";
    stop();
    const QByteArray log = hxtest::fileContents(logPath());
    for (const char* line : {"Cannot open log file: ", "Cannot open script log file: ", "payload bytes refused"}) {
        SCOPED_TRACE(line);
        EXPECT_GE(log.count(line), 1);
        EXPECT_LE(log.count(line), 3) << "said once, then summed";
    }
    qsizetype fatal = 0;
    for (const QByteArray& line : log.split('\n'))
        fatal += line.contains("Cannot open") && line.contains("|FATAL|") ? 1 : 0;
    EXPECT_EQ(fatal, 0) << "a missing log is nothing to act on";
    EXPECT_LT(QFileInfo(logPath()).size() - before, 65536) << "6000 requests";
}

// A status port that another program holds is tried again and again; that is said once, at
// WARN with its pause, and once the port is free the socket listens and says after how many
// failed attempts.
TEST_F(HxcldImagingServices, AStatusPortHeldByAnotherProgramIsSaidOnceAndTakenWhenFree)
{
    QProcess holder;
    holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    holder.start(QStringLiteral(HX_PYTHON3), {"-c", R"(
import socket, sys
s = socket.socket(socket.AF_INET6)
s.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 0)
s.bind(("::", int(sys.argv[1])))
s.listen()
print("held", flush=True)
sys.stdin.read()
)",
                                              QString::number(m_port)});
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    m_daemon.setProcessEnvironment(m_env);
    m_daemon.start(QStringLiteral(HX_HXCLD_ROOTED), {hxtest::tempRoot(), "--imaging"});
    ASSERT_TRUE(m_daemon.waitForStarted(10000));
    const QByteArray failed = "failed to listen on port number " + QByteArray::number(m_port);
    ASSERT_TRUE(waitFor([&] { return hxtest::fileContents(logPath()).contains(failed); }))
        << hxtest::fileContents(logPath()).right(3000).toStdString();
    // Time for the attempts after the first pauses (1, 2 and 4 s) to come and go unsaid.
    waitFor([] { return false; }, 8000);
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(10000));
    const QByteArray listening = "Listening on port " + QByteArray::number(m_port) + " after ";
    ASSERT_TRUE(waitFor([&] { return hxtest::fileContents(logPath()).contains(listening); }))
        << hxtest::fileContents(logPath()).right(3000).toStdString();
    EXPECT_TRUE(monitor("HxMG", 21).value("reply").toBool());
    stop();
    const QByteArray log = hxtest::fileContents(logPath());
    const QByteArray after = log.mid(log.indexOf(listening) + listening.size());
    EXPECT_GE(after.left(after.indexOf(' ')).toInt(), 3) << "tried again all the while";
    QList<QByteArray> said;
    for (const QByteArray& line : log.split('\n'))
        if (line.contains(failed) && !line.contains("more times in the last"))
            said.append(line);
    ASSERT_EQ(said.size(), 1) << log.right(3000).toStdString();
    EXPECT_TRUE(said[0].contains("|WARN|")) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains("again in 1000 ms")) << said[0].toStdString();
}

// In imaging mode on a computer with neither a serial number nor a machine id, the
// fingerprint is random: it is made once, said once, and then the same at every read, also
// after a restart; with a machine id it is the same at every read and nothing is said.
TEST_F(HxcldImagingServices, TheFingerprintStaysTheSameAtEveryReadInImagingMode)
{
    auto fingerprint = [&](int cookie) {
        const QJsonObject status = monitor("HxMG", cookie);
        return QJsonDocument::fromJson(QByteArray::fromHex(status.value("payload").toString().toLatin1()))
            .object()
            .value("machineFingerprint")
            .toString()
            .toStdString();
    };
    const QByteArray bad = "Detected a known bad stored fingerprint";
    for (const bool machineId : {false, true}) {
        SCOPED_TRACE(machineId ? "with a machine id" : "random");
        QFile::remove(hxtest::tempPath("Library/Preferences/com.halvex.Client.plist"));
        if (machineId) {
            QDir().mkpath(hxtest::tempPath("etc"));
            hxtest::writeTempFile("etc/machine-id", "0123456789abcdef0123456789abcdef\n");
        }
        QFile::remove(logPath());
        start();
        const std::string first = fingerprint(1);
        ASSERT_FALSE(first.empty());
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(fingerprint(2 + i), first) << i;
        stop();
        EXPECT_EQ(hxtest::fileContents(logPath()).count(bad), 0) << hxtest::fileContents(logPath()).right(3000).toStdString();
        EXPECT_LE(hxtest::fileContents(logPath()).count("Falling back to a random fingerprint"), machineId ? 0 : 1);
        QFile::remove(logPath());
        start();
        EXPECT_EQ(fingerprint(10), first) << "kept across a restart";
        stop();
        EXPECT_EQ(hxtest::fileContents(logPath()).count(bad), 0);
        EXPECT_FALSE(hxtest::fileContents(logPath()).contains("Falling back to a random fingerprint"))
            << "made once, then kept";
    }
}

} // namespace
