// The script custom field scanner: each field's macOS script is written privately and run for
// real by /bin/sh (through the fake launcher's hand), and its output, checked by the field's
// type, reaches the scanner's result with the exit code.
#include "QtClient/inventory/CustomFieldScriptScanner.h"

#include "core/inventory/CustomFieldCmdLineScanner.h"

#include "core/foundation/ProcessFlags.h"
#include "core/foundation/VariantTools.h"

#include "support/FakeProcessLauncher.h"
#include "support/LogFile.h"
#include "support/QtPrinters.h"
#include "support/RunProgram.h"
#include "support/TestRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>

namespace {

using Fake = hxtest::FakeProcessLauncher;

const long kNow = 1'714'552'200; // 2024-05-01T08:30:00Z

QVariantMap macos(const QString& body, const QVariantMap& extra = {})
{
    QVariantMap settings{{"source", "#!/bin/sh\n" + body}, {"extension", "sh"}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        settings.insert(it.key(), it.value());
    return settings;
}

QSharedPointer<CustomField> scripted(const QString& name, const QString& type, const QVariantMap& macosSettings,
                                     const QVariantList& choices = {})
{
    QSharedPointer<CustomField> field = CustomField::fromVariant({{"field_name", name},
                                                                  {"data_type", type},
                                                                  {"provider", 1},
                                                                  {"choices", choices},
                                                                  {"metadata", QVariantMap{{"macos", macosSettings}}}});
    EXPECT_FALSE(field.isNull());
    return field;
}

class CustomFieldScriptScannerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setUnitTestCurrentTime(kNow);
        QDir().mkpath(CustomFieldScriptScanner::scriptFolder());
        launcher.setHandler([this](const Fake::Call& call) {
            struct stat file {}, folder {};
            ::stat(call.program.toLocal8Bit().constData(), &file);
            ::stat(QFileInfo(call.program).absolutePath().toLocal8Bit().constData(), &folder);
            seen.append({call, file.st_mode & 07777, folder.st_mode & 07777});
            if (answer)
                return *answer;
            QByteArray out;
            QByteArray err;
            QMap<QString, QString> environment = call.environment;
            const int code = hxtest::runProgram(call.program, call.arguments, &out, &err, 20000, {}, environment);
            return Fake::exited(out, code, err);
        });
    }
    void TearDown() override { setUnitTestCurrentTime(0); }

    QVariantMap run(const CustomFieldList& fields)
    {
        scanner.setFieldList(fields);
        const HXIMacOSClient record = scanner.runScanner();
        EXPECT_TRUE(record.contains("CustomFields"));
        return record.value("CustomFields").toMap();
    }

    struct Seen {
        Fake::Call call;
        mode_t fileMode;
        mode_t folderMode;
    };
    QList<Seen> seen;
    std::optional<Fake::Result> answer;
    Fake launcher;
    CustomFieldScriptScanner scanner;
};

} // namespace

TEST_F(CustomFieldScriptScannerTest, OutputIsCheckedByTheFieldsType)
{
    const QVariantMap noFlags{{"must_exit_zero", false}, {"replace_line_feed", false}};
    struct Case {
        const char* name;
        QString type;
        QVariantMap settings;
        QVariantList choices;
        QVariant value; // invalid: null
        int status;
    };
    const Case cases[] = {
        {"integer", "int", macos("echo 42\n"), {}, 42, 0},
        {"integer with blanks", "int", macos("echo '  7 '\n"), {}, 7, 0},
        {"not an integer", "int", macos("echo '42; rm -rf /'\n"), {}, QVariant(), 2},
        {"integer not a choice", "int", macos("echo 3\n"), {"1", "2"}, QVariant(), 3},
        {"lines joined", "string", macos("printf 'a\\nb\\n'\n", {{"replace_line_feed", true}}), {}, QString("a b"), 0},
        {"lines kept", "string", macos("printf 'a\\nb\\n'\n", noFlags), {}, QString("a\nb"), 0},
        {"text untrimmed", "string", macos("echo ' x '\n"), {}, QString(" x "), 0},
        {"text not a choice", "string", macos("echo other\n"), {"one"}, QVariant(), 3},
        {"seconds dropped", "datetime", macos("echo 2024-05-01T08:30:45Z\n"), {},
         QDateTime(QDate(2024, 5, 1), QTime(8, 30), Qt::UTC), 0},
        {"no date-time", "datetime", macos("echo soon\n"), {}, QVariant(), 2},
        {"empty date-time", "datetime", macos("true\n"), {}, QVariant(), 0},
        {"empty date-time restricted", "datetime", macos("true\n"), {"2024-05-01T08:30:00Z"}, QVariant(), 3},
        {"bool", "bool", macos("echo false\n"), {}, false, 0},
    };
    CustomFieldList fields;
    for (const Case& c : cases)
        fields.append(scripted(c.name, c.type, c.settings, c.choices));
    hxtest::LogFile log;
    const QVariantMap result = run(fields);
    ASSERT_EQ(result.size(), qsizetype(std::size(cases)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QVariantMap record = result.value(c.name).toMap();
        EXPECT_EQ(record.value("status").toInt(), c.status);
        EXPECT_EQ(record.value("exitCode"), QVariant(0));
        EXPECT_EQ(record.value("updateTime").toString(), "2024-05-01T08:30:00Z");
        ASSERT_TRUE(record.contains("value"));
        if (c.value.isValid())
            EXPECT_EQ(record.value("value"), c.value);
        else
            EXPECT_TRUE(isVariantNull(record.value("value")));
    }
    EXPECT_EQ(log.containing("Custom Field value is not acceptable, name: integer not a choice, type: int, value: 3").size(), 1);
    EXPECT_EQ(log.containing("Custom Field value conversion failed, name: not an integer, type: int").size(), 1);
    // An unparsable date-time is reported without a line.
    EXPECT_TRUE(log.containing("name: no date-time").filter("conversion").isEmpty());
}

TEST_F(CustomFieldScriptScannerTest, ExitCodesAndTheMustExitZeroFlag)
{
    struct Case {
        const char* name;
        std::optional<Fake::Result> answer;
        bool mustExitZero;
        int exitCode;
        int status;
        std::optional<QVariant> value; // unset: no "value" key
    };
    const Case cases[] = {
        {"exit 1 must be zero", std::nullopt, true, 1, 1, std::nullopt},
        {"exit 1 converted anyway", std::nullopt, false, 1, 0, QVariant(5)},
        {"hanging, must be zero", Fake::timedOut("5\n"), true, -1001, 1, std::nullopt},
        {"hanging, output so far", Fake::timedOut("5\n"), false, -1001, 0, QVariant(5)},
        {"cannot start", Fake::failedToStart(), true, -1003, 1, std::nullopt},
        {"crashed", Fake::Result{HX::ProcessResult::Outcome::Signalled, -1, 11, 0, {}, {}, {}}, true, -1000, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer = c.answer;
        hxtest::LogFile log(101, QString("case%1.log").arg(&c - cases));
        const QVariantMap result = run({scripted("n", "int", macos("echo 5\nexit 1\n", {{"must_exit_zero", c.mustExitZero}}))});
        const QVariantMap record = result.value("n").toMap();
        EXPECT_EQ(record.value("exitCode"), QVariant(c.exitCode));
        EXPECT_EQ(record.value("status").toInt(), c.status);
        EXPECT_EQ(record.contains("value"), c.value.has_value());
        if (c.value) {
            EXPECT_EQ(record.value("value"), *c.value);
        }
        const QStringList lines = log.containing(QString("Custom Field script run, name: n, exit code: %1").arg(c.exitCode));
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].startsWith(c.exitCode < -999 ? "FATAL" : "DEBUG")) << lines[0].toStdString();
    }
    // The run is bounded: the request carries the 120-second limit.
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last().call.timeoutMs, 120000);
}

TEST_F(CustomFieldScriptScannerTest, ScriptRunsPrivatelyWithArgumentsAndEnvironmentWithoutAShell)
{
    const QVariantMap settings = macos("[ \"$1\" = 'two words' ] && [ \"$2\" = '$(id)' ] && [ \"$MODE\" = fast ] && echo ok\n",
                                       {{"arguments", QStringList{"two words", "$(id)"}},
                                        {"environment", QVariantMap{{"MODE", "fast"}}}});
    const QVariantMap result = run({scripted("args", "string", settings)});
    EXPECT_EQ(result.value("args").toMap().value("value").toString(), "ok");
    ASSERT_EQ(seen.size(), 1);
    const Seen& s = seen[0];
    EXPECT_EQ(s.call.arguments, QStringList({"two words", "$(id)"}));
    EXPECT_EQ(QFileInfo(s.call.program).fileName(), "custom_field_script.sh");
    EXPECT_EQ(QFileInfo(QFileInfo(s.call.program).absolutePath()).absolutePath(), CustomFieldScriptScanner::scriptFolder());
    EXPECT_EQ(s.folderMode, mode_t(0700));
    EXPECT_EQ(s.fileMode, mode_t(0755));
    // Script and its folder are gone after the run.
    EXPECT_EQ(QDir(CustomFieldScriptScanner::scriptFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}

TEST_F(CustomFieldScriptScannerTest, OddExtensionsAreDropped)
{
    const std::pair<QString, QString> cases[] = {
        {"py", "custom_field_script.py"},
        {"SH2", "custom_field_script.SH2"},
        {"../../etc/x", "custom_field_script"},
        {"sh;reboot", "custom_field_script"},
        {"tar.gz", "custom_field_script"},
        {"", "custom_field_script"},
        {"averyveryverylongextension", "custom_field_script"},
    };
    for (const auto& [extension, name] : cases) {
        seen.clear();
        const QVariantMap result = run({scripted("e", "string", macos("echo ran\n", {{"extension", extension}}))});
        EXPECT_EQ(result.value("e").toMap().value("value").toString(), "ran") << extension.toStdString();
        ASSERT_EQ(seen.size(), 1);
        EXPECT_EQ(QFileInfo(seen[0].call.program).fileName(), name) << extension.toStdString();
        EXPECT_EQ(QFileInfo(QFileInfo(seen[0].call.program).absolutePath()).absolutePath(),
                  CustomFieldScriptScanner::scriptFolder());
    }
    EXPECT_EQ(QDir(CustomFieldScriptScanner::scriptFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}

TEST_F(CustomFieldScriptScannerTest, AScriptThatCannotBeWrittenFailsItsFieldOnly)
{
    // A file where the folder should be: neither folder nor script can be made.
    QDir(CustomFieldScriptScanner::scriptFolder()).removeRecursively();
    QFile blocker(CustomFieldScriptScanner::scriptFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    hxtest::LogFile log;
    const QVariantMap result = run({scripted("w", "string", macos("echo x\n"))});
    const QVariantMap record = result.value("w").toMap();
    EXPECT_EQ(record.value("status").toInt(), 1);
    EXPECT_EQ(record.value("exitCode"), QVariant(-1003));
    EXPECT_FALSE(record.contains("value"));
    EXPECT_TRUE(seen.isEmpty());
    const QStringList lines = log.containing("Exception while executing Custom Field script, name: w, what:");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("FATAL"));
}

TEST_F(CustomFieldScriptScannerTest, OnlyScriptFieldsWithASourceAreReported)
{
    QSharedPointer<CustomField> empty = scripted("empty", "string", QVariantMap{{"extension", "sh"}});
    QSharedPointer<CustomField> commandLine = CustomField::fromVariant(
        {{"field_name", "cmd"}, {"data_type", "string"}, {"provider", 2},
         {"metadata", QVariantMap{{"macos", macos("echo no\n")}}}});
    hxtest::LogFile log;
    const QVariantMap result = run({empty, commandLine, scripted("real", "string", macos("echo yes\n"))});
    EXPECT_EQ(result.keys(), QStringList({"real"}));
    EXPECT_EQ(seen.size(), 1);
    const QStringList lines = log.containing("[runScanner] Custom field empty has empty source");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("WARN"));

    // Nothing to run: the component is there, empty.
    EXPECT_TRUE(run({}).isEmpty());
}

TEST_F(CustomFieldScriptScannerTest, APooledScanAnnouncesTheScriptsValue)
{
    scanner.setFieldList({scripted("pooled", "int", macos("echo 9\n"))});
    QSignalSpy scanned(&scanner, &InventoryScanner::dataScanned);
    ASSERT_TRUE(scanner.runInThread());
    ASSERT_TRUE(scanner.startScan());
    ASSERT_TRUE(scanned.wait(30000));
    EXPECT_TRUE(scanned.at(0).at(1).toBool());
    EXPECT_EQ(scanner.lastResult().value("CustomFields").toMap().value("pooled").toMap().value("value"), QVariant(9));
}

TEST_F(CustomFieldScriptScannerTest, NoScriptStartsOnceTheDaemonIsStopping)
{
    setShutdownRequested();
    const QVariantMap result = run({scripted("late", "string", macos("echo x\n"))});
    clearShutdownRequestedForTest();
    EXPECT_TRUE(result.isEmpty());
    EXPECT_TRUE(seen.isEmpty());
}
