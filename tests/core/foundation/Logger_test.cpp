/*
 * Tests the logger through the files it writes: thresholds, line format, rotation, writing from
 * several threads, Qt's own messages, and what happens when the process ends. Most tests set the
 * size limits first, then call dlog_init with a path in the test's temporary folder, log, and read
 * the file back through readLines and messages. Threshold, limits and log file are shared by the
 * whole process, so the order of these calls matters. Footer and abort can be seen only when a
 * process ends, so those tests start this binary again and run LoggerChild.Run in it, steered by
 * environment variables.
 */
#include "core/foundation/Logger.h"
#include "core/platform/OSVersion.h"

#include "ChildRun.h"
#include "support/ProcessState.h"
#include "support/QtPrinters.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSslSocket>
#include <QThread>

#include <atomic>
#include <cstdlib>
#include <latch>
#include <map>
#include <memory>
#include <vector>

namespace {

const QString kHeader = QStringLiteral("============= HEADER =============");
const QString kFooter = QStringLiteral("============= FOOTER =============");

// time|thread|level|logger|message
const QRegularExpression kLine(QStringLiteral(
    R"(^(\d{4}-\d{2}-\d{2} \d{1,2}:\d{2}:\d{2}\.\d{3})\|([^|]*)\|([A-Z]*)\|([^|]*)\|(.*)$)"));

// Gives an empty list when the file can't be opened, so a missing log looks like an empty one.
QStringList readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // The newline that ends the last line makes split add an empty element. Only that one is
    // removed; a blank line that was really written stays in the list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Reduces each log line to its level and text, for example "WARN late line", leaving out time,
// thread and logger name. Lines that don't fit the pattern, such as header and footer, drop out
// silently, so tests that care about them look at the raw lines too.
QStringList messages(const QStringList& lines)
{
    QStringList result;
    for (const QString& line : lines) {
        const auto m = kLine.match(line);
        if (m.hasMatch())
            result.append(m.captured(3) + QLatin1Char(' ') + m.captured(5));
    }
    return result;
}

// An argument whose formatting can be counted.
struct Counted {};
std::atomic<int> g_formatted{0};
// Called when a Counted argument is turned into text for a message, so the counter shows whether a
// message was really built.
QString toArg(const Counted&)
{
    ++g_formatted;
    return QStringLiteral("counted");
}

} // namespace

TEST(LoggerThreshold, AHeldThresholdOutlastsWhatTheConfigurationSetsUntilReleasedOrReset)
{
    dlog_hold_threshold_for_tests(TRACE);
    // The call returns the threshold in force afterwards, not the one asked for. While TRACE is
    // held, asking for INFO therefore returns TRACE.
    EXPECT_EQ(dlog_set_threshold(INFO), TRACE) << "a configuration read must not lower a test's threshold";
    EXPECT_TRUE(dlog_level_enabled(DEBUG));
    dlog_release_threshold_for_tests();
    EXPECT_EQ(dlog_set_threshold(INFO), INFO);
    EXPECT_FALSE(dlog_level_enabled(DEBUG));
    dlog_hold_threshold_for_tests(WARN);
    dlog_reset_for_tests();
    EXPECT_EQ(dlog_set_threshold(INFO), INFO) << "the per-test reset lets go of a held threshold";
    dlog_set_threshold(DEBUG);
}

TEST(LoggerThreshold, SnapsDownToTheKnownLevels)
{
    // Pairs of the requested and the resulting threshold. A value between two known levels falls
    // to the lower one, so 98 becomes 10 and not 99. Values below zero become 0, and those above
    // the top become 101.
    const std::vector<std::pair<int, int>> cases = {
        {-5, 0}, {0, 0}, {4, 0}, {5, 5}, {6, 5}, {7, 7}, {8, 7}, {9, 7}, {10, 10},
        {98, 10}, {99, 99}, {100, 99}, {101, 101}, {1000, 101},
    };
    for (const auto& [level, expected] : cases) {
        EXPECT_EQ(dlog_set_threshold(level), expected) << level;
        EXPECT_EQ(dlog_get_threshold(), expected) << level;
    }
}

TEST(LoggerThreshold, DefaultsBeforeInit)
{
    // The test before this one ends with the threshold at 101, so in a shared process these
    // defaults can be seen only because the logger is reset between tests.
    EXPECT_EQ(dlog_get_threshold(), 99);
    EXPECT_TRUE(dlog_level_enabled(DEBUG));
    EXPECT_FALSE(dlog_level_enabled(TRACE));
    // 52428800 bytes are 50 MiB.
    EXPECT_EQ(maxLogFileSize(), 52428800);
    EXPECT_EQ(maxNumLogFiles(), 10);
}

TEST(LoggerThreshold, ZeroSilencesEveryLevel)
{
    const QString path = hxtest::tempPath("log/hxcld.log");
    // 4 lies below the lowest level above zero and snaps to 0, which shuts out even FATAL. The
    // file is still created and gets its header.
    dlog_init(path, 4, false, "CLIENT");
    EXPECT_FALSE(dlog_level_enabled(FATAL));
    LOG_FATAL("never %1", 1);
    EXPECT_EQ(readLines(path), QStringList{kHeader});
}

TEST(LoggerThreshold, DisabledMessageIsNotBuilt)
{
    dlog_init(hxtest::tempPath("x.log"), WARN, false, "CLIENT");
    // The counter belongs to the whole process, so it is cleared before counting.
    g_formatted = 0;
    LOG_INFO("[Test] %1", Counted{});
    LOG_DEBUG("[Test] %1", Counted{});
    // INFO and DEBUG lie beyond the WARN threshold. The check has to come before the arguments are
    // formatted, otherwise disabled messages would still cost the work of building them.
    EXPECT_EQ(g_formatted, 0);
    LOG_WARN("[Test] %1", Counted{});
    EXPECT_EQ(g_formatted, 1);
    EXPECT_EQ(messages(readLines(hxtest::tempPath("x.log"))), QStringList{"WARN [Test] counted"});
}

TEST(LoggerFile, LineFormatAndMissingFolder)
{
    const QString path = hxtest::tempPath("deep/missing/folder/hxcld.log");
    ASSERT_FALSE(QDir(hxtest::tempPath("deep")).exists());
    dlog_init(path, 101, false, "CLIENT");
    // One second of slack on each side keeps the comparison of the time stamps from failing on
    // rounding.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    LOG_FATAL("[Op] fatal %1", 1);
    LOG_WARN("[Op] warn");
    LOG_INFO("[Op] info");
    LOG_DEBUG("[Op] debug");
    LOG_TRACE("[Op] trace \xc3\xa9 | pipe");
    // A level number without a name is still written when the threshold lets it through, with an
    // empty level field: 42 is below 101.
    dlog_impl(static_cast<LogLevel>(42), QStringLiteral("odd level"));

    const QStringList lines = readLines(path);
    // The header and six messages.
    ASSERT_EQ(lines.size(), 7) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0], kHeader);
    const QStringList words = {"FATAL", "WARN", "INFO", "DEBUG", "TRACE", ""};
    const QStringList texts = {"[Op] fatal 1", "[Op] warn", "[Op] info", "[Op] debug",
                               QString::fromUtf8("[Op] trace \xc3\xa9 | pipe"), "odd level"};
    for (int i = 0; i < 6; ++i) {
        const QString& line = lines[i + 1];
        const QStringList fields = line.split(QLatin1Char('|'));
        ASSERT_GE(fields.size(), 5) << line.toStdString();
        // A single h stands for an hour without a leading zero, which is why the line pattern
        // accepts one or two digits there.
        const QDateTime stamp = QDateTime::fromString(fields[0], QStringLiteral("yyyy-MM-dd h:mm:ss.zzz"));
        EXPECT_TRUE(stamp.isValid()) << line.toStdString();
        EXPECT_GE(stamp, before);
        EXPECT_LE(stamp, QDateTime::currentDateTime().addSecs(1));
        EXPECT_EQ(fields[1], "main");
        EXPECT_EQ(fields[2], words[i]);
        EXPECT_EQ(fields[3], "CLIENT");
        // The text is the last field and may itself contain the separator. The TRACE line splits
        // into six parts, so everything from the fifth on is joined again before comparing.
        EXPECT_EQ(fields.mid(4).join(QLatin1Char('|')), texts[i]);
    }
}

TEST(LoggerFile, LinesBeforeInitAreNeitherShownNorStored)
{
    // There is no buffer for early lines: what is logged before dlog_init is lost and doesn't turn
    // up in the file later.
    LOG_WARN("early line");
    const QString path = hxtest::tempPath("hxcld.log");
    dlog_init(path, 99, false, "CLIENT");
    LOG_WARN("late line");
    EXPECT_EQ(messages(readLines(path)), QStringList{"WARN late line"});
}

TEST(LoggerFile, ReopeningAppendsWithANewHeader)
{
    const QString path = hxtest::tempPath("hxcld.log");
    dlog_init(path, 99, false, "CLIENT");
    LOG_INFO("first");
    dlog_init(path, 99, false, "CLIENT");
    LOG_INFO("second");
    const QStringList lines = readLines(path);
    // Opening the log again in the same process adds a header but no footer, which gives header,
    // line, header, line.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], kHeader);
    EXPECT_EQ(lines[2], kHeader);
    EXPECT_EQ(messages(lines), (QStringList{"INFO first", "INFO second"}));
}

TEST(LoggerRotation, LineOverTheLimitIsKeptWholeThenANewFileStarts)
{
    const QString path = hxtest::tempPath("hxcld.log");
    // The limit has to be set before dlog_init, which already compares the size of an existing
    // file with it.
    setMaxLogFileSize(100);
    dlog_init(path, 99, false, "C");
    // Header (35 bytes) plus one line of about 60 bytes stays at or below 100.
    LOG_INFO("short");
    ASSERT_FALSE(QFile::exists(path + ".1"));
    const QString longText = QString(80, QLatin1Char('x'));
    // The size is checked after a line is written, not before. The line that crosses the limit
    // therefore stays whole in the old file, which becomes ".1", and the new file holds just its
    // header until the next message.
    LOG_INFO("%1", longText);
    ASSERT_TRUE(QFile::exists(path + ".1"));
    const QStringList rotated = readLines(path + ".1");
    ASSERT_EQ(rotated.size(), 3);
    EXPECT_EQ(rotated[0], kHeader);
    EXPECT_TRUE(rotated[2].endsWith(QStringLiteral("|INFO|C|") + longText));
    EXPECT_EQ(readLines(path), QStringList{kHeader});
}

TEST(LoggerRotation, FileMadeByARotationUnderAZeroMaskIsNotWritableByOthers)
{
    // The daemon runs with a file-creation mask of 0 once started.
    const mode_t old = ::umask(0);
    const QString path = hxtest::tempPath("hxcld.log");
    setMaxLogFileSize(100);
    dlog_init(path, 99, false, "C");
    LOG_INFO("%1", QString(120, QLatin1Char('x')));
    ::umask(old);
    // The old mask is back in place by now, because a failing ASSERT leaves the test at once and
    // would otherwise hand the zero mask on to later tests.
    ASSERT_TRUE(QFile::exists(path + ".1"));
    // With a mask of 0 the usual creation mode 0666 would take effect in full. Ending up with 0644
    // means that the logger limits the mode itself and doesn't rely on the mask.
    EXPECT_EQ(hxtest::fileMode(path), 0644u);
}

TEST(LoggerRotation, OversizedFileAtStartIsRotatedFirst)
{
    const QString path = hxtest::tempPath("hxcld.log");
    {
        // The inner block closes the file, so all 500 bytes are on disk before dlog_init looks at
        // its size.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(500, 'o'));
    }
    setMaxLogFileSize(100);
    dlog_init(path, 99, false, "C");
    // Still exactly 500 bytes: the old file is moved away before the header is written, so nothing
    // is added to it.
    EXPECT_EQ(QFileInfo(path + ".1").size(), 500);
    EXPECT_EQ(readLines(path), QStringList{kHeader});
}

TEST(LoggerRotation, FullSetDropsTheOldestAndMovesTheRestUp)
{
    const QString path = hxtest::tempPath("hxcld.log");
    for (int n = 1; n <= 10; ++n) {
        // Each rotated file contains its own number, so its content later shows where it came
        // from.
        QFile f(QStringLiteral("%1.%2").arg(path).arg(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::number(n));
    }
    setMaxLogFileSize(200);
    setMaxNumLogFiles(10);
    dlog_init(path, 99, false, "C");
    // The text alone has 200 characters, so with the header this one line passes the limit and
    // causes exactly one rotation.
    LOG_INFO("%1", QString(200, QLatin1Char('y')));
    for (int n = 2; n <= 10; ++n) {
        QFile f(QStringLiteral("%1.%2").arg(path).arg(n));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << n;
        // Each file has moved up by one: the "1" from ".1" is now in ".2", and the "9" is in
        // ".10". The former ".10" is gone, since no ".11" appears.
        EXPECT_EQ(f.readAll(), QByteArray::number(n - 1)) << n;
    }
    EXPECT_FALSE(QFile::exists(path + ".11"));
    EXPECT_EQ(readLines(path + ".1").first(), kHeader);
    EXPECT_EQ(readLines(path), QStringList{kHeader});
}

TEST(LoggerRotation, NoRotatedFilesAllowedAndOneInTheWayKeepsWritingInPlace)
{
    const QString path = hxtest::tempPath("hxcld.log");
    {
        QFile blocker(path + ".1");
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.write("keep");
    }
    setMaxLogFileSize(50);
    // With no rotated files allowed, the logger has nowhere to move the full log. It must then
    // neither overwrite the file that already has the name ".1" nor lose lines.
    setMaxNumLogFiles(0);
    dlog_init(path, 99, false, "C");
    LOG_INFO("one %1", QString(60, QLatin1Char('a')));
    LOG_INFO("two");
    QFile blocker(path + ".1");
    ASSERT_TRUE(blocker.open(QIODevice::ReadOnly));
    EXPECT_EQ(blocker.readAll(), "keep");
    const QStringList lines = readLines(path);
    // A single header shows that the log was neither started afresh nor opened again, although it
    // is beyond the limit of 50 bytes.
    EXPECT_EQ(lines.count(kHeader), 1);
    EXPECT_EQ(messages(lines).size(), 2);
}

TEST(LoggerThreads, FourWritersRotatingIntoASmallLimit)
{
    const QString path = hxtest::tempPath("logs/hxcld.log");
    const int maxFiles = 3;
    const long long maxSize = 4000;
    setMaxLogFileSize(maxSize);
    setMaxNumLogFiles(maxFiles);
    dlog_init(path, 99, false, "TEST");

    const int perThread = 300;
    const QString padding(40, QLatin1Char('.'));
    // The count must equal the number of workers. With a larger one, all of them would wait
    // forever.
    std::latch startTogether(4);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < 4; ++t) {
        const QString name = QStringLiteral("worker-%1").arg(t);
        threads.emplace_back(QThread::create([name, padding, &startTogether] {
            startTogether.arrive_and_wait();
            for (int k = 0; k < perThread; ++k) {
                LOG_INFO("[Writer] %1 line %2 %3", name, k, padding);
                QThread::yieldCurrentThread();
            }
        }));
        // Set before the thread starts, so that even its first line carries the name. The thread
        // field is compared with the name in the message below.
        threads.back()->setObjectName(name);
    }
    for (auto& thread : threads)
        thread->start();
    for (auto& thread : threads)
        ASSERT_TRUE(thread->wait(QDeadlineTimer(60000)));

    // The workers write 1200 lines of about 110 bytes, roughly 130 KB, while the log and three
    // rotated files of about 4 KB each hold some 16 KB. All the slots are therefore in use and
    // most lines have been dropped.
    for (int n = 1; n <= maxFiles; ++n)
        EXPECT_TRUE(QFile::exists(QStringLiteral("%1.%2").arg(path).arg(n))) << n;
    EXPECT_FALSE(QFile::exists(QStringLiteral("%1.%2").arg(path).arg(maxFiles + 1)));

    const QRegularExpression message(QStringLiteral(R"(^\[Writer\] (worker-\d) line (\d+) \.{40}$)"));
    std::map<QString, int> last;   // per thread: the last line number seen, oldest file first
    int longest = 0;
    int seenLines = 0;
    // Goes from the oldest file, ".3", to the current log, so that the line numbers of each worker
    // are met in rising order.
    for (int n = maxFiles; n >= 0; --n) {
        const QString file = n == 0 ? path : QStringLiteral("%1.%2").arg(path).arg(n);
        const QStringList lines = readLines(file);
        ASSERT_FALSE(lines.isEmpty()) << file.toStdString();
        EXPECT_EQ(lines.first(), kHeader) << file.toStdString();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const auto m = kLine.match(lines[i]);
            ASSERT_TRUE(m.hasMatch()) << lines[i].toStdString();
            EXPECT_EQ(m.captured(3), "INFO");
            EXPECT_EQ(m.captured(4), "TEST");
            const auto body = message.match(m.captured(5));
            ASSERT_TRUE(body.hasMatch()) << lines[i].toStdString();
            EXPECT_EQ(body.captured(1), m.captured(2)) << "thread field and message disagree";
            const int k = body.captured(2).toInt();
            const auto seen = last.find(body.captured(1));
            // The first line seen of a worker has no predecessor to compare with, as earlier ones
            // may have gone with a dropped file. From then on the numbers must follow without a
            // gap, also across the border between two files.
            if (seen != last.end()) {
                EXPECT_EQ(k, seen->second + 1) << "lost or reordered line in " << file.toStdString();
            }
            last[body.captured(1)] = k;
            ++seenLines;
            // One more for the newline, which readLines has removed but which counts in the size
            // of the file.
            longest = std::max(longest, static_cast<int>(lines[i].toUtf8().size()) + 1);
        }
        if (n > 0) {
            // A rotated file ends with the line that crossed the limit, so it is larger than 4000
            // bytes, but by no more than one line. A larger excess would mean that other threads
            // went on writing while a rotation was due.
            const qint64 size = QFileInfo(file).size();
            EXPECT_GT(size, maxSize);
            EXPECT_LE(size, maxSize + longest);
        }
    }
    // The oldest files were dropped; a writer that appears at all ends with its last line
    // (a fast writer may have been rotated out completely).
    EXPECT_LT(seenLines, 4 * perThread);
    ASSERT_FALSE(last.empty());
    for (const auto& [name, k] : last)
        EXPECT_EQ(k, perThread - 1) << name.toStdString();
}

TEST(LoggerQt, QtMessagesArriveWithTheirLevels)
{
    const QString path = hxtest::tempPath("hxcld.log");
    dlog_init(path, 101, false, "CLIENT");
    // The handler applies to the whole process. It is put back before the checks, so that Qt
    // messages from later code don't end up in this log.
    const QtMessageHandler previous = qInstallMessageHandler(qtMsgHandler);
    qWarning("x");
    qCritical("broken");
    qInfo("note");
    qDebug("detail");
    // This message is swallowed: the expected list below has no entry for it.
    qWarning("qt.network.ssl: Error receiving trust for a CA certificate");
    // With no place marker in the text, Qt itself warns about the missing argument. That warning
    // must reach the log through the handler, while the string comes back unchanged.
    const QString unused = qstr("no markers", 5);
    // The PostgreSQL text is replaced only when category and level both fit. The same words as a
    // critical message, or as a warning from another category, are logged as they are.
    QLoggingCategory psql("qt.sql.QPSQL");
    qCWarning(psql, "This version of PostgreSQL is not supported and may not work.");
    qCCritical(psql, "This version of PostgreSQL is not supported and may not work.");
    QLoggingCategory other("qt.other");
    qCWarning(other, "This version of PostgreSQL is not supported and may not work.");
    qInstallMessageHandler(previous);

    EXPECT_EQ(unused, "no markers");
    const QString pgText = QStringLiteral("This version of PostgreSQL is not supported and may not work.");
    // qCritical arrives as FATAL, the same level that qFatal gets, although only qFatal ends the
    // process.
    EXPECT_EQ(messages(readLines(path)),
              (QStringList{
                  "WARN Qt: x",
                  "FATAL Qt: broken",
                  "INFO Qt: note",
                  "DEBUG Qt: detail",
                  "WARN Qt: QString::arg: Argument missing: no markers, 5",
                  "WARN Qt: Qt QPSQL warning while connecting to PostgreSQL. This may indicate pgbouncer "
                  "accepted the connection while the actual PostgreSQL db connection is unavailable.",
                  "FATAL Qt: " + pgText,
                  "WARN Qt: " + pgText,
              }));
}

TEST(LoggerQt, DisabledQtLevelIsNotWritten)
{
    const QString path = hxtest::tempPath("hxcld.log");
    dlog_init(path, WARN, false, "CLIENT");
    const QtMessageHandler previous = qInstallMessageHandler(qtMsgHandler);
    qInfo("quiet");
    qWarning("loud");
    qInstallMessageHandler(previous);
    EXPECT_EQ(messages(readLines(path)), QStringList{"WARN Qt: loud"});
}

// Runs only as a child of the tests below (selected by the environment).
TEST(LoggerChild, Run)
{
    // In a normal run of the whole binary the variable isn't set and the test skips itself.
    // Otherwise it would register the exit handler in the parent process.
    const QByteArray mode = qgetenv("HX_LOGGER_CHILD_MODE");
    if (mode.isEmpty())
        GTEST_SKIP() << "child helper";
    const QString path = qEnvironmentVariable("HX_LOGGER_CHILD_LOG");
    hxtest::keepProcessStateAfterThisTest();
    // Registered before the log file exists, so it runs after the footer was written.
    std::atexit([] {
        // Printed to standard output because the logger is expected to be off by now. FATAL passes
        // each threshold except 0, so a 0 here means that nothing can be logged any more. The
        // parent looks for this line.
        std::printf("ENABLED_AFTER_FOOTER=%d\n", dlog_level_enabled(FATAL) ? 1 : 0);
        LOG_FATAL("after the footer");
        std::fflush(stdout);
    });
    if (mode == "exit") {
        dlog_init(path, 99, qEnvironmentVariableIsSet("HX_LOGGER_CHILD_CONSOLE"), "CHILD");
        LOG_INFO("child line %1", qEnvironmentVariable("HX_LOGGER_CHILD_TAG"));
    } else if (mode == "fatal") {
        dlog_init(path, 99, false, "CHILD");
        qInstallMessageHandler(qtMsgHandler);
        // Ends the process by an abort, so neither the exit handler above nor the footer gets its
        // turn.
        qFatal("fatal from Qt");
    }
}

TEST(LoggerExit, EachStartWritesHeaderAndExitTheFooter)
{
    const QString path = hxtest::tempPath("child/hxcld.log");
    // Both runs use the same path, so the second has to append to what the first left behind.
    for (const char* tag : {"one", "two"}) {
        const auto child = hxtest::runThisBinary(
            "LoggerChild.Run", {{"HX_LOGGER_CHILD_MODE", "exit"}, {"HX_LOGGER_CHILD_LOG", path},
                                {"HX_LOGGER_CHILD_TAG", tag}});
        ASSERT_TRUE(child.finished);
        ASSERT_EQ(child.exitCode, 0) << child.out.toStdString() << child.err.toStdString();
        EXPECT_TRUE(child.out.contains("ENABLED_AFTER_FOOTER=0")) << child.out.toStdString();
        EXPECT_FALSE(child.out.contains("child line")) << "console echo is off";
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Each run leaves four lines: header, message, footer and a blank one. The newline at the very
    // end adds an empty element, which makes nine. The text is split here directly because
    // readLines would remove that element.
    ASSERT_EQ(lines.size(), 9) << text.toStdString();
    EXPECT_EQ(lines[0], kHeader);
    EXPECT_TRUE(lines[1].endsWith("|main|INFO|CHILD|child line one")) << lines[1].toStdString();
    EXPECT_EQ(lines[2], kFooter);
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], kHeader);
    EXPECT_TRUE(lines[5].endsWith("|main|INFO|CHILD|child line two")) << lines[5].toStdString();
    EXPECT_EQ(lines[6], kFooter);
    EXPECT_FALSE(text.contains("after the footer"));
}

TEST(LoggerExit, ConsoleEchoWritesTheSameLine)
{
    const QString path = hxtest::tempPath("hxcld.log");
    const auto child = hxtest::runThisBinary(
        "LoggerChild.Run", {{"HX_LOGGER_CHILD_MODE", "exit"}, {"HX_LOGGER_CHILD_LOG", path},
                            {"HX_LOGGER_CHILD_TAG", "echo"}, {"HX_LOGGER_CHILD_CONSOLE", "1"}});
    ASSERT_TRUE(child.finished);
    EXPECT_EQ(child.exitCode, 0);
    const QString out = QString::fromUtf8(child.out);
    // The output also contains what the test framework prints, so the line is searched for and not
    // compared as a whole. It has the same fields as in the file.
    const QRegularExpression echoed(QStringLiteral(R"(\d{4}-\d{2}-\d{2} [^|]+\|main\|INFO\|CHILD\|child line echo\n)"));
    EXPECT_TRUE(echoed.match(out).hasMatch()) << out.toStdString();
    EXPECT_FALSE(out.contains("after the footer"));
}

TEST(LoggerExit, UnopenableLogGoesToStandardErrorAndConsoleOnly)
{
    // A regular file where the folder should be: neither opening nor creating the folder works.
    QFile blocker(hxtest::tempPath("notafolder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = hxtest::tempPath("notafolder/hxcld.log");
    const auto child = hxtest::runThisBinary(
        "LoggerChild.Run", {{"HX_LOGGER_CHILD_MODE", "exit"}, {"HX_LOGGER_CHILD_LOG", path},
                            {"HX_LOGGER_CHILD_TAG", "console"}, {"HX_LOGGER_CHILD_CONSOLE", "1"}});
    ASSERT_TRUE(child.finished);
    // A log that can't be opened doesn't stop the program. It reports the path once on standard
    // error, and the console echo goes on working without a file.
    EXPECT_EQ(child.exitCode, 0);
    EXPECT_TRUE(child.err.contains(("Could not open log file " + path + "\n").toLocal8Bit())) << child.err.toStdString();
    EXPECT_TRUE(child.out.contains("|main|INFO|CHILD|child line console\n")) << child.out.toStdString();
}

TEST(LoggerExit, QtFatalIsLoggedThenAborts)
{
    const QString path = hxtest::tempPath("hxcld.log");
    const auto child = hxtest::runThisBinary(
        "LoggerChild.Run", {{"HX_LOGGER_CHILD_MODE", "fatal"}, {"HX_LOGGER_CHILD_LOG", path}});
    ASSERT_TRUE(child.finished);
    EXPECT_TRUE(child.crashed);
    const QStringList lines = readLines(path);
    // The line is in the file although the process was aborted, so it can't have been waiting in a
    // buffer that is written only at a normal exit.
    EXPECT_EQ(messages(lines), QStringList{"FATAL Qt: fatal from Qt"});
    EXPECT_FALSE(lines.contains(kFooter)) << "abort skips the exit sequence";
}

TEST(LoggerSystemLines, WrittenAtInfoOnly)
{
    const QString path = hxtest::tempPath("hxcld.log");
    dlog_init(path, WARN, false, "CLIENT");
    dlog_write_sys_infos();
    EXPECT_TRUE(messages(readLines(path)).isEmpty());

    // The system file is placed below the test's own root. Name and version in the expected line
    // come from it; the build number isn't shown.
    const QString plist = hxtest::tempPath("System/Library/CoreServices/SystemVersion.plist");
    QDir().mkpath(QFileInfo(plist).absolutePath());
    QFile file(plist);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>ProductName</key><string>macOS</string>"
               "<key>ProductVersion</key><string>14.2.1</string>"
               "<key>ProductBuildVersion</key><string>23C71</string></dict></plist>");
    // Closing writes out the buffered content, which has to be on disk before the version is read.
    file.close();

    // Raising the threshold is enough; the log stays open and isn't initialised again, so the
    // lines go into the same file.
    dlog_set_threshold(INFO);
    dlog_write_sys_infos();
    const QStringList written = messages(readLines(path));
    EXPECT_EQ(written, (QStringList{"INFO Running on macOS 14.2.1 (intel)",
                                    "INFO SSL Version: " + QSslSocket::sslLibraryVersionString()}));
    EXPECT_TRUE(written.last().contains("OpenSSL")) << written.last().toStdString();
}

// Elsewhere than on macOS, the system that runs with its own version text.
TEST(LoggerSystemLines, TheRunningSystemWithItsPointRelease)
{
    const QString path = hxtest::tempPath("hxcld.log");
    dlog_init(path, INFO, false, "CLIENT");
    QDir().mkpath(hxtest::tempPath("etc"));
    // The two files disagree on purpose: this one says 12, the other 12.11. The expected line
    // shows 12.11, so the point release has to come from debian_version.
    hxtest::writeTempFile("etc/os-release", "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nID=debian\n");
    hxtest::writeTempFile("etc/debian_version", "12.11\n");
    // Makes the version be determined afresh from the files just written. The same call at the end
    // keeps this Debian version from reaching later tests.
    OSVersion::getMutableSystemVersionForTests().resetVersionAfterTests();
    dlog_write_sys_infos();
    const QStringList written = messages(readLines(path));
    ASSERT_FALSE(written.isEmpty());
    // Only the start is compared, since what follows in the parentheses isn't fixed by the two
    // files.
    EXPECT_TRUE(written.first().startsWith("INFO Running on Debian GNU/Linux 12.11 (")) << written.first().toStdString();
    OSVersion::getMutableSystemVersionForTests().resetVersionAfterTests();
}
