/*
 * Runs real programs through HX::ProcessExecutor and checks the returned flag together with the
 * collected output, with and without standard input. Two tables of RunCase rows cover normal ends,
 * time-outs and programs that do not exist, while a separate test reads /proc to see that
 * timed-out processes are gone. The last test installs a fake, whose lifetime decides whether
 * HX::Utilities::readProcessOutput gets scripted answers or starts a real process.
 */
#include "core/foundation/ProcessExecutor.h"
#include "core/foundation/Utilities.h"
#include "support/FakeProcessExecutor.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <signal.h>

namespace {

// Gone, or only a zombie waiting for a reaper that is not ours.
bool processAlive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The command name stands in parentheses and may itself hold spaces or ')', so the search runs
    // from the end. In "12 (a) b) Z 1" the last ')' is at index 8 and the state letter at index
    // 10.
    const qsizetype close = text.lastIndexOf(')');
    // Text without a readable state counts as alive, so goneSoon polls again instead of reporting
    // an end it has not seen.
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

QList<qint64> pidsIn(const QByteArray& output)
{
    QList<qint64> pids;
    for (const QByteArray& line : output.split('\n')) {
        bool ok = false;
        // Lines that are not numbers are dropped, among them the empty piece that split leaves
        // after the final newline: "12\n13\n" gives two pids.
        const qint64 pid = line.trimmed().toLongLong(&ok);
        if (ok)
            pids.append(pid);
    }
    return pids;
}

QByteArray allByteValues(int repeats)
{
    QByteArray bytes;
    for (int r = 0; r < repeats; ++r)
        for (int b = 0; b < 256; ++b)
            bytes.append(char(b));
    return bytes;
}

struct RunCase {
    const char* name;
    QString program;
    QList<QString> arguments;
    int timeoutMs;
    // Expected return value. It is false for a time-out as well as for a program that did not
    // start; an exit code of 3 still counts as finished.
    bool finished;
    QByteArray output;
};

TEST(ProcessExecutorTest, RunsWithoutInput)
{
    const RunCase cases[] = {
        {"output collected", "/bin/echo", {"hello", "world"}, 10000, true, "hello world\n"},
        {"exit code not looked at", "/bin/sh", {"-c", "echo out; echo err >&2; exit 3"}, 10000, true, "out\n"},
        {"found through the search path", "printf", {"a\\rb"}, 10000, true, "a\rb"},
        {"missing program", "/nonexistent/program", {}, 10000, false, ""},
        {"stdin stays open until the time-out", "/bin/cat", {}, 300, false, ""},
        {"time-out keeps what was printed", "/bin/sh", {"-c", "echo started; exec sleep 30"}, 300, false,
         "started\n"},
    };
    const HX::ProcessExecutor executor;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The old content must be replaced even when nothing starts: the missing program expects
        // an empty output, not "stale".
        QByteArray output = "stale";
        EXPECT_EQ(executor.executeProcess(c.program, c.arguments, c.timeoutMs, output), c.finished);
        EXPECT_EQ(output, c.output);
    }
}

TEST(ProcessExecutorTest, TimedOutProgramAndItsChildrenAreGone)
{
    const HX::ProcessExecutor executor;
    QByteArray output;
    // The shell prints its own pid and that of a child it waits for.
    ASSERT_FALSE(executor.executeProcess(QStringLiteral("/bin/sh"),
                                         {QStringLiteral("-c"), QStringLiteral("sleep 30 & echo $$; echo $!; wait")},
                                         500, output));
    // Both echoes run before the wait, so the pids arrive although the call timed out: the shell's
    // own first, then the child's.
    const QList<qint64> pids = pidsIn(output);
    ASSERT_EQ(pids.size(), 2) << output.constData();
    EXPECT_FALSE(processAlive(pids.at(0))) << "the program itself is reaped before the call returns";
    EXPECT_TRUE(goneSoon(pids.at(1))) << "the child it started";
}

TEST(ProcessExecutorTest, FeedsStandardInputByteExact)
{
    const HX::ProcessExecutor executor;
    // 64 * 256 + 3 * 1048576 = 3162112 bytes, far more than a pipe holds by default, so the input
    // has to be written while the program is reading it.
    const QByteArray input = allByteValues(64) + QByteArray(3 << 20, 'x');
    const QByteArray expected = QCryptographicHash::hash(input, QCryptographicHash::Sha256).toHex();

    QByteArray output;
    ASSERT_TRUE(executor.executeProcess(QStringLiteral("sha256sum"), {}, 30000, input, output));
    // sha256sum prints a file name after the 64 hex digits, so only the digits are compared.
    EXPECT_EQ(output.left(64), expected);

    const QString copy = hxtest::tempPath(QStringLiteral("copy.bin"));
    // The first argument after a -c script becomes $0, which hands over the path without quoting
    // it into the script text.
    ASSERT_TRUE(executor.executeProcess(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("cat > \"$0\""), copy},
                                        30000, input, output));
    QFile written(copy);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll() == input);
}

TEST(ProcessExecutorTest, RunsWithInput)
{
    const RunCase cases[] = {
        {"echoed back", "/bin/cat", {}, 10000, true, "line one\nline two"},
        {"empty input leaves stdin open", "/bin/cat", {}, 300, false, ""},
        {"missing program", "/nonexistent/program", {}, 300, false, ""},
    };
    // Paired with the cases by index, so both arrays must keep the same order and length.
    const QByteArray inputs[] = {"line one\nline two", "", "ignored"};
    const HX::ProcessExecutor executor;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        QByteArray output = "stale";
        EXPECT_EQ(executor.executeProcess(c.program, c.arguments, c.timeoutMs, inputs[i], output), c.finished);
        EXPECT_EQ(output, c.output);
    }
}

TEST(ProcessExecutorTest, InstalledFakeRunsInsteadOfAnyProcess)
{
    const QString marker = hxtest::tempPath(QStringLiteral("ran"));
    const QList<QString> touch = {QStringLiteral("-c"), QStringLiteral("touch \"$0\""), marker};
    QByteArray output;
    {
        hxtest::FakeProcessExecutor fake;
        // Set without arguments, a result answers the program whatever its arguments are; the next
        // one answers only the exact list {"status"}.
        fake.setResult(QStringLiteral("/bin/sh"), {false, "partial"});
        fake.setResult(QStringLiteral("csrutil"), {QStringLiteral("status")}, {true, "enabled"});

        EXPECT_FALSE(HX::Utilities::readProcessOutput(QStringLiteral("/bin/sh"), touch, 1000, output));
        EXPECT_EQ(output, "partial");
        EXPECT_TRUE(HX::Utilities::readProcessOutput(QStringLiteral("csrutil"), {QStringLiteral("status")}, 10000, output));
        EXPECT_EQ(output, "enabled");
        EXPECT_FALSE(HX::Utilities::readProcessOutput(QStringLiteral("csrutil"), {}, 10000, "in", output))
            << "unscripted arguments fall back to a program that did not start";

        // Must be read while the fake still exists, hence inside the block. The calls come in the
        // order made, so index 2 is the one given "in".
        const auto calls = fake.calls();
        ASSERT_EQ(calls.size(), 3);
        EXPECT_EQ(calls[0].arguments, touch);
        EXPECT_EQ(calls[0].timeoutMs, 1000);
        EXPECT_FALSE(calls[0].input.has_value());
        EXPECT_EQ(calls[2].input, QByteArray("in"));
    }
    EXPECT_FALSE(QFile::exists(marker));

    // Removed with the fake: the real runner is back.
    EXPECT_TRUE(HX::Utilities::readProcessOutput(QStringLiteral("/bin/sh"), touch, 10000, output));
    EXPECT_TRUE(QFile::exists(marker));
}

} // namespace
