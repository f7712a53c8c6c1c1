// The built daemon against a stop that comes early and a configuration volume that does not
// cooperate: a SIGTERM while the start still reads its configuration, the copies and the lock
// file a write cut off by a kill or a frozen disk left, and a configuration volume without room.
#include "support/TestFiles.h"
#include "support/TestRoot.h"
#include "support/WaitFor.h"

#include <QCoreApplication>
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

#include <sched.h>
#include <sys/mount.h>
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
    explicit Daemon(const QString& script = QString())
    {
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
    {
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(4 << 20));
    }
    QProcess mkfs;
    mkfs.start(QStringLiteral("/sbin/mkfs.ext4"), {QStringLiteral("-q"), QStringLiteral("-F"), image});
    ASSERT_TRUE(mkfs.waitForFinished(60000));
    ASSERT_EQ(mkfs.exitCode(), 0) << mkfs.readAllStandardError().toStdString();
    ASSERT_TRUE(QFile::rename(hxtest::tempPath("usr/local/etc/hxcld.plist"), hxtest::tempPath("hxcld.plist")));
    // The volume in place of the configuration folder, the file on it, and every block taken.
    const QString script = QStringLiteral("set -e; etc=\"$2/usr/local/etc\"; mount -o loop '%1' \"$etc\"; "
                                          "cp '%2' \"$etc/hxcld.plist\"; "
                                          "dd if=/dev/zero of=\"$etc/fill\" bs=4096 2>/dev/null || true; "
                                          "dd if=/dev/zero of=\"$etc/fill2\" bs=1024 2>/dev/null || true; sync; "
                                          "echo volume-full; exec \"$1\" \"$2\"")
                               .arg(image, hxtest::tempPath("hxcld.plist"));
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

} // namespace
