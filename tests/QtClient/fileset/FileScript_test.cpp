// Running one file of a revision as a script: real /bin/sh scripts through the process
// launcher, their results, output, log records, time-out and detached runs.
#include "QtClient/fileset/File.h"
#include "QtClient/fileset/ScriptPlaceholders.h"
#include "QtClient/inventory/InventoryManager.h"

#include "core/foundation/ProcessFlags.h"
#include "core/foundation/ProcessLauncher.h"

#include "halvex/hx_gpb/HXClientMessages.pb.h"

#include "support/DataRoot.h"
#include "support/LogFile.h"
#include "support/TestRoot.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool processAlive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || close + 2 >= text.size() || text.at(close + 2) != 'Z';
}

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

QByteArray readSoon(const QString& path)
{
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray content = file.readAll();
            if (content.endsWith('\n'))
                return content;
        }
        QThread::msleep(20);
    }
    return {};
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class FileScriptTest : public ::testing::Test {
protected:
    static constexpr quint32 kRevision = 4711;

    void SetUp() override
    {
        folder = hxtest::tempPath(QStringLiteral("scripts/"));
        QDir().mkpath(folder);
        logRoot = hxtest::tempPath(QStringLiteral("logs"));
        HX::File::setQARootPath(logRoot);
        options.set_id(5);
        options.set_wait(true);
        options.set_wait_seconds(20);
    }

    // A file of the revision at folder/name holding body under a shell interpreter line.
    HX::File script(const QString& name, const QByteArray& body, quint32 flags = HX::File::kExecutableFlag,
                    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
    {
        const QString path = folder + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("#!/bin/sh\n" + body);
        file.close();
        file.setPermissions(permissions);
        HX::ProcessLauncher::allowInTests(path);
        HX::File result(kRevision, 5, 99, name, 0, 0, 0, 0, 0, 0, 0, 0, 0, accessRecord{}, flags, {});
        result.targetPath = path;
        return result;
    }
    QString logOf(const QString& name) const
    {
        return QStringLiteral("%1/hxcld/%2/%3.log").arg(logRoot).arg(kRevision).arg(name);
    }

    QString folder;
    QString logRoot;
    gpb_client::FileToExecute options;
};

TEST_F(FileScriptTest, TimeOutOfAWaitedForRun)
{
    struct Case {
        const char* name;
        std::optional<quint32> seconds;
        qint32 minutes;
        int expectedMs;
    };
    const Case cases[] = {
        {"default", std::nullopt, 0, 86400000},
        {"one unit of minutes is five minutes", std::nullopt, 1, 300000},
        {"two units", std::nullopt, 2, 600000},
        {"negative minutes give the floor", std::nullopt, -3, 300000},
        {"seconds win over minutes", 7, 2, 7000},
        {"zero seconds: no wait at all", 0, 2, 1},
        {"minutes past 32 bits stop at the largest wait", std::nullopt, 10'000'000, INT_MAX},
        {"seconds past 32 bits too", 4'000'000'000u, 0, INT_MAX},
    };
    for (const Case& c : cases) {
        gpb_client::FileToExecute o;
        o.set_wait_minutes(c.minutes);
        if (c.seconds)
            o.set_wait_seconds(*c.seconds);
        EXPECT_EQ(HX::File::scriptTimeoutMs(o), c.expectedMs) << c.name;
    }
}

TEST_F(FileScriptTest, NothingRunsWithoutOptionsFileOrExecutableFlag)
{
    HX::File plain = script("plain.sh", "touch ran\n", 0);
    EXPECT_EQ(plain.executeScript(options), 0);
    EXPECT_FALSE(QFile::exists(folder + "ran"));
    EXPECT_FALSE(QFile::exists(logOf("plain.sh"))) << "nothing run, nothing recorded";

    HX::File runnable = script("runnable.sh", "touch ran\n");
    gpb_client::FileToExecute none = options;
    none.set_id(0);
    EXPECT_EQ(runnable.executeScript(none), 2);
    runnable.targetPath = folder + "missing.sh";
    EXPECT_EQ(runnable.executeScript(options), 2);
    EXPECT_FALSE(QFile::exists(folder + "ran"));
}

TEST_F(FileScriptTest, ExitCodeAndBothChannelsGoIntoAppendedLogRecords)
{
    HX::File file = script("report.sh", "echo to-out; echo to-err >&2; exit 3\n");
    EXPECT_EQ(file.executeScript(options), 3);
    EXPECT_EQ(file.executeScript(options), 3);

    const QString log = QString::fromLocal8Bit(readFile(logOf("report.sh")));
    const QRegularExpression record(QStringLiteral(
        "^\n----------------------- HEADER - Date: \\(([^)]+)\\) - Time: \\(([0-9:]+)\\) -----------------------\n"
        "to-out\nto-err\n\n"
        "----------------------- FOOTER - Date: \\(([^)]+)\\) - Time: \\(([0-9:]+)\\) - Exit code: \\(3\\) -----------------------\n"));
    const QRegularExpressionMatch first = record.match(log);
    ASSERT_TRUE(first.hasMatch()) << log.toStdString();
    EXPECT_EQ(first.captured(1), QDate::currentDate().toString(Qt::TextDate));
    EXPECT_TRUE(record.match(log.mid(first.capturedLength())).hasMatch()) << "the second run appends its own record";
    EXPECT_EQ(log.count(QStringLiteral("HEADER")), 2);
}

TEST_F(FileScriptTest, BuffersTakeTheOutputAndTheRecordKeepsNone)
{
    HX::File file = script("buffers.sh", "echo to-out; echo to-err >&2\n");
    QByteArray out, err;
    EXPECT_EQ(file.executeScript(options, &out, &err), 0);
    EXPECT_EQ(out, "to-out\n");
    EXPECT_EQ(err, "to-err\n");

    QByteArray onlyOut;
    EXPECT_EQ(file.executeScript(options, &onlyOut), 0);
    EXPECT_EQ(onlyOut, "to-out\n");
    const QByteArray log = readFile(logOf("buffers.sh"));
    EXPECT_FALSE(log.contains("to-out"));
    EXPECT_TRUE(log.contains("-----------------------\n\n----------------------- FOOTER")) << log.constData();
}

TEST_F(FileScriptTest, ArgumentsEnvironmentAndWorkingFolder)
{
    HX::File file = script("args.sh", "printf '%s|%s|%s|%s|%s' \"$1\" \"$2\" \"$COLOUR\" \"$(pwd)/\" \"$HOME\"\n");
    options.add_arguments("one");
    options.add_arguments("two words");
    auto* first = options.add_env_variables();
    first->set_name("COLOUR");
    first->set_value("red");
    auto* later = options.add_env_variables();
    later->set_name("COLOUR");
    later->set_value("blue");
    QByteArray out;
    EXPECT_EQ(file.executeScript(options, &out), 0);
    EXPECT_EQ(out, QStringLiteral("one|two words|blue|%1|%2").arg(QDir(folder).canonicalPath() + "/", qgetenv("HOME")).toUtf8())
        << "a later variable of the same name wins; the daemon's own environment stays";
}

TEST_F(FileScriptTest, AShutdownStopsTheScriptWithoutCallingItATimeOut)
{
    HX::File file = script("long.sh", "echo started; echo go > started.mark; exec sleep 60\n");
    std::thread stopper([this] {
        if (!readSoon(folder + "started.mark").isEmpty())
            setShutdownRequested();
    });
    const int result = file.executeScript(options);
    stopper.join();
    clearShutdownRequestedForTest();
    EXPECT_EQ(result, HX::File::kScriptStopped);
    const QByteArray log = readFile(logOf("long.sh"));
    EXPECT_TRUE(log.contains("- Exit code: (stopped) -----------------------\n")) << log.constData();
}

TEST_F(FileScriptTest, TimeOutKillsTheScriptAndItsChildren)
{
    HX::File file = script("slow.sh", "sleep 60 & echo $! > child.pid; echo started; wait\n");
    options.set_wait_seconds(1);
    EXPECT_EQ(file.executeScript(options), HX::File::kScriptTimedOut);
    const qint64 child = readSoon(folder + "child.pid").trimmed().toLongLong();
    ASSERT_GT(child, 0);
    EXPECT_TRUE(goneSoon(child)) << "the script's process group is killed";
    const QByteArray log = readFile(logOf("slow.sh"));
    EXPECT_TRUE(log.contains("started\n")) << log.constData();
    EXPECT_TRUE(log.contains("- Exit code: (still running) -----------------------\n")) << log.constData();
}

TEST_F(FileScriptTest, RunsThatGiveNoExitCode)
{
    HX::File crash = script("crash.sh", "kill -9 $$\n");
    EXPECT_EQ(crash.executeScript(options), HX::File::kScriptCrashed);

    hxtest::LogFile logLines;
    HX::File unstartable = script("noexec.sh", "exit 0\n", HX::File::kExecutableFlag, QFile::ReadOwner);
    EXPECT_EQ(unstartable.executeScript(options), HX::File::kScriptFailedToStart);
    EXPECT_FALSE(QFile::exists(logOf("noexec.sh"))) << "a run that never started leaves no record";
    EXPECT_EQ(logLines.containing("Failed to start process: " + unstartable.targetPath + " Error:").size(), 1);
    gpb_client::FileToExecute detached = options;
    detached.set_wait(false);
    EXPECT_EQ(unstartable.executeScript(detached), HX::File::kScriptFailedToStart);
}

TEST_F(FileScriptTest, DetachedRunKeepsItsEnvironmentAndLeavesNoRecord)
{
    HX::File file = script("detached.sh", "sleep 0.2; echo \"$1 $COLOUR\" > detached.out\n");
    options.set_wait(false);
    options.add_arguments("hello");
    auto* variable = options.add_env_variables();
    variable->set_name("COLOUR");
    variable->set_value("green");
    hxtest::LogFile logLines;
    EXPECT_EQ(file.executeScript(options), 0);
    EXPECT_EQ(readSoon(folder + "detached.out"), "hello green\n");
    EXPECT_FALSE(QFile::exists(logOf("detached.sh")));
    EXPECT_EQ(logLines.containing("Launched (asynchronous) (non-interactive): " + file.targetPath).size(), 1);
}

TEST_F(FileScriptTest, LogFolderThatCannotBeMadeLosesOnlyTheRecord)
{
    QFile blocker(logRoot);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(logRoot).absolutePath()));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    hxtest::LogFile logLines;
    HX::File file = script("lost.sh", "exit 4\n");
    int code = 0;
    EXPECT_NO_THROW(code = file.executeScript(options));
    EXPECT_EQ(code, 4) << "the script has run: its result counts";
    EXPECT_EQ(logLines.containing("Could not create hxcld under").size(), 1);
}

TEST_F(FileScriptTest, LogsStayInTheRevisionsFolder)
{
    EXPECT_EQ(HX::createLogFilePath(kRevision, "../../etc/evil"), logOf("evil"));
    EXPECT_TRUE(QFileInfo(logOf("evil")).absoluteDir().exists()) << "its folders are made";
    HX::File file = script("escape.sh", "exit 0\n");
    file.name = "../../escape.sh"; // only the first "/" of a container name becomes ":"
    EXPECT_EQ(file.executeScript(options), 0);
    EXPECT_TRUE(QFile::exists(logOf("escape.sh")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("%1/hxcld/escape.sh.log").arg(logRoot)));
}

TEST_F(FileScriptTest, TheLogIsNeverAppendedThroughALinkAndItsFoldersAreClosedToOthers)
{
    // A run makes the folders; an earlier version left them writable by all.
    HX::File file = script("postflight.sh", "echo ran\n");
    ASSERT_EQ(file.executeScript(options), 0);
    const QString revisionFolder = QFileInfo(logOf("postflight.sh")).absolutePath();
    for (const QString& folder : {logRoot + QStringLiteral("/hxcld"), revisionFolder}) {
        EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::WriteGroup | QFile::WriteOther), 0) << folder.toStdString();
        QFile::setPermissions(folder, QFile::Permissions(0x7777));
    }
    QFile::setPermissions(logOf("postflight.sh"), QFile::Permissions(0x6666));

    // A link in the log's place, to a file another account owns.
    const QString victim = hxtest::tempPath(QStringLiteral("root-only.txt"));
    QFile secret(victim);
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("secret\n");
    secret.close();
    const QString keep = logOf("postflight.sh") + QStringLiteral(".kept");
    ASSERT_TRUE(QFile::rename(logOf("postflight.sh"), keep));
    ASSERT_TRUE(QFile::link(victim, logOf("postflight.sh")));
    hxtest::LogFile logLines;
    EXPECT_EQ(file.executeScript(options), 0) << "the script still runs";
    EXPECT_EQ(readFile(victim), QByteArray("secret\n")) << "nothing appended through the link";
    EXPECT_EQ(logLines.containing("Error opening the log file").size(), 1);

    // The next run with the link gone narrows what an earlier version left open.
    ASSERT_TRUE(QFile::remove(logOf("postflight.sh")));
    ASSERT_TRUE(QFile::rename(keep, logOf("postflight.sh")));
    EXPECT_EQ(file.executeScript(options), 0);
    for (const QString& path : {logRoot + QStringLiteral("/hxcld"), revisionFolder, logOf("postflight.sh")})
        EXPECT_EQ(QFileInfo(path).permissions() & (QFile::WriteGroup | QFile::WriteOther), 0) << path.toStdString();
    EXPECT_EQ(readFile(logOf("postflight.sh")).count("HEADER"), 2);
}

TEST_F(FileScriptTest, AScriptAnotherAccountCouldChangeIsRefusedAndLeftAsItIs)
{
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* name;
        // Prepares folder/name (written as a runnable script of the test's own account).
        std::function<void(const QString& folder, const QString& path)> arrange;
        bool runs;
        bool needsRoot = false;
    };
    auto mode = [](const QString& path, mode_t bits) { ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), bits), 0); };
    const Case cases[] = {
        {"the account's own script, closed to others", [](const QString&, const QString&) {}, true},
        {"the script writable by every account", [&](const QString&, const QString& path) { mode(path, 0777); }, false},
        {"its folder writable by every account",
         [&](const QString& folder, const QString&) { mode(folder, 0777); }, false},
        {"its folder writable by all but sticky",
         [&](const QString& folder, const QString&) { mode(folder, 01777); }, true},
        {"a link to a script writable by every account",
         [&](const QString& folder, const QString& path) {
             ASSERT_TRUE(QFile::rename(path, folder + "real.sh"));
             mode(folder + "real.sh", 0777);
             ASSERT_TRUE(QFile::link(folder + "real.sh", path));
         },
         false},
        {"a trusted link to the account's own script",
         [&](const QString& folder, const QString& path) {
             ASSERT_TRUE(QFile::rename(path, folder + "real.sh"));
             ASSERT_TRUE(QFile::link(folder + "real.sh", path));
             HX::ProcessLauncher::allowInTests(folder + "real.sh");
         },
         true},
        {"the script owned by another account",
         [](const QString&, const QString& path) { ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0); },
         false, true},
        // The path given and the path it resolves to are the account's own, but on the way it
        // goes through another account's link, which that account may point elsewhere between
        // the check and the start.
        {"a trusted link whose text leads through another account's link",
         [&](const QString& folder, const QString& path) {
             ASSERT_TRUE(QDir().mkpath(folder + "real"));
             ASSERT_TRUE(QFile::rename(path, folder + "real/postflight.sh"));
             ASSERT_TRUE(QDir().mkpath(folder + "eve"));
             ASSERT_EQ(::chown(QFile::encodeName(folder + "eve").constData(), 65534, 65534), 0);
             ASSERT_TRUE(QFile::link(folder + "real", folder + "eve/current"));
             ASSERT_EQ(::lchown(QFile::encodeName(folder + "eve/current").constData(), 65534, 65534), 0);
             ASSERT_TRUE(QFile::link(folder + "eve/current/postflight.sh", path));
             HX::ProcessLauncher::allowInTests(folder + "real/postflight.sh");
         },
         false, true},
        {"the script writable by a group other than root's",
         [&](const QString&, const QString& path) {
             ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 0, 65534), 0);
             mode(path, 0770);
         },
         false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        if (c.needsRoot && !root)
            continue;
        folder = hxtest::tempPath(QStringLiteral("trust-%1/").arg(++n));
        QDir().mkpath(folder);
        HX::File file = script("postflight.sh", "echo ran >> \"$(dirname \"$0\")/ran.txt\"\n");
        c.arrange(folder, file.targetPath);
        HX::ProcessLauncher::allowInTests(file.targetPath);
        struct stat before {};
        ASSERT_EQ(::lstat(QFile::encodeName(file.targetPath).constData(), &before), 0);
        const QByteArray content = readFile(file.targetPath);
        hxtest::LogFile logLines;
        const int result = file.executeScript(options);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (c.runs) {
            EXPECT_EQ(result, 0) << c.name;
            EXPECT_TRUE(QFile::exists(folder + "ran.txt")) << c.name;
            continue;
        }
        EXPECT_EQ(result, HX::File::kScriptFailedToStart) << c.name;
        EXPECT_FALSE(QFile::exists(folder + "ran.txt")) << c.name;
        EXPECT_EQ(logLines.containing("Refusing to run the script " + file.targetPath).size(), 1) << c.name;
        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(file.targetPath).constData(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode) << c.name << ": left as the server described it";
        EXPECT_EQ(after.st_uid, before.st_uid) << c.name;
        EXPECT_EQ(readFile(file.targetPath), content) << c.name;
    }
}

} // namespace

namespace {

// Hands each run to the real launcher, having first run `between` (the moment between the
// trust check and the start).
class LauncherAfter : public HX::ProcessLauncher {
public:
    explicit LauncherAfter(std::function<void()> between)
        : m_between(std::move(between))
    {
        HX::ProcessLauncher::setInstance(this);
    }
    ~LauncherAfter() override { HX::ProcessLauncher::setInstance(nullptr); }
    HX::ProcessResult run(const HX::ProcessRequest& request) override
    {
        if (m_between)
            m_between();
        HX::ProcessLauncher::setInstance(nullptr);
        const HX::ProcessResult result = HX::runProcess(request);
        HX::ProcessLauncher::setInstance(this);
        return result;
    }

private:
    std::function<void()> m_between;
};

// What starts is the file in the folder the trust check opened: a folder put in that folder's
// place between the check and the start (as an account that could do it would) is not looked
// up again.
TEST_F(FileScriptTest, TheScriptStartsFromTheFolderTheTrustCheckOpened)
{
    const QString marker = folder + "ran.txt";
    ASSERT_TRUE(QDir().mkpath(folder + "tools"));
    HX::File file = script("tools/postflight.sh", "echo trusted >> '" + QFile::encodeName(marker) + "'\n");
    LauncherAfter launcher([&] {
        ASSERT_TRUE(QDir().rename(folder + "tools", folder + "tools.judged"));
        ASSERT_TRUE(QDir().mkpath(folder + "tools"));
        QFile swapped(folder + "tools/postflight.sh");
        ASSERT_TRUE(swapped.open(QIODevice::WriteOnly));
        swapped.write("#!/bin/sh\necho swapped >> '" + QFile::encodeName(marker) + "'\n");
        swapped.close();
        swapped.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    EXPECT_EQ(file.executeScript(options), 0);
    EXPECT_EQ(readFile(marker), "trusted\n");
}

// A link of another account in the middle of the path: in a folder every account may add to
// (sticky, as /tmp is), that account may put another link in its place at any moment.
TEST_F(FileScriptTest, ALinkOfAnotherAccountInTheMiddleOfTheScriptsPathIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the link to another account";
    const QString marker = folder + "ran.txt";
    ASSERT_TRUE(QDir().mkpath(folder + "real"));
    ASSERT_TRUE(QDir().mkpath(folder + "shared"));
    ASSERT_EQ(::chmod(QFile::encodeName(folder + "shared").constData(), 01777), 0);
    HX::File file = script("real/postflight.sh", "echo ran >> '" + QFile::encodeName(marker) + "'\n");
    ASSERT_TRUE(QFile::link(folder + "real", folder + "shared/current"));
    ASSERT_EQ(::lchown(QFile::encodeName(folder + "shared/current").constData(), 65534, 65534), 0);
    file.targetPath = folder + "shared/current/postflight.sh";
    HX::ProcessLauncher::allowInTests(file.targetPath);
    hxtest::LogFile logLines;
    EXPECT_EQ(file.executeScript(options), HX::File::kScriptFailedToStart);
    EXPECT_FALSE(QFile::exists(marker));
    const QStringList refusals = logLines.containing("Refusing to run the script " + file.targetPath);
    ASSERT_EQ(refusals.size(), 1);
    EXPECT_TRUE(refusals.first().contains("shared/current\" belongs to another account"))
        << refusals.first().toStdString();
}

TEST_F(FileScriptTest, InventoryPlaceholdersInArgumentsAndValuesAreFilledIn)
{
    hxtest::DataRoot dataRoot;
    HX::File echo = script("echo.sh", "printf '%s|%s|%s' \"$1\" \"$2\" \"$MODE\"\n");
    options.add_arguments("--sn=%serial_number%");
    options.add_arguments("%unknown_name with space%");
    gpb_client::EnvironmentVariable* mode = options.add_env_variables();
    mode->set_name("MODE");
    mode->set_value("%CustomFields.dept%");

    QByteArray out;
    ASSERT_EQ(echo.executeScript(options, &out), 0);
    EXPECT_EQ(out, "--sn=%serial_number%|%unknown_name with space%|%CustomFields.dept%") << "no inventory: left as they are";

    auto inventory = std::make_shared<InventoryManager>();
    inventory->updateInventoryValuesCache({{"serial_number", "C02XYZ"},
                                           {"CustomFields", QVariantMap{{"dept", "Sales"}}}},
                                          false, false);
    InventoryManager::setCurrent(inventory);
    out.clear();
    ASSERT_EQ(echo.executeScript(options, &out), 0);
    EXPECT_EQ(out, "--sn=C02XYZ|%unknown_name with space%|Sales");

    // The fileset room alone: without its placeholder hooks a running inventory is not reached.
    const HX::ScriptPlaceholders previous = HX::installScriptPlaceholders({});
    out.clear();
    EXPECT_EQ(echo.executeScript(options, &out), 0);
    EXPECT_EQ(out, "--sn=%serial_number%|%unknown_name with space%|%CustomFields.dept%");
    HX::installScriptPlaceholders(previous);
    InventoryManager::setCurrent(nullptr);
}

} // namespace
