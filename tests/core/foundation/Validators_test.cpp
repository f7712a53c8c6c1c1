/*
 * Feeds accepted and refused inputs to the string checks and to setLimits(), and compares the
 * results. The string tests walk tables row by row. The limit tests change the process's own limit
 * of open files, call setLimits() and read the limit back through currentLimits(). Lowering the
 * hard limit happens in a child run of the same binary: the parent test sets an environment
 * variable, the child prints one line of numbers, and the parent parses it and picks its
 * expectation by whether the child may raise hard limits.
 */
#include "core/foundation/Logger.h"
#include "core/foundation/Validators.h"

#include "ChildRun.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(Validators, IsHtml)
{
    // Angle brackets alone do not make a text HTML: "a < b and c > d" holds both and is refused,
    // while "line<br/>break" passes with a single self-closed tag.
    const struct {
        const char* text;
        bool html;
    } rows[] = {
        {"line<br/>break", true},
        {"<b>bold</b>", true},
        {"a < b and c > d", false},
        {"1 / 2 > 0", false},
        {"<B>BOLD<\\B>", false},
        {"", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(isHtml(QString::fromUtf8(row.text)), row.html) << row.text;
}

TEST(Validators, MacAddress)
{
    // An empty address passes, so a caller that needs one must test for that itself. The row with
    // a trailing newline catches a pattern whose end anchor also matches just before a final
    // newline.
    const struct {
        const char* text;
        bool valid;
    } rows[] = {
        {"", true},
        {"00:1a:2B:3c:4D:ff", true},
        {"AA:BB:CC:DD:EE:FF", true},
        {"00-1a-2b-3c-4d-5e", false},
        {"00:1a:2b:3c:4d:5e:6f", false},
        {"00:1a:2b:3c:4d", false},
        {"00:1a:2b:3c:4d:5g", false},
        {" 00:1a:2b:3c:4d:5e", false},
        {"00:1a:2b:3c:4d:5e\n", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(validateMacAddress(QString::fromUtf8(row.text)), row.valid) << row.text;
}

TEST(Validators, SerialNumber)
{
    // The last literal is the UTF-8 form of an upper-case letter outside ASCII, followed by BC. It
    // is written in two parts because a hex escape takes in all hex digits that follow it, and B
    // and C are hex digits.
    const struct {
        const char* text;
        bool valid;
    } rows[] = {
        {"", true},
        {"C02XK1ABJG5H", true},
        {"12345", true},
        {"C02xk1", false},
        {"C02 XK1", false},
        {"C02-XK1", false},
        {"C02XK1\n", false},
        {"\xc3\x84" "BC", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(validateSerialNumber(QString::fromUtf8(row.text)), row.valid) << row.text;
}

TEST(Validators, SerialOrMacFollowsThePlatform)
{
    const QString serial = QStringLiteral("C02XK1ABJG5H");
    const QString macAddress = QStringLiteral("00:1a:2b:3c:4d:5e");
    // The codes are case-sensitive: 'l' wants a serial number, 'L' a MAC address. A code without a
    // record falls to the MAC side, and so does 0.
    const struct {
        unsigned char platform;
        bool serialValid;
        bool macValid;
    } rows[] = {
        {'x', true, false}, // generic Mac
        {'l', true, false}, // Apple silicon
        {'2', true, false}, // one macOS release
        {'W', false, true},
        {'L', false, true},
        {'o', false, true}, // iOS devices are checked by their MAC address
        {'M', false, true}, // no table record
        {0, false, true},
    };
    for (const auto& row : rows) {
        // The code is printed as a number, since 0 has no visible character.
        EXPECT_EQ(serialOrMacMatchesPlatform(serial, row.platform), row.serialValid) << int(row.platform);
        EXPECT_EQ(serialOrMacMatchesPlatform(macAddress, row.platform), row.macValid) << int(row.platform);
        EXPECT_TRUE(serialOrMacMatchesPlatform(QString(), row.platform)) << int(row.platform);
    }
}

TEST(Validators, CleanPathForCompressor)
{
    // Both kinds of slash stay, so the folder structure survives. Replacement is one for one: in
    // "<e>|f" the neighbours > and | give two underscores, "_e__f".
    const struct {
        const char* path;
        const char* cleaned;
    } rows[] = {
        {"C:\\Users\\me\\what?.txt", "C_\\Users\\me\\what_.txt"},
        {"/a/b*c/\"d\"/<e>|f", "/a/b_c/_d_/_e__f"},
        {"/plain/path name.txt", "/plain/path name.txt"},
        {"", ""},
    };
    for (const auto& row : rows) {
        const QString path = QString::fromUtf8(row.path);
        const QString cleaned = cleanPathForCompressor(path);
        EXPECT_EQ(cleaned, QString::fromUtf8(row.cleaned)) << row.path;
        EXPECT_EQ(cleaned.size(), path.size());
    }
}

TEST(Validators, SafeFromManyThreads)
{
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int i = 0; i < 8; ++i) {
        // Each round checks one text that must pass and one that must fail (lower-case letters),
        // so a result mixed up between threads shows either way. The counter is atomic because all
        // eight threads may add to it.
        threads.emplace_back([&] {
            for (int n = 0; n < 200; ++n) {
                if (!validateMacAddress(QStringLiteral("00:11:22:33:44:55")) || validateSerialNumber(QStringLiteral("abc")))
                    ++wrong;
            }
        });
    }
    // Joining comes before the comparison: the threads hold references to locals of this test.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(wrong, 0);
}

rlimit currentLimits()
{
    rlimit limits{};
    getrlimit(RLIMIT_NOFILE, &limits);
    return limits;
}

// The test listener puts the limit of open files back after each test (a raised hard limit only
// where the tests run with the right to raise it).
TEST(SetLimits, RaisesALowSoftLimitAndKeepsAHigherHardLimit)
{
    rlimit limits = currentLimits();
    // A hard limit of exactly 12288 is skipped too, as it could not show whether setLimits() kept
    // the higher value or set its own.
    if (limits.rlim_max != RLIM_INFINITY && limits.rlim_max <= 12288)
        GTEST_SKIP() << "hard limit " << limits.rlim_max << " is not above 12288";
    const rlim_t hard = limits.rlim_max;
    // Only the soft limit goes down. The hard limit is handed back unchanged, because a lowered
    // one could not be raised again without the right to do so.
    limits.rlim_cur = 256;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limits), 0);
    dlog_init(QString(), DEBUG, true, "test");
    // Earlier buffered output goes out first, so that the captured text holds what setLimits()
    // writes.
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(setLimits(), 12288u);
    std::fflush(stdout);
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(currentLimits().rlim_cur, 12288u);
    EXPECT_EQ(currentLimits().rlim_max, hard);
    EXPECT_NE(log.find("new max open files cur: 12288"), std::string::npos) << log;
    // The log shows an unlimited hard limit as a plain number, on 64-bit Linux
    // 18446744073709551615.
    const std::string hardText = hard == RLIM_INFINITY ? std::to_string(static_cast<unsigned long long>(RLIM_INFINITY))
                                                       : std::to_string(hard);
    EXPECT_NE(log.find("new max open files max: " + hardText), std::string::npos) << log;
}

TEST(SetLimits, LeavesAHighSoftLimitAlone)
{
    rlimit limits = currentLimits();
    // A soft limit may not exceed the hard one, so 12288 must fit under it; here equality is
    // enough.
    if (limits.rlim_max != RLIM_INFINITY && limits.rlim_max < 12288)
        GTEST_SKIP() << "hard limit " << limits.rlim_max << " is below 12288";
    // This is the boundary: a soft limit of exactly 12288 already counts as high enough, and no
    // "new max" line may be logged.
    limits.rlim_cur = 12288;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limits), 0);
    dlog_init(QString(), DEBUG, true, "test");
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(setLimits(), 12288u);
    std::fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout().find("new max open files"), std::string::npos);
    // A soft limit above 12288 must not be pulled down to it. This step runs where the hard limit
    // leaves room.
    if (limits.rlim_max == RLIM_INFINITY || limits.rlim_max >= 24576) {
        limits.rlim_cur = 24576;
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limits), 0);
        EXPECT_EQ(setLimits(), 24576u);
        EXPECT_EQ(currentLimits().rlim_cur, 24576u);
    }
    EXPECT_EQ(currentLimits().rlim_max, limits.rlim_max);
}

// Lowering the hard limit cannot be undone without the right to raise it, so it happens in a
// child process.
TEST(SetLimitsChild, LowerTheHardLimitThenSetLimits)
{
    // In an ordinary run the variable is unset and the test skips itself, before it touches any
    // limit.
    if (qgetenv("HX_SETLIMITS_CHILD").isEmpty())
        GTEST_SKIP() << "child helper";
    rlimit limits{256, 4096};
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limits), 0);
    const uint64_t soft = setLimits();
    const rlimit after = currentLimits();
    // The parent test matches this line with a regular expression, so the two must change
    // together.
    std::printf("SOFT=%llu CUR=%llu MAX=%llu\n", static_cast<unsigned long long>(soft),
                static_cast<unsigned long long>(after.rlim_cur), static_cast<unsigned long long>(after.rlim_max));
    std::fflush(stdout);
}

// Raising a hard limit takes CAP_SYS_RESOURCE, which root in a container may lack.
bool mayRaiseHardLimits()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    // The line holds a hexadecimal mask, and bit 24 stands for CAP_SYS_RESOURCE. A mask of
    // 00000000a80425fb shifted right by 24 leaves a8, whose lowest bit is 0: no right.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("CapEff:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> 24) & 1u;
    return false;
}

TEST(SetLimits, LowHardLimitIsRaisedOnlyWithTheRight)
{
    struct Run {
        const char* who;
        bool asNobody;
        bool right;
    };
    // A child as this user (it holds the right when we do) and, as root, one as nobody, who never does.
    QList<Run> runs = {{"this user", false, mayRaiseHardLimits()}};
    // Switching to another user takes root, so the second run is added just then.
    if (::geteuid() == 0)
        runs.append({"nobody", true, false});
    for (const Run& run : runs) {
        SCOPED_TRACE(run.who);
        const auto child = hxtest::runThisBinary(QStringLiteral("SetLimitsChild.LowerTheHardLimitThenSetLimits"),
                                                 {{QStringLiteral("HX_SETLIMITS_CHILD"), QStringLiteral("1")}},
                                                 run.asNobody);
        ASSERT_TRUE(child.finished);
        ASSERT_EQ(child.exitCode, 0) << child.out.toStdString() << child.err.toStdString();
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("SOFT=(\\d+) CUR=(\\d+) MAX=(\\d+)")).match(QString::fromUtf8(child.out));
        // A skipped child also exits with 0, so the printed line is the proof that it did its
        // work.
        ASSERT_TRUE(m.hasMatch()) << child.out.toStdString();
        EXPECT_EQ(m.captured(1), m.captured(2));
        // With the right both limits become 12288; without it nothing changes.
        EXPECT_EQ(m.captured(2), run.right ? QLatin1String("12288") : QLatin1String("256"));
        EXPECT_EQ(m.captured(3), run.right ? QLatin1String("12288") : QLatin1String("4096"));
    }
}

} // namespace
