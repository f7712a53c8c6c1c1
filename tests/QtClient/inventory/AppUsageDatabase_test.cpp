// The application usage database as the writer makes and fills it: the folder and file modes,
// the schema, the rules by which launches and quits change the statistics (read back through a
// connection of the test's own, not through the stores), and the refusal of a link at the
// database path.

#include "QtClient/inventory/AppUsageStorage.h"
#include "QtClient/inventory/AppUsageWriter.h"

#include "support/LogFile.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sys/stat.h>

namespace {

QString dbPath()
{
    return hxtest::tempPath(QStringLiteral("data/appusage/appusage.db"));
}

unsigned modeOf(const QString& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 07777;
}

// A connection of the test's own, so that what the stores wrote is read independently.
class Probe {
public:
    explicit Probe(const QString& path)
        : m_name(QStringLiteral("probe-%1").arg(reinterpret_cast<quintptr>(this)))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    }
    ~Probe()
    {
        QSqlDatabase::database(m_name).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    // The rows of a query, each as its columns' texts joined by "|" (NULL as "NULL").
    QStringList rows(const QString& sql) const
    {
        QSqlQuery query(QSqlDatabase::database(m_name));
        EXPECT_TRUE(query.exec(sql)) << query.lastError().text().toStdString();
        QStringList result;
        while (query.next()) {
            QStringList columns;
            for (int i = 0; i < query.record().count(); ++i)
                columns.append(query.isNull(i) ? QStringLiteral("NULL") : query.value(i).toString());
            result.append(columns.join(QLatin1Char('|')));
        }
        return result;
    }
    void exec(const QString& sql) const
    {
        QSqlQuery query(QSqlDatabase::database(m_name));
        EXPECT_TRUE(query.exec(sql)) << query.lastError().text().toStdString();
    }

private:
    QString m_name;
};

QDateTime at(int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2024, 5, 1), QTime(hour, minute, second));
}

// last_launch, app_launch, last_quit, launch_count, total_usage of the one application.
QString statistics(const Probe& probe, int appId = 1)
{
    return probe
        .rows(QStringLiteral("SELECT last_launch, app_launch, last_quit, launch_count, total_usage FROM applications "
                             "WHERE app_id = %1")
                  .arg(appId))
        .value(0);
}

TEST(AppUsageDatabaseFile, MissingAndEmptyFilesGetTheFolderFileModesAndSchema)
{
    for (const bool emptyFileFirst : {false, true}) {
        SCOPED_TRACE(emptyFileFirst ? "a file of 0 bytes" : "no file");
        const QString path = dbPath();
        QDir(QFileInfo(path).path()).removeRecursively();
        if (emptyFileFirst) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
            QFile empty(path);
            ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
            empty.close();
            ::chmod(QFile::encodeName(path).constData(), 0600);
        }
        AppUsageStorage storage;
        ASSERT_TRUE(storage.connectToDB(path));
        EXPECT_TRUE(storage.isConnected());
        // Every user's portal writes the file; the sticky folder keeps users off each other's files.
        EXPECT_EQ(modeOf(QFileInfo(path).path()), 01777u);
        EXPECT_EQ(modeOf(path), 0666u);
        storage.closeConnectionToDB();

        const Probe probe(path);
        EXPECT_EQ(probe.rows(QStringLiteral("SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' "
                                            "ORDER BY type, name")),
                  (QStringList{"index|appIdIndex", "index|userIndex", "table|applications",
                               "table|running_applications", "table|users"}));
    }
}

TEST(AppUsageDatabaseFile, AFileWithContentIsOpenedUncheckedAndItsFailuresAreLogged)
{
    const QString path = dbPath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    {
        const Probe probe(path);
        probe.exec(QStringLiteral("CREATE TABLE unrelated (x INTEGER)"));
    }
    ::chmod(QFile::encodeName(path).constData(), 0640);
    hxtest::LogFile log;
    AppUsageStorage storage;
    ASSERT_TRUE(storage.connectToDB(path));
    EXPECT_EQ(modeOf(path), 0640u) << "an existing file keeps its mode";
    const AppUsageStatistics statistics = storage.getApplicationUsageStatistics(QStringLiteral("/Applications/Mail.app"));
    EXPECT_FALSE(statistics.isValid());
    EXPECT_EQ(log.containing(QStringLiteral("could not read application usage statistics from the DB")).size(), 1);
    EXPECT_FALSE(storage.clearUsage());
    EXPECT_EQ(log.containing(QStringLiteral("FATAL bool AppUsageStorage::clearUsage(): could not clear the application "
                                            "usage DB"))
                  .size(),
              1);
}

TEST(AppUsageDatabaseFile, ALinkAtTheDatabasePathIsNeverFollowed)
{
    const QString path = dbPath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    for (const bool targetExists : {false, true}) {
        SCOPED_TRACE(targetExists ? "link to an existing file" : "link to a missing file");
        const QString target = hxtest::tempPath(targetExists ? QStringLiteral("elsewhere/shadow")
                                                             : QStringLiteral("elsewhere/new-file"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(target).path()));
        if (targetExists) {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("root:secret\n");
            file.close();
            ::chmod(QFile::encodeName(target).constData(), 0600);
        }
        QFile::remove(path);
        ASSERT_TRUE(QFile::link(target, path));

        hxtest::LogFile log(101, targetExists ? QStringLiteral("existing.log") : QStringLiteral("missing.log"));
        AppUsageStorage storage;
        EXPECT_FALSE(storage.connectToDB(path));
        AppUsageWriter writer(QStringLiteral("jdoe"));
        EXPECT_FALSE(writer.connectToDB(path));
        EXPECT_FALSE(log.containing(QStringLiteral("openDbConnection fails")).isEmpty());
        if (targetExists) {
            EXPECT_EQ(modeOf(target), 0600u);
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), QByteArray("root:secret\n"));
        } else {
            EXPECT_FALSE(QFileInfo::exists(target)) << "nothing is created through the link";
        }
    }
}

TEST(AppUsageDatabaseFile, ClearRemovesTheFileOnlyWhenTheWriterHasAPath)
{
    AppUsageWriter never(QStringLiteral("jdoe"));
    EXPECT_FALSE(never.clear());

    const QString path = dbPath();
    AppUsageWriter writer(QStringLiteral("jdoe"));
    ASSERT_TRUE(writer.connectToDB(path));
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(writer.clear());
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(AppUsageDatabaseFile, UsersAreRegisteredOnceAndFoundAgain)
{
    const QString path = dbPath();
    {
        AppUsageWriter first(QStringLiteral("jdoe"));
        ASSERT_TRUE(first.connectToDB(path));
        EXPECT_EQ(first.getCurrentUserId(), 1u);
        AppUsageWriter other(QStringLiteral("asmith"));
        ASSERT_TRUE(other.connectToDB(path));
        EXPECT_EQ(other.getCurrentUserId(), 2u);
    }
    AppUsageWriter again(QStringLiteral("jdoe"));
    ASSERT_TRUE(again.connectToDB(path));
    EXPECT_EQ(again.getCurrentUserId(), 1u);
    EXPECT_EQ(Probe(path).rows(QStringLiteral("SELECT user_id, user_name FROM users ORDER BY user_id")),
              (QStringList{"1|jdoe", "2|asmith"}));
}

// The statistics step by step: two users share one application.
TEST(AppUsageWriterRules, TwoUsersShareOnePeriodOfUse)
{
    const QString path = dbPath();
    AppUsageWriter a(QStringLiteral("A"));
    AppUsageWriter b(QStringLiteral("B"));
    ASSERT_TRUE(a.connectToDB(path));
    ASSERT_TRUE(b.connectToDB(path));
    ASSERT_TRUE(a.addApplication(QStringLiteral("/Applications/Xcode.app"), at(10, 0)));
    const Probe probe(path);

    a.recordAppLaunch(1, at(10, 0));
    EXPECT_EQ(statistics(probe), "2024-05-01T10:00:00.000|2024-05-01T10:00:00.000|NULL|1|0");
    a.recordAppLaunch(1, at(10, 5));
    EXPECT_EQ(statistics(probe), "2024-05-01T10:00:00.000|2024-05-01T10:00:00.000|NULL|1|0")
        << "a second launch by the same user while it runs is not counted";
    b.recordAppLaunch(1, at(10, 20));
    EXPECT_EQ(statistics(probe), "2024-05-01T10:20:00.000|2024-05-01T10:00:00.000|NULL|2|0")
        << "the period of use goes on";
    EXPECT_TRUE(a.recordAppQuit(1, at(10, 30)));
    EXPECT_EQ(statistics(probe), "2024-05-01T10:20:00.000|2024-05-01T10:00:00.000|2024-05-01T10:30:00.000|2|0")
        << "B still uses it";
    EXPECT_EQ(probe.rows(QStringLiteral("SELECT app_id, user_id FROM running_applications")), QStringList{"1|2"});
    EXPECT_TRUE(b.recordAppQuit(1, at(11, 0)));
    EXPECT_EQ(statistics(probe), "2024-05-01T10:20:00.000|2024-05-01T10:00:00.000|2024-05-01T11:00:00.000|2|3600");
    EXPECT_TRUE(probe.rows(QStringLiteral("SELECT * FROM running_applications")).isEmpty());

    AppUsageStorage reader;
    ASSERT_TRUE(reader.connectToDB(path));
    const AppUsageStatistics read = reader.getApplicationUsageStatistics(QStringLiteral("/Applications/Xcode.app"));
    ASSERT_TRUE(read.isValid());
    EXPECT_EQ(read.timesLaunched(), 2u);
    EXPECT_EQ(read.totalSecondsUsed(), 3600u);
    EXPECT_EQ(read.averageUsageTime(), 1800u);
    EXPECT_EQ(read.firstLaunchDate(), at(10, 0));
    EXPECT_EQ(read.lastQuitDate(), at(11, 0));
}

TEST(AppUsageWriterRules, QuitsWithoutAStartTimeChangeNothingAndOthersCountAgain)
{
    const QString path = dbPath();
    AppUsageWriter writer(QStringLiteral("jdoe"));
    ASSERT_TRUE(writer.connectToDB(path));
    ASSERT_TRUE(writer.addApplication(QStringLiteral("/Applications/Never.app"), at(9, 0)));
    ASSERT_TRUE(writer.addApplication(QStringLiteral("/Applications/Mail.app"), at(9, 0)));
    const Probe probe(path);

    EXPECT_FALSE(writer.recordAppQuit(1, at(9, 30))) << "never launched";
    EXPECT_EQ(statistics(probe, 1), "NULL|NULL|NULL|0|0");

    writer.recordAppLaunch(2, at(10, 0));
    EXPECT_TRUE(writer.recordAppQuit(2, at(10, 10)));
    EXPECT_EQ(statistics(probe, 2), "2024-05-01T10:00:00.000|2024-05-01T10:00:00.000|2024-05-01T10:10:00.000|1|600");
    // Not running for this user any more: last_quit moves and the time since app_launch is
    // added once more.
    EXPECT_TRUE(writer.recordAppQuit(2, at(10, 20)));
    EXPECT_EQ(statistics(probe, 2), "2024-05-01T10:00:00.000|2024-05-01T10:00:00.000|2024-05-01T10:20:00.000|1|1800");
    // A clock that went back adds a negative length.
    EXPECT_TRUE(writer.recordAppQuit(2, at(9, 50)));
    EXPECT_EQ(statistics(probe, 2), "2024-05-01T10:00:00.000|2024-05-01T10:00:00.000|2024-05-01T09:50:00.000|1|1200");
}

TEST(AppUsageWriterRules, LaunchesByNameAddTheApplicationAndQuitAllEndsTheUsersRows)
{
    const QString path = dbPath();
    AppUsageWriter writer(QStringLiteral("jdoe"));
    EXPECT_FALSE(writer.recordAppLaunch(QStringLiteral("/Applications/Mail.app"))) << "not connected";
    ASSERT_TRUE(writer.connectToDB(path));
    EXPECT_FALSE(writer.recordAppLaunch(QString()));
    EXPECT_TRUE(writer.recordAppLaunch(QStringLiteral("/Applications/Mail.app")));
    EXPECT_TRUE(writer.recordAppLaunch(QStringLiteral("/Applications/Notes.app")));
    EXPECT_TRUE(writer.recordAppLaunch(QStringLiteral("/Applications/Mail.app")));
    const Probe probe(path);
    EXPECT_EQ(probe.rows(QStringLiteral("SELECT app_id, app_name, launch_count FROM applications ORDER BY app_id")),
              (QStringList{"1|/Applications/Mail.app|1", "2|/Applications/Notes.app|1"}));
    EXPECT_FALSE(writer.recordAppQuit(QStringLiteral("/Applications/Unknown.app")));

    writer.recordQuitForActiveUserApps(QDateTime::currentDateTime().addSecs(60));
    EXPECT_TRUE(probe.rows(QStringLiteral("SELECT * FROM running_applications")).isEmpty());
    for (const QString& row : probe.rows(QStringLiteral("SELECT last_quit, total_usage FROM applications"))) {
        EXPECT_FALSE(row.startsWith(QLatin1String("NULL|"))) << row.toStdString();
        EXPECT_GE(row.section(QLatin1Char('|'), 1).toInt(), 59) << row.toStdString();
    }
}

TEST(AppUsageWriterRules, DuplicateApplicationRowsResolveToTheFirst)
{
    const QString path = dbPath();
    AppUsageWriter writer(QStringLiteral("jdoe"));
    ASSERT_TRUE(writer.connectToDB(path));
    ASSERT_TRUE(writer.addApplication(QStringLiteral("/Applications/Mail.app"), at(8, 0)));
    ASSERT_TRUE(writer.addApplication(QStringLiteral("/Applications/Mail.app"), at(9, 0)));
    EXPECT_TRUE(writer.recordAppLaunch(QStringLiteral("/Applications/Mail.app")));
    const Probe probe(path);
    EXPECT_EQ(probe.rows(QStringLiteral("SELECT app_id, launch_count FROM applications ORDER BY app_id")),
              (QStringList{"1|1", "2|0"}));
    AppUsageStorage reader;
    ASSERT_TRUE(reader.connectToDB(path));
    int id = -1;
    EXPECT_TRUE(reader.getAppID(QStringLiteral("/Applications/Mail.app"), &id));
    EXPECT_EQ(id, 1);
    EXPECT_FALSE(reader.getAppID(QStringLiteral("/Applications/Mail.app"), nullptr));
    EXPECT_FALSE(reader.getAppID(QString(), &id));
    EXPECT_EQ(reader.getApplicationUsageStatistics(QStringLiteral("/Applications/Mail.app")).firstLaunchDate(), at(8, 0));
}

TEST(AppUsageWriterRules, ClearingEmptiesTheTablesAndKeepsTheNumbering)
{
    const QString path = dbPath();
    {
        AppUsageWriter writer(QStringLiteral("jdoe"));
        ASSERT_TRUE(writer.connectToDB(path));
        writer.recordAppLaunch(QStringLiteral("/Applications/Mail.app"));
    }
    AppUsageStorage storage;
    EXPECT_FALSE(storage.clearUsage()) << "not connected";
    ASSERT_TRUE(storage.connectToDB(path));
    EXPECT_TRUE(storage.clearUsage());
    storage.closeConnectionToDB();
    const Probe probe(path);
    for (const char* table : {"users", "applications", "running_applications"})
        EXPECT_TRUE(probe.rows(QStringLiteral("SELECT * FROM ") + QLatin1String(table)).isEmpty()) << table;

    AppUsageWriter next(QStringLiteral("jdoe"));
    ASSERT_TRUE(next.connectToDB(path));
    EXPECT_EQ(next.getCurrentUserId(), 2u) << "the auto-increment counters are not reset";
}

} // namespace
