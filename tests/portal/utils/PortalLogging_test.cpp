// The portal's log: thresholds from the daemon's debugLevel, the line format, the file in the
// user's home folder, and its rotation by size.
#include "portal/src/utils/KioskLogger.h"
#include "portal/src/utils/PrefixLogger.h"
#include "portal/src/utils/RotatingFileAppender.h"

#include "support/LogCapture.h"
#include "support/PortalTestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// The rows sit on both sides of each step, so an off-by-one in the mapping shows: 5 is still
// Severe and 6 is Warning, 10 is still Info and 11 is Fine, 101 is still Finest and 102 is All. A
// negative level counts as the quietest one.
TEST(PortalLogging, ThresholdFromDebugLevel)
{
    struct Row {
        int debugLevel;
        LogLevel threshold;
    };
    for (const Row& row : {Row{-3, LogLevel::Severe}, Row{0, LogLevel::Severe}, Row{5, LogLevel::Severe},
                           Row{6, LogLevel::Warning}, Row{7, LogLevel::Warning}, Row{8, LogLevel::Info},
                           Row{10, LogLevel::Info}, Row{11, LogLevel::Fine}, Row{99, LogLevel::Fine},
                           Row{100, LogLevel::Finest}, Row{101, LogLevel::Finest}, Row{102, LogLevel::All}})
        EXPECT_EQ(thresholdForDebugLevel(row.debugLevel), row.threshold) << row.debugLevel;
}

TEST(PortalLogging, LevelsThatReachTheLog)
{
    // At 10 the threshold is Info, so the v and d calls below drop out and three of the five
    // records remain.
    portaltest::LogCapture log(10);
    auto logger = getPrefixLogger("[main] ");
    logger->v("finest");
    logger->d("fine");
    logger->i("info");
    logger->w("warning");
    logger->e("severe", LogError{"StateError", "bad state"});
    // The record with an error spans two lines of text but counts as one entry here.
    ASSERT_EQ(log.lines().size(), 3);
    EXPECT_TRUE(log.contains("INFO Kiosk - [main] info"));
    EXPECT_TRUE(log.contains("WARNING Kiosk - [main] warning"));
    EXPECT_TRUE(log.contains("SEVERE Kiosk - [main] severe\n### StateError: bad state"));
    // The logger was obtained before this change, so the threshold must be looked up at each call
    // and not be fixed when the logger is made.
    setLogLevel(101);
    logger->v("finest now");
    EXPECT_TRUE(log.contains("FINEST Kiosk - [main] finest now"));
}

TEST(PortalLogging, FileInTheHomeFolderWithTheLineFormat)
{
    setupLoggingToFile(10, true);
    const QString path = QDir::homePath() + "/Library/Application Support/Halvex/kiosk.log";
    EXPECT_EQ(getLogFilePath(), path);
    getPrefixLogger("[HXCLD] ")->i("connected to hxcld");
    getPrefixLogger("[HXCLD] ")->d("not written at INFO");
    quitLogging();
    const QString text = QString::fromUtf8(portaltest::readFile(path));
    // Anchored at both ends: the file must hold this one record alone, so a trace of the d call
    // would break the match.
    static const QRegularExpression line(
        R"(^\[main\] \d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} INFO Kiosk - \[HXCLD\] connected to hxcld\n$)");
    EXPECT_TRUE(line.match(text).hasMatch()) << text.toStdString();
    // After quitLogging nothing more reaches the file.
    getPrefixLogger("[HXCLD] ")->w("late");
    // A warning passes the Info threshold, so the unchanged text is due to the shutdown and not to
    // filtering.
    EXPECT_EQ(QString::fromUtf8(portaltest::readFile(path)), text);
}

// What reaches the standard output while fn runs.
QByteArray consoleOutput(const std::function<void()>& fn)
{
    const QString path = portaltest::tempPath("stdout.txt");
    // Output still buffered from before would otherwise land in the capture file once the
    // descriptor is swapped.
    std::fflush(stdout);
    // Keeps the real standard output reachable, to be put back after fn. Swapping the descriptor
    // itself also catches writes that bypass stdio.
    const int saved = ::dup(STDOUT_FILENO);
    // O_TRUNC starts the capture empty even if an earlier call left output under the same path.
    const int file = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, STDOUT_FILENO);
    ::close(file);
    fn();
    // Must come before the descriptor is restored, or what fn left in the buffer would go to the
    // real output and be missing from the result.
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    return portaltest::readFile(path);
}

TEST(PortalLogging, SilentKeepsTheConsoleEmptyButWritesTheFile)
{
    const QByteArray silent = consoleOutput([] {
        setupLoggingToFile(10, true);
        getPrefixLogger("[main] ")->i("quiet run");
        quitLogging();
    });
    EXPECT_TRUE(silent.isEmpty()) << silent.toStdString();
    EXPECT_TRUE(portaltest::readFile(getLogFilePath()).contains("INFO Kiosk - [main] quiet run"));

    // The logger is shared by the whole process, so the first run's state is cleared before
    // logging is set up a second time.
    KioskLogger::instance().resetForTest();
    const QByteArray loud = consoleOutput([] {
        setupLoggingToFile(10, false);
        getPrefixLogger("[main] ")->i("loud run");
        quitLogging();
    });
    EXPECT_TRUE(loud.contains("INFO Kiosk - [main] loud run")) << loud.toStdString();
    // Looks for the line instead of comparing the whole file, which may still hold the silent
    // run's record.
    EXPECT_TRUE(portaltest::readFile(getLogFilePath()).contains("INFO Kiosk - [main] loud run"));
}

TEST(PortalLogging, LogFolderThatCannotBeMadeLeavesTheConsole)
{
    // A file stands where the log folder's parent should be: set-up goes on without the file.
    portaltest::writeFile(QDir::homePath() + "/Library", "not a folder");
    // Not silent here: the console is the one place left where the record can show up.
    const QByteArray console = consoleOutput([] {
        setupLoggingToFile(10, false);
        getPrefixLogger("[main] ")->i("still fine");
        quitLogging();
    });
    EXPECT_TRUE(console.contains("INFO Kiosk - [main] still fine"));
    EXPECT_FALSE(QFileInfo::exists(getLogFilePath()));
}

// Drives the appender directly on a temporary path, without the logger's set-up. Rotated files
// carry a number after the name, 1 being the most recent.
class LogRotation : public ::testing::Test {
protected:
    QString path = portaltest::tempPath("kiosk.log");
    QString numbered(int n) const { return path + "." + QString::number(n); }

    LogRecord record(const QString& message) const
    {
        return LogRecord{LogLevel::Info, message, std::nullopt, QDateTime::currentDateTime(), "main"};
    }
};

TEST_F(LogRotation, LargeFileAtStartIsRotatedAtOnce)
{
    // Exactly the limit, which already counts as too large; the next test takes one byte less.
    portaltest::writeFile(path, QByteArray(RotatingFileAppender::kDefaultRotateSize, 'x'));
    // An existing first file has to move to number 2 before the current one takes its place, or
    // its content would be lost.
    portaltest::writeFile(numbered(1), "older");
    {
        RotatingFileAppender appender(path);
        appender.append(record("first after rotation"));
        appender.dispose();
    }
    EXPECT_EQ(QFileInfo(numbered(1)).size(), RotatingFileAppender::kDefaultRotateSize);
    EXPECT_EQ(portaltest::readFile(numbered(2)), "older");
    const QString fresh = QString::fromUtf8(portaltest::readFile(path));
    // The notice has to be the very first line of the new file, ahead of the test's own record.
    EXPECT_TRUE(fresh.contains(QRegularExpression("^\\[main\\] .* INFO Kiosk - Rotated log\\.\n"))) << fresh.toStdString();
    EXPECT_TRUE(fresh.contains("INFO Kiosk - first after rotation"));
}

TEST_F(LogRotation, JustBelowTheSizeIsLeftAlone)
{
    portaltest::writeFile(path, QByteArray(RotatingFileAppender::kDefaultRotateSize - 1, 'x'));
    RotatingFileAppender appender(path);
    appender.dispose();
    EXPECT_FALSE(QFileInfo::exists(numbered(1)));
}

TEST_F(LogRotation, ElevenFilesAtMostTheTenthTheOldest)
{
    RotatingFileAppender::Options options;
    options.rotateSize = 200;
    // The 60 appends follow each other without a pause, so the size check must not wait for time
    // to pass.
    options.checkInterval = 0ms;
    RotatingFileAppender appender(path, options);
    // Each record of about 90 bytes: every few records the file passes 200 bytes and rotates.
    for (int i = 0; i < 60; ++i)
        appender.append(record(QString("record %1 ").arg(i, 3, 10, QChar('0')) + QString(40, 'y')));
    appender.dispose();

    // The pattern also matches the current file, so 11 is that one plus ten numbered ones. With
    // two or three records to a file, 60 records rotate some 20 times or more, enough to push the
    // oldest files out.
    const QStringList files = QDir(portaltest::tempDir()).entryList({"kiosk.log*"}, QDir::Files);
    EXPECT_EQ(files.size(), 11) << files.join(", ").toStdString();
    EXPECT_FALSE(QFileInfo::exists(numbered(11)));
    // Newest first: every record in file n is older than every record in file n - 1.
    auto firstRecord = [](const QByteArray& text) {
        // The number starts 7 characters in, after "record ", and is padded to three digits:
        // "record 042" gives 42. A file without a record gives -1, which the assertion in the loop
        // rejects.
        const qsizetype at = text.indexOf("record ");
        return at < 0 ? -1 : text.mid(at + 7, 3).toInt();
    };
    int previous = firstRecord(portaltest::readFile(path));
    for (int n = 1; n <= 10; ++n) {
        const int first = firstRecord(portaltest::readFile(numbered(n)));
        ASSERT_GE(first, 0) << n;
        // Records are appended in rising order, so comparing the first one of each file is enough
        // to prove the order of the files.
        EXPECT_LT(first, previous) << "file " << n;
        previous = first;
    }
}

TEST_F(LogRotation, IdleFileIsClosedAndReopened)
{
    RotatingFileAppender::Options options;
    options.idleClose = 20ms;
    RotatingFileAppender appender(path, options);
    appender.append(record("one"));
    EXPECT_TRUE(appender.isOpen());
    ASSERT_TRUE(portaltest::waitUntil([&] { return !appender.isOpen(); }, 5000));
    appender.append(record("two"));
    EXPECT_TRUE(appender.isOpen());
    appender.dispose();
    // Both records present means that reopening continues the file and does not truncate it.
    const QByteArray text = portaltest::readFile(path);
    EXPECT_TRUE(text.contains("one") && text.contains("two"));
}

} // namespace
