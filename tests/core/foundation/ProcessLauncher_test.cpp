/*
 * Drives HX::runProcess with small shell scripts and checks how each run is classified: exited,
 * signalled, timed out, stopped, failed to start, refused or started detached. Scripts report back
 * through their output or through marker files, which prove whether a program really ran. Three
 * pieces of process-wide state matter: the list of programs allowed in tests, the shutdown flag
 * and an installed fake launcher. Tests that raise the flag use a helper thread or set it up
 * front, and clear it once the run is over.
 */
#include "core/foundation/ProcessLauncher.h"
#include "core/foundation/ProcessFlags.h"
#include "support/FakeProcessLauncher.h"
#include "support/TestRoot.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <vector>

namespace {

using Outcome = HX::ProcessResult::Outcome;
const QString kShell = QStringLiteral("/bin/sh");

// Gone, or only a zombie waiting for a reaper that is not ours.
bool processAlive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The name in parentheses may contain ')' too, so only the last one marks its end; the state
    // letter follows after one space.
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || close + 2 >= text.size() || text.at(close + 2) != 'Z';
}

// A SIGKILL is delivered asynchronously: give the kernel a bounded moment to finish the job.
bool goneSoon(qint64 pid)
{
    QDeadlineTimer deadline(5000);
    while (processAlive(pid)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

// True only says that the path exists, not that its content is complete. Callers that read the
// file either have it renamed into place or read it again until it holds a value.
bool appearsSoon(const QString& path)
{
    QDeadlineTimer deadline(10000);
    while (!QFile::exists(path)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

// A file that cannot be opened looks the same as an empty one, which lets a caller poll for
// content without handling errors.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Arguments appended to the request later become $0, $1 and so on in the script. Tests therefore
// add a filler such as "x" for $0 before the value that the script reads as $1.
HX::ProcessRequest shell(const QString& script, int timeoutMs = 10000)
{
    return HX::ProcessRequest::command(kShell, {QStringLiteral("-c"), script}, timeoutMs);
}

// A test run may start only programs whose exact path has been allowed, so each test of this
// fixture begins by allowing the shell. Tests that need other programs add them, and those about
// the refusal itself do without the fixture.
class ProcessLauncherTest : public ::testing::Test {
protected:
    void SetUp() override { HX::ProcessLauncher::allowInTests(kShell); }
};

TEST_F(ProcessLauncherTest, OutcomesOfShellPrograms)
{
    // Exit code and signal exclude each other: a normal end has signal 0, and an end by a signal
    // has exit code -1. The "cat" row would hang until its time-out if a request without input
    // left standard input open.
    const struct {
        const char* name;
        const char* script;
        Outcome outcome;
        int exitCode;
        int signal;
        // Held as bytes because one row expects a NUL: a, CR, LF, NUL, b, CR are six bytes, and
        // the literal without a length would stop after three.
        QByteArray out;
        QByteArray err;
    } rows[] = {
        {"success", "echo hello", Outcome::Exited, 0, 0, "hello\n", ""},
        {"exit code", "exit 3", Outcome::Exited, 3, 0, "", ""},
        {"highest exit code", "exit 255", Outcome::Exited, 255, 0, "", ""},
        {"stderr kept apart", "echo out; echo err >&2; echo out2", Outcome::Exited, 0, 0, "out\nout2\n", "err\n"},
        {"bytes as written", "printf 'a\\r\\n\\000b\\r'", Outcome::Exited, 0, 0, QByteArray("a\r\n\0b\r", 6), ""},
        {"terminated by a signal", "echo before; kill -TERM $$", Outcome::Signalled, -1, SIGTERM, "before\n", ""},
        {"killed", "kill -KILL $$", Outcome::Signalled, -1, SIGKILL, "", ""},
        {"standard input is empty", "cat; echo done", Outcome::Exited, 0, 0, "done\n", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const HX::ProcessResult result = HX::runProcess(shell(QString::fromUtf8(row.script)));
        EXPECT_EQ(result.outcome, row.outcome) << result.errorText.toStdString();
        EXPECT_EQ(result.exitCode, row.exitCode);
        EXPECT_EQ(result.signal, row.signal);
        EXPECT_EQ(result.standardOutput, row.out);
        EXPECT_EQ(result.standardError, row.err);
        // The pid stays in the result after the program has ended.
        EXPECT_GT(result.pid, 0);
    }
}

TEST_F(ProcessLauncherTest, ProgramsThatCannotStart)
{
    const QString missingFolder = hxtest::tempPath(QStringLiteral("no/such/folder"));
    // Created by a plain QFile, so it has no execute permission.
    const QString notExecutable = hxtest::tempPath(QStringLiteral("plain.txt"));
    QFile plain(notExecutable);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // Both paths are allowed so that their failure comes from the start itself and not from the
    // test-time refusal.
    HX::ProcessLauncher::allowInTests(QStringLiteral("/nonexistent/program"));
    HX::ProcessLauncher::allowInTests(notExecutable);
    const QStringList exitZero{QStringLiteral("-c"), QStringLiteral("exit 0")};
    HX::ProcessRequest inMissingFolder = HX::ProcessRequest::command(kShell, exitZero);
    inMissingFolder.workingDirectory = missingFolder;
    HX::ProcessRequest asUnknownUser = HX::ProcessRequest::command(kShell, exitZero);
    asUnknownUser.userId = uid_t(4000000000u);
    const struct {
        const char* name;
        HX::ProcessRequest request;
    } rows[] = {
        {"missing program", HX::ProcessRequest::command(QStringLiteral("/nonexistent/program"))},
        {"not executable", HX::ProcessRequest::command(notExecutable)},
        {"bare name", HX::ProcessRequest::command(QStringLiteral("sh"), exitZero)},
        {"relative path", HX::ProcessRequest::command(QStringLiteral("bin/sh"), exitZero)},
        {"missing working folder", inMissingFolder},
        {"unknown user", asUnknownUser},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const HX::ProcessResult result = HX::runProcess(row.request);
        // The bare and the relative name are not on the allowed list, yet they too must give
        // FailedToStart and not Refused.
        EXPECT_EQ(result.outcome, Outcome::FailedToStart);
        EXPECT_FALSE(result.errorText.isEmpty());
        EXPECT_FALSE(result.succeeded());
    }
}

TEST_F(ProcessLauncherTest, Environment)
{
    qputenv("HX_LAUNCH_TEST", "inherited");
    // The form ${NAME-unset} prints "unset" only when the variable does not exist, so a variable
    // that is present but empty would show as nothing.
    const QString script = QStringLiteral("printf '%s|%s' \"${HX_LAUNCH_TEST-unset}\" \"${HX_EXTRA-unset}\"");
    HX::ProcessRequest request = shell(script);
    EXPECT_EQ(HX::runProcess(request).standardOutput, "inherited|unset");

    request.environment = {{QStringLiteral("HX_LAUNCH_TEST"), QStringLiteral("replaced")},
                           {QStringLiteral("HX_EXTRA"), QStringLiteral("added")}};
    EXPECT_EQ(HX::runProcess(request).standardOutput, "replaced|added");

    // Clean: the program gets exactly the given variables, nothing of ours.
    request = shell(QStringLiteral("cat /proc/$$/environ"));
    // /proc/PID/environ holds what the program was started with, not what the shell sets
    // afterwards. "ONLY=one value" has 14 characters and ends in a NUL, hence the 15 bytes
    // expected.
    request.inheritEnvironment = false;
    request.environment = {{QStringLiteral("ONLY"), QStringLiteral("one value")}};
    EXPECT_EQ(HX::runProcess(request).standardOutput, QByteArray("ONLY=one value\0", 15));
    qunsetenv("HX_LAUNCH_TEST");
}

TEST_F(ProcessLauncherTest, ProgramsCreateWithTheUsualMaskWhateverOurs)
{
    // With our own mask at 0, an inherited mask would print 0000, so 0022 can only come from the
    // launcher. The mask is shared by the whole process and is put back before anything is
    // checked.
    const mode_t previous = ::umask(0);
    const HX::ProcessResult result = HX::runProcess(shell(QStringLiteral("umask")));
    ::umask(previous);
    EXPECT_EQ(result.standardOutput, "0022\n");
}

TEST_F(ProcessLauncherTest, WorkingFolder)
{
    ASSERT_TRUE(QDir().mkpath(hxtest::tempPath(QStringLiteral("work"))));
    // -P prints the path with symbolic links resolved, which is why it is compared with
    // canonicalPath.
    HX::ProcessRequest request = shell(QStringLiteral("pwd -P"));
    request.workingDirectory = hxtest::tempPath(QStringLiteral("work"));
    EXPECT_EQ(HX::runProcess(request).standardOutput,
              QFile::encodeName(QDir(hxtest::tempPath(QStringLiteral("work"))).canonicalPath()) + '\n');
    request.workingDirectory.clear();
    EXPECT_EQ(HX::runProcess(request).standardOutput, QFile::encodeName(QDir::current().canonicalPath()) + '\n')
        << "empty: this process's folder";
}

TEST_F(ProcessLauncherTest, RunsAsAnotherUser)
{
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    // getpwnam returns a pointer to storage that later calls may overwrite, so the ids are copied
    // out first.
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    HX::ProcessRequest request = shell(QStringLiteral("id -u; id -g; id -G"));
    request.userId = uid;
    const HX::ProcessResult result = HX::runProcess(request);
    // Switching users needs root; for others the test ends with the check that the start failed.
    if (::geteuid() != 0) {
        // Without the right to switch, the program must not run as us instead.
        EXPECT_EQ(result.outcome, Outcome::FailedToStart);
        return;
    }
    ASSERT_TRUE(result.succeeded()) << result.errorText.toStdString() << result.standardError.constData();
    const QList<QByteArray> lines = result.standardOutput.split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0].toUInt(), uid);
    EXPECT_EQ(lines[1].toUInt(), gid);
    // The list is split into whole ids, so "0" matches only group 0 and not a part of an id such
    // as 100.
    EXPECT_FALSE(lines[2].split(' ').contains("0")) << "root's group dropped: " << lines[2].constData();

    // An explicit group wins over the user's own.
    request.groupId = gid_t(::getgrnam("nogroup") ? ::getgrnam("nogroup")->gr_gid : gid);
    request.arguments = {QStringLiteral("-c"), QStringLiteral("id -g")};
    EXPECT_EQ(HX::runProcess(request).standardOutput, QByteArray::number(*request.groupId) + '\n');
}

TEST_F(ProcessLauncherTest, WithoutTheRightToSwitchUsersNothingRuns)
{
    if (hxtest::runAsNobodyWhenRoot())
        return;
    // Not root here, so root is another user.
    const QString marker = hxtest::tempPath(QStringLiteral("ran"));
    // The path is pasted between single quotes, so it must not contain one itself.
    HX::ProcessRequest request = shell(QStringLiteral("touch '%1'").arg(marker));
    request.userId = 0;
    const HX::ProcessResult result = HX::runProcess(request);
    EXPECT_EQ(result.outcome, Outcome::FailedToStart);
    EXPECT_FALSE(result.errorText.isEmpty());
    EXPECT_FALSE(QFile::exists(marker)) << "the program must not run as us instead";
}

TEST_F(ProcessLauncherTest, TimeOutKillsTheWholeTree)
{
    // The shell prints its own pid and that of a child it waits for.
    const HX::ProcessResult result =
        HX::runProcess(shell(QStringLiteral("sleep 30 & echo $$; echo $!; wait"), 500));
    EXPECT_EQ(result.outcome, Outcome::TimedOut);
    QList<qint64> pids;
    // The piece after the last newline is empty and would otherwise be counted as pid 0.
    for (const QByteArray& line : result.standardOutput.split('\n'))
        if (!line.isEmpty())
            pids.append(line.toLongLong());
    ASSERT_EQ(pids.size(), 2) << "what it printed before the time-out is kept";
    EXPECT_FALSE(processAlive(pids.at(0))) << "the program itself is reaped before the call returns";
    // The child belongs to the shell and not to us, so its end can lag behind the return of the
    // call; the shell itself is checked without waiting.
    EXPECT_TRUE(goneSoon(pids.at(1))) << "the child it started";
}

// With a grace period a program past its time is asked to end first: one that ends on the
// request reports how it ended, one that ignores it is killed once the grace has passed.
TEST_F(ProcessLauncherTest, AGracePeriodAsksTheProgramToEndBeforeKillingIt)
{
    const struct {
        const char* name;
        const char* script; // $1: a file it writes once its TERM handler ran
        int exitCode;
        bool handlerRan;
        // Steps expected from the callback, in order. A program that ends on the request never
        // reaches Killing. The outcome is TimedOut either way, and only the exit code tells them
        // apart: 3 from the handler, -1 after the kill.
        QList<HX::TimeoutStep> steps;
    } rows[] = {
        {"ends on the request", "trap 'echo cleaned > \"$1\"; exit 3' TERM; echo ready; while :; do sleep 0.05; done", 3,
         true, {HX::TimeoutStep::Terminating}},
        {"ignores the request", "trap '' TERM; echo ready; while :; do sleep 0.05; done", -1, false,
         {HX::TimeoutStep::Terminating, HX::TimeoutStep::Killing}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString marker = hxtest::tempPath(QString::fromUtf8(row.name));
        HX::ProcessRequest request = shell(QString::fromUtf8(row.script), 300);
        request.arguments << QStringLiteral("x") << marker;
        // The request to end goes out after 300 ms and the kill about 700 ms later. The shell runs
        // its trap once the current sleep of 0.05 s is over, so the handler fits well into the
        // grace period.
        request.terminateGraceMs = 700;
        request.killWaitMs = 2000;
        QList<HX::TimeoutStep> steps;
        // The callback fills a local list by reference, so it must not be called any more once
        // runProcess has returned.
        request.onTimeoutStep = [&](HX::TimeoutStep step) { steps.append(step); };
        const HX::ProcessResult result = HX::runProcess(request);
        EXPECT_EQ(result.outcome, Outcome::TimedOut);
        EXPECT_EQ(result.exitCode, row.exitCode);
        EXPECT_EQ(QFile::exists(marker), row.handlerRan);
        EXPECT_EQ(steps, row.steps);
        EXPECT_TRUE(result.standardOutput.startsWith("ready")) << "output is still read while it is being ended";
        EXPECT_FALSE(processAlive(result.pid));
    }
}

TEST_F(ProcessLauncherTest, ShutdownEndsTheWait)
{
    const QString started = hxtest::tempPath(QStringLiteral("started"));
    // The flag goes up only after the script has made its file, so the shutdown meets a running
    // child and not one still to be started.
    std::thread stopper([&started] {
        if (appearsSoon(started))
            setShutdownRequested();
    });
    // exec lets sleep take over the shell's pid, so result.pid names the very process that has to
    // disappear.
    HX::ProcessRequest request = shell(QStringLiteral("touch \"$1\"; exec sleep 60"), 120000);
    request.arguments << QStringLiteral("x") << started;
    const HX::ProcessResult result = HX::runProcess(request);
    stopper.join();
    // Cleared after the join, when the helper can no longer raise it, and before the checks, so
    // that a failing one leaves no flag behind to stop the next run.
    clearShutdownRequestedForTest();
    EXPECT_EQ(result.outcome, Outcome::Stopped) << "a stop is told apart from a time-out";
    EXPECT_TRUE(result.errorText.contains(QStringLiteral("shutting down"))) << result.errorText.toStdString();
    EXPECT_TRUE(goneSoon(result.pid));
}

TEST_F(ProcessLauncherTest, NothingStartsOnceTheShutdownBegan)
{
    const QString marker = hxtest::tempPath(QStringLiteral("ran"));
    // Raised before the call, unlike in the test above: the outcome is Stopped in both, and pid 0
    // tells that no process was ever created.
    setShutdownRequested();
    HX::ProcessRequest request = shell(QStringLiteral("touch \"$1\""));
    request.arguments << QStringLiteral("x") << marker;
    const HX::ProcessResult result = HX::runProcess(request);
    clearShutdownRequestedForTest();
    EXPECT_EQ(result.outcome, Outcome::Stopped);
    EXPECT_EQ(result.pid, 0) << "no child was made";
    EXPECT_TRUE(result.errorText.contains(QStringLiteral("not started"))) << result.errorText.toStdString();
    EXPECT_FALSE(QFile::exists(marker));
}

// A service stop signals the daemon and its child together: the child may die before the
// daemon has handled its own signal. Each script notes its pid, then ends; with `flagAfter` the
// shutdown flag goes up only once the child is dead, as a late handler of the daemon's signal.
TEST_F(ProcessLauncherTest, AChildThatDiesOfTheStopBeforeTheDaemonSeesItsSignalCountsAsStopped)
{
    struct Row {
        const char* name;
        const char* script;
        // Makes the helper thread raise the flag after the child's death. For these rows
        // runProcess cannot settle the outcome the moment the child ends; it has to leave room for
        // the flag to arrive.
        bool flagAfter;
        Outcome outcome;
    };
    // A shell reports a command killed by a signal as 128 plus its number, so 143 is 128 + 15,
    // SIGTERM. An exit code of 0 stays Exited even with the flag up, since the program did its
    // work.
    const Row rows[] = {
        {"SIGTERM, then the daemon's flag", "echo $$ > \"$1\"; kill -TERM $$; sleep 5", true, Outcome::Stopped},
        {"SIGKILL, then the daemon's flag", "echo $$ > \"$1\"; kill -KILL $$; sleep 5", true, Outcome::Stopped},
        {"a shell's code for SIGTERM, then the flag", "echo $$ > \"$1\"; exit 143", true, Outcome::Stopped},
        {"SIGTERM and no stop of the daemon", "echo $$ > \"$1\"; kill -TERM $$; sleep 5", false, Outcome::Signalled},
        {"a crash as the daemon stops", "echo $$ > \"$1\"; kill -SEGV $$; sleep 5", false, Outcome::Signalled},
        {"success as the daemon stops", "echo $$ > \"$1\"; exit 0", true, Outcome::Exited},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString pidFile = hxtest::tempPath(QStringLiteral("pid-%1").arg(QString::fromUtf8(row.name).size()));
        // File names are built from the length of the row's name, and the first two names both
        // have 31 characters. Without the removal the second row would find the first row's file
        // and follow a pid that is already dead.
        QFile::remove(pidFile);
        std::thread daemonSignal([&] {
            if (!row.flagAfter || !appearsSoon(pidFile))
                return;
            QDeadlineTimer deadline(5000);
            qint64 pid = 0;
            // The shell creates the file before echo writes into it, so an early read is empty and
            // converts to 0; reading goes on until a pid is there.
            while (pid == 0 && !deadline.hasExpired()) {
                pid = readFile(pidFile).trimmed().toLongLong();
                QThread::msleep(5);
            }
            if (goneSoon(pid))
                setShutdownRequested();
        });
        HX::ProcessRequest request = shell(QString::fromUtf8(row.script));
        request.arguments << QStringLiteral("x") << pidFile;
        const HX::ProcessResult result = HX::runProcess(request);
        // The thread refers to this row and its local path, so it has to end before the next
        // round, and before the flag is cleared.
        daemonSignal.join();
        clearShutdownRequestedForTest();
        EXPECT_EQ(result.outcome, row.outcome) << result.errorText.toStdString();
    }
}

TEST_F(ProcessLauncherTest, LargeInputAndOutputBothWays)
{
    QByteArray input;
    for (int r = 0; r < 64; ++r)
        for (int b = 0; b < 256; ++b)
            input.append(char(b));
    input += QByteArray(3 << 20, 'x');
    // Output on both streams larger than a pipe holds, while input is still being written:
    // a reader that waits on one stream at a time deadlocks here.
    HX::ProcessRequest request = shell(QStringLiteral("tee /dev/stderr"), 30000);
    request.standardInput = input;
    const HX::ProcessResult result = HX::runProcess(request);
    ASSERT_TRUE(result.succeeded()) << result.errorText.toStdString();
    EXPECT_TRUE(result.standardOutput == input);
    EXPECT_TRUE(result.standardError == input);

    request = shell(QStringLiteral("cat >/dev/null; echo read"));
    // Set but empty, which differs from a request that has no input value at all.
    request.standardInput = QByteArray();
    EXPECT_EQ(HX::runProcess(request).standardOutput, "read\n") << "empty input is closed, not left open";

    request = shell(QStringLiteral("exit 0"));
    // 1 MiB is more than a pipe holds by default, so data is still unwritten when the program
    // exits and the write meets a closed pipe.
    request.standardInput = QByteArray(1 << 20, 'y');
    EXPECT_TRUE(HX::runProcess(request).succeeded()) << "a program that reads nothing does not end us by SIGPIPE";
}

TEST_F(ProcessLauncherTest, DetachedRunKeepsItsEnvironmentAndOutlivesTheCall)
{
    const QString out = hxtest::tempPath(QStringLiteral("detached.txt"));
    // The pause puts the writing after the return of the call. Field 6 of the stat line is the
    // session id. The text goes to a .tmp file and is then renamed, so the waiting test never
    // reads half of it.
    HX::ProcessRequest request = shell(QStringLiteral("sleep 0.2; s=$(cut -d' ' -f6 /proc/$$/stat); "
                                                      "printf '%s|%s' \"$HX_DETACHED\" \"$s\" > \"$1.tmp\"; mv \"$1.tmp\" \"$1\""));
    request.arguments << QStringLiteral("detached") << out;
    request.environment = {{QStringLiteral("HX_DETACHED"), QStringLiteral("kept")}};
    request.detached = true;
    const HX::ProcessResult result = HX::runProcess(request);
    ASSERT_EQ(result.outcome, Outcome::Started) << result.errorText.toStdString();
    EXPECT_GT(result.pid, 0);
    ASSERT_TRUE(appearsSoon(out));
    const QList<QByteArray> fields = readFile(out).split('|');
    ASSERT_EQ(fields.size(), 2);
    EXPECT_EQ(fields[0], "kept");
    EXPECT_NE(fields[1].toLongLong(), qint64(::getsid(0))) << "it left our session";
    errno = 0;
    // For a child of ours waitpid would return 0 or its pid. ECHILD shows that the process hangs
    // elsewhere and leaves us no zombie to collect.
    EXPECT_EQ(::waitpid(pid_t(result.pid), nullptr, WNOHANG), -1) << "not our child";
    EXPECT_EQ(errno, ECHILD);

    // A detached run also has to report a failed start through its outcome, and not claim Started.
    request.program = QStringLiteral("/nonexistent/program");
    HX::ProcessLauncher::allowInTests(request.program);
    EXPECT_EQ(HX::runProcess(request).outcome, Outcome::FailedToStart);
}

// A plain TEST, because the fixture's SetUp would allow the shell before the first run.
TEST(ProcessLauncherRefusal, NothingRunsInTestsUnlessAllowed)
{
    const QString marker = hxtest::tempPath(QStringLiteral("ran"));
    HX::ProcessRequest request = shell(QStringLiteral("touch \"$1\""));
    request.arguments << QStringLiteral("x") << marker;

    HX::ProcessResult result = HX::runProcess(request);
    EXPECT_EQ(result.outcome, Outcome::Refused);
    EXPECT_FALSE(result.errorText.isEmpty());
    EXPECT_FALSE(QFile::exists(marker));

    // Two near misses of "/bin/sh": one with a trailing slash, one without the folder.
    HX::ProcessLauncher::allowInTests(QStringLiteral("/bin/sh/"));
    HX::ProcessLauncher::allowInTests(QStringLiteral("sh"));
    EXPECT_EQ(HX::runProcess(request).outcome, Outcome::Refused) << "only the exact path allows it";

    HX::ProcessLauncher::allowInTests(kShell);
    EXPECT_TRUE(HX::runProcess(request).succeeded());
    EXPECT_TRUE(QFile::exists(marker));

    HX::ProcessLauncher::clearAllowedInTests();
    // The marker from the permitted run has to go, or the last check could not tell whether the
    // program ran again.
    QFile::remove(marker);
    EXPECT_EQ(HX::runProcess(request).outcome, Outcome::Refused);
    EXPECT_FALSE(QFile::exists(marker));
}

TEST(ProcessLauncherFake, InstalledFakeRunsInsteadAndRecordsTheRequest)
{
    const QString marker = hxtest::tempPath(QStringLiteral("ran"));
    // Needed only for the real run after the block. Inside it, /usr/bin/csrutil and /x get answers
    // without being allowed in this test.
    HX::ProcessLauncher::allowInTests(kShell);
    HX::ProcessRequest request = shell(QStringLiteral("touch \"$1\""), 1000);
    request.arguments << QStringLiteral("x") << marker;
    request.environment = {{QStringLiteral("A"), QStringLiteral("1")}};
    request.inheritEnvironment = false;
    request.workingDirectory = QStringLiteral("/tmp");
    request.userId = 65534;
    request.standardInput = QByteArray("in");
    {
        hxtest::FakeProcessLauncher fake;
        fake.setResult(kShell, hxtest::FakeProcessLauncher::timedOut("partial"));
        fake.setResult(QStringLiteral("/usr/bin/csrutil"), {QStringLiteral("status")},
                       hxtest::FakeProcessLauncher::exited("enabled", 2, "warn"));

        EXPECT_EQ(HX::runProcess(request).outcome, Outcome::TimedOut);
        const HX::ProcessResult scripted =
            HX::runProcess(HX::ProcessRequest::command(QStringLiteral("/usr/bin/csrutil"), {QStringLiteral("status")}));
        EXPECT_EQ(scripted.standardOutput, "enabled");
        EXPECT_EQ(scripted.standardError, "warn");
        EXPECT_EQ(scripted.exitCode, 2);
        EXPECT_EQ(HX::runProcess(HX::ProcessRequest::command(QStringLiteral("/usr/bin/csrutil"))).outcome, Outcome::FailedToStart)
            << "unscripted arguments fall back to the default";

        // The handler receives the whole request and answers a program that has no result set: the
        // arguments "a" and "b" come back as the output "a b".
        fake.setHandler([](const HX::ProcessRequest& call) {
            return hxtest::FakeProcessLauncher::exited(call.arguments.join(QLatin1Char(' ')).toUtf8());
        });
        EXPECT_EQ(HX::runProcess(HX::ProcessRequest::command(QStringLiteral("/x"), {QStringLiteral("a"), QStringLiteral("b")}))
                      .standardOutput,
                  "a b");

        const auto calls = fake.calls();
        // The four are the shell, csrutil with and without "status", and /x. Index 1 was built
        // without input, so its value must be absent and not merely empty.
        ASSERT_EQ(calls.size(), 4);
        EXPECT_EQ(calls[0].arguments, request.arguments);
        EXPECT_EQ(calls[0].timeoutMs, 1000);
        EXPECT_EQ(calls[0].environment, request.environment);
        EXPECT_FALSE(calls[0].inheritEnvironment);
        EXPECT_EQ(calls[0].workingDirectory, QStringLiteral("/tmp"));
        EXPECT_EQ(calls[0].userId, std::optional<uid_t>(65534));
        EXPECT_EQ(calls[0].standardInput, std::optional<QByteArray>("in"));
        EXPECT_FALSE(calls[1].standardInput.has_value());
    }
    EXPECT_FALSE(QFile::exists(marker));

    // Removed with the fake: the real launcher is back.
    request.userId.reset();
    // The real run must not need the right to become user 65534, nor the folder /tmp. The bare
    // environment and the unread input "in" stay in the request and do not keep it from
    // succeeding.
    request.workingDirectory.clear();
    EXPECT_TRUE(HX::runProcess(request).succeeded());
    EXPECT_TRUE(QFile::exists(marker));
}

} // namespace
