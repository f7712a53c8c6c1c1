// The built daemon against a stop that comes early and a configuration volume that does not
// cooperate: a SIGTERM while the start still reads its configuration, the copies and the lock
// file a write cut off by a kill or a frozen disk left (and the administrator's own copies, which
// stay), the values kept when the file could not take them (only for the file they were kept
// against, and only from a file of the daemon's own), and a configuration volume without room.
#include "support/CertFactory.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"
#include "support/WaitFor.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

QString logPath()
{
    return hxtest::tempPath("private/var/log/hxcld.log");
}

QByteArray log()
{
    return hxtest::fileContents(logPath());
}

using hxtest::waitFor;

class Daemon {
public:
    // Started directly, or by a shell script (argument $1 the daemon, $2 the root) that ends by
    // starting it.
    explicit Daemon(const QString& script = QString(),
                    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        m_process.setProcessEnvironment(environment);
        if (script.isEmpty()) {
            m_process.setProgram(QStringLiteral(HX_HXCLD_ROOTED));
            m_process.setArguments({hxtest::tempRoot()});
        } else {
            // A mount namespace of its own: what the script mounts goes with the daemon.
            m_process.setProgram(QStringLiteral("/usr/bin/unshare"));
            m_process.setArguments({QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                                    QStringLiteral("/bin/sh"), QStringLiteral("-c"), script, QStringLiteral("sh"),
                                    QStringLiteral(HX_HXCLD_ROOTED), hxtest::tempRoot()});
        }
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start();
        m_process.waitForStarted(10000);
    }
    ~Daemon()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    pid_t pid() const { return pid_t(m_process.processId()); }
    bool finished(int ms)
    {
        const bool done = m_process.state() == QProcess::NotRunning || m_process.waitForFinished(ms);
        m_output += m_process.readAll();
        return done;
    }
    QByteArray output()
    {
        m_output += m_process.readAll();
        return m_output;
    }
    bool exitedNormally() const { return m_process.exitStatus() == QProcess::NormalExit; }
    int exitCode() const { return m_process.exitCode(); }
    // Whether the process has its own handler for the signal (a stop is then honoured, not fatal).
    bool catches(int signal) const
    {
        const QByteArray status = hxtest::fileContents(QStringLiteral("/proc/%1/status").arg(pid()));
        for (const QByteArray& line : status.split('\n')) {
            if (line.startsWith("SigCgt:"))
                return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
        }
        return false;
    }

private:
    QProcess m_process;
    QByteArray m_output;
};

// A 4 MiB ext4 image at path, for a configuration volume of its own.
void makeSmallVolume(const QString& image)
{
    {
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(4 << 20));
    }
    QProcess mkfs;
    mkfs.start(QStringLiteral("/sbin/mkfs.ext4"), {QStringLiteral("-q"), QStringLiteral("-F"), image});
    ASSERT_TRUE(mkfs.waitForFinished(60000));
    ASSERT_EQ(mkfs.exitCode(), 0) << mkfs.readAllStandardError().toStdString();
}

// The daemon's start (Daemon's "$1" "$2", then `extra`) with the image mounted in place of the
// configuration folder, the test's hxcld.plist on it, and every block taken.
QString fullVolumeScript(const QString& image, const QString& extra = QString())
{
    return QStringLiteral("set -e; etc=\"$2/usr/local/etc\"; mount -o loop '%1' \"$etc\"; "
                          "cp '%2' \"$etc/hxcld.plist\"; "
                          "dd if=/dev/zero of=\"$etc/fill\" bs=4096 2>/dev/null || true; "
                          "dd if=/dev/zero of=\"$etc/fill2\" bs=1024 2>/dev/null || true; sync; "
                          "echo volume-full; exec \"$1\" \"$2\"%3")
        .arg(image, hxtest::tempPath("hxcld.plist"), extra);
}

class StopAndVolume : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(hxtest::tempPath("usr/local/etc"));
        QDir().mkpath(hxtest::tempPath("private/var/Halvex"));
    }
    void writeConfig(const QByteArray& more = QByteArray())
    {
        hxtest::writeTempFile("usr/local/etc/hxcld.plist",
                              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                              "<key>server</key><string>127.0.0.1</string>"
                              "<key>primaryPort</key><integer>1998</integer>"
                                  + more + "</dict></plist>\n");
    }
    static bool running() { return waitFor([] { return log().contains("Halvex Client "); }); }
    static void age(const QString& path, int seconds)
    {
        const struct utimbuf when {::time(nullptr) - seconds, ::time(nullptr) - seconds};
        ::utime(QFile::encodeName(path).constData(), &when);
    }
    static QString etc(const QString& name) { return hxtest::tempPath(QStringLiteral("usr/local/etc/") + name); }
    static QString kept() { return hxtest::tempPath("private/var/Halvex/hxcld-unwritten.plist"); }
    static QByteArray plist(const QByteArray& entries)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + entries
            + "</dict></plist>\n";
    }
    static QByteArray serverAt(int port)
    {
        return "<key>server</key><string>127.0.0.1</string><key>primaryPort</key><integer>"
            + QByteArray::number(port - 2) + "</integer>";
    }
    static QByteArray sha256(const QByteArray& bytes)
    {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    }
    // The pid of a process that has ended.
    static qint64 deadPid()
    {
        QProcess gone;
        gone.start(QStringLiteral("/bin/true"));
        gone.waitForStarted(10000);
        const qint64 pid = gone.processId();
        gone.waitForFinished(10000);
        return pid;
    }
    static void stop(Daemon& daemon)
    {
        ::kill(daemon.pid(), SIGTERM);
        ASSERT_TRUE(daemon.finished(30000));
        EXPECT_EQ(daemon.exitCode(), 0);
    }
};

// A SIGTERM that comes while the start still reads its configuration (here held by a write
// that waits for a lock another live process holds) is honoured once that is done: the daemon
// ends by itself with 0, without running, instead of dying by the signal.
TEST_F(StopAndVolume, ASigtermDuringTheStartEndsItCleanly)
{
    writeConfig();
    // A live owner (this test) holds the configuration's lock: the start's write waits on it.
    hxtest::writeTempFile("usr/local/etc/hxcld.plist.lock",
                          QByteArray::number(::getpid()) + "\nhx_peer_tests\n"
                              + QSysInfo::machineHostName().toUtf8() + "\n");
    Daemon daemon;
    ASSERT_TRUE(waitFor([&] { return daemon.catches(SIGTERM); }, 20000)) << "no handler for SIGTERM";
    ASSERT_FALSE(log().contains("Halvex Client ")) << "the start was over before the signal";
    ::kill(daemon.pid(), SIGTERM);
    ASSERT_TRUE(daemon.finished(30000));
    EXPECT_TRUE(daemon.exitedNormally()) << "killed by the signal";
    EXPECT_EQ(daemon.exitCode(), 0);
    const QByteArray text = log();
    EXPECT_TRUE(text.contains("The daemon was stopped while it started")) << text.toStdString();
    EXPECT_FALSE(text.contains("Halvex Client ")) << "it ran after the stop";
    EXPECT_FALSE(text.contains("|FATAL|")) << text.toStdString();
}

// What a write cut off by a kill left beside the configuration goes at the next start; a lock
// file that names no owner (a write the disk froze) holds neither the start nor its write.
TEST_F(StopAndVolume, TheStartClearsWhatACutOffWriteLeft)
{
    writeConfig();
    const char* left[] = {"hxcld.plist.Ab3dE9", ".hxcld.plist.k3j2.tmp", "hxcld_status_password.plist.Q1w2E3"};
    for (const char* name : left)
        hxtest::writeTempFile(QStringLiteral("usr/local/etc/") + QLatin1String(name), "<plist");
    hxtest::writeTempFile("usr/local/etc/hxcld.plist.sample", "kept");
    hxtest::writeTempFile("usr/local/etc/hxcld.plist.lock", "");
    age(hxtest::tempPath("usr/local/etc/hxcld.plist.lock"), 10);
    Daemon daemon;
    ASSERT_TRUE(running()) << log().toStdString();
    // The start's write went through before the daemon ran: every key is in the file.
    EXPECT_TRUE(hxtest::fileContents(hxtest::tempPath("usr/local/etc/hxcld.plist")).contains("<key>kioskPort</key>"))
        << hxtest::fileContents(hxtest::tempPath("usr/local/etc/hxcld.plist")).toStdString();
    EXPECT_FALSE(log().contains("has not been written within")) << log().toStdString();
    EXPECT_FALSE(QFileInfo::exists(hxtest::tempPath("usr/local/etc/hxcld.plist.lock")));
    for (const char* name : left)
        EXPECT_FALSE(QFileInfo::exists(hxtest::tempPath(QStringLiteral("usr/local/etc/") + QLatin1String(name))))
            << name;
    EXPECT_EQ(hxtest::fileContents(hxtest::tempPath("usr/local/etc/hxcld.plist.sample")), "kept");
    ::kill(daemon.pid(), SIGTERM);
    ASSERT_TRUE(daemon.finished(30000));
    EXPECT_EQ(daemon.exitCode(), 0);
}

// Copies an administrator made beside the configuration are theirs, whatever their names look
// like: a start removes none of them, also when a write of the daemon's was cut off (its lock
// left); what that write itself left since it began still goes.
TEST_F(StopAndVolume, TheAdministratorsCopiesBesideTheConfigurationSurviveEveryStart)
{
    writeConfig();
    const char* admins[] = {"hxcld.plist.241229", "hxcld.plist.OLD001", "hxcld.plist.BACKUP", "hxcld.plist.Backup",
                            "hxcld.plist.AbcDef", "hxcld.plist.20241229", "hxcld.plist.backup", "hxcld.plist.sample",
                            ".hxcld.plist.old.tmp", "hxcld_status_password.plist.Saved1"};
    for (const char* name : admins)
        hxtest::writeTempFile(QStringLiteral("usr/local/etc/") + QLatin1String(name), name);
    const auto expectAdminsKept = [&] {
        for (const char* name : admins)
            EXPECT_EQ(hxtest::fileContents(etc(QLatin1String(name))), QByteArray(name)) << name;
    };
    {
        Daemon daemon;
        ASSERT_TRUE(running()) << log().toStdString();
        expectAdminsKept();
        stop(daemon);
    }
    // A write cut off by a kill: its lock names a process that is gone, and the settings
    // library's and the crash-safe write's copies came after it.
    hxtest::writeTempFile("usr/local/etc/hxcld.plist.lock",
                          QByteArray::number(deadPid()) + "\nhxcld\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    const char* left[] = {"hxcld.plist.QwErTy", ".hxcld.plist.k3j2.tmp"};
    for (const char* name : left)
        hxtest::writeTempFile(QStringLiteral("usr/local/etc/") + QLatin1String(name), "<plist");
    QFile::remove(logPath());
    Daemon daemon;
    ASSERT_TRUE(running()) << log().toStdString();
    expectAdminsKept();
    for (const char* name : left)
        EXPECT_FALSE(QFileInfo::exists(etc(QLatin1String(name)))) << name;
    EXPECT_FALSE(QFileInfo::exists(etc(QStringLiteral("hxcld.plist.lock"))));
    // Said before the log opened, and in it once it did.
    EXPECT_TRUE(log().contains("Removed the lock file " + etc(QStringLiteral("hxcld.plist.lock")).toUtf8()))
        << log().toStdString();
    stop(daemon);
}

// Values kept when the file could not take them apply only to the file they were kept against:
// a file put back from a copy with its old time, or kept values that name no file, give way to
// the file, and the daemon dials the file's server; the file as it was gets the kept values. The
// log says which, though it was decided before the log opened.
TEST_F(StopAndVolume, KeptValuesApplyOnlyToTheFileTheyWereKeptAgainst)
{
    struct Case {
        const char* name;
        bool namesTheFile; // the kept values name the file as it is now
        bool namesAFile; // they name a file at all
        bool keptWins;
        const char* line;
    };
    const Case cases[] = {
        {"a file put back with its old time", false, true, false, "was changed since the values in "},
        {"kept values of a daemon that named no file", false, false, false, "do not say which configuration file"},
        {"the file as it was kept against", true, true, true, "is as it was when it could not take the values kept in"},
    };
    // Two servers on the loopback: the daemon's first contact with either is its identity
    // service there, each attempt logged with the address it dials.
    const QByteArray restored = "127.0.0.2";
    const QByteArray keptServer = "127.0.0.3";
    const auto dials = [](const QByteArray& host) { return log().contains("'https://" + host + ":20443/"); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray file = plist("<key>server</key><string>" + restored + "</string>"
                                      "<key>debugLevel</key><integer>101</integer>");
        hxtest::writeTempFile("usr/local/etc/hxcld.plist", file);
        age(etc(QStringLiteral("hxcld.plist")), 7200);
        QByteArray against;
        if (c.namesAFile)
            against = "<key>keptAgainstSha256</key><string>"
                + (c.namesTheFile ? sha256(file) : sha256("an earlier file")) + "</string>";
        hxtest::writeTempFile("private/var/Halvex/hxcld-unwritten.plist",
                              plist("<key>server</key><string>" + keptServer + "</string>"
                                    "<key>debugLevel</key><integer>101</integer>" + against));
        ASSERT_EQ(::chmod(QFile::encodeName(kept()).constData(), 0600), 0);
        age(kept(), 3600);
        QFile::remove(logPath());
        Daemon daemon;
        ASSERT_TRUE(running()) << log().toStdString();
        const QByteArray dialled = c.keptWins ? keptServer : restored;
        const QByteArray other = c.keptWins ? restored : keptServer;
        EXPECT_TRUE(waitFor([&] { return dials(dialled); })) << log().toStdString();
        EXPECT_FALSE(dials(other)) << log().toStdString();
        EXPECT_TRUE(hxtest::fileContents(etc(QStringLiteral("hxcld.plist"))).contains("<string>" + dialled + "</string>"));
        EXPECT_FALSE(QFileInfo::exists(kept())) << "the kept values are written or dropped";
        EXPECT_EQ(log().count(c.line), 1) << log().toStdString();
        stop(daemon);
    }
}

// The kept values are taken only from a plain file of the daemon's own that no other account may
// write: a link, another account's file, or one others may write is left where it is, unread,
// and the configuration file holds.
TEST_F(StopAndVolume, KeptValuesAreTakenOnlyFromTheDaemonsOwnFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another account";
    const uid_t other = 65534;
    const ::group* staff = ::getgrnam("staff");
    const gid_t otherGroup = staff ? staff->gr_gid : 50;
    struct Case {
        const char* name;
        bool link;
        uid_t owner;
        gid_t group;
        mode_t mode;
        bool taken;
    };
    const Case cases[] = {
        {"a link to another account's file", true, other, other, 0600, false},
        {"another account's file", false, other, other, 0600, false},
        {"root's, writable by everyone", false, 0, 0, 0666, false},
        {"root's, writable by another group", false, 0, otherGroup, 0620, false},
        {"root's own, 0600", false, 0, 0, 0600, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray file = plist("<key>server</key><string>file.example</string>");
        hxtest::writeTempFile("usr/local/etc/hxcld.plist", file);
        const QByteArray values = plist("<key>server</key><string>kept.example</string><key>keptAgainstSha256</key>"
                                        "<string>" + sha256(file) + "</string>");
        QFile::remove(kept());
        const QString target = c.link ? hxtest::tempPath("others.plist") : kept();
        hxtest::writeTempFile(c.link ? QStringLiteral("others.plist") : QStringLiteral("private/var/Halvex/hxcld-unwritten.plist"),
                              values);
        ASSERT_EQ(::chown(QFile::encodeName(target).constData(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), c.mode), 0);
        if (c.link) {
            ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(kept()).constData()), 0);
        }
        QFile::remove(logPath());
        Daemon daemon;
        ASSERT_TRUE(running()) << log().toStdString();
        const QByteArray written = hxtest::fileContents(etc(QStringLiteral("hxcld.plist")));
        EXPECT_EQ(written.contains("kept.example"), c.taken) << written.toStdString();
        EXPECT_EQ(written.contains("file.example"), !c.taken) << written.toStdString();
        if (c.taken) {
            EXPECT_FALSE(QFileInfo::exists(kept()));
        } else {
            // Not the daemon's to remove, nor to write over.
            EXPECT_TRUE(QFileInfo(kept()).isSymLink() || QFileInfo(kept()).isFile());
            EXPECT_EQ(hxtest::fileContents(target), values);
            EXPECT_EQ(log().count("The values kept in " + kept().toUtf8() + " are not read: "), 1) << log().toStdString();
        }
        stop(daemon);
        QFile::remove(kept());
    }
}

// On a configuration volume without room the start's write fails and says why, once; the file
// still reads, and the daemon's later reads of it say nothing.
TEST_F(StopAndVolume, AFullConfigurationVolumeIsSaidOnceAndTheFileStillReads)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a volume of its own needs root";
    if (!QFileInfo(QStringLiteral("/sbin/mkfs.ext4")).isExecutable() && !QFileInfo(QStringLiteral("/usr/sbin/mkfs.ext4")).isExecutable())
        GTEST_SKIP() << "no mkfs.ext4 on this machine";
    // Traced, so that each request the daemon tries shows in the log.
    writeConfig("<key>debugLevel</key><integer>101</integer>");
    const QString image = hxtest::tempPath("config.img");
    ASSERT_NO_FATAL_FAILURE(makeSmallVolume(image));
    ASSERT_TRUE(QFile::rename(hxtest::tempPath("usr/local/etc/hxcld.plist"), hxtest::tempPath("hxcld.plist")));
    const QString script = fullVolumeScript(image);
    Daemon daemon(script);
    ASSERT_TRUE(waitFor([&] { return daemon.output().contains("volume-full"); })) << daemon.output().toStdString();
    ASSERT_TRUE(running()) << daemon.output().toStdString() << log().toStdString();
    // Reads of the configuration come with every request the daemon retries.
    ASSERT_TRUE(waitFor([] { return log().count("[sendRequest] Send request ") >= 3; }, 60000))
        << log().toStdString();
    const QByteArray text = log();
    EXPECT_FALSE(text.contains("cannot be opened for reading")) << text.toStdString();
    // Said once, with its cause (the volume's room, or the first file the write could not make).
    EXPECT_EQ(text.count("|FATAL|CLIENT|PrefManager: "), 1) << text.toStdString();
    EXPECT_EQ(text.count("there is no room left on the volume of ") + text.count("No space left on device"), 1)
        << text.toStdString();
    ::kill(daemon.pid(), SIGTERM);
    ASSERT_TRUE(daemon.finished(30000));
    EXPECT_EQ(daemon.exitCode(), 0);
}

// Values set while the configuration volume is full are in force only once they are durable: they
// are kept on the data volume before the answer, survive the stop, and a start with room writes
// them to the file. The write's failure names the failing call's own error.
TEST_F(StopAndVolume, ValuesSetWhileTheConfigurationVolumeIsFullReachTheFileAfterARestartWithRoom)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a volume of its own needs root";
    if (!QFileInfo(QStringLiteral("/sbin/mkfs.ext4")).isExecutable())
        GTEST_SKIP() << "no mkfs.ext4 on this machine";
    // The imaging mode's local server sets the server to dial, as an imaging tool does.
    hxtest::CertFactory certs(hxtest::tempPath("certs"));
    hxtest::writeTempFile("private/var/Halvex/ca_for_clients.crt", certs.createCa(QStringLiteral("Client CA")).certificatePem);
    const ::group* group = ::getgrgid(::getgid());
    ASSERT_NE(group, nullptr);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.insert(QStringLiteral("HXCLD_LOCAL_SERVER_GROUP"), QString::fromLocal8Bit(group->gr_name));
    QDir().mkpath(hxtest::tempPath("tmp"));
    ASSERT_EQ(::chmod(QFile::encodeName(hxtest::tempPath("tmp")).constData(), 01777), 0);
    hxtest::writeTempFile("hxcld.plist", plist("<key>server</key><string>127.0.0.1</string>"
                                               "<key>primaryPort</key><integer>1998</integer>"
                                               "<key>hxUser</key><string>imaging-mac</string>"));
    const QString image = hxtest::tempPath("config.img");
    ASSERT_NO_FATAL_FAILURE(makeSmallVolume(image));
    QByteArray fullLog;
    {
        const QString script = fullVolumeScript(image, QStringLiteral(" --imaging"));
        Daemon daemon(script, environment);
        ASSERT_TRUE(waitFor([&] { return daemon.output().contains("volume-full"); })) << daemon.output().toStdString();
        ASSERT_TRUE(waitFor([] { return log().contains("[ImagingLocalServer] Listening on "); }))
            << daemon.output().toStdString() << log().toStdString();
        QProcess client;
        client.start(QStringLiteral(HX_PYTHON3),
                     {hxtest::peersDir() + QStringLiteral("/local_http_client.py"), hxtest::tempPath("tmp/hxcld.sock"),
                      QStringLiteral("PATCH"), QStringLiteral("/configuration"), QStringLiteral(R"({"server":"kept4.example"})")});
        ASSERT_TRUE(client.waitForFinished(60000));
        const QJsonObject answer = QJsonDocument::fromJson(client.readAllStandardOutput()).object();
        EXPECT_EQ(answer.value(QStringLiteral("status")).toInt(), 200) << log().toStdString();
        EXPECT_TRUE(QFileInfo::exists(kept())) << "kept before the answer";
        stop(daemon);
        fullLog = log();
    }
    // The failing call's own error, not a guess from the room the volume reports.
    QByteArray fatal;
    for (const QByteArray& line : fullLog.split('\n'))
        if (line.contains("|FATAL|CLIENT|PrefManager: "))
            fatal = line;
    EXPECT_TRUE(fatal.contains("No space left on device")) << fullLog.toStdString();

    // Room made, and a start again.
    QFile::remove(logPath());
    const QString script = QStringLiteral("set -e; etc=\"$2/usr/local/etc\"; mount -o loop '%1' \"$etc\"; "
                                          "rm -f \"$etc/fill\" \"$etc/fill2\"; exec \"$1\" \"$2\"")
                               .arg(image);
    Daemon daemon(script);
    ASSERT_TRUE(running()) << daemon.output().toStdString() << log().toStdString();
    // The configuration lives on the volume, which only the daemon's namespace sees.
    QByteArray written;
    EXPECT_TRUE(waitFor([&] {
        written = hxtest::fileContents(QStringLiteral("/proc/%1/root").arg(daemon.pid()) + etc(QStringLiteral("hxcld.plist")));
        return written.contains("kept4.example");
    })) << written.toStdString() << log().toStdString();
    EXPECT_TRUE(waitFor([] { return !QFileInfo::exists(kept()); })) << "the kept copy goes once the file has it";
    stop(daemon);
}

} // namespace
