// The command-line custom field scanner over a real custom.ini: creating the file, reading the
// values of command-line fields checked by their type, the legacy keys, files it cannot read,
// and a write to the file starting a new scan.
#include "core/inventory/CustomFieldCmdLineScanner.h"

#include "core/foundation/ProcessFlags.h"
#include "core/foundation/VariantTools.h"

#include "support/LogFile.h"
#include "support/QtPrinters.h"
#include "support/TestRoot.h"
#include "support/Unprivileged.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sys/stat.h>

// Holds a run after it has read the file until the test lets it end.
class HeldCmdLineScanner : public CustomFieldCmdLineScanner {
public:
    using CustomFieldCmdLineScanner::CustomFieldCmdLineScanner;
    // Runs before the semaphores are destroyed: a run still blocked in gate.acquire() gets a
    // permit, and waitForScan() then sees it out. Without the release the wait would hang; without
    // the wait the run could touch members that are gone.
    ~HeldCmdLineScanner() override
    {
        gate.release(100);
        waitForScan();
    }
    // The base run finishes first, so its result is fixed before read is released, and a write
    // made after that cannot change what this run returns. It blocks on gate, so it has to run on
    // a thread other than the test's.
    HXIMacOSClient runScanner() override
    {
        const HXIMacOSClient result = CustomFieldCmdLineScanner::runScanner();
        read.release();
        gate.acquire();
        return result;
    }
    // Gains one permit when a run has read the file; the test takes it to know that the reading is
    // over.
    QSemaphore read;
    // Each run takes one permit to end. Releasing many at once also lets the follow-up runs pass
    // without stopping.
    QSemaphore gate;
};

namespace {

const long kNow = 1'714'552'200; // 2024-05-01T08:30:00Z

// Provider 2 is the command-line provider, whose fields this scanner reports. Non-empty choices
// make the field restricted; an empty list leaves it open to values of its type.
QSharedPointer<CustomField> definition(const QString& name, const QString& type, int provider = 2,
                                       const QVariantList& choices = {})
{
    QSharedPointer<CustomField> field = CustomField::fromVariant(
        {{"field_name", name}, {"data_type", type}, {"provider", provider}, {"choices", choices}});
    // ASSERT_ macros need a void function, so a definition that was refused is recorded as a
    // failure here and the null pointer is still returned.
    EXPECT_FALSE(field.isNull());
    return field;
}

class CustomFieldCmdLineScannerTest : public ::testing::Test {
protected:
    // The clock stands still at kNow, so the updateTime strings can be compared exactly. Changing
    // kNow means changing those strings too.
    void SetUp() override { setUnitTestCurrentTime(kNow); }
    void TearDown() override { setUnitTestCurrentTime(0); }

    // Keys already in the file and not named in values stay, since QSettings merges its changes
    // into what is there. An invalid QVariant is written as a key without a value and reads back
    // as invalid, which is different from a missing key.
    void writeIni(const QVariantMap& values)
    {
        QSettings ini(path, QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            ini.setValue(it.key(), it.value());
        ini.sync();
    }
    // A record without the key gives an empty map as well, so a test that needs to tell the two
    // apart has to check contains("CustomFields") itself.
    QVariantMap customFields(const HXIMacOSClient& record) const
    {
        return record.value("CustomFields").toMap();
    }

    const QString path = hxtest::tempPath("custom.ini");
};

} // namespace

TEST_F(CustomFieldCmdLineScannerTest, MissingFileIsCreatedPrivateWithTheLegacyKeys)
{
    CustomFieldCmdLineScanner scanner(nullptr, path);
    scanner.setFieldList({definition("dept", "string")});
    ASSERT_FALSE(QFile::exists(path));
    const HXIMacOSClient record = scanner.runScanner();
    // The run that creates the file reports nothing, not even the legacy keys it has just written.
    EXPECT_TRUE(record.isEmpty());
    ASSERT_TRUE(QFile::exists(path));
    struct stat info {};
    ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &info), 0);
    // The mask drops the file type but keeps the set-id and sticky bits with the permissions, so
    // anything beyond owner read and write fails.
    EXPECT_EQ(info.st_mode & 07777, mode_t(0600));
    QSettings ini(path, QSettings::IniFormat);
    // allKeys() returns sorted keys, so the order here differs from that of defaultOldCF().
    EXPECT_EQ(ini.allKeys(), QStringList({"building", "department", "location", "monitor_id"}));
    for (const QString& key : ini.allKeys())
        EXPECT_FALSE(ini.value(key).isValid()) << key.toStdString();

    // The next run reads the file it made: legacy keys at the top, no fields yet.
    const HXIMacOSClient second = scanner.runScanner();
    EXPECT_TRUE(second.contains("CustomFields"));
    EXPECT_TRUE(customFields(second).isEmpty());
    for (const QString& key : defaultOldCF()) {
        // value() gives an invalid variant for a missing key too, so presence has to be checked
        // apart from the value.
        EXPECT_TRUE(second.contains(key)) << key.toStdString();
        EXPECT_FALSE(second.value(key).isValid()) << key.toStdString();
    }
}

TEST_F(CustomFieldCmdLineScannerTest, CommandLineFieldsAreReportedCheckedByType)
{
    writeIni({{"department", "Sales"},
              {"count", "42"},
              {"count_bad", "forty-two"},
              {"size", "7"},
              {"unset", QVariant()},
              {"unset_restricted", QVariant()},
              {"since", "2024-04-30T12:00:00Z"},
              {"flag", "false"},
              {"scripted", "x"},
              {"undefined", "y"}});
    CustomFieldCmdLineScanner scanner(nullptr, path);
    // Picks one field for each path through the check. "size" is a proper integer, but 7 is not
    // among 1 and 2, so it ends with status 3; "scripted" has provider 1 and "absent" has no key
    // in the file, so neither may show up in the result.
    scanner.setFieldList({definition("count", "int"), definition("count_bad", "int"),
                          definition("size", "int", 2, {"1", "2"}), definition("unset", "string"),
                          definition("unset_restricted", "string", 2, {"a"}), definition("since", "datetime"),
                          definition("flag", "bool"), definition("scripted", "string", 1),
                          definition("absent", "string")});
    hxtest::LogFile log;
    const HXIMacOSClient record = scanner.runScanner();
    const QVariantMap fields = customFields(record);

    struct Expected {
        const char* name;
        QVariant value;
        int status;
    };
    // An invalid value stands for a null in the report. The two unset fields differ only in their
    // choices: null passes with status 0 when the field is unrestricted and gets status 3 when it
    // is restricted, as null is not one of the choices.
    const Expected expected[] = {
        {"count", 42, 0},
        {"count_bad", QVariant(), 2},
        {"size", QVariant(), 3},
        {"unset", QVariant(), 0},
        {"unset_restricted", QVariant(), 3},
        {"since", QDateTime(QDate(2024, 4, 30), QTime(12, 0), Qt::UTC), 0},
        {"flag", false, 0},
    };
    QStringList names;
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        names << e.name;
        const QVariantMap value = fields.value(e.name).toMap();
        EXPECT_EQ(QStringList(value.keys()), QStringList({"exitCode", "status", "updateTime", "value"}));
        EXPECT_EQ(value.value("status").toInt(), e.status);
        // The key is present but holds no value: the entry has the same four keys whatever its
        // status.
        EXPECT_FALSE(value.value("exitCode").isValid());
        EXPECT_EQ(value.value("updateTime").toString(), "2024-05-01T08:30:00Z");
        if (e.value.isValid())
            EXPECT_EQ(value.value("value"), e.value);
        else
            EXPECT_TRUE(isVariantNull(value.value("value")));
    }
    // Other providers, undefined keys and defined fields missing from the file are not reported.
    names.sort();
    QStringList reported = fields.keys();
    EXPECT_EQ(reported, names);
    // Legacy keys sit at the top of the record, beside CustomFields. monitor_id is not in this
    // file and is still reported, without a value.
    EXPECT_EQ(record.value("department").toString(), "Sales");
    EXPECT_TRUE(record.contains("monitor_id"));
    EXPECT_FALSE(record.value("monitor_id").isValid());

    EXPECT_EQ(log.containing("Custom Field value conversion failed, name: count_bad, type: int").size(), 1);
    EXPECT_EQ(log.containing("Custom Field value is not acceptable, name: size, type: int, value: 7").size(), 1);
    EXPECT_EQ(log.containing("Custom Field value is not acceptable, name: unset_restricted, type: string").size(), 1);
    // The shorter text matches the three messages above together. They are logged as FATAL, yet
    // the run goes on and returns its record.
    for (const QString& line : log.containing("Custom Field value"))
        EXPECT_TRUE(line.startsWith("FATAL")) << line.toStdString();
}

TEST_F(CustomFieldCmdLineScannerTest, EveryRunStampsItsOwnTime)
{
    writeIni({{"count", "1"}});
    CustomFieldCmdLineScanner scanner(nullptr, path);
    scanner.setFieldList({definition("count", "int")});
    const HXIMacOSClient first = scanner.runScanner();
    setUnitTestCurrentTime(kNow + 61);
    const HXIMacOSClient second = scanner.runScanner();
    // The count is 1 in both runs; the differing updateTime alone makes the records unequal.
    EXPECT_NE(first, second);
    // 08:30:00 plus 61 seconds is 08:31:01, so the time is taken anew for each run and not kept
    // from the first.
    EXPECT_EQ(customFields(second).value("count").toMap().value("updateTime").toString(), "2024-05-01T08:31:01Z");
}

TEST_F(CustomFieldCmdLineScannerTest, AFileThatCannotBeReadGivesAnEmptyRecord)
{
    // Root can read a file whatever its mode, which would make the permission change below
    // pointless.
    if (hxtest::runAsNobodyWhenRoot())
        return;
    writeIni({{"count", "1"}});
    // The owner may write but not read. The file still exists, so this is a read failure and not
    // the case where the scanner creates the file.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::WriteOwner));
    CustomFieldCmdLineScanner scanner(nullptr, path);
    scanner.setFieldList({definition("count", "int")});
    hxtest::LogFile log;
    const HXIMacOSClient record = scanner.runScanner();
    EXPECT_TRUE(record.isEmpty());
    EXPECT_EQ(log.containing("Error reading custom data file. Access error.").size(), 1);
}

TEST_F(CustomFieldCmdLineScannerTest, AWriteToTheFileStartsANewScan)
{
    writeIni({{"count", "1"}});
    CustomFieldCmdLineScanner scanner(nullptr, path);
    scanner.setFieldList({definition("count", "int")});
    QSignalSpy scanned(&scanner, &InventoryScanner::dataScanned);
    // One write may bring several change events: wait (bounded) for the scan that saw it.
    const auto scannedValue = [&](int expected) {
        for (int i = 0; i < 20; ++i) {
            if (customFields(scanner.lastResult()).value("count").toMap().value("value") == QVariant(expected))
                return true;
            scanned.wait(1000);
        }
        return false;
    };
    // No startScan() here: the change event alone has to start the scan.
    writeIni({{"count", "2"}});
    EXPECT_TRUE(scannedValue(2));
    EXPECT_FALSE(scanned.isEmpty());

    // Replaced by a new file, as the settings writer does: still watched after the next run.
    QFile::remove(path);
    writeIni({{"count", "3"}});
    scanner.startScan();
    EXPECT_TRUE(scannedValue(3));
    writeIni({{"count", "4"}});
    EXPECT_TRUE(scannedValue(4));
}

TEST_F(CustomFieldCmdLineScannerTest, AFileOfAnotherFormatGivesAnEmptyRecordAndStays)
{
    // The section header lacks its closing bracket, which QSettings reports as a format error.
    const QByteArray damaged = "[General\ncount=1\n";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(damaged);
    file.close();
    CustomFieldCmdLineScanner scanner(nullptr, path);
    scanner.setFieldList({definition("count", "int")});
    hxtest::LogFile log;
    const HXIMacOSClient record = scanner.runScanner();
    EXPECT_TRUE(record.isEmpty());
    EXPECT_EQ(log.containing("Error reading custom data file. File format error.").size(), 1);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Unlike a missing file, a damaged one must not be replaced by a new file with the legacy
    // keys: its bytes stay as they were.
    EXPECT_EQ(file.readAll(), damaged);
}

TEST_F(CustomFieldCmdLineScannerTest, AWriteDuringARunIsScannedAfterIt)
{
    writeIni({{"count", "1"}});
    HeldCmdLineScanner scanner(nullptr, path);
    scanner.setFieldList({definition("count", "int")});
    // The scanner owns its watcher as a child object, so the test can find it there and wait for
    // the very event the scanner gets.
    QFileSystemWatcher* watcher = scanner.findChild<QFileSystemWatcher*>();
    ASSERT_NE(watcher, nullptr);
    QSignalSpy changed(watcher, &QFileSystemWatcher::fileChanged);
    QSignalSpy scanned(&scanner, &InventoryScanner::dataScanned);
    ASSERT_TRUE(scanner.startScan());
    ASSERT_TRUE(scanner.read.tryAcquire(1, 10000));
    // The run has read 1; the write of 2 arrives while it is still under way.
    writeIni({{"count", "2"}});
    // The wait runs the event loop, so the change arrives while the first run is still held at the
    // gate.
    ASSERT_TRUE(changed.wait(10000));
    // One permit would free only the held run; the follow-up run needs one as well.
    scanner.gate.release(100);
    // The held run still reports 1, so the first dataScanned is not enough; the loop waits on
    // until the later scan has brought 2.
    for (int i = 0; i < 20; ++i) {
        if (customFields(scanner.lastResult()).value("count").toMap().value("value") == QVariant(2))
            break;
        scanned.wait(1000);
    }
    EXPECT_EQ(customFields(scanner.lastResult()).value("count").toMap().value("value"), QVariant(2));
}
