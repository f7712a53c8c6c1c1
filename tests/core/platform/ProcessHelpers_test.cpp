#include "core/platform/ProcessHelpers.h"

#include "core/platform/CrashReporter.h"
#include "core/platform/FeatureToggle.h"
#include "support/FakeKernelQueries.h"
#include "support/LogFile.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <csignal>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* kPidFileVariable = "HX_TEST_PIDFILE_TO_HOLD";

// Run as a child by the lock tests: takes the lock, says so, and holds it until its
// standard input is closed.
TEST(PidFileChild, DISABLED_HoldLock)
{
    const QString path = qEnvironmentVariable(kPidFileVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "child helper";
    const int result = check_pidfile(path);
    std::printf("LOCKED %d %lld\n", result, static_cast<long long>(::getpid()));
    std::fflush(stdout);
    char c = 0;
    while (::read(STDIN_FILENO, &c, 1) > 0) {
    }
}

struct Holder {
    QProcess process;
    qint64 pid = 0;

    bool start(const QString& path)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kPidFileVariable), path);
        process.setProcessEnvironment(env);
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_filter=PidFileChild.DISABLED_HoldLock"),
                       QStringLiteral("--gtest_also_run_disabled_tests")});
        if (!process.waitForStarted(30000))
            return false;
        QByteArray out;
        static const QRegularExpression locked(QStringLiteral("LOCKED (-?\\d+) (\\d+)"));
        while (process.waitForReadyRead(30000)) {
            out += process.readAllStandardOutput();
            const QRegularExpressionMatch m = locked.match(QString::fromUtf8(out));
            if (m.hasMatch()) {
                pid = m.captured(2).toLongLong();
                return m.captured(1) == QLatin1String("0");
            }
        }
        return false;
    }

    bool release()
    {
        process.closeWriteChannel();
        return process.waitForFinished(30000) && process.exitCode() == 0;
    }

    ~Holder()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

TEST(PidFileLock, SecondProcessGivesUpAfterTwentyAttemptsNamingTheHolder)
{
    const QString path = hxtest::tempPath("run/hxcld.pid");
    ASSERT_TRUE(QDir().mkpath(hxtest::tempPath("run")));
    Holder holder;
    ASSERT_TRUE(holder.start(path));
    ASSERT_TRUE(QFile::exists(path));

    hxtest::LogFile log(INFO);
    setPidFileRetryDelay(std::chrono::milliseconds(5));
    EXPECT_EQ(check_pidfile(path), -1);

    const QStringList attempts = log.containing(QStringLiteral("Could not lock the PID file"));
    ASSERT_EQ(attempts.size(), 20);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(attempts.at(i), QStringLiteral("INFO Could not lock the PID file %1, retries left %2, current process is %3: error 1")
                                      .arg(path)
                                      .arg(19 - i)
                                      .arg(::getpid()));
    }
    const QStringList fatal = log.containing(QStringLiteral("failed to lock PID file"));
    ASSERT_EQ(fatal.size(), 1);
    EXPECT_EQ(fatal.first(), QStringLiteral("FATAL failed to lock PID file, %1; other process is %2, current process is %3.")
                                 .arg(path)
                                 .arg(holder.pid)
                                 .arg(::getpid()));

    // The holder's exit releases the lock and removes its file; then this process gets it.
    ASSERT_TRUE(holder.release());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(check_pidfile(path), 0);
    EXPECT_TRUE(QFile::exists(path));
}

TEST(PidFileLock, HolderAsksAgainAndAtOnceGetsZero)
{
    const QString path = hxtest::tempPath("hxcld.pid");
    EXPECT_EQ(check_pidfile(path), 0);
    hxtest::LogFile log(INFO);
    setPidFileRetryDelay(std::chrono::milliseconds(60000)); // would hang if it retried
    EXPECT_EQ(check_pidfile(hxtest::tempPath("other.pid")), 0) << "the first path stays the lock's";
    EXPECT_FALSE(QFile::exists(hxtest::tempPath("other.pid")));
    EXPECT_TRUE(log.messages().filter(QStringLiteral("PID file")).isEmpty());
}

TEST(PidFileLock, LockFileOfAFinishedProcessIsTaken)
{
    // A holder that died without cleaning up leaves a stale file with its pid.
    const QString path = hxtest::tempPath("hxcld.pid");
    QProcess dead;
    dead.start(QStringLiteral("/bin/true"));
    ASSERT_TRUE(dead.waitForFinished(10000));
    QFile stale(path);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write(QByteArray::number(dead.processId() > 0 ? dead.processId() : 999999) + "\nhxcld\n"
                + QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();
    setPidFileRetryDelay(std::chrono::milliseconds(5));
    EXPECT_EQ(check_pidfile(path), 0);
}

int g_signals = 0;
void countSignal(int)
{
    ++g_signals;
}

TEST(Signals, HandlerIsInstalledWithRestartAndItsOwnSignalBlocked)
{
    ASSERT_EQ(hx_sigaction(SIGUSR1, countSignal), 0);
    struct sigaction installed {};
    ASSERT_EQ(::sigaction(SIGUSR1, nullptr, &installed), 0);
    EXPECT_EQ(installed.sa_handler, countSignal);
    EXPECT_TRUE(installed.sa_flags & SA_RESTART);
    EXPECT_EQ(sigismember(&installed.sa_mask, SIGUSR1), 1);
    EXPECT_EQ(sigismember(&installed.sa_mask, SIGUSR2), 0);
    ::raise(SIGUSR1);
    EXPECT_EQ(g_signals, 1);

    ASSERT_EQ(hx_sigaction(SIGUSR1, SIG_IGN), 0);
    ::raise(SIGUSR1);
    EXPECT_EQ(g_signals, 1);
}

TEST(Signals, ZeroChangesNothingAndARefusedSignalIsLogged)
{
    hxtest::LogFile log(FATAL);
    EXPECT_EQ(hx_sigaction(0, countSignal), 0);
    EXPECT_TRUE(log.messages().isEmpty());

    EXPECT_EQ(hx_sigaction(SIGKILL, countSignal), -1);
    EXPECT_EQ(log.messages(), QStringList{QStringLiteral("FATAL failed to set up signal handler for signum: 9")});

    // Real-time signals above 32 get an empty mask.
    const int rt = SIGRTMIN + 2;
    ASSERT_GT(rt, 32);
    ASSERT_EQ(hx_sigaction(rt, countSignal), 0);
    struct sigaction installed {};
    ASSERT_EQ(::sigaction(rt, nullptr, &installed), 0);
    EXPECT_EQ(sigismember(&installed.sa_mask, rt), 0);
}

TEST(Signals, IgnoreSigpipe)
{
    ignoreSIGPIPE();
    struct sigaction installed {};
    ASSERT_EQ(::sigaction(SIGPIPE, nullptr, &installed), 0);
    EXPECT_EQ(installed.sa_handler, SIG_IGN);
}

TEST(Umask, ReturnsThePreviousMask)
{
    const mode_t original = ::umask(022);
    EXPECT_EQ(hx_umask(077), 022);
    EXPECT_EQ(hx_umask(0), 077);
    ::umask(original);
}

TEST(ProcessesByName, ExactNameAndEffectiveUser)
{
    hxtest::FakeKernelQueries kernel;
    kernel.processes = std::vector<HX::ProcessEntry>{
        {10, "hxcld", 0},   {11, "hxcld-helper", 0}, {12, "hxcl", 0},    {13, "hxcld", 501},
        {14, "HXCLD", 0},   {15, "h\xc3\xbc" "bsch", 0}, {16, "hxcld", 0},
    };
    const struct {
        const char* name;
        QString processName;
        quint32 uid;
        QList<quint32> pids;
    } rows[] = {
        {"any user, table order", QStringLiteral("hxcld"), 0xFFFFFFFFu, {10, 13, 16}},
        {"root only", QStringLiteral("hxcld"), 0, {10, 16}},
        {"one user", QStringLiteral("hxcld"), 501, {13}},
        {"nobody of that user", QStringLiteral("hxcld"), 502, {}},
        {"no prefix match", QStringLiteral("hxc"), 0xFFFFFFFFu, {}},
        {"case matters", QStringLiteral("Hxcld"), 0xFFFFFFFFu, {}},
        {"UTF-8 name", QString::fromUtf8("h\xc3\xbc" "bsch"), 0xFFFFFFFFu, {15}},
        {"too long to be a command name", QStringLiteral("hxcld-helper-with-a-long-name"), 0xFFFFFFFFu, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(getPidsForProcessName(row.processName, row.uid), row.pids);
    }

    kernel.processes.reset();
    EXPECT_TRUE(getPidsForProcessName(QStringLiteral("hxcld"), 0xFFFFFFFFu).isEmpty());
}

TEST(FreeSpace, UnknownPathGivesZero)
{
    EXPECT_EQ(getFreeSpaceAtPath(hxtest::tempPath("no/such/folder")), 0u);
}

TEST(FeatureToggles, CloudImagingSwitch)
{
    const struct {
        const char* value; // nullptr: unset
        bool enabled;
    } rows[] = {{"1", true}, {"true", true}, {"TRUE", true}, {"True", true}, {"yes", false},
                {" 1", false}, {"0", false}, {"", false}, {nullptr, false}};
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value != nullptr ? row.value : "(unset)");
        if (row.value != nullptr)
            qputenv("CLOUD_IMAGING_ENABLED", row.value);
        else
            qunsetenv("CLOUD_IMAGING_ENABLED");
        hxtest::LogFile log(DEBUG, QStringLiteral("toggle%1.log").arg(n++));
        EXPECT_EQ(FeatureToggle::cloudImagingEnabled(), row.enabled);
        EXPECT_EQ(log.containing(QStringLiteral("Cloud Imaging is enabled.")).size(), row.enabled ? 1 : 0);
    }
    qunsetenv("CLOUD_IMAGING_ENABLED");
}

TEST(CrashReports, InitOnlyLogs)
{
    hxtest::LogFile log(DEBUG);
    CrashReporter::init();
    EXPECT_EQ(log.messages(), QStringList{QStringLiteral(
        "DEBUG Core dump generation is disabled. Crashes will be reported under /Library/Logs/DiagnosticReports/")});
}

} // namespace
