// The built daemon in a network namespace of its own, whose ephemeral port range is narrow: a
// local account binds the whole range, connects to the portal link from one of its ports, sends
// a login and resets the connection, so the victim's next connection gets that very port and
// the same four ends. The daemon must never take the reset connection as the victim's.
#include "support/CertFactory.h"
#include "support/DaemonRoot.h"
#include "support/Ports.h"
#include "support/PumpUntil.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>

#include <gtest/gtest.h>


#include <unistd.h>

namespace {

using hxtest::pumpUntil;

QString logPath()
{
    return hxtest::tempPath("private/var/log/hxcld.log");
}

// The network namespace a process is in ("net:[inode]"), empty when there is no such process.
QByteArray networkNamespace(const QByteArray& process)
{
    char target[64] = {};
    const ssize_t length = ::readlink(("/proc/" + process + "/ns/net").constData(), target, sizeof target - 1);
    return length > 0 ? QByteArray(target, length) : QByteArray();
}

qsizetype logLinesWith(const QByteArray& text)
{
    qsizetype found = 0;
    for (const QByteArray& line : hxtest::fileContents(logPath()).split('\n'))
        found += line.contains(text) ? 1 : 0;
    return found;
}

class HxcldReusedPorts : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root for a network namespace and other accounts";
        hxtest::writeClientCa(m_factory);
        hxtest::writeUnreachableServerConfig(m_port);
        // "daemon" is signed in: a login record in the daemon's login database.
        hxtest::signIn({QStringLiteral("daemon")});

        m_daemon.start(QStringLiteral("unshare"), {"-n", "sh", "-c", "ip link set lo up && exec \"$0\" \"$@\"",
                                                   QStringLiteral(HX_HXCLD_ROOTED), hxtest::tempRoot()});
        ASSERT_TRUE(m_daemon.waitForStarted(10000));
        // unshare runs a while before it has a namespace of its own: until then nsenter would
        // join this test's, where the daemon never listens.
        const QByteArray own = networkNamespace("self");
        ASSERT_TRUE(pumpUntil(
            [&] {
                const QByteArray daemons = networkNamespace(QByteArray::number(m_daemon.processId()));
                return !daemons.isEmpty() && daemons != own;
            },
            20000))
            << "the daemon has no network namespace of its own\n"
            << m_daemon.readAllStandardError().toStdString();
        // The catalog starts the portal listener early in the daemon's start-up.
        QProcess probe;
        startPython(probe, {"-c",
                            "import socket, sys, time\n"
                            "for _ in range(1800):\n"
                            "    try:\n"
                            "        socket.create_connection(('127.0.0.1', int(sys.argv[1])), timeout=1).close()\n"
                            "        sys.exit(0)\n"
                            "    except OSError:\n"
                            "        time.sleep(0.05)\n"
                            "sys.exit(1)\n",
                            QString::number(m_port)});
        ASSERT_TRUE(probe.waitForFinished(120000));
        ASSERT_EQ(probe.exitCode(), 0) << hxtest::fileContents(logPath()).right(3000).toStdString();
        // Then 32 ephemeral ports in all, the listener's port outside them.
        QProcess narrow;
        narrow.start(QStringLiteral("nsenter"), {QStringLiteral("--net=/proc/%1/ns/net").arg(m_daemon.processId()),
                                                 "sysctl", "-qw", "net.ipv4.ip_local_port_range=40000 40031"});
        ASSERT_TRUE(narrow.waitForFinished(20000));
        ASSERT_EQ(narrow.exitCode(), 0) << narrow.readAllStandardError().toStdString();
    }
    void TearDown() override
    {
        for (QProcess* process : {&m_busy, &m_daemon}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }
    // Python as root in the daemon's network namespace.
    void startPython(QProcess& python, const QStringList& args)
    {
        python.start(QStringLiteral("nsenter"),
                     QStringList{QStringLiteral("--net=/proc/%1/ns/net").arg(m_daemon.processId()),
                                 QStringLiteral(HX_PYTHON3)}
                         + args);
        ASSERT_TRUE(python.waitForStarted(10000));
    }
    // Root's portal asking back to back, so the listener's turns take a while, as on a busy
    // machine.
    void keepTheListenerBusy()
    {
        startPython(m_busy, {hxtest::peersDir() + "/portal-flood.py", QString::number(m_port), "1", "600", "--stream",
                             "--frame", R"({"msgType":"verifyReq","verifyReq":{"requestId":1}})"});
        ASSERT_TRUE(pumpUntil([&] { return m_busy.canReadLine() || (m_busy.waitForReadyRead(50), false); }, 20000));
    }
    QJsonObject race(const QString& victim, const QString& login, int seconds)
    {
        QProcess race;
        race.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        startPython(race, {hxtest::peersDir() + "/port-reuse-race.py", QString::number(m_port),
                           QString::number(seconds), "nobody", victim,
                           QStringLiteral(R"({"msgType": "filesetReq", "filesetReq": {"loggedInUserName": "%1"}})")
                               .arg(login)});
        QJsonObject result;
        EXPECT_TRUE(pumpUntil([&] { return race.state() == QProcess::NotRunning || (race.waitForFinished(50), false); },
                              (seconds + 60) * 1000));
        result = QJsonDocument::fromJson(race.readAllStandardOutput().trimmed()).object();
        EXPECT_FALSE(result.isEmpty()) << "the race ran";
        return result;
    }

    hxtest::CertFactory m_factory{hxtest::tempPath("certs")};
    QProcess m_daemon;
    QProcess m_busy;
    quint16 m_port = hxtest::freePort();
};

// Root's portal and the portal of a signed-in account, each the victim in turn: whichever
// connection comes next from the port the attacker reset from, the attacker's login is taken as
// no one's. The attacker's connections were met all the same, as those of no account.
TEST_F(HxcldReusedPorts, AResetConnectionIsNeverTakenAsTheAccountWhoseConnectionNextUsesItsPort)
{
    keepTheListenerBusy();
    const struct {
        const char* victim;
        const char* login;
    } victims[] = {{"root", "forged"}, {"daemon", "daemon"}};
    for (const auto& v : victims) {
        SCOPED_TRACE(v.victim);
        const QJsonObject result = race(QLatin1String(v.victim), QLatin1String(v.login), 25);
        EXPECT_GT(result.value("sameport").toInt(), result.value("rounds").toInt() / 2)
            << "the victim came from the attacker's port: " << QJsonDocument(result).toJson().toStdString();
    }
    m_busy.kill();
    m_busy.waitForFinished(5000);
    m_daemon.terminate();
    ASSERT_TRUE(m_daemon.waitForFinished(30000));
    EXPECT_GE(logLinesWith("Could not tell which account the portal on port"), 1)
        << "the reset connections were taken, as no one's\n"
        << hxtest::fileContents(logPath()).right(3000).toStdString();
    EXPECT_EQ(logLinesWith("slotUserLogin(const QString &)] forged"), 0) << "reset connections taken as root's";
    EXPECT_EQ(logLinesWith("slotUserLogin(const QString &)] daemon"), 0)
        << "reset connections taken as the signed-in account's";
}

} // namespace
