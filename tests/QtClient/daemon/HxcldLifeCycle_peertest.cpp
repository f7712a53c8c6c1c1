// The daemon's life as real processes in a temporary system root: start-up rewriting its
// configuration, its creation mask, the single-instance lock, the signal that stops it, a
// configuration that cannot be read, the verify-only run, and the clean-up of stored user
// notifications while it runs.
#include "support/CertFactory.h"
#include "support/DaemonRoot.h"
#include "support/Peer.h"
#include "support/Ports.h"
#include "support/QtPrinters.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"
#include "support/WaitFor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTcpServer>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <unistd.h>
#include <sys/stat.h>

namespace {

QString logPath()
{
    return hxtest::tempPath("private/var/log/hxcld.log");
}

using hxtest::waitFor;

class Daemon {
public:
    explicit Daemon(const QStringList& args = {}, const QMap<QString, QString>& environment = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (auto it = environment.begin(); it != environment.end(); ++it)
            env.insert(it.key(), it.value());
        m_process.setProcessEnvironment(env);
        m_process.setProgram(QStringLiteral(HX_HXCLD_ROOTED));
        m_process.setArguments(QStringList{hxtest::tempRoot()} + args);
        m_process.start();
        m_process.waitForStarted(10000);
        m_pid = m_process.processId();
    }
    ~Daemon()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    QProcess& process() { return m_process; }
    qint64 pid() const { return m_pid; }
    bool finished(int ms) { return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(ms); }
    int exitCode() const { return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1; }
    QByteArray output()
    {
        m_output += m_process.readAllStandardOutput();
        return m_output;
    }
    QByteArray errors()
    {
        m_errors += m_process.readAllStandardError();
        return m_errors;
    }

private:
    QProcess m_process;
    QByteArray m_output;
    QByteArray m_errors;
    qint64 m_pid = 0;
};

bool logHas(const QByteArray& text)
{
    return hxtest::fileContents(logPath()).contains(text);
}

class HxcldLifeCycle : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(hxtest::tempPath("usr/local/etc"));
        hxtest::writeClientCa(m_factory);
        // Nothing listens on the request endpoint (primary port + 2): the daemon keeps retrying.
        writeConfig("<key>server</key><string>127.0.0.1</string>"
                    "<key>primaryPort</key><integer>1998</integer>");
    }

    void writeConfig(const QByteArray& entries)
    {
        hxtest::writeTempFile("usr/local/etc/hxcld.plist",
                              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + entries
                                  + "</dict></plist>\n");
    }

    hxtest::CertFactory m_factory{hxtest::tempPath("certs")};

    // Waits until start-up has gone past the pid lock and the signal handlers.
    static bool running() { return waitFor([] { return logHas("Halvex Client "); }); }
};

TEST_F(HxcldLifeCycle, StartUpRewritesTheConfigurationWithEveryKeyAndRepairedValues)
{
    writeConfig("<key>server</key><string>  127.0.0.1 </string>"
                "<key>primaryPort</key><integer>80</integer>"
                "<key>debugLevel</key><integer>4</integer>"
                "<key>tickleInterval</key><integer>0</integer>"
                "<key>dravik1</key><string>relay.example</string><key>dravik1Port</key><integer>70000</integer>"
                "<key>deviceState</key><integer>9</integer>");
    Daemon daemon;
    ASSERT_TRUE(running()) << hxtest::fileContents(logPath()).toStdString();
    daemon.process().terminate();
    ASSERT_TRUE(daemon.finished(30000));

    QByteArray json;
    QProcess python;
    python.start(QStringLiteral(HX_PYTHON3),
                 {hxtest::testDataPath("QtClient/testdata/plist_kinds.py"), hxtest::tempPath("usr/local/etc/hxcld.plist")});
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonObject file = QJsonDocument::fromJson(python.readAllStandardOutput()).object();

    struct Key {
        const char* name;
        const char* kind;
        QVariant value;
    };
    const Key expected[] = {
        {"server", "string", "127.0.0.1"},
        {"primaryPort", "integer", 20015},
        {"monitorPort", "integer", 20010},
        {"kioskPort", "integer", 20020},
        {"vncManaged", "boolean", true},
        {"vncPromptClient", "boolean", true},
        {"freeSpaceMargin", "integer", 5368709120LL},
        {"debugLevel", "integer", 10},
        {"fileCheckInterval", "integer", 86400},
        {"tickleInterval", "integer", 120},
        {"setUsersFilesOwner", "integer", 1},
        {"hxUser", "string", QVariant()},
        {"syncComputerName", "integer", 0},
        {"connectorProbeAttempts", "integer", 3},
        {"connectorProbeAttemptDelay", "integer", 5000},
        {"softwareUpdateAttempts", "integer", 4},
        {"softwareUpdateAttemptDelay", "integer", 1200},
        {"upgradeRebootSoftDeadlineHours", "integer", 72},
        {"upgradeRebootForcedDeadlineHours", "integer", 96},
        {"denyPersonalDataCollection", "boolean", false},
        {"locationRefreshInterval", "integer", 900},
        {"deviceState", "integer", 0},
        {"dravikRouting", "boolean", false},
        {"dravik1", "string", "relay.example"},
        {"dravik1Port", "integer", 0},
        {"dravik2", "string", "no.dravik.set"},
        {"dravik2Port", "integer", 0},
        {"dravik3", "string", "no.dravik.set"},
        {"dravik3Port", "integer", 0},
        {"dravik4", "string", "no.dravik.set"},
        {"dravik4Port", "integer", 0},
        {"dravik5", "string", "no.dravik.set"},
        {"dravik5Port", "integer", 0},
    };
    EXPECT_EQ(file.size(), int(std::size(expected)));
    for (const Key& key : expected) {
        SCOPED_TRACE(key.name);
        ASSERT_TRUE(file.contains(key.name));
        const QVariantList pair = file.value(key.name).toVariant().toList();
        EXPECT_EQ(pair.value(0).toString(), QString::fromLatin1(key.kind));
        if (key.value.isValid()) {
            EXPECT_EQ(pair.value(1).toString(), key.value.toString());
        }
    }
    // Nothing it made may be writable by others, whatever mode each creator asked for.
    QDirIterator it(hxtest::tempRoot(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    int seen = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        ++seen;
        EXPECT_EQ(hxtest::fileMode(path) & 0002u, 0u) << path.toStdString();
    }
    EXPECT_GT(seen, 5);
    EXPECT_EQ(hxtest::fileMode(hxtest::tempPath("private/var/Halvex")), 0755u);
}

// The safety net under every writer: whatever mask it was started with, the running daemon
// creates with 022.
TEST_F(HxcldLifeCycle, TheRunningDaemonCreatesWithTheMask022WhateverItInherited)
{
    writeConfig("<key>server</key><string>127.0.0.1</string><key>primaryPort</key><integer>1998</integer>"
                "<key>debugLevel</key><integer>99</integer>");
    const mode_t inherited = ::umask(0);
    Daemon daemon;
    ::umask(inherited);
    // The main controller's set-up comes after the mask is set.
    ASSERT_TRUE(waitFor([] { return logHas("for the user notifications cleanup task"); }))
        << hxtest::fileContents(logPath()).toStdString();
    const QString status = QString::fromLatin1(hxtest::fileContents(QStringLiteral("/proc/%1/status").arg(daemon.pid())));
    const QRegularExpressionMatch mask = QRegularExpression(QStringLiteral("^Umask:\\s*(\\d+)$"),
                                                            QRegularExpression::MultilineOption)
                                             .match(status);
    ASSERT_TRUE(mask.hasMatch()) << status.toStdString();
    EXPECT_EQ(mask.captured(1), QStringLiteral("0022"));
}

TEST_F(HxcldLifeCycle, SigtermStopsTheDaemonWithOneLineAndExitZero)
{
    // An identity in place: requests are sent only with a client certificate, so the logon
    // reaches the endpoint where nothing listens and waits to retry.
    const hxtest::IssuedCertificate leaf =
        m_factory.issue(QStringLiteral("fp-lifecycle"), {QStringLiteral("fp-lifecycle")}, hxtest::CertUsage::Client);
    ASSERT_FALSE(leaf.isNull()) << m_factory.error().toStdString();
    hxtest::writeTempFile("private/var/Halvex/client.crt", leaf.certificatePem);
    hxtest::writeTempFile("private/var/Halvex/client.key", leaf.keyPem);
    QFile::setPermissions(hxtest::tempPath("private/var/Halvex/client.key"), QFile::ReadOwner | QFile::WriteOwner);
    QDir().mkpath(hxtest::tempPath("Library/Preferences"));
    hxtest::writeTempFile("Library/Preferences/com.halvex.Client.plist",
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                          "<key>ClientMachineFingerprint</key><string>fp-lifecycle</string></dict></plist>\n");
    // "-c" in last place is passed over: the default configuration path is read.
    Daemon daemon({"-c"});
    ASSERT_TRUE(running());
    // Let it reach its retry wait, where a signal must still end it promptly.
    ASSERT_TRUE(waitFor([] { return logHas("[sendRequest] Operation failed (reason = could not connect) - sleep"); }));
    ::kill(static_cast<pid_t>(daemon.pid()), SIGTERM);
    ASSERT_TRUE(daemon.finished(10000));
    EXPECT_EQ(daemon.exitCode(), 0);
    const QByteArray log = hxtest::fileContents(logPath());
    // A stop that was asked for is no failure.
    EXPECT_EQ(log.count("|INFO|CLIENT|Received signal (15): triggering process termination."), 1);
    EXPECT_TRUE(log.contains("The client is about to exit: sending remaining data to inventory..."));
    // The pid lock went with the process.
    Daemon next;
    EXPECT_TRUE(waitFor([] { return hxtest::fileContents(logPath()).count("Halvex Client ") == 2; }));
}

// In imaging mode the status socket is announced over DNS-SD at start; nothing of that reaches
// standard error (which the journal keeps), with or without an avahi-daemon on the machine.
TEST_F(HxcldLifeCycle, AnImagingModeStartAnnouncesItsStatusSocketWithoutWarnings)
{
    const quint16 port = hxtest::freePort();
    ASSERT_NE(port, 0);
    writeConfig("<key>server</key><string>127.0.0.1</string><key>primaryPort</key><integer>1998</integer>"
                "<key>monitorPort</key><integer>" + QByteArray::number(port) + "</integer>");
    Daemon daemon({"--imaging"});
    ASSERT_TRUE(waitFor([&] { return logHas("Status Server listening on port: " + QByteArray::number(port)); }))
        << hxtest::fileContents(logPath()).toStdString();
    // The announcement is made right after listening, on the status thread, which must finish
    // it before it can stop.
    ::kill(static_cast<pid_t>(daemon.pid()), SIGTERM);
    ASSERT_TRUE(daemon.finished(10000));
    EXPECT_EQ(daemon.exitCode(), 0);
    const QByteArray errors = daemon.errors();
    EXPECT_FALSE(errors.contains("WARNING")) << errors.toStdString();
    EXPECT_FALSE(errors.contains("Avahi")) << errors.toStdString();
}

// A unit the administrator masked stays masked when the daemon is started by hand.
TEST_F(HxcldLifeCycle, AStartLeavesAMaskedUnitAsItIs)
{
    QDir().mkpath(hxtest::tempPath("etc/systemd/system"));
    ASSERT_EQ(::symlink("/dev/null", QFile::encodeName(hxtest::tempPath("etc/systemd/system/hxcld.service")).constData()), 0);
    Daemon daemon;
    ASSERT_TRUE(waitFor([] { return logHas("Service unit hxcld.service is masked: left as it is"); }))
        << hxtest::fileContents(logPath()).toStdString();
    EXPECT_EQ(QFileInfo(hxtest::tempPath("etc/systemd/system/hxcld.service")).symLinkTarget(), "/dev/null");
    EXPECT_FALSE(QFileInfo(hxtest::tempPath("etc/systemd/system/multi-user.target.wants/hxcld.service")).isSymLink());
}

TEST_F(HxcldLifeCycle, SecondInstanceEndsWithOneNamingTheHolder)
{
    Daemon first;
    ASSERT_TRUE(running());
    Daemon second({"-v"});
    // The lock is retried once a second, 20 times.
    ASSERT_TRUE(second.finished(60000));
    EXPECT_EQ(second.exitCode(), 1);
    const QByteArray out = second.output();
    EXPECT_TRUE(out.contains("other process is " + QByteArray::number(first.pid()) + ", current process is "
                             + QByteArray::number(second.pid()) + "."))
        << "first " << first.pid() << " second " << second.pid() << "\n" << out.toStdString();
    EXPECT_TRUE(out.contains("failed to start the client or lock the pid file, aborting..."));
    EXPECT_EQ(first.process().state(), QProcess::Running);

    // Without the echo the one who started it hears why all the same, and the running one
    // stays; an unknown word (here "--no-such-option") starts a daemon like any other run.
    Daemon third({"--no-such-option"});
    ASSERT_TRUE(third.finished(60000));
    EXPECT_EQ(third.exitCode(), 1);
    EXPECT_EQ(third.errors().toStdString(),
              ("hxcld: failed to lock PID file " + QFile::encodeName(hxtest::tempPath("private/var/run/hxcld.pid"))
               + ": another hxcld is running as process " + QByteArray::number(first.pid()) + "\n")
                  .toStdString());
    EXPECT_EQ(first.process().state(), QProcess::Running);
}

TEST_F(HxcldLifeCycle, ConfigurationThatCannotBeReadEndsWithTwoAndSaysWhy)
{
    struct Case {
        const char* name;
        std::function<QString()> prepare;
        const char* why; // on standard error, after the path
    };
    const auto file = [](const char* folder, const QByteArray& content) {
        QDir().mkpath(hxtest::tempPath(folder));
        return hxtest::writeTempFile(QString::fromLatin1(folder) + QStringLiteral("/hxcld.plist"), content);
    };
    const Case cases[] = {
        {"a folder in its place", [] {
             const QString path = hxtest::tempPath("etc-folder/hxcld.plist");
             QDir().mkpath(path);
             return path;
         }, ": it is a folder, not a file"},
        {"damaged content", [&] { return file("damaged", "<plist><dict><key>server</key><string>x</st"); },
         ": it is not a readable property list"},
        {"truncated", [&] { return file("truncated", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist versi"); },
         ": it is not a readable property list"},
        {"garbage", [&] { return file("garbage", QByteArray("\x7f\x45\x4c\x46\x02\x01 not a list at all", 29)); },
         ": it is not a readable property list"},
        // What a crash in the middle of a write leaves: not an empty configuration.
        {"empty", [&] { return file("empty", QByteArray()); }, ": it is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.prepare();
        const QByteArray before = QFileInfo(path).isFile() ? hxtest::fileContents(path) : QByteArray();
        QFile::remove(logPath());
        Daemon daemon({"-c", path});
        ASSERT_TRUE(daemon.finished(30000));
        EXPECT_EQ(daemon.exitCode(), 2);
        const QByteArray said = "cannot read the configuration file " + QFile::encodeName(path) + c.why;
        EXPECT_TRUE(daemon.errors().contains("hxcld: " + said)) << daemon.errors().toStdString();
        EXPECT_TRUE(logHas(said)) << "the log has it too";
        if (QFileInfo(path).isFile()) {
            EXPECT_EQ(hxtest::fileContents(path), before) << "the file was kept as it was";
        }
    }
    EXPECT_FALSE(QFile::exists(hxtest::tempPath("private/var/run/hxcld.pid")));

    // A file named on the command line that is not there: refused, not replaced by the
    // built-in store.
    const QString missing = hxtest::tempPath("nowhere/hxcld.plist");
    Daemon daemon({"-c", missing});
    ASSERT_TRUE(daemon.finished(30000));
    EXPECT_EQ(daemon.exitCode(), 2);
    EXPECT_EQ(daemon.errors(),
              "hxcld: the configuration file given with -c does not exist: " + QFile::encodeName(missing) + "\n");
    EXPECT_FALSE(QFile::exists(hxtest::tempPath("Library/Preferences/com.halvex.Tobrel.plist")));
}

TEST_F(HxcldLifeCycle, ValuesOfTheWrongTypeAreReplacedAndEachIsNamedInTheLog)
{
    writeConfig("<key>server</key><string>127.0.0.1</string>"
                "<key>primaryPort</key><integer>1998</integer>"
                "<key>tickleInterval</key><string>often</string>"
                "<key>vncManaged</key><array><string>x</string></array>"
                "<key>dravik2Port</key><string>port</string>"
                "<key>debugLevel</key><string>50</string>");
    Daemon daemon;
    ASSERT_TRUE(running());
    struct Row {
        const char* line;
    };
    const Row rows[] = {
        {"The configuration key \"tickleInterval\" holds \"often\", not an integer: using 120 instead"},
        {"The configuration key \"vncManaged\" holds an array, not a boolean: using true instead"},
        {"The configuration key \"dravik2Port\" holds \"port\", not an integer: using 0 instead"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(hxtest::fileContents(logPath()).count(row.line), 1) << row.line;
    // A number written as text is a number.
    EXPECT_FALSE(logHas("\"debugLevel\" holds"));
    // Written back with the replacement.
    const QByteArray written = hxtest::fileContents(hxtest::tempPath("usr/local/etc/hxcld.plist"));
    EXPECT_TRUE(QString::fromUtf8(written).contains(
        QRegularExpression(QStringLiteral("<key>tickleInterval</key>\\s*<integer>120</integer>"))))
        << written.toStdString();
}

TEST_F(HxcldLifeCycle, MonitoringPushesToTheGatewayItIsGiven)
{
    hxtest::Peer gateway(QStringLiteral("pushgateway"), {});
    ASSERT_TRUE(gateway.started()) << gateway.error().toStdString();
    Daemon daemon({}, {{"ENABLE_MONITORING", "1"},
                       {"PUSHGATEWAY_HOST", "127.0.0.1:" + QString::number(gateway.port())},
                       {"PUSHGATEWAY_PUSHING_INTERVAL", "200"}});
    QByteArray seen;
    EXPECT_TRUE(waitFor(
        [&] {
            hxtest::runProgram(QStringLiteral("curl"),
                               {"-s", "--max-time", "5", QStringLiteral("http://127.0.0.1:%1/metrics").arg(gateway.port())},
                               &seen, nullptr, 10000);
            return seen.contains("job=\"hxcld\"");
        },
        30000))
        << seen.constData();
}

TEST_F(HxcldLifeCycle, VerifyRunsBesideADaemonAndQuitsWhenTheScannersFinish)
{
    Daemon daemon;
    ASSERT_TRUE(running());
    const qsizetype logSize = hxtest::fileContents(logPath()).size();

    // The verify run reaches its server (this listener) and so does not sit in retries.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    writeConfig("<key>server</key><string>127.0.0.1</string><key>primaryPort</key><integer>"
                + QByteArray::number(server.serverPort() - 2) + "</integer>");
    Daemon verify({"-verify"});
    ASSERT_TRUE(verify.finished(60000)) << verify.output().toStdString();
    EXPECT_EQ(verify.exitCode(), 0);
    const QByteArray out = verify.output();
    EXPECT_TRUE(out.contains("|main|INFO|CLIENT|Halvex Client ")) << "the log goes to the console";
    EXPECT_FALSE(out.contains("PID file"));
    // Nothing of it reached the log file the running daemon writes.
    EXPECT_FALSE(hxtest::fileContents(logPath()).mid(logSize).contains("Setting up signal handlers"));
    EXPECT_EQ(daemon.process().state(), QProcess::Running);
}

// The clean-up pass on its timer (the shortest period the variable may set): the expired
// notification leaves the store, the valid one stays as it was.
TEST_F(HxcldLifeCycle, TheCleanUpPassDeletesExpiredNotificationsAndKeepsTheValidOnes)
{
    const QByteArray kept = R"({"message_id":2,"message_uuid":"kept","message":{"uuid":"kept","title":"Still on"},)"
                            R"("expires_at":"2099-01-01T00:00:00Z","acked_users":["ann"]})";
    const QByteArray store = R"({"messages":[{"message_id":1,"message_uuid":"gone","message":{"uuid":"gone"},)"
                             R"("expires_at":"2020-01-01T00:00:00Z","acked_users":[]},)"
                             + kept + R"(],"next_message_id":3})";
    const QString path = hxtest::writeTempFile("private/var/Halvex/user_notifications.json", store);
    Daemon daemon({}, {{"HXCLD_USER_NOTIFICATION_CLEANUP_PERIOD_MS", "10000"}});
    ASSERT_TRUE(running());
    // Every pass rewrites the file.
    ASSERT_TRUE(waitFor([&] { return hxtest::fileContents(path) != store; }, 40000));
    const QJsonObject file = QJsonDocument::fromJson(hxtest::fileContents(path)).object();
    const QJsonArray messages = file.value("messages").toArray();
    ASSERT_EQ(messages.size(), 1) << hxtest::fileContents(path).toStdString();
    EXPECT_EQ(messages.at(0).toObject(), QJsonDocument::fromJson(kept).object());
    EXPECT_EQ(file.value("next_message_id").toInt(), 3);
    EXPECT_EQ(daemon.process().state(), QProcess::Running);
}


// Without a configuration file the settings go to the system store and no file is written: the
// daemon says so once, at start, with the store's path and the file to write; with a file it
// says nothing of the kind.
TEST_F(HxcldLifeCycle, WithoutAConfigurationFileTheStartSaysWhereTheSettingsAreAndWhichFileToWrite)
{
    ASSERT_TRUE(QFile::remove(hxtest::tempPath("usr/local/etc/hxcld.plist")));
    {
        Daemon daemon;
        ASSERT_TRUE(running()) << hxtest::fileContents(logPath()).toStdString();
        daemon.process().terminate();
        ASSERT_TRUE(daemon.finished(30000));
    }
    const QByteArray log = hxtest::fileContents(logPath());
    EXPECT_EQ(log.count("[Configuration] No configuration file " + hxtest::tempPath("usr/local/etc/hxcld.plist").toUtf8()
                        + ": the settings are kept in " + hxtest::tempPath("Library/Preferences/com.halvex.Tobrel.plist").toUtf8()
                        + ". Write " + hxtest::tempPath("usr/local/etc/hxcld.plist").toUtf8()),
              1)
        << log.toStdString();
    EXPECT_FALSE(QFileInfo::exists(hxtest::tempPath("usr/local/etc/hxcld.plist"))) << "no file is written";

    // With the file in place: no such line.
    writeConfig("<key>server</key><string>127.0.0.1</string><key>primaryPort</key><integer>1998</integer>");
    QFile::remove(logPath());
    Daemon again;
    ASSERT_TRUE(running());
    again.process().terminate();
    ASSERT_TRUE(again.finished(30000));
    EXPECT_FALSE(hxtest::fileContents(logPath()).contains("No configuration file")) << hxtest::fileContents(logPath()).toStdString();
}

} // namespace
