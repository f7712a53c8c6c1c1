// What the daemon reads from the application usage database and writes into the inventory:
// the statistics of one application, how they land in its record, the process monitor's
// enrichment and clearing over the data root's file, the one-table store, and the systemd unit
// names of Linux desktop applications.

#include "QtClient/inventory/AppUsageSqliteStorage.h"
#include "QtClient/inventory/AppUsageStorage.h"
#include "QtClient/inventory/AppUsageWriter.h"
#include "QtClient/settings/PathTool.h"
#include "QtClient/inventory/ProcessMonitor.h"
#include "QtClient/inventory/SystemdAppUnits.h"

#include "model/HXIApplication.h"

#include "support/DataRoot.h"
#include "support/LogFile.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2024, 5, day), QTime(hour, minute));
}

// Writes the application rows directly, as a portal that has run for a while left them.
void writeRows(const QString& path, const QStringList& statements)
{
    {
        AppUsageStorage storage;
        ASSERT_TRUE(storage.connectToDB(path)); // creates the schema
    }
    const QString name = QStringLiteral("fixture-writer");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        for (const QString& statement : statements) {
            QSqlQuery query(db);
            ASSERT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

HXIApplication application(const QString& path)
{
    HXIApplication app;
    app.setName(QFileInfo(path).fileName());
    app.setPath(path);
    return app;
}

TEST(AppUsageStatisticsValue, DefaultIsInvalidAndChangesNothing)
{
    const AppUsageStatistics none;
    EXPECT_FALSE(none.isValid());
    EXPECT_EQ(none.timesLaunched(), 0u);
    HXIApplication app = application(QStringLiteral("/Applications/Mail.app"));
    const QVariantMap before = app.m_data;
    none.applyTo(app);
    EXPECT_EQ(app.m_data, before);
}

TEST(AppUsageStatisticsValue, RecordKeysFollowWhatIsKnown)
{
    const struct {
        const char* name;
        AppUsageStatistics statistics;
        QVariantMap keys; // the usage keys expected, nothing else added
    } rows[] = {
        {"completed use: dates, count, total and average (integer quotient)",
         AppUsageStatistics(at(1, 9), at(3, 10), at(3, 11), 3, 100),
         {{"first_launch_date", "2024-05-01"},
          {"last_launch_date", "2024-05-03"},
          {"last_quit_date", "2024-05-03"},
          {"times_launched", 3},
          {"total_time_used", 100},
          {"average_time_used", 33}}},
        {"launched, no completed use: no total and no average",
         AppUsageStatistics(at(1, 9), at(1, 9), QDateTime(), 1, 0),
         {{"first_launch_date", "2024-05-01"}, {"last_launch_date", "2024-05-01"}, {"times_launched", 1}}},
        {"found but never launched: the count alone, also when 0",
         AppUsageStatistics(QDateTime(), QDateTime(), QDateTime(), 0, 0),
         {{"times_launched", 0}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        HXIApplication app = application(QStringLiteral("/Applications/Mail.app"));
        const QVariantMap before = app.m_data;
        row.statistics.applyTo(app);
        QVariantMap added = app.m_data;
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            EXPECT_EQ(added.value(it.key()), it.value()) << it.key().toStdString();
            added.remove(it.key());
        }
        ASSERT_EQ(added.keys(), row.keys.keys());
        for (auto it = row.keys.cbegin(); it != row.keys.cend(); ++it)
            EXPECT_EQ(added.value(it.key()).toString(), it.value().toString()) << it.key().toStdString();
    }
}

TEST(AppUsageReading, StatisticsOfEachApplicationAreLookedUpByItsExactPath)
{
    hxtest::DataRoot root;
    const QString path = HX::PathTool::getAppUsageDbFilePath();
    writeRows(path, {
        // The portal writes up to six fractional digits, Qt's driver three.
        "INSERT INTO applications (app_name, first_launch, last_launch, app_launch, last_quit, launch_count, total_usage) "
        "VALUES ('/Applications/Xcode.app', '2024-04-02T08:00:00.123456', '2024-05-03T10:00:00.5', "
        "'2024-05-03T10:00:00', '2024-05-03T11:00:00.250', 3, 100)",
        "INSERT INTO applications (app_name, first_launch, last_launch, app_launch, last_quit, launch_count, total_usage) "
        "VALUES ('/Applications/Notes.app', '2024-05-01T09:00:00', '2024-05-01T09:00:00', '2024-05-01T09:00:00', "
        "NULL, 1, 0)",
    });
    JsonObjectList<HXIApplication> apps{application(QStringLiteral("/Applications/Xcode.app")),
                                        application(QStringLiteral("/Applications/Notes.app")),
                                        application(QStringLiteral("/applications/xcode.app")),
                                        application(QStringLiteral("/Applications/Unseen.app"))};
    ASSERT_TRUE(ProcessMonitor::updateApplicationUsageInfo(&apps));

    EXPECT_EQ(apps[0].getFirst_launch_date(), QDate(2024, 4, 2));
    EXPECT_EQ(apps[0].getLast_launch_date(), QDate(2024, 5, 3));
    EXPECT_EQ(apps[0].getLast_quit_date(), QDate(2024, 5, 3));
    EXPECT_EQ(apps[0].getTimes_launched(), 3);
    EXPECT_EQ(apps[0].getTotal_time_used(), 100);
    EXPECT_EQ(apps[0].getAverage_time_used(), 33);

    EXPECT_TRUE(apps[1].hasTimes_launched());
    EXPECT_FALSE(apps[1].m_data.contains(QStringLiteral("last_quit_date"))) << "a NULL last_quit leaves it unset";
    EXPECT_FALSE(apps[1].hasTotal_time_used());
    EXPECT_FALSE(apps[1].hasAverage_time_used());

    for (int i : {2, 3}) {
        SCOPED_TRACE(apps[i].getPath().toStdString());
        for (const char* key : {"times_launched", "first_launch_date", "total_time_used"})
            EXPECT_FALSE(apps[i].m_data.contains(QLatin1String(key))) << key;
    }
}

TEST(AppUsageReading, TheFirstScanCreatesTheDatabase)
{
    hxtest::DataRoot root;
    const QString path = HX::PathTool::getAppUsageDbFilePath();
    ASSERT_FALSE(QFileInfo::exists(path));
    JsonObjectList<HXIApplication> apps{application(QStringLiteral("/Applications/Mail.app"))};
    EXPECT_TRUE(ProcessMonitor::updateApplicationUsageInfo(&apps));
    EXPECT_TRUE(QFileInfo(path).size() > 0);
    EXPECT_FALSE(apps[0].hasTimes_launched());
}

TEST(AppUsageReading, AnUnusableDatabaseLeavesTheListAsItWas)
{
    hxtest::DataRoot root;
    const QString path = HX::PathTool::getAppUsageDbFilePath();
    // A folder where the file should be: it can be neither created nor opened.
    ASSERT_TRUE(QDir().mkpath(path));
    hxtest::LogFile log;
    JsonObjectList<HXIApplication> apps{application(QStringLiteral("/Applications/Mail.app"))};
    const QVariantMap before = apps[0].m_data;
    EXPECT_FALSE(ProcessMonitor::updateApplicationUsageInfo(&apps));
    EXPECT_EQ(apps[0].m_data, before);
    EXPECT_EQ(log.containing(QStringLiteral("FATAL Could not connect to Software Usage database - can't monitor.")).size(), 1);
}

TEST(AppUsageReading, ClearEmptiesAnExistingFileAndLeavesAMissingOneAlone)
{
    hxtest::DataRoot root;
    const QString path = HX::PathTool::getAppUsageDbFilePath();
    {
        hxtest::LogFile log;
        ProcessMonitor::clear();
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join('\n').toStdString();
    }
    {
        AppUsageWriter writer(QStringLiteral("jdoe"));
        ASSERT_TRUE(writer.connectToDB(path));
        ASSERT_TRUE(writer.recordAppLaunch(QStringLiteral("/Applications/Mail.app")));
    }
    hxtest::LogFile log;
    ProcessMonitor::clear();
    EXPECT_EQ(log.containing(QStringLiteral("DEBUG clearing application usage database ") + path).size(), 1);
    EXPECT_TRUE(QFileInfo(path).size() > 0) << "the file stays";
    AppUsageStorage storage;
    ASSERT_TRUE(storage.connectToDB(path));
    EXPECT_FALSE(storage.getApplicationUsageStatistics(QStringLiteral("/Applications/Mail.app")).isValid());
}

// --- The one-table store ------------------------------------------------------------------------

TEST(AppUsageSqliteStore, EveryLaunchCountsAndEveryQuitAddsItsPeriod)
{
    const QString path = hxtest::tempPath(QStringLiteral("one-table/usage.db"));
    AppUsageSqliteStorage store;
    EXPECT_FALSE(store.recordAppLaunch(QStringLiteral("Mail"), at(1, 10))) << "not connected";
    ASSERT_TRUE(store.connectToDB(path));
    EXPECT_TRUE(store.isConnected()) << "the connection stays open after creating";
    const QString mail = QStringLiteral("Mail");

    EXPECT_FALSE(store.getApplicationUsageStatistics(mail).isValid());
    EXPECT_FALSE(store.recordAppQuit(mail, at(1, 9))) << "no row, no start time";
    EXPECT_TRUE(store.recordAppLaunch(mail, at(1, 10)));
    EXPECT_TRUE(store.recordAppLaunch(mail, at(1, 11)));
    EXPECT_EQ(store.getAppStartTime(mail), at(1, 11)) << "each launch starts a new period";
    EXPECT_TRUE(store.recordAppQuit(mail, at(1, 11, 30)));
    EXPECT_TRUE(store.recordAppQuit(mail, at(1, 10, 30))) << "a negative period counts as 0";

    const AppUsageStatistics statistics = store.getApplicationUsageStatistics(mail);
    ASSERT_TRUE(statistics.isValid());
    EXPECT_EQ(statistics.timesLaunched(), 2u);
    EXPECT_EQ(statistics.totalSecondsUsed(), 1800u);
    EXPECT_EQ(statistics.firstLaunchDate(), at(1, 10));
    EXPECT_EQ(statistics.lastQuitDate(), at(1, 10, 30));
    EXPECT_FALSE(store.getApplicationUsageStatistics(QString()).isValid());
    EXPECT_FALSE(store.recordAppQuit(QString()));
}

// --- systemd unit names ---------------------------------------------------------------------------

TEST(SystemdAppUnitNames, DesktopIds)
{
    const struct {
        const char* unit;
        const char* id; // nullptr: a null string
    } rows[] = {
        {"app-gnome-org.example.Terminal-4711.scope", "org.example.Terminal"},
        {"app-org.example.Editor.service", "org.example.Editor"},
        {"app-org.example.Editor@3f2a.service", "org.example.Editor"},
        {"app-gnome-org.example.Editor@autostart.service", "org.example.Editor"},
        {"app-flatpak-org.example.My\\x2dApp-42.scope", "org.example.My-App"},
        {"app-single.scope", nullptr},
        {"app-.service", ""},
        {"session-2.scope", nullptr},
        {"App-org.example.Editor.service", nullptr},
        {"app-org.example.Editor.socket", nullptr},
        {"app-org.example.Editor.SCOPE", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.unit);
        const QString id = SystemdAppUnits::desktopIdFromUnitName(QString::fromLatin1(row.unit));
        if (row.id == nullptr)
            EXPECT_TRUE(id.isNull());
        else
            EXPECT_EQ(id, QString::fromLatin1(row.id));
    }
}

TEST(SystemdAppUnitNames, Unescaping)
{
    const struct {
        const char* text;
        const char* result;
    } rows[] = {
        {"plain", "plain"},
        {"a\\x2db", "a-b"},
        {"\\x41\\x42", "AB"},
        {"zero\\x00kept", "zero\\x00kept"},
        {"not\\xzzhex", "not\\xzzhex"},
        {"sign\\x+1", "sign\\x+1"},
        {"short\\x4", "short\\x4"},
        {"end\\", "end\\"},
        {"\\\\x41", "\\A"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(SystemdAppUnits::unescapeUnitName(QString::fromLatin1(row.text)), QString::fromLatin1(row.result))
            << row.text;
}

} // namespace
